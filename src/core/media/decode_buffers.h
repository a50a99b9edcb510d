#pragma once

#include <QImage>

// Full-size pictures to decode into, kept between the preview workers' decodes.
// Touching tens of MiB of freshly mapped memory costs more than decoding into it
// (every page faults in); the pictures of one folder mostly share a size, so the
// last buffer fits the next file. Only a few are kept, and none once released.
// Any thread.
namespace DecodeBuffers {

// Buffers kept at most by default, whatever the number of workers.
inline constexpr int kKept = 2;
// How many are kept from now on; 0 keeps none, as before there were any (for
// comparisons in the benchmarks).
void setKept(int count);

struct Buffer {
    QImage image;
    quint64 generation = 0;
};

// A buffer to decode into: a kept one, or an empty image.
Buffer take();
// Keeps `buffer` for a later take() when nothing else shares its pixels, fewer
// than the limit are kept, and no release() came since it was taken.
void give(Buffer buffer);
// Drops every kept buffer, and those taken now when they come back.
void release();
// Pixel bytes kept now.
qint64 keptBytes();

}  // namespace DecodeBuffers

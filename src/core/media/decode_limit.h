#pragma once

#include <QtGlobal>

// The one bound on the memory a picture may take once decoded, for every
// format. Pictures over it are read only by decoders that shrink while
// decoding, and refused by the others (HEIC included).
namespace DecodeLimit {

inline constexpr qint64 kDefaultBytes = 128LL * 1024 * 1024;

// Sets the bound, and hands it to Qt's image readers as their own allocation
// guard, which is process-wide and unguarded: call it on the main thread at
// start, before any picture is read, never from a worker. Also has blocks the
// size of decoded pictures given back to the system as soon as they are freed.
void install(qint64 bytes = kDefaultBytes);

qint64 bytes();

// Whether a picture of `pixels` pixels, `bytesPerPixel` each, may be decoded whole.
bool allowsWhole(qint64 pixels, int bytesPerPixel);

}  // namespace DecodeLimit

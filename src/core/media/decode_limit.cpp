#include "core/media/decode_limit.h"

#include <QImageReader>
#include <algorithm>
#include <atomic>

namespace DecodeLimit {

namespace {
std::atomic<qint64> limit{kDefaultBytes};
constexpr qint64 kMiB = 1024 * 1024;
}  // namespace

void install(qint64 bytes) {
    limit = std::max<qint64>(bytes, 0);
    // Qt counts in whole MiB, and 0 would mean no guard at all.
    QImageReader::setAllocationLimit(
        int(std::clamp<qint64>((limit + kMiB - 1) / kMiB, 1, 1 << 20)));
}

qint64 bytes() {
    return limit;
}

bool allowsWhole(qint64 pixels, int bytesPerPixel) {
    return pixels >= 0 && bytesPerPixel > 0 && pixels <= limit / bytesPerPixel;
}

}  // namespace DecodeLimit

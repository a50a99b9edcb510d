#include "core/media/decode_limit.h"

#include <QImageReader>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <atomic>

namespace DecodeLimit {

namespace {
std::atomic<qint64> limit{kDefaultBytes};
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kMappedFrom = 5 * kMiB;
}  // namespace

void install(qint64 bytes) {
    limit = std::max<qint64>(bytes, 0);
    // Qt counts in whole MiB, and 0 would mean no guard at all.
    QImageReader::setAllocationLimit(
        int(std::clamp<qint64>((limit + kMiB - 1) / kMiB, 1, 1 << 20)));
#ifdef __GLIBC__
    // A whole screenshot decoded takes tens of MiB for a moment. glibc maps such
    // blocks on their own and unmaps them when freed, until a freed one raises its
    // threshold: from then on they come from the heap, which keeps them, and a
    // scroll through a big folder leaves hundreds of MiB resident. A fixed
    // threshold keeps every picture-sized block mapped on its own; thumbnail-sized
    // ones (up to 1024 x 1024) come from the heap, as mapping them anew for every
    // file costs more in page faults than their scaling does.
    mallopt(M_MMAP_THRESHOLD, int(kMappedFrom));
    // And the heap keeps a couple of those freed at its top for the next file
    // instead of handing them back at once; hiding the panel trims it.
    mallopt(M_TRIM_THRESHOLD, int(2 * kMappedFrom));
#endif
}

qint64 bytes() {
    return limit;
}

bool allowsWhole(qint64 pixels, int bytesPerPixel) {
    return pixels >= 0 && bytesPerPixel > 0 && pixels <= limit / bytesPerPixel;
}

}  // namespace DecodeLimit

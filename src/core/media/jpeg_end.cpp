#include "core/media/jpeg_end.h"

#include <QByteArray>
#include <algorithm>

namespace JpegEnd {

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kStartOfImage = 0xD8;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kEndOfImage = 0xD9;
// Most files end with their end marker or a short trailer after it.
constexpr qint64 kTail = 64 * 1024;

bool standalone(uchar marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

constexpr qint64 kUnreadable = -1;
constexpr qint64 kCutOff = -2;

// Offset of the first start-of-scan marker, found by following the segment
// lengths of the header; kCutOff when the file ends first, kUnreadable when the
// header cannot be followed.
qint64 firstScan(QIODevice& device) {
    if (!device.seek(0)) return kUnreadable;
    const QByteArray soi = device.read(2);
    if (soi.size() != 2 || uchar(soi[0]) != kMarker || uchar(soi[1]) != kStartOfImage)
        return kUnreadable;
    qint64 at = 2;
    const qint64 size = device.size();
    for (int segments = 0; segments < 10000; ++segments) {
        if (at + 2 > size) return kCutOff;
        if (!device.seek(at)) return kUnreadable;
        const QByteArray head = device.read(4);
        if (head.size() < 2 || uchar(head[0]) != kMarker) return kUnreadable;
        const uchar marker = uchar(head[1]);
        if (marker == kMarker) {  // fill byte
            ++at;
            continue;
        }
        if (marker == kStartOfScan) return at;
        if (standalone(marker)) {
            at += 2;
            continue;
        }
        if (head.size() < 4) return kCutOff;
        const int length = (uchar(head[2]) << 8) | uchar(head[3]);
        if (length < 2) return kUnreadable;
        at += 2 + length;
    }
    return kUnreadable;
}

bool holdsEnd(const QByteArray& bytes) {
    return bytes.contains(QByteArray::fromRawData("\xFF\xD9", 2));
}

}  // namespace

bool present(QIODevice& device) {
    const qint64 scan = firstScan(device);
    if (scan == kCutOff) return false;
    if (scan == kUnreadable) return true;
    const qint64 size = device.size();
    // Inside scan data a 0xFF byte is followed only by 0x00 or a restart marker:
    // an 0xFF 0xD9 after the first scan is the end marker (short of a freak
    // byte pair inside a later table of a progressive file).
    const qint64 tailStart = std::max(scan, size - kTail);
    if (!device.seek(tailStart) || holdsEnd(device.read(size - tailStart))) return true;
    if (tailStart == scan) return false;
    // A long trailer: look through the whole picture.
    if (!device.seek(scan)) return false;
    return holdsEnd(device.read(tailStart - scan + 1));
}

}  // namespace JpegEnd

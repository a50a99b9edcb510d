/*
 * Builds PNG data without compression. chunk() frames any payload with its length and CRC, and
 * textChunks() turns key/value pairs into tEXt chunks. stored() writes a whole image as IHDR, one
 * IDAT holding a zlib stream of stored deflate blocks, and IEND.
 */
#include "core/previews/png_writer.h"

#include <QtEndian>
#include <algorithm>
#include <array>

namespace PngWriter {

namespace {

quint32 crc32(const char* data, qsizetype size, quint32 c = 0xFFFFFFFFu) {
    // This is the table for the reflected CRC-32 polynomial that PNG uses, built once on the first
    // call.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 v = n;
            for (int k = 0; k < 8; ++k) v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[n] = v;
        }
        return t;
    }();
    for (qsizetype i = 0; i < size; ++i) c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c;
}

void appendBigEndian(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

}  // namespace

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size() + 12);
    appendBigEndian(out, quint32(data.size()));
    out += type;
    out += data;
    // The CRC covers the type and then the data, chained through the running value, and is
    // inverted at the end; the length field counts the data alone.
    const quint32 crc = crc32(data.constData(), data.size(), crc32(type.constData(), type.size()));
    appendBigEndian(out, crc ^ 0xFFFFFFFFu);
    return out;
}

QByteArray textChunks(const QList<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) out += chunk("tEXt", key + '\0' + value);
    return out;
}

QByteArray stored(const QImage& source) {
    if (source.isNull()) return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = alpha ? 4 : 3;
    // For a 100-pixel RGB row, this is 301 bytes.
    const qsizetype rowBytes = qsizetype(image.width()) * channels + 1;  // filter byte first

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
    header += char(8);              // bits per channel
    header += char(alpha ? 6 : 2);  // RGBA or RGB
    header += QByteArray(3, '\0');  // deflate, adaptive filtering, no interlace

    // A zlib stream of stored blocks of at most 65535 bytes each.
    const qsizetype raw = rowBytes * image.height();
    constexpr qsizetype kBlock = 65535;
    QByteArray zlib;
    // Room for the data, five header bytes per block, and six bytes for the zlib header and the
    // Adler-32.
    zlib.reserve(raw + (raw / kBlock + 1) * 5 + 6);
    zlib += char(0x78);
    zlib += char(0x01);
    quint32 a = 1, b = 0;  // Adler-32
    QByteArray block;
    block.reserve(kBlock);
    qsizetype left = raw;
    const auto flush = [&](bool last) {
        const quint16 length = quint16(block.size());
        // Each stored block is a final flag followed by LEN and its complement NLEN, both
        // little-endian.
        zlib += char(last ? 1 : 0);
        zlib += char(length & 0xFF);
        zlib += char(length >> 8);
        zlib += char(~length & 0xFF);
        zlib += char((~length >> 8) & 0xFF);
        zlib += block;
        block.clear();
    };
    const auto put = [&](const char* data, qsizetype size) {
        while (size > 0) {
            const qsizetype n = std::min(size, kBlock - block.size());
            block.append(data, n);
            for (qsizetype i = 0; i < n; ++i) {
                a = (a + quint8(data[i])) % 65521;
                b = (b + a) % 65521;
            }
            data += n;
            size -= n;
            left -= n;
            // For a 200 by 200 RGBA image, rows are 801 bytes and the total is 160200, giving
            // blocks of 65535, 65535 and 29130; the last of these is flushed after the loop.
            if (block.size() == kBlock) flush(left == 0);
        }
    };
    const char none = 0;
    for (int y = 0; y < image.height(); ++y) {
        put(&none, 1);
        put(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes - 1);
    }
    // When the data fills its blocks exactly, the final block was already marked inside put(), and
    // nothing is left here.
    if (!block.isEmpty()) flush(true);
    appendBigEndian(zlib, (b << 16) | a);

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunk("IHDR", header);
    out += chunk("IDAT", zlib);
    out += chunk("IEND", {});
    return out;
}

}  // namespace PngWriter

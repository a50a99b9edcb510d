#include "core/media/image_preview.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>

#include "core/media/decode_limit.h"
#include "core/media/heif_preview.h"
#include "core/media/jpeg_end.h"
#include "core/media/media_log.h"
#include "core/media/preview_size.h"

namespace ImagePreview {

namespace {

// Past this even a shrinking reader would spend seconds on one cell.
constexpr qint64 kMaxPixels = 256LL * 1000 * 1000;

QByteArray head(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// The Qt reader for the format the first bytes announce, whatever the file's
// name says; empty for anything else. Named, the format spares Qt from loading
// every image plugin to ask each whether it can read the file.
QByteArray formatOf(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (head.startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return "webp";
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    if (head.startsWith("BM")) return "bmp";
    return {};
}

bool jpegComplete(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && JpegEnd::present(file);
}

// Bytes a pixel takes once decoded and ready to scale: anything narrower than
// 32 bits is widened to 32 by the smooth scaling.
qint64 bytesPerPixel(QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return std::max(depth / 8, 4);
}

// Readers that decode straight to a smaller size, in bounded memory: libjpeg's
// scaled decoding, and Qt's row-by-row PNG shrinking, which it applies to 8-bit
// RGB and RGBA only.
bool shrinksWhileDecoding(const QByteArray& format, QImage::Format pixels) {
    if (format == "jpeg") return true;
    return format == "png" && (pixels == QImage::Format_RGB32 || pixels == QImage::Format_ARGB32);
}

}  // namespace

QImage read(const QString& path, int size, QImage* into) {
    if (size <= 0) return {};
    const QByteArray start = head(path);
    if (HeifPreview::isHeif(start)) return HeifPreview::read(path, size);

    QImageReader reader(path);
    if (const QByteArray known = formatOf(start); !known.isEmpty()) {
        reader.setFormat(known);
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        qCDebug(lcMedia) << "no picture header" << path << reader.errorString();
        return {};
    }
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > kMaxPixels) {
        qCDebug(lcMedia) << "picture too large" << path << stored;
        return {};
    }
    const QByteArray format = reader.format();
    if (format == "jpeg" && !jpegComplete(path)) {
        // A file still being written would be cached half grey for good;
        // refused, it is tried again by a later load.
        qCDebug(lcMedia) << "JPEG cut off" << path;
        return {};
    }

    const QSize target = PreviewSize::fitted(stored, size);
    const QImage::Format pixelFormat = reader.imageFormat();
    const bool fitsInMemory = DecodeLimit::allowsWhole(pixels, bytesPerPixel(pixelFormat));
    if (target != stored) {
        // libjpeg's scaled decoding is several times faster than a full decode.
        // Qt's PNG shrinking is slower than a full read and a smooth scale (the
        // inflating costs the same, its box filter more), so it serves only
        // pictures too big to hold at full size.
        if (shrinksWhileDecoding(format, pixelFormat) && (format == "jpeg" || !fitsInMemory)) {
            reader.setScaledSize(target);
        } else if (!fitsInMemory) {
            qCDebug(lcMedia) << "picture too large to decode at full size" << path << stored;
            return {};
        }
    }

    QImage image;
    if (!into)
        image = reader.read();
    else if (reader.read(into))
        image = *into;
    if (image.isNull()) {
        qCDebug(lcMedia) << "cannot decode" << path << reader.errorString();
        return {};
    }
    return PreviewSize::fitted(std::move(image), size);
}

QSize storedSize(const QString& path) {
    const QByteArray format = formatOf(head(path));
    if (format.isEmpty()) return {};
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

}  // namespace ImagePreview

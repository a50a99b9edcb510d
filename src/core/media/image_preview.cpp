#include "core/media/image_preview.h"

#include <QFile>
#include <QImageReader>
#include <mutex>

#include "core/media/heif_preview.h"
#include "core/media/media_log.h"
#include "core/media/preview_size.h"

namespace ImagePreview {

namespace {

// Decoding at full size is allowed up to this many bytes of pixels; bigger
// pictures are read only by readers that can shrink while decoding.
constexpr qint64 kFullDecodeBytes = 256LL * 1024 * 1024;
// Past this even a shrinking reader would spend seconds on one cell.
constexpr qint64 kMaxPixels = 256LL * 1000 * 1000;

bool looksLikeHeif(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return HeifPreview::isHeif(file.read(32));
}

qint64 bytesPerPixel(QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // The readers hand out 32-bit pixels when the header does not say.
    return depth > 32 ? depth / 8 : 4;
}

}  // namespace

QImage read(const QString& path, int size) {
    if (size <= 0) return {};
    if (looksLikeHeif(path)) return HeifPreview::read(path, size);

    static std::once_flag limitOnce;
    // A global of Qt's: the most one decoded picture may take; a header that lies
    // about its size fails here rather than taking the memory.
    std::call_once(limitOnce,
                   [] { QImageReader::setAllocationLimit(int(kFullDecodeBytes / 1024 / 1024)); });

    QImageReader reader(path);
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

    const QSize target = PreviewSize::fitted(stored, size);
    const QByteArray format = reader.format();
    // libjpeg decodes straight to a fraction of the size, which is much faster
    // than decoding everything. Qt's PNG reader can shrink row by row too, but is
    // slower at it than a full read and a smooth scale, so it does so only for
    // pictures too big to hold in memory at full size.
    const bool tooBigForFull = pixels * bytesPerPixel(reader.imageFormat()) > kFullDecodeBytes;
    if (target != stored) {
        if (format == "jpeg" || (format == "png" && tooBigForFull)) {
            reader.setScaledSize(target);
        } else if (tooBigForFull) {
            qCDebug(lcMedia) << "picture too large to decode at full size" << path << stored;
            return {};
        }
    }

    const QImage image = reader.read();
    if (image.isNull()) {
        qCDebug(lcMedia) << "cannot decode" << path << reader.errorString();
        return {};
    }
    return PreviewSize::fitted(image, size);
}

}  // namespace ImagePreview

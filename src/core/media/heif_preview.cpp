#include "core/media/heif_preview.h"

#include <QFile>
#include <memory>

#include "core/media/media_log.h"
#include "core/media/preview_size.h"

#include <libheif/heif.h>

namespace HeifPreview {

namespace {

// Past this the picture is refused rather than held in memory at full size.
constexpr qint64 kMaxPixels = 256LL * 1000 * 1000;

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

bool failed(const heif_error& error, const QString& path) {
    if (error.code == heif_error_Ok) return false;
    qCDebug(lcMedia) << "heif" << path << error.message;
    return true;
}

}  // namespace

bool isHeif(const QByteArray& head) {
    if (head.size() < 12) return false;
    const auto kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

QImage read(const QString& path, int size) {
    if (size <= 0) return {};
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return {};
    // The thumbnail pool already runs several files at once; tile threads of our
    // own would only take cores from the other cells.
    heif_context_set_max_decoding_threads(context.get(), 0);
    if (failed(heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(),
                                           nullptr),
               path))
        return {};

    heif_image_handle* rawHandle = nullptr;
    if (failed(heif_context_get_primary_image_handle(context.get(), &rawHandle), path)) return {};
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) return {};

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // Default decoding options apply the file's rotation, mirroring and crop.
    if (failed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                 nullptr),
               path))
        return {};
    std::unique_ptr<heif_image, ImageFree> image(rawImage);

    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0 || stride <= 0) return {};

    QImage::Format format = QImage::Format_RGB888;
    if (alpha) {
        format = heif_image_handle_is_premultiplied_alpha(handle.get())
                     ? QImage::Format_RGBA8888_Premultiplied
                     : QImage::Format_RGBA8888;
    }
    const QImage decoded(pixels, w, h, stride, format);
    QImage preview = PreviewSize::fitted(decoded, size);
    // The decoded pixels belong to libheif and go when `image` does.
    if (preview.constBits() == decoded.constBits()) preview = decoded.copy();
    return preview;
}

}  // namespace HeifPreview

/*
 * Recognises HEIF files by their ftyp box and decodes their primary image through the run-time
 * loaded libheif into a preview scaled by PreviewSize. read() checks the whole picture against
 * DecodeLimit before decoding, since libheif cannot decode smaller. unique_ptr deleters release
 * each libheif object in the reverse order of its creation. The result is copied out when scaling
 * left it on libheif's own pixels.
 */
#include "core/media/heif_preview.h"

#include <QByteArrayList>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <memory>

#include "core/media/decode_limit.h"
#include "core/media/heif_library.h"
#include "core/media/media_log.h"
#include "core/media/preview_size.h"

namespace HeifPreview {

namespace {

// The deleters call Heif::get() again; they only run on objects that read() created after get()
// returned a table, and that table lives on as a static.
struct ContextFree {
    void operator()(heif_context* context) const { Heif::get()->heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const {
        Heif::get()->heif_image_handle_release(handle);
    }
};
struct ImageFree {
    void operator()(heif_image* image) const { Heif::get()->heif_image_release(image); }
};

// Logs libheif's message to the media log and returns true for any code other than heif_error_Ok,
// so each call site can simply return a null image.
bool failed(const heif_error& error, const QString& path) {
    if (error.code == heif_error_Ok) return false;
    qCDebug(lcMedia) << "heif" << path << error.message;
    return true;
}

}  // namespace

bool isHeif(const QByteArray& head) {
    // Box size, "ftyp", major brand, minor version, compatible brands.
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return false;
    static const QByteArrayList brands{"heic", "heix", "heim", "heis",
                                       "hevc", "hevx", "mif1", "msf1"};
    // The major brand at bytes 8 to 11 decides at once; otherwise the compatible brands that
    // follow the minor version are scanned.
    if (brands.contains(head.mid(8, 4))) return true;
    // The box's own big-endian size bounds the scan, so bytes of the next box are never taken for
    // brands. For example, a 24-byte box in a 64-byte head checks offsets 16 and 20 only.
    const qsizetype end =
        std::min<qsizetype>(head.size(), qFromBigEndian<quint32>(head.constData()));
    for (qsizetype at = 16; at + 4 <= end; at += 4) {
        if (brands.contains(head.mid(at, 4))) return true;
    }
    return false;
}

QImage read(const QString& path, int size) {
    const Heif* heif = Heif::get();
    if (size <= 0 || !heif) return {};
    std::unique_ptr<heif_context, ContextFree> context(heif->heif_context_alloc());
    if (!context) return {};
    // The thumbnail pool already runs several files at once; tile threads of our
    // own would only take cores from the other cells.
    heif->heif_context_set_max_decoding_threads(context.get(), 0);
    if (failed(heif->heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(),
                                                 nullptr),
               path))
        return {};

    heif_image_handle* rawHandle = nullptr;
    if (failed(heif->heif_context_get_primary_image_handle(context.get(), &rawHandle), path))
        return {};
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    const qint64 width = heif->heif_image_handle_get_width(handle.get());
    const qint64 height = heif->heif_image_handle_get_height(handle.get());
    // libheif decodes nothing smaller than the whole picture, and holds its
    // colour planes and the RGB result at once.
    constexpr int kBytesPerPixel = 5;
    // With the default bound of 128 MiB, a 4000 x 3000 picture (12 million pixels, 60 MB at 5
    // bytes each) is decoded, while 8000 x 6000 (240 MB) is refused.
    if (width <= 0 || height <= 0 || !DecodeLimit::allowsWhole(width * height, kBytesPerPixel)) {
        qCDebug(lcMedia) << "HEIC too large to decode" << path << width << height;
        return {};
    }

    const bool alpha = heif->heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // Default decoding options apply the file's rotation, mirroring and crop.
    if (failed(heif->heif_decode_image(
                   handle.get(), &rawImage, heif_colorspace_RGB,
                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr),
               path))
        return {};
    // Declared after handle and context, so on every return the decoded image is released first,
    // then the handle, then the context.
    std::unique_ptr<heif_image, ImageFree> image(rawImage);

    int stride = 0;
    const uint8_t* pixels =
        heif->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0 || stride <= 0) return {};

    QImage::Format format = QImage::Format_RGB888;
    if (alpha) {
        format = heif->heif_image_handle_is_premultiplied_alpha(handle.get())
                     ? QImage::Format_RGBA8888_Premultiplied
                     : QImage::Format_RGBA8888;
    }
    // Wraps libheif's plane without copying, taking its stride as the row length, so it is valid
    // only while image lives.
    const QImage decoded(pixels, w, h, stride, format);
    // When the picture already fits, the preview can come back sharing the pixels of decoded,
    // which the check below catches.
    QImage preview = PreviewSize::fitted(decoded, size);
    // The decoded pixels belong to libheif and go when `image` does.
    if (preview.constBits() == decoded.constBits()) preview = decoded.copy();
    return preview;
}

}  // namespace HeifPreview

#include "core/media/preview_size.h"

#include <algorithm>
#include <cmath>

namespace PreviewSize {

QSize fitted(QSize source, int longest) {
    if (source.isEmpty() || longest <= 0) return {};
    const int side = std::max(source.width(), source.height());
    if (side <= longest) return source;
    const double scale = double(longest) / side;
    const auto shrink = [scale, longest](int length) {
        return std::clamp(int(std::lround(length * scale)), 1, longest);
    };
    return {shrink(source.width()), shrink(source.height())};
}

QImage fitted(QImage image, int longest) {
    const QSize target = fitted(image.size(), longest);
    if (!target.isValid()) return {};
    if (target == image.size()) return image;
    // The smooth scaling works on 32-bit premultiplied pixels. Left to itself it
    // hands indexed and 1-bit pictures back in their own narrow format, dithered
    // to the palette or worse; so every kind is widened first (in place for
    // ARGB32, so the picture is not copied once more at full size).
    if (image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace PreviewSize

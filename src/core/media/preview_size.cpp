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
    // The smooth scaling works on premultiplied pixels; converted in place, the
    // picture is not copied once more at full size.
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace PreviewSize

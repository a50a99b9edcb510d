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

QImage fitted(const QImage& image, int longest) {
    const QSize target = fitted(image.size(), longest);
    if (!target.isValid()) return {};
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace PreviewSize

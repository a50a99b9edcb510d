#pragma once

#include <QImage>
#include <QSize>

namespace PreviewSize {

// `source` shrunk, keeping its shape, so that its longest side is at most
// `longest`; never enlarged, never below 1 by 1. Invalid for an empty source or
// a non-positive `longest`.
QSize fitted(QSize source, int longest);

// `image` shrunk with a smooth filter to fitted(image.size(), longest); an image
// that already fits is returned as it is.
QImage fitted(QImage image, int longest);

}  // namespace PreviewSize

#pragma once

#include <QImage>
#include <QString>

namespace ImagePreview {

// A picture file (anything Qt's image readers or libheif can read) as a preview
// whose longest side is at most `size`, turned upright by its orientation tag.
// Always decoded from the full image, never from a thumbnail stored in the file.
// Null when the file cannot be decoded or is too large to decode safely: past
// DecodeLimit, only JPEG and 8-bit RGB(A) PNG, which shrink while decoding, are
// read. Any thread. With `into`, the picture is decoded into that image when it
// has the size and pixel kind of the file (its pixels are reused, not allocated).
QImage read(const QString& path, int size, QImage* into = nullptr);

// The picture's stored width and height from its header alone, without decoding
// it; invalid when the file is no picture Qt reads (HEIC included).
QSize storedSize(const QString& path);

}  // namespace ImagePreview

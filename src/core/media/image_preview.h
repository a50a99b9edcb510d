#pragma once

#include <QImage>
#include <QString>

namespace ImagePreview {

// A picture file (anything Qt's image readers or libheif can read) as a preview
// whose longest side is at most `size`, turned upright by its orientation tag.
// Always decoded from the full image, never from a thumbnail stored in the file.
// Null when the file cannot be decoded or is too large to decode safely.
// Any thread.
QImage read(const QString& path, int size);

// Pictures whose decoded pixels would take more than this many bytes are read
// only by readers that shrink while decoding (JPEG, and 8-bit RGB(A) PNG), and
// refused otherwise. Default kDefaultFullDecodeLimit.
inline constexpr qint64 kDefaultFullDecodeLimit = 128LL * 1024 * 1024;
void setFullDecodeLimit(qint64 bytes);
qint64 fullDecodeLimit();

}  // namespace ImagePreview

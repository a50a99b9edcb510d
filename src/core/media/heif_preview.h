#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace HeifPreview {

// Whether these first bytes of a file announce a HEIF image (an ISO media
// file whose brands name HEIF), whatever the file is called.
bool isHeif(const QByteArray& head);

// The primary image of a HEIF file, its stored rotation, mirroring and crop
// applied, shrunk to a longest side of at most `size`. Null when it cannot be
// decoded. Any thread; decodes on the calling thread alone.
QImage read(const QString& path, int size);

}  // namespace HeifPreview

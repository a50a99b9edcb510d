#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <utility>

// PNG files written by hand, for the two places that need what Qt's writer does
// not give: plain text chunks, and the cheapest valid encoding.
namespace PngWriter {

// One PNG chunk: length, type, data and CRC.
QByteArray chunk(const QByteArray& type, const QByteArray& data);

// tEXt chunks of Latin-1 keys and values, uncompressed, as every reader reads them.
QByteArray textChunks(const QList<std::pair<QByteArray, QByteArray>>& fields);

// `image` as a PNG of 8-bit RGB (or RGBA when it has an alpha channel) in stored
// deflate blocks: no filtering, no compression, so no time spent on either.
QByteArray stored(const QImage& image);

}  // namespace PngWriter

#pragma once

#include <QIODevice>

namespace JpegEnd {

// Whether the JPEG on `device` (open for reading, random access) holds the
// end-of-image marker of its main picture: an end marker after the first scan.
// Data appended after it (camera trailers, motion-photo movies) is allowed; the
// end marker of a thumbnail in the EXIF header does not count. A file whose
// segments cannot be followed is left to the decoder (true).
//
// libjpeg fills a cut-off picture with grey and reports success, so this is
// how a file still being written is told from a finished one.
bool present(QIODevice& device);

}  // namespace JpegEnd

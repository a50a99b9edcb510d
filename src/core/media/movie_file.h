#pragma once

#include <QString>
#include <memory>

struct AVFormatContext;

namespace MovieFile {

struct Closer {
    void operator()(AVFormatContext* context) const;
};
using Input = std::unique_ptr<AVFormatContext, Closer>;

// Opens a QuickTime / MPEG-4 or a Matroska / WebM container and reads its header,
// nothing more: no stream probing. Other containers, whatever their name, are
// refused, as is any reference to data outside the local file. Null when it
// cannot be opened.
Input open(const QString& path);

}  // namespace MovieFile

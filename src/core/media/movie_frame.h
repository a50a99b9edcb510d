#pragma once

#include <QImage>
#include <QString>

namespace MovieFrame {

// How far into the movie the preview frame is taken.
inline constexpr double kFrameSeconds = 0.5;

// The picture of the movie at kFrameSeconds: the keyframe at or before that
// time, turned as the movie asks to be shown (so portrait recordings come out
// upright) and fitted into `size` by `size`. Null when the file has no video
// track or it cannot be decoded. Any thread.
QImage read(const QString& path, int size);

}  // namespace MovieFrame

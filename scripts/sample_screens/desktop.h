#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>

// A desktop's background in device pixels: an abstract wallpaper under a dark top
// bar of `bar` pixels with the date and time of `now` beside the tray.
QImage desktopBackground(QSize size, int bar, const QDateTime& now);

#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>

// A desktop's background in device pixels: an abstract wallpaper under a dark top
// bar of `bar` pixels with the date and time of `now`, as GNOME shows it.
QImage desktopBackground(QSize size, int bar, const QDateTime& now);

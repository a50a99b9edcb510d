#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

// Screenshot-like pictures with known words, painted at test time in a font
// that has Hangul.
namespace TextPicture {

// The words painted by make(), one line each, as a reader would type them.
QStringList lines();

// A window-like picture of `size` holding lines(), its letters as tall as a
// desktop's at `scale` (1 for an ordinary screen, 2 for a high-density one).
// With `repeats` > 1 the lines come that many times over, for a full page that
// takes a while to read.
QImage make(QSize size, double scale, int repeats = 1);

// Every word of lines() that `found` holds, ignoring case.
int wordsFound(const QString& found);
int wordCount();

}  // namespace TextPicture

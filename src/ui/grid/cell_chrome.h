#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

// The parts of a cell that are the same for many cells, made once and kept: the
// faint rounded background of a cell size, the shadowed play mark and the
// duration badge of a movie.
class CellChrome {
  public:
    QPixmap background(const QSize& device, qreal dpr, const QColor& color);
    QPixmap playMark(qreal dpr);
    QPixmap badge(const QString& text, qreal dpr);

  private:
    const QPixmap& keep(const QString& key, QPixmap picture);

    QHash<QString, QPixmap> pictures_;
};

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <utility>

// What every sample screen is drawn with: the fonts a Debian desktop has, text
// that wraps like a page's, and the parts of windows (title bars, avatars).
namespace Canvas {

QFont sans(qreal px, int weight = QFont::Normal);
QFont mono(qreal px);
QFont serif(qreal px, int weight = QFont::Normal);

// One line, clipped to `r`.
void text(QPainter& p, const QRectF& r, const QString& s, const QFont& font, const QColor& colour,
          int flags = Qt::AlignLeft | Qt::AlignVCenter);

// A wrapped paragraph from the top of `r`; returns the height it took.
qreal paragraph(QPainter& p, const QRectF& r, const QString& s, const QFont& font,
                const QColor& colour, qreal spacing = 1.45);

// Runs of coloured text on one line from `origin` (the line's top left), as a
// terminal or an editor shows them.
using Run = std::pair<QString, QColor>;
void runs(QPainter& p, QPointF origin, const QList<Run>& line, const QFont& font);

void box(QPainter& p, const QRectF& r, qreal radius, const QColor& fill,
         const QColor& border = Qt::transparent);

// A desktop window's title bar across the top of `outer`; returns the area under it.
QRectF window(QPainter& p, const QRectF& outer, const QString& title, bool dark);

// A round picture with a letter, as messengers show people.
void avatar(QPainter& p, QPointF centre, qreal radius, const QColor& colour, const QString& letter);

}  // namespace Canvas

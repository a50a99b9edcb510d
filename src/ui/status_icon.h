#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The tray icon: a ring of 13 points in an 18-point square, with a dot of
// `fill` x 4.5 points radius inside. Drawn as vectors at whatever size the tray asks.
namespace StatusIcon {
constexpr double kSize = 18.0;

QIcon icon(double fill, const QColor& color);
// Paints into `target`, scaling the 18-point design to fit.
void paint(QPainter& painter, const QRectF& target, double fill, const QColor& color);
}  // namespace StatusIcon

#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The tray icon: a ring of 13 points in an 18-point square, with a dot of
// `fill` x 4.5 points radius inside. Drawn as vectors at whatever size the tray asks.
namespace StatusIcon {
constexpr double kSize = 18.0;

// A valid `outline` rings the ring and the dot in that colour, on both sides.
QIcon icon(double fill, const QColor& color, const QColor& outline = QColor());
// While recording: a red dot over the running time in red, in the same square.
QIcon recordingIcon(const QString& elapsedText);
void paintRecording(QPainter& painter, const QRectF& target, const QString& elapsedText);
// Paints into `target`, scaling the 18-point design to fit.
void paint(QPainter& painter, const QRectF& target, double fill, const QColor& color,
           const QColor& outline = QColor());
}  // namespace StatusIcon

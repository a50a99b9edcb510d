#pragma once

#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

// An icon drawn by `draw` at whatever size it is asked for, so it stays crisp at
// every size and scale factor; `draw` gets the painter, the box to fill and the
// mode the icon is shown in.
using IconDrawing = std::function<void(QPainter&, const QRectF&, QIcon::Mode)>;
QIcon drawnIcon(IconDrawing draw);

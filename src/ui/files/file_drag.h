#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QUrl>

class QMimeData;
class QWidget;

// Carries shot files out of the program: a drag into any other application,
// with the files' pictures stacked under the pointer. The context menu of a
// cell, the other way out, is in context_menu.h.
namespace FileDrag {
constexpr int kMaxItems = 50;
constexpr qreal kImageWidth = 120;
constexpr qreal kStep = 6;
constexpr int kMaxSteps = 4;

// Where each dragged picture lies around the pointer `p`, given the pictures'
// sizes: 120 wide, the first centred on the pointer, each next one 6 right and
// 6 down of the one before, from the fifth on all on the fifth.
QList<QRectF> frames(const QList<QSizeF>& images, const QPointF& p);

// The pictures of the first 50 `urls` stacked into one: what the thumbnail
// cache holds, else the file type's icon; never loads a thumbnail. `hotSpot`
// receives where the pointer is on it.
QPixmap stackImage(const QList<QUrl>& urls, qreal dpr, QPoint* hotSpot);

// What a drag of `urls` carries: the first 50 as file URLs. The caller owns it.
QMimeData* dragData(const QList<QUrl>& urls);
// Drags the first 50 of `urls` (as a copy, never a move) out of `source`, the
// pictures stacked around the pointer. Returns when the drop is done.
void begin(const QList<QUrl>& urls, QWidget* source);
// True while a drag of ours is under way, and for a moment after its drop,
// when the window a file was dropped on may take the activation.
bool isDragging();
}  // namespace FileDrag

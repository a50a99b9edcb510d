/*
 * Pure geometry on screen rectangles: whether a frame's top strip is fully covered by the areas,
 * the shift that puts it inside one area, which area overlaps a rectangle most, and edge-drag
 * resizing held to a minimum size.
 */
#include "ui/panel/panel_frame.h"

#include <QRegion>
#include <algorithm>

namespace PanelFrame {

bool headerOnScreen(const QRect& frame, int header, const QList<QRect>& areas) {
    // A header of zero or fewer rows still counts as one row. Otherwise the strip would be empty
    // and would pass as covered.
    QRegion uncovered(QRect(frame.topLeft(), QSize(frame.width(), std::max(1, header))));
    for (const QRect& area : areas) uncovered -= area;
    return uncovered.isEmpty();
}

QRect headerInside(const QRect& frame, int header, const QRect& area) {
    QRect g = frame;
    // Left is clamped to the range from area.left to area.right+1-width, and the outer max wins
    // when the frame is too wide. For example, area 0..999 with width 1200 gives the bound -200,
    // so left becomes 0.
    g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
    g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - std::max(1, header))));
    return g;
}

int mostOverlapped(const QRect& rect, const QList<QRect>& areas) {
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect common = areas.at(i).intersected(rect);
        const qint64 size = qint64(common.width()) * common.height();
        // Only a strictly larger overlap wins, so ties keep the earlier area.
        if (size > bestArea) bestArea = size, best = i;
    }
    return best;
}

QRect resized(const QRect& frame, Qt::Edges edges, const QPoint& delta, const QSize& minimum) {
    QRect g = frame;
    if (edges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        g.setRight(std::max(g.right() + delta.x(), g.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minimum.height() - 1));
    return g;
}

}  // namespace PanelFrame

#pragma once

#include <QList>
#include <QRect>

// Where a panel may stand: its header (the top strip with the search field and
// the gear, across its whole width) must lie on the screens, or the user cannot
// take hold of it again. Areas are the screens' available geometries.
namespace PanelFrame {

// True when every point of the top `header` rows of `frame` lies on some area.
bool headerOnScreen(const QRect& frame, int header, const QList<QRect>& areas);

// `frame` moved the least distance that puts its header inside `area`; a frame
// wider than the area keeps its left edge on the area's left.
QRect headerInside(const QRect& frame, int header, const QRect& area);

// The area that overlaps `rect` most, or -1 when none overlaps it.
int mostOverlapped(const QRect& rect, const QList<QRect>& areas);

// `frame` with `edges` dragged by `delta`: never smaller than `minimum`, and the
// edges that do not move stay where they are.
QRect resized(const QRect& frame, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

}  // namespace PanelFrame

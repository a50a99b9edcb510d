#pragma once

#include <QList>
#include <QPointF>
#include <QUrl>
#include <functional>
#include <optional>

class Selection;

// The mouse surface over the grid's cells: turns presses, moves and releases
// of the left button into selection changes, opening on a double click and one
// drag-out per press; and picks what a context menu acts on.
class DragArea {
  public:
    // Movement beyond this many points from the press starts a drag.
    static constexpr qreal kDragDistance = 3.0;

    explicit DragArea(Selection& selection) : selection_(selection) {}

    // Called with the file to open on the second press of a double click.
    std::function<void(const QUrl& url)> onOpen;
    // Called with the files to drag and the point (in the surface's
    // coordinates) the drag leaves from.
    std::function<void(const QList<QUrl>& urls, const QPointF& pos)> onDrag;

    // A press of the left button at `pos` on the cell of `url` (none between
    // cells); `clickCount` is 2 for the second press of a double click.
    void mouseDown(const std::optional<QUrl>& url, const QPointF& pos, int clickCount,
                   Qt::KeyboardModifiers modifiers);
    void mouseDragged(const QPointF& pos);
    void mouseUp(Qt::KeyboardModifiers modifiers);
    // What a context menu on the cell of `url` acts on, selecting the file
    // alone first when it is not selected.
    QList<QUrl> menuTargets(const QUrl& url);

    bool pressed() const { return down_.has_value(); }

  private:
    struct Press {
        std::optional<QUrl> url;
        QPointF pos;
        int clickCount = 1;
    };
    Selection& selection_;
    std::optional<Press> down_;
};

#include "ui/grid/drag_area.h"

#include <QLineF>

#include "core/library/selection.h"

namespace {

Selection::Flags flagsOf(Qt::KeyboardModifiers modifiers) {
    Selection::Flags flags;
    if (modifiers & Qt::ShiftModifier) flags |= Selection::Shift;
    // Control here is the command key on macOS, where Qt swaps the two.
    if (modifiers & Qt::ControlModifier) flags |= Selection::Command;
    return flags;
}

}  // namespace

void DragArea::mouseDown(const std::optional<QUrl>& url, const QPointF& pos, int clickCount,
                         Qt::KeyboardModifiers modifiers) {
    down_ = Press{url, pos, clickCount};
    if (!url) return;
    if (clickCount == 2) {
        if (onOpen) onOpen(*url);
        return;
    }
    const Selection::Flags flags = flagsOf(modifiers);
    // A plain press on one of several selected files keeps them all for a drag;
    // the release reduces them if none follows.
    if (!flags && selection_.urls().size() >= 2 && selection_.urls().contains(*url)) return;
    selection_.click(*url, flags);
}

void DragArea::mouseDragged(const QPointF& pos) {
    if (!down_ || !down_->url) return;
    if (QLineF(down_->pos, pos).length() <= kDragDistance) return;
    const QUrl url = *down_->url;
    // One press starts one drag, and the release that ends it changes nothing.
    down_.reset();
    if (onDrag) onDrag(selection_.targets(url), pos);
}

void DragArea::mouseUp(Qt::KeyboardModifiers modifiers) {
    const std::optional<Press> down = std::exchange(down_, std::nullopt);
    if (!down || !down->url || flagsOf(modifiers) || down->clickCount != 1) return;
    const QSet<QUrl>& urls = selection_.urls();
    if (urls.size() >= 2 && urls.contains(*down->url)) selection_.click(*down->url, {});
}

QList<QUrl> DragArea::menuTargets(const QUrl& url) {
    if (!selection_.urls().contains(url)) selection_.click(url, {});
    return selection_.targets(url);
}

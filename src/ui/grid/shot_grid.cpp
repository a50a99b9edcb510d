#include "ui/grid/shot_grid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "core/library/selection.h"
#include "ui/grid/cell_shape.h"
#include "ui/grid/grid_keys.h"
#include "ui/grid/grid_scroll_style.h"
#include "ui/grid/shot_cell.h"
#include "ui/grid/shot_list_model.h"
#include "ui/grid/tip_text.h"

namespace {

QRect lerp(const QRect& a, const QRect& b, qreal t) {
    auto mix = [t](int x, int y) { return qRound(x + (y - x) * t); };
    const int left = mix(a.left(), b.left()), top = mix(a.top(), b.top());
    return QRect(left, top, mix(a.width(), b.width()), mix(a.height(), b.height()));
}

}  // namespace

QRect ShotGrid::Layout::rect(int row) const {
    const int c = row % cols, r = row / cols;
    return QRect(left + c * (cellW + kGap), kPadding + r * (cellH + kGap), cellW, cellH);
}

ShotGrid::ShotGrid(ShotListModel& model, Selection& selection, QWidget* parent)
    : QAbstractItemView(parent),
      model_(model),
      selection_(selection),
      pictures_(model),
      cell_(new ShotCell(pictures_, chrome_, this)),
      surface_(selection) {
    setModel(&model_);
    setItemDelegate(cell_);
    // The shared selection marks cells; the view's own selection stays unused.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // The keyboard moves the selection while the grid has the focus; what it
    // types goes on to the search field.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    surface_.onOpen = [this](const QUrl& url) { Q_EMIT activated(url); };
    surface_.onDrag = [this](const QList<QUrl>& urls, const QPointF& pos) {
        Q_EMIT dragRequested(urls, pos.toPoint());
    };
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    auto* barStyle = new GridScrollStyle;
    barStyle->setParent(this);
    verticalScrollBar()->setStyle(barStyle);
    setAutoScroll(false);
    viewport()->setAutoFillBackground(false);
    // The grid paints every pixel of what it is asked to: the window's colour in
    // the gaps and under the cells' see-through parts, and nothing under opaque
    // pictures. Left to Qt, the panel's background would be filled under the
    // whole viewport first, a second full pass over its pixels at every frame.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&model_, &QAbstractItemModel::rowsInserted, this, &ShotGrid::rowsChanged);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &ShotGrid::rowsChanged);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, &ShotGrid::rowsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ShotGrid::rowsChanged);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &ShotGrid::rowsChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &ShotGrid::dropStaleTip);
    connect(&pictures_, &CellPictures::changed, this, [this](const QUrl& url) {
        const int row = model_.rowOf(url);
        if (row >= 0) update(model_.index(row));
    });
    connect(&selection_, &Selection::urlsChanged, viewport(), qOverload<>(&QWidget::update));

    animation_.setDuration(kAnimationMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        pictures_.setMoving(false);
        viewport()->update();
    });
}

ShotGrid::Layout ShotGrid::layoutFor(int columns, int width, int count) const {
    Layout l;
    const int room = width - 2 * kPadding;
    // Columns narrower than the smallest cell are not laid out at all.
    l.cols = std::clamp(columns, 1, qMax(1, (room + kGap) / (kMinCellWidth + kGap)));
    l.cellW = qMax(kMinCellWidth, (room - kGap * (l.cols - 1)) / l.cols);
    l.cellH = qMax(1, qRound(l.cellW / CellShape::kRatio));
    // What whole pixels leave over is shared by both sides: the grid stays centred.
    l.left = qMax(kPadding, (width - (l.cols * l.cellW + (l.cols - 1) * kGap)) / 2);
    const int rows = (count + l.cols - 1) / l.cols;
    l.contentHeight = rows ? 2 * kPadding + rows * l.cellH + (rows - 1) * kGap : 0;
    return l;
}

void ShotGrid::relayout() {
    if (inRelayout_) return;
    inRelayout_ = true;
    const int count = model_.rowCount();
    const QSize full = contentsRect().size();
    // Decided at the full width, so that the bar's own width cannot flip it back.
    const bool bar = layoutFor(columns_, full.width(), count).contentHeight > full.height();
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    layout_ = layoutFor(columns_, viewport()->width(), count);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, qMax(0, layout_.contentHeight - viewport()->height()));
    v->setPageStep(viewport()->height());
    v->setSingleStep(20);
    inRelayout_ = false;
    dropStaleTip();
}

void ShotGrid::setColumns(int columns, bool animate) {
    columns = qMax(1, columns);
    if (columns == columns_) return;
    QList<QRect> from;
    const int count = model_.rowCount();
    const bool moving = animate && isVisible() && count > 0 && layout_.cellW > 0;
    if (moving) {
        from.reserve(count);
        for (int row = 0; row < count; ++row) from.push_back(placeOf(row));
    }
    columns_ = columns;
    relayout();
    if (moving) {
        fromRects_ = std::move(from);
        pictures_.setMoving(true);
        animation_.stop();
        animation_.start();
    }
    viewport()->update();
}

QRect ShotGrid::placeOf(int row) const {
    const QRect to = layout_.rect(row);
    if (!isAnimating() || row >= fromRects_.size()) return to;
    return lerp(fromRects_.at(row), to, animation_.currentValue().toReal());
}

void ShotGrid::rowsChanged() {
    // Rows that moved in the list have no place to come from.
    if (isAnimating()) animation_.setCurrentTime(animation_.duration());
    relayout();
    viewport()->update();
}

void ShotGrid::updateGeometries() {
    relayout();
    QAbstractItemView::updateGeometries();
}

void ShotGrid::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    relayout();
}

void ShotGrid::scrollContentsBy(int, int) {
    // Painting the cells again from their ready pictures costs less than moving
    // the whole viewport's pixels and painting the strip that comes in.
    viewport()->update();
    dropStaleTip();
}

void ShotGrid::dropStaleTip() {
    if (tip_.text.isEmpty()) return;
    // Another file has come under the tooltip (or one of the same name replaced
    // it): it would name the wrong one, or date it wrongly.
    const bool shown = QToolTip::isVisible() && QToolTip::text() == tip_.text;
    const QModelIndex under = indexAt(tip_.at);
    if (shown && under.isValid() && model_.shot(under.row()) == tip_.shot) return;
    if (shown) QToolTip::hideText();
    tip_ = {};
}

int ShotGrid::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect ShotGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != &model_) return {};
    return placeOf(index.row()).translated(0, -verticalOffset());
}

QModelIndex ShotGrid::indexAt(const QPoint& point) const {
    const QPoint p = point + QPoint(0, verticalOffset());
    const int count = model_.rowCount();
    if (isAnimating()) {
        for (int row = 0; row < count; ++row)
            if (placeOf(row).contains(p)) return model_.index(row);
        return {};
    }
    if (layout_.cellW <= 0 || p.x() < layout_.left || p.y() < kPadding) return {};
    const int c = (p.x() - layout_.left) / (layout_.cellW + kGap);
    const int r = (p.y() - kPadding) / (layout_.cellH + kGap);
    const int row = r * layout_.cols + c;
    if (c >= layout_.cols || row >= count || !layout_.rect(row).contains(p)) return {};
    return model_.index(row);
}

// The grid never scrolls by itself.
void ShotGrid::scrollTo(const QModelIndex&, ScrollHint) {}

QModelIndex ShotGrid::moveCursor(CursorAction, Qt::KeyboardModifiers) {
    return {};
}

void ShotGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The colour the panel shows around the grid.
    const QColor background = palette().color(QPalette::Window);
    const int count = model_.rowCount();
    if (count == 0 || layout_.cellW <= 0) {
        painter.fillRect(event->rect(), background);
        return;
    }
    const int offset = verticalOffset();
    const QRect screen = viewport()->rect().translated(0, offset);
    const QRect exposed = event->rect().translated(0, offset);

    // The rows worth looking at: all of them while cells travel, else the grid
    // rows that the screen crosses.
    int from = 0, to = count - 1;
    if (!isAnimating()) {
        const int pitch = layout_.cellH + kGap;
        from = qMax(0, (screen.top() - kPadding) / pitch) * layout_.cols;
        to = qMin(count - 1, (qMax(0, screen.bottom() - kPadding) / pitch + 1) * layout_.cols - 1);
    }
    QList<int> onScreen;
    for (int row = from; row <= to; ++row)
        if (placeOf(row).intersects(screen)) onScreen.push_back(row);

    ++frame_;
    // Cells a row or two beyond the edges keep what they asked for: a slow scroll
    // brings them in next.
    const int near = kNearRows * layout_.cols;
    model_.onScreen(onScreen, from - near, to + near);
    pictures_.onScreen(onScreen, frame_);

    const qreal dpr = viewport()->devicePixelRatioF();
    QList<std::pair<int, QRect>> painted;
    painted.reserve(onScreen.size());
    for (int row : onScreen) {
        const QRect place = placeOf(row);
        if (place.intersects(exposed)) painted.push_back({row, place.translated(0, -offset)});
    }
    // What the cells paint is made ready first: their pictures, within the frame's
    // budget, and the movies' lengths, asked for.
    pictures_.beginFrame();
    for (const auto& [row, rect] : painted) {
        pictures_.prepare(row, rect.size(), dpr);
        if (model_.shot(row).isVideo()) model_.requestDuration(row);
    }

    QRegion bare(event->rect());
    for (const auto& [row, rect] : painted) bare -= cell_->covered(rect, model_.index(row), dpr);
    for (const QRect& r : bare) painter.fillRect(r, background);

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QSet<QUrl>& selected = selection_.urls();
    for (const auto& [row, rect] : painted) {
        option.rect = rect;
        option.state = QStyle::State_Enabled;
        if (!selected.isEmpty() && selected.contains(model_.shot(row).url))
            option.state |= QStyle::State_Selected;
        cell_->paint(&painter, option, model_.index(row));
    }
    pictures_.trim(CellPictures::kByteBudget, frame_);
    // Pictures left stretched this time are made in the frames that follow.
    if (pictures_.deferred())
        QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

bool ShotGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const Shot& shot = model_.shot(index.row());
        tip_ = {shot, help->pos(), TipText::wrapped(TipText::of(shot), QToolTip::font())};
        QToolTip::showText(help->globalPos(), tip_.text, viewport(), visualRect(index));
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

std::optional<QUrl> ShotGrid::urlAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return std::nullopt;
    return model_.shot(index.row()).url;
}

void ShotGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const std::optional<QUrl> url = urlAt(event->position().toPoint());
    surface_.mouseDown(url, event->position(), 1, event->modifiers());
    if (url) {
        cursor_ = *url;
        Q_EMIT cursorMoved(*url);
    }
}

void ShotGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The platform sends this in place of the second press of a double click.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    surface_.mouseDown(urlAt(event->position().toPoint()), event->position(), 2,
                       event->modifiers());
}

void ShotGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons() & Qt::LeftButton) surface_.mouseDragged(event->position());
}

void ShotGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) surface_.mouseUp(event->modifiers());
}

void ShotGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    std::optional<QUrl> url;
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key acts on the keyboard's cell and opens the menu there.
        const int row = model_.rowOf(cursor_);
        if (row >= 0 && selection_.urls().contains(cursor_)) {
            url = cursor_;
            where = viewport()->mapToGlobal(visualRect(model_.index(row)).center());
        }
    } else {
        url = urlAt(event->pos());
    }
    if (!url) return;
    const QList<QUrl> targets = surface_.menuTargets(*url);
    if (!targets.isEmpty()) Q_EMIT contextMenuRequested(targets, where);
}

QList<QUrl> ShotGrid::selectedInOrder() const {
    QList<QUrl> out;
    const QSet<QUrl>& selected = selection_.urls();
    if (selected.isEmpty()) return out;
    for (const Shot& s : model_.shots())
        if (selected.contains(s.url)) out.push_back(s.url);
    return out;
}

void ShotGrid::reveal(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const QRect r = layout_.rect(row);
    QScrollBar* bar = verticalScrollBar();
    const int top = r.top() - kPadding, bottom = r.bottom() + 1 + kPadding;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void ShotGrid::moveTo(int row, bool extend) {
    const QUrl url = model_.shot(row).url;
    cursor_ = url;
    selection_.click(url, extend ? Selection::Shift : Selection::Flags());
    reveal(row);
    Q_EMIT cursorMoved(url);
}

void ShotGrid::enter() {
    setFocus(Qt::TabFocusReason);
    if (model_.rowCount() == 0) return;
    if (selection_.urls().isEmpty()) {
        moveTo(0, false);
        return;
    }
    if (!selection_.urls().contains(cursor_)) cursor_ = selectedInOrder().value(0);
}

bool ShotGrid::forwardTyping(QEvent* event) {
    if (!typingTarget_) return false;
    typingTarget_->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(typingTarget_, event);
    return true;
}

void ShotGrid::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const int count = model_.rowCount();
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        selection_.setUrls(QSet<QUrl>(selection_.order().begin(), selection_.order().end()));
        return;
    }
    const int pitch = layout_.cellH + kGap;
    const int pageRows = pitch > 0 ? qMax(1, viewport()->height() / pitch) : 1;
    const int row = model_.rowOf(cursor_);
    const int to = (mods & ~Qt::ShiftModifier)
                       ? -1
                       : GridKeys::target(key, row, count, layout_.cols, pageRows);
    if (to >= 0) {
        // Up from the top row goes back to the search field.
        if (key == Qt::Key_Up && row >= 0 && row == to && typingTarget_) {
            typingTarget_->setFocus(Qt::OtherFocusReason);
            return;
        }
        moveTo(to, mods & Qt::ShiftModifier);
        return;
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing && forwardTyping(event)) return;
    event->ignore();
}

void ShotGrid::inputMethodEvent(QInputMethodEvent* event) {
    // Hangul arrives this way; it belongs in the search field too.
    if (!forwardTyping(event)) event->ignore();
}

void ShotGrid::wheelEvent(QWheelEvent* event) {
    // Control with the wheel zooms; the browser around the grid takes it.
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    QAbstractItemView::wheelEvent(event);
}

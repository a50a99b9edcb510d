/*
 * Implements the frameless tool window that holds the browser. It moves and resizes through the
 * window system where the window handle allows, and otherwise through its own drag. Its header is
 * kept on a screen during drags, after window-manager moves and when screens change. The frame is
 * stored as eight integers, the geometry and then its screen's available area, once moves and
 * resizes pause for 400 ms. restoreFrame reads it back onto a present screen, and rememberHome
 * records the screen under the header on every move or resize.
 */
#include "ui/panel/browser_panel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include "core/settings/user_defaults.h"
#include "ui/panel/key_repeats.h"
#include "ui/panel/panel_frame.h"

namespace {

// Usable areas in the order of QGuiApplication::screens(), so an index from
// PanelFrame::mostOverlapped maps back to its QScreen.
QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
    return areas;
}

}  // namespace

BrowserPanel::BrowserPanel(UserDefaults& d, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), d_(d) {
    setObjectName(QStringLiteral("BrowserPanel"));
    setWindowTitle(QStringLiteral("zivozorid"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    layout->setSpacing(0);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Only a new press hides: the repeats of an Escape still held (or left down by
    // a tool that never sent its release) would hide the panel the icon shows again.
    escape->setAutoRepeat(false);
    auto* repeats = new KeyRepeats(Qt::Key_Escape, this);
    connect(escape, &QShortcut::activated, this, [this, repeats] {
        // onEscape may be unset. A press is passed on only when KeyRepeats does not count it as a
        // repeat.
        if (onEscape && !repeats->isRepeat()) onEscape();
    });

    // Moves and resizes come in bursts; one write after they settle is enough.
    saveTimer_.setSingleShot(true);
    // Each move or resize restarts the timer, so the frame is saved 400 ms after the last one.
    saveTimer_.setInterval(400);
    connect(&saveTimer_, &QTimer::timeout, this, &BrowserPanel::settled);

    // A screen unplugged or rearranged must not leave the panel where no one sees it.
    const auto recheck = [this] {
        // Deferred by a zero timer, so the check runs after the screen signal's handlers have
        // returned.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) keepOnScreen();
        });
    };
    connect(qApp, &QGuiApplication::screenRemoved, this, recheck);
    const auto watchScreen = [this, recheck](QScreen* s) {
        connect(s, &QScreen::availableGeometryChanged, this, recheck);
    };
    // Screens present now are watched here; those plugged in later are watched through
    // screenAdded.
    for (QScreen* s : QGuiApplication::screens()) watchScreen(s);
    connect(qApp, &QGuiApplication::screenAdded, this, watchScreen);
}

void BrowserPanel::setContent(QWidget* content) {
    content_ = content;
    layout()->addWidget(content);
    // Never smaller than what the content can be laid out in, or its edge is cut off.
    const QSize needed =
        content->minimumSize().expandedTo(content->minimumSizeHint()) + QSize(2 * kEdge, 2 * kEdge);
    setMinimumSize(minimumSize().expandedTo(needed));
}

int BrowserPanel::headerHeight() const {
    if (!header_) return kHeaderHeight;
    // The header's bottom edge in panel coordinates, so anything above it counts. The constant
    // applies until setHeader is called, or after the header is deleted.
    return header_->mapTo(this, QPoint(0, header_->height())).y();
}

bool BrowserPanel::restoreFrame() {
    const std::optional<QString> stored = d_.string(kFrameKey);
    if (!stored) return false;
    // The stored text is x y width height, optionally followed by x y width height of the screen
    // area it was on.
    const QStringList parts = stored->split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 4) return false;
    int v[8];
    // With five to seven fields, only the first four are read.
    const int fields = parts.size() >= 8 ? 8 : 4;
    for (int i = 0; i < fields; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] <= 0 || v[3] <= 0) return false;
    // A stored size below the current minimum is raised to it, since the content may need more
    // now.
    const QRect frame(v[0], v[1], std::max(v[2], minimumWidth()), std::max(v[3], minimumHeight()));
    const QList<QRect> areas = screenAreas();
    int on = PanelFrame::mostOverlapped(frame, areas);
    // Stored with the screen it was on: that screen, or none when it is gone.
    if (on >= 0 && fields == 8 && v[6] > 0 && v[7] > 0)
        on = PanelFrame::mostOverlapped(QRect(v[4], v[5], v[6], v[7]), areas);
    if (on < 0) return false;
    setGeometry(frame);
    fitInto(QGuiApplication::screens().at(on));
    // Stops any save timer that setGeometry started, so the frame just read is not written back at
    // once.
    saveTimer_.stop();
    return true;
}

void BrowserPanel::saveFrame() {
    saveTimer_.stop();
    const QRect g = geometry();
    const QScreen* s = screen();
    // Without a screen, the area is a null rect written as zeros. restoreFrame ignores that part
    // because its width is not positive.
    const QRect a = s ? s->availableGeometry() : QRect();
    d_.setString(kFrameKey, QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(a.x())
                                .arg(a.y())
                                .arg(a.width())
                                .arg(a.height()));
}

void BrowserPanel::keepOnScreen() {
    const int on = PanelFrame::mostOverlapped(geometry(), screenAreas());
    // A panel on no screen goes to onLost when it is set. Otherwise it is pulled onto the screen
    // under the cursor or onto the primary screen.
    if (on < 0 && onLost) return onLost();
    QScreen* screen = on >= 0 ? QGuiApplication::screens().at(on) : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    fitInto(screen);
}

void BrowserPanel::fitInto(const QScreen* screen) {
    if (!screen) return;
    const QRect frame = geometry();
    // An 8-pixel inset keeps the panel off the screen's very edges.
    const QRect v = screen->availableGeometry().adjusted(8, 8, -8, -8);
    QRect g = frame;
    // Shrunk to fit the area but never below the minimum, so on a small screen the minimum wins.
    g.setWidth(std::max(minimumWidth(), std::min(g.width(), v.width())));
    g.setHeight(std::max(minimumHeight(), std::min(g.height(), v.height())));
    // Example: area left 8, right 1911, width 600, left 1500 gives min(1500, 1312) = 1312, then
    // max(8, 1312) = 1312.
    g.moveLeft(std::max(v.left(), std::min(g.left(), v.right() + 1 - g.width())));
    g.moveTop(std::max(v.top(), std::min(g.top(), v.bottom() + 1 - g.height())));
    // Set only on a change, so an unchanged frame causes no move event and no save.
    if (g != frame) setGeometry(g);
}

QRect BrowserPanel::homeArea() const {
    // home_ is a QPointer, so an unplugged screen falls through to the overlap search.
    if (home_) return home_->availableGeometry();
    const QList<QRect> areas = screenAreas();
    const int on = PanelFrame::mostOverlapped(geometry(), areas);
    if (on >= 0) return areas.at(on);
    const QScreen* s = QGuiApplication::screenAt(QCursor::pos());
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void BrowserPanel::rememberHome() {
    const QList<QRect> areas = screenAreas();
    const QRect g = geometry();
    // Only a position with the header on a screen becomes home, and the screen under the header
    // strip wins, not the one under the whole panel.
    if (!PanelFrame::headerOnScreen(g, headerHeight(), areas)) return;
    const int on =
        PanelFrame::mostOverlapped(QRect(g.topLeft(), QSize(g.width(), headerHeight())), areas);
    if (on >= 0) home_ = QGuiApplication::screens().at(on);
}

QRect BrowserPanel::withHeaderShown(const QRect& target) const {
    if (PanelFrame::headerOnScreen(target, headerHeight(), screenAreas())) return target;
    const QRect area = homeArea();
    // With no screen at all the area is invalid, and the target stays as it is.
    return area.isValid() ? PanelFrame::headerInside(target, headerHeight(), area) : target;
}

void BrowserPanel::settled() {
    const QRect g = geometry();
    // A panel on no screen and with no remembered home goes to onLost. Otherwise its header is
    // pulled back onto the home screen.
    if (PanelFrame::mostOverlapped(g, screenAreas()) < 0 && !home_ && onLost)
        onLost();
    else if (const QRect shown = withHeaderShown(g); shown != g)
        setGeometry(shown);
    saveFrame();
}

void BrowserPanel::setVisible(bool visible) {
    // hiding_ holds only during the hide itself, so the activation change it causes does not reach
    // onDeactivated.
    hiding_ = !visible;
    QWidget::setVisible(visible);
    hiding_ = false;
}

void BrowserPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !hiding_ && isVisible() && !isActiveWindow() &&
        onDeactivated)
        onDeactivated();
}

void BrowserPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    rememberHome();
    if (isVisible() && tracked_) saveTimer_.start();
}

void BrowserPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rememberHome();
    if (isVisible() && tracked_) saveTimer_.start();
}

void BrowserPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A save still pending is done now, so hiding within the 400 ms pause keeps the last move.
    if (saveTimer_.isActive()) saveFrame();
}

void BrowserPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    // QRect's right and bottom are inclusive, so the border is drawn one pixel in to stay inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A point within 5 pixels of a side counts as that side, and a corner gives two edges.
Qt::Edges BrowserPanel::edgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (pos.x() < kEdge) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kEdge) edges |= Qt::RightEdge;
    if (pos.y() < kEdge) edges |= Qt::TopEdge;
    if (pos.y() >= height() - kEdge) edges |= Qt::BottomEdge;
    return edges;
}

void BrowserPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    QWindow* w = windowHandle();
    // Presses that no child took land here: the background moves the panel.
    if (w && (edges ? w->startSystemResize(edges) : w->startSystemMove())) return;
    drag_ = edges ? Drag::Resize : Drag::Move;
    dragEdges_ = edges;
    dragStart_ = event->globalPosition().toPoint();
    // Positions are global and the frame is the one at press, so each move is computed from the
    // start instead of summing steps.
    dragFrame_ = geometry();
}

void BrowserPanel::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        const Qt::Edges e = edgesAt(event->position().toPoint());
        const bool diagonal =
            (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        const bool backslash =
            e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge);
        if (!e)
            unsetCursor();
        else if (diagonal)
            setCursor(backslash ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else
            setCursor((e & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - dragStart_;
    if (drag_ == Drag::Move) {
        move(withHeaderShown(dragFrame_.translated(delta)).topLeft());
        return;
    }
    // The content's minimum wins over the pointer, from whichever edge: the
    // opposite edge never moves.
    const QSize minimum = minimumSize();
    QRect g = PanelFrame::resized(dragFrame_, dragEdges_, delta, minimum);
    if (!PanelFrame::headerOnScreen(g, headerHeight(), screenAreas())) {
        // An edge dragged off the screen stops at its edge, if it started on it.
        const QRect area = homeArea();
        QPoint d = delta;
        // Each clamp applies only to an edge that started inside the area, so an edge already off
        // screen can still be dragged. Example: area left 0, frame left 100, delta x -300 gives
        // max(-300, -100) = -100, stopping at 0.
        if ((dragEdges_ & Qt::LeftEdge) && dragFrame_.left() >= area.left())
            d.rx() = std::max(d.x(), area.left() - dragFrame_.left());
        if ((dragEdges_ & Qt::RightEdge) && dragFrame_.right() <= area.right())
            d.rx() = std::min(d.x(), area.right() - dragFrame_.right());
        if ((dragEdges_ & Qt::TopEdge) && dragFrame_.top() >= area.top())
            d.ry() = std::max(d.y(), area.top() - dragFrame_.top());
        g = PanelFrame::resized(dragFrame_, dragEdges_, d, minimum);
    }
    setGeometry(g);
}

void BrowserPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A system move or resize never sets drag_, so this only ends a manual drag.
    drag_ = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

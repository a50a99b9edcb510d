/*
 * Implements a frameless, always-on-top panel that is moved by its background, resized from a
 * kEdge-wide border, and whose frame is stored in UserDefaults. While the panel is visible, each
 * move or resize restarts a 400 ms single-shot timer; its timeout, or hiding the panel, writes the
 * frame. restoreFrame() reads the frame back and clamps it onto a screen. Mouse presses ask the
 * window system for a system move or resize, and fall back to tracking the drag by hand.
 */
#include "ui/browser_panel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include "core/user_defaults.h"

BrowserPanel::BrowserPanel(UserDefaults& d, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), d_(d) {
    setObjectName(QStringLiteral("BrowserPanel"));
    setWindowTitle(QStringLiteral("zivozorid"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    // Tracking lets mouseMoveEvent run with no button pressed, so the resize cursor follows the
    // pointer over the border.
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    // The kEdge margin keeps the content off the border band, so presses there reach the panel
    // itself and can start a resize.
    layout->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    layout->setSpacing(0);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (onEscape) onEscape();
    });

    // Moves and resizes come in bursts; one write after they settle is enough.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(400);
    connect(&saveTimer_, &QTimer::timeout, this, &BrowserPanel::saveFrame);

    // A screen unplugged or rearranged must not leave the panel where no one sees it.
    const auto recheck = [this] {
        // Deferred with a zero timer, so the check runs after the screen signal's handlers have
        // returned.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) keepOnScreen();
        });
    };
    connect(qApp, &QGuiApplication::screenRemoved, this, recheck);
    const auto watchScreen = [this, recheck](QScreen* s) {
        connect(s, &QScreen::availableGeometryChanged, this, recheck);
    };
    for (QScreen* s : QGuiApplication::screens()) watchScreen(s);
    connect(qApp, &QGuiApplication::screenAdded, this, watchScreen);
}

void BrowserPanel::setContent(QWidget* content) {
    content_ = content;
    layout()->addWidget(content);
    // Never smaller than what the content can be laid out in, or its edge is cut off.
    const QSize needed =
        content->minimumSize().expandedTo(content->minimumSizeHint()) + QSize(2 * kEdge, 2 * kEdge);
    // expandedTo only grows the minimum: content needing 400x250 plus 10 gives 410x260, and
    // against 360x300 the minimum becomes 410x300.
    setMinimumSize(minimumSize().expandedTo(needed));
}

bool BrowserPanel::restoreFrame() {
    const std::optional<QString> stored = d_.string(kFrameKey);
    if (!stored) return false;
    // The stored text is "x y w h" followed by the screen's available rectangle; only the first
    // four numbers are read.
    const QStringList parts = stored->split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toInt(&ok);
        if (!ok) return false;
    }
    // A non-positive size marks the text as unusable; positive sizes below the minimum are raised
    // to it.
    if (v[2] <= 0 || v[3] <= 0) return false;
    setGeometry(v[0], v[1], std::max(v[2], kMinWidth), std::max(v[3], kMinHeight));
    keepOnScreen();
    // setGeometry on a visible panel restarted the save timer; stopping it avoids writing back
    // what was just read.
    saveTimer_.stop();
    return true;
}

void BrowserPanel::saveFrame() {
    saveTimer_.stop();
    const QRect g = geometry();
    const QScreen* s = screen();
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
    const QRect frame = geometry();
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    // Picks the screen showing the largest part of the panel; on a tie the earlier screen wins
    // because the test is strict.
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect i = s->availableGeometry().intersected(frame);
        const qint64 area = qint64(i.width()) * i.height();
        if (area > bestArea) bestArea = area, best = s;
    }
    if (!best) best = QGuiApplication::screenAt(QCursor::pos());
    if (!best) best = QGuiApplication::primaryScreen();
    if (!best) return;
    const QRect v = best->availableGeometry().adjusted(8, 8, -8, -8);
    QRect g = frame;
    // Size is capped to the area inset by 8 but never goes below the minimum, so on a very small
    // screen the panel still overhangs.
    g.setWidth(std::max(kMinWidth, std::min(g.width(), v.width())));
    g.setHeight(std::max(kMinHeight, std::min(g.height(), v.height())));
    // With v.left 8, v.right 1911, width 620 and left 1500, the left edge becomes min(1500, 1292)
    // = 1292, keeping the right edge inside.
    g.moveLeft(std::max(v.left(), std::min(g.left(), v.right() + 1 - g.width())));
    g.moveTop(std::max(v.top(), std::min(g.top(), v.bottom() + 1 - g.height())));
    // Skipping an unchanged frame avoids a move or resize event that would restart the save timer.
    if (g != frame) setGeometry(g);
}

void BrowserPanel::setVisible(bool visible) {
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
    // The timer restarts on every event, so only the last frame of a burst is written; moves while
    // hidden are not saved.
    if (isVisible()) saveTimer_.start();
}

void BrowserPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) saveTimer_.start();
}

void BrowserPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A pending write is flushed at once, so a hide within 400 ms still keeps the new frame.
    if (saveTimer_.isActive()) saveFrame();
}

void BrowserPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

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
        move(dragFrame_.topLeft() + delta);
        return;
    }
    QRect g = dragFrame_;
    // Each dragged edge follows the delta but stops a minimum size from the opposite edge: left
    // 100, right 719 and delta.x 400 give left min(500, 360) = 360, width 360.
    if (dragEdges_ & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - kMinWidth));
    if (dragEdges_ & Qt::RightEdge)
        g.setRight(std::max(g.right() + delta.x(), g.left() + kMinWidth - 1));
    if (dragEdges_ & Qt::TopEdge)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - kMinHeight));
    if (dragEdges_ & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + kMinHeight - 1));
    setGeometry(g);
}

void BrowserPanel::mouseReleaseEvent(QMouseEvent* event) {
    drag_ = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

/*
 * Lets the user drag out a rectangle on any screen. pick opens one dimming overlay per screen,
 * primary first, and each AreaView tracks a drag in its own coordinates and reports it globally
 * through finish; cancel reports nothing. File-level state holds the overlays, the pending
 * completion and the screen-removal connection, and close clears all three, so a new pick tears
 * down any earlier one. Without translucent windows, each overlay paints a grab of its screen
 * taken after a short delay instead of letting the desktop show through.
 */
#include "ui/recording/area_picker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "platform/platform.h"

namespace {

constexpr double kDim = 0.25;
constexpr double kOutline = 1.5;
// Without a compositor the overlay shows a picture of the screen; windows uncovered
// by the panel that just hid get this long to paint themselves first.
constexpr int kRepaintMs = 150;

// Kept in the same order as screensPrimaryFirst, so index i pairs a window with a screen. QPointer
// turns a deleted window into null.
QList<QPointer<AreaView>> windowList;
AreaPicker::Completion done;
QMetaObject::Connection screensGone;

// The primary screen comes first, so the window that gets activation and the keyboard is on it.
QList<QScreen*> screensPrimaryFirst() {
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}

void close() {
    if (!windowList.isEmpty()) QGuiApplication::restoreOverrideCursor();
    for (const QPointer<AreaView>& w : std::as_const(windowList)) {
        if (!w) continue;
        w->releaseKeyboard();
        w->hide();
        // deleteLater rather than delete, because close can run from inside an overlay's own mouse
        // or key handler.
        w->deleteLater();
    }
    windowList.clear();
    done = nullptr;
    QObject::disconnect(screensGone);
}

// A Wayland client cannot place a window; a full-screen one on its output is
// what every compositor grants.
bool placedByCompositor() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void showAll() {
    for (const QPointer<AreaView>& w : std::as_const(windowList)) {
        if (!w) continue;
        if (placedByCompositor())
            w->showFullScreen();
        else
            w->show();
        w->raise();
    }
    if (!windowList.isEmpty() && windowList.first()) {
        AreaView* first = windowList.first();
        first->activateWindow();
        first->setFocus(Qt::OtherFocusReason);
        // Escape must reach the overlay though another program had the keyboard.
        first->grabKeyboard();
    }
}

}  // namespace

void AreaPicker::pick(Completion completion) {
    // Any earlier pick is closed without calling its completion, since close drops it before the
    // new one is stored.
    close();
    done = std::move(completion);
    const bool seeThrough = Platform::translucentWindows();
    for (QScreen* screen : screensPrimaryFirst()) {
        // Each overlay covers its screen's full geometry, not just the available area, so bars and
        // panels are dimmed too.
        auto* view = new AreaView(screen->geometry());
        if (placedByCompositor()) view->setScreen(screen);
        windowList << view;
    }
    // A screen unplugged under the overlay leaves a window with nowhere to be.
    screensGone = QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp,
                                   [](QScreen*) { AreaPicker::cancel(); });
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    if (seeThrough || windowList.isEmpty()) {
        showAll();
        return;
    }
    // The timer is tied to the first window, so the callback is dropped once that window has been
    // deleted by a cancel.
    QTimer::singleShot(kRepaintMs, windowList.first(), [] {
        const QList<QScreen*> screens = screensPrimaryFirst();
        // Screens are paired with windows by position, up to the shorter of the two lists.
        for (int i = 0; i < windowList.size() && i < screens.size(); ++i) {
            if (!windowList[i]) continue;
            windowList[i]->setBackdrop(screens[i]->grabWindow(0));
        }
        showAll();
    });
}

void AreaPicker::finish(const std::optional<QRectF>& global) {
    // The completion is taken out before close clears it and is called last, so it may start a new
    // pick.
    Completion completion = std::move(done);
    close();
    std::optional<QRectF> result;
    if (global) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        result = toCaptureCoordinates(*global, primary ? primary->geometry() : QRect());
    }
    if (completion) completion(result);
}

void AreaPicker::cancel() {
    finish(std::nullopt);
}

bool AreaPicker::isPicking() {
    return !windowList.isEmpty();
}

QList<QWidget*> AreaPicker::windows() {
    QList<QWidget*> out;
    for (const QPointer<AreaView>& w : std::as_const(windowList))
        if (w) out << w;
    return out;
}

std::optional<QRectF> AreaPicker::toCaptureCoordinates(const QRectF& global, const QRect& primary) {
    // normalized turns a rectangle dragged up or left into one with positive width and height.
    const QRectF r = global.normalized();
    // Both sides must exceed kMinSide; the negated test also rejects NaN sizes.
    if (!(r.width() > kMinSide && r.height() > kMinSide)) return std::nullopt;
    // Shifted to the primary screen's corner. For example, global (2020,100) 400x300 with the
    // primary at (1920,0) gives (100,100) 400x300.
    return r.translated(-QPointF(primary.topLeft()));
}

AreaView::AreaView(const QRect& screenGeometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::Tool) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setWindowTitle(QStringLiteral("zivozorid area"));
    setGeometry(screenGeometry);
    origin_ = screenGeometry.topLeft();
}

void AreaView::setBackdrop(QPixmap backdrop) {
    backdrop_ = std::move(backdrop);
    update();
}

void AreaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& backdrop = backdrop_;
    // Source mode replaces pixels, so without a backdrop the window starts fully transparent
    // before the dim layer goes over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop.isNull())
        p.fillRect(rect(), Qt::transparent);
    else
        p.drawPixmap(rect(), backdrop);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, kDim));
    if (!rect_) return;
    const QRectF r = *rect_;
    // The rectangle is cut clear: the screen shows through undimmed.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop.isNull()) {
        p.fillRect(r, Qt::transparent);
    } else {
        const qreal ratio = backdrop.devicePixelRatio();
        // The backdrop is in device pixels, so the source rectangle is scaled by its ratio. At
        // ratio 2, a logical cut at (10,10) sized 100x50 reads device (20,20) sized 200x100.
        p.drawPixmap(r, backdrop, QRectF(r.topLeft() * ratio, r.size() * ratio));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, kOutline));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void AreaView::mousePressEvent(QMouseEvent* event) {
    // A new press drops the old rectangle, so a click without movement reaches release with no
    // rectangle and cancels.
    start_ = event->position();
    rect_.reset();
}

void AreaView::mouseMoveEvent(QMouseEvent* event) {
    if (!start_) return;
    const QPointF p = event->position();
    // Taking the smaller coordinates and absolute sizes gives a positive rectangle whichever way
    // the mouse is dragged.
    rect_ = QRectF(std::min(p.x(), start_->x()), std::min(p.y(), start_->y()),
                   std::abs(p.x() - start_->x()), std::abs(p.y() - start_->y()));
    update();
}

void AreaView::mouseReleaseEvent(QMouseEvent*) {
    if (rect_ && isWindow()) {
        // From the screen's corner, not the window's: a compositor may not say where
        // it put the window, but it covers its screen.
        AreaPicker::finish(QRectF(origin_ + rect_->topLeft(), rect_->size()));
        return;
    }
    AreaPicker::cancel();
}

void AreaView::keyPressEvent(QKeyEvent* event) {
    // Only Escape is handled; the keyboard grab in showAll brings it here even when another
    // program had focus.
    if (event->key() == Qt::Key_Escape) AreaPicker::cancel();
}

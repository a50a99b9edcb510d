#include "ui/tray/status_item.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/platform.h"
#include "ui/tray/status_icon.h"
#include "ui/tray/tray_colour.h"

StatusItem::StatusItem(QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(this)), menu_(new QMenu) {
    updateColour();
    redraw();
    tray_->setToolTip(QStringLiteral("zivozorid"));
    // Some trays hide an icon that has no menu, so it always has one.
    tray_->setContextMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &StatusItem::fillMenu);
    fillMenu();
    connect(
        tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Under XEmbed trays the second of two quick clicks on the icon comes
            // as a double click, not as a click: a click soon after Escape hid
            // the panel was lost. Each click counts.
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                onClick)
                onClick();
        });
    connect(&fill_, &FillAnimation::filled, this, &StatusItem::redraw);
    // A theme change (dark panel to light) reaches the application as a new palette.
    qApp->installEventFilter(this);
}

StatusItem::~StatusItem() {
    delete menu_;
}

bool StatusItem::isTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItem::show() {
    tray_->show();
    // The tray tells where the icon is only once it has docked it: look at the
    // tray's background a few times while that happens, then never again.
    for (const int ms : {300, 1000, 3000}) QTimer::singleShot(ms, this, &StatusItem::updateColour);
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        updateColour();
    return QObject::eventFilter(watched, event);
}

void StatusItem::updateColour() {
    const QRect g = tray_->geometry();
    if (QScreen* screen = g.isValid() ? QGuiApplication::screenAt(g.center()) : nullptr) {
        const QPoint at = g.topLeft() - screen->geometry().topLeft();
        const QImage seen = screen->grabWindow(0, at.x(), at.y(), g.width(), g.height()).toImage();
        if (const std::optional<QColor> background = TrayColour::backgroundOf(seen))
            trayBackground_ = background;
    }
    const TrayColour::Clues clues{Platform::trayForeground(), trayBackground_,
                                  qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
    const QColor colour = TrayColour::choose(clues, QGuiApplication::palette());
    if (colour == colour_) return;
    colour_ = colour;
    redraw();
}

QRect StatusItem::geometry() const {
    return tray_->geometry();
}

void StatusItem::redraw() {
    if (recording_) return;
    tray_->setIcon(StatusIcon::icon(fill_.fill(), colour_));
}

void StatusItem::showRecording(bool recording, const QString& elapsedText) {
    if (recording) {
        recording_ = true;
        tray_->setIcon(StatusIcon::recordingIcon(elapsedText));
        tray_->setToolTip(QStringLiteral("화면 기록 ") + elapsedText);
    } else if (recording_) {
        recording_ = false;
        redraw();
        tray_->setToolTip(QStringLiteral("zivozorid"));
    }
}

QString StatusItem::toolTip() const {
    return tray_->toolTip();
}

void StatusItem::fillMenu() {
    menu_->clear();
    if (menuProvider) menuProvider(*menu_);
}

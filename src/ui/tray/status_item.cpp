#include "ui/tray/status_item.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "ui/tray/status_icon.h"
#include "ui/tray/tray_colour.h"
#include "ui/tray/tray_watch.h"

StatusItem::StatusItem(QObject* parent)
    : QObject(parent), trayWatch_(new TrayWatch(this)), menu_(new QMenu) {
    updateColour();
    redraw();
    connect(menu_, &QMenu::aboutToShow, this, &StatusItem::fillMenu);
    fillMenu();
    connect(&fill_, &FillAnimation::filled, this, &StatusItem::redraw);
    // A theme change (dark panel to light) reaches the application as a new palette.
    qApp->installEventFilter(this);
    Platform::watchColourScheme(
        [this](Platform::ColourScheme scheme) {
            scheme_ = scheme;
            updateColour();
        },
        this);
    if (trayWatch_->available())
        makeTray();
    else
        connect(trayWatch_, &TrayWatch::appeared, this, &StatusItem::makeTray);
}

StatusItem::~StatusItem() {
    delete menu_;
}

void StatusItem::makeTray() {
    if (tray_) return;
    statusNotifier_ = trayWatch_->statusNotifierHost();
    tray_ = new QSystemTrayIcon(icon_, this);
    tray_->setToolTip(toolTip_);
    // Some trays hide an icon that has no menu, so it always has one.
    tray_->setContextMenu(menu_);
    connect(
        tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Under XEmbed trays the second of two quick clicks on the icon comes
            // as a double click, not as a click: a click soon after Escape hid
            // the panel was lost. Each click counts.
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                onClick)
                onClick();
        });
    if (shown_) show();
}

void StatusItem::show() {
    shown_ = true;
    if (!tray_) return;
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
    const QRect g = geometry();
    if (QScreen* screen = g.isValid() ? QGuiApplication::screenAt(g.center()) : nullptr) {
        const QPoint at = g.topLeft() - screen->geometry().topLeft();
        const QImage seen = screen->grabWindow(0, at.x(), at.y(), g.width(), g.height()).toImage();
        if (const std::optional<QColor> background = TrayColour::backgroundOf(seen))
            trayBackground_ = background;
    }
    std::optional<bool> dark;
    if (scheme_ != Platform::ColourScheme::NoPreference)
        dark = scheme_ == Platform::ColourScheme::Dark;
    const TrayColour::Clues clues{Platform::trayForeground(), trayBackground_,
                                  qEnvironmentVariable("XDG_CURRENT_DESKTOP"), dark,
                                  QGuiApplication::platformName() == QLatin1String("wayland")};
    const QColor colour = TrayColour::choose(clues, QGuiApplication::palette());
    const QColor outline = TrayColour::outline(clues, colour);
    if (colour == colour_ && outline == outline_ && !icon_.isNull()) return;
    colour_ = colour;
    outline_ = outline;
    redraw();
}

bool StatusItem::menuOpensOnClick() const {
    return statusNotifier_ && qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                                  .split(u':')
                                  .contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

QRect StatusItem::geometry() const {
    return tray_ ? tray_->geometry() : QRect();
}

void StatusItem::setIcon(const QIcon& icon) {
    icon_ = icon;
    if (tray_) tray_->setIcon(icon);
}

void StatusItem::setToolTip(const QString& text) {
    toolTip_ = text;
    if (tray_) tray_->setToolTip(text);
}

void StatusItem::redraw() {
    if (recording_) return;
    setIcon(StatusIcon::icon(fill_.fill(), colour_, outline_));
}

void StatusItem::showRecording(bool recording, const QString& elapsedText) {
    if (recording) {
        recording_ = true;
        setIcon(StatusIcon::recordingIcon(elapsedText));
        setToolTip(QStringLiteral("화면 기록 ") + elapsedText);
    } else if (recording_) {
        recording_ = false;
        redraw();
        setToolTip(QStringLiteral("zivozorid"));
    }
}

void StatusItem::fillMenu() {
    menu_->clear();
    if (menuProvider) menuProvider(*menu_);
}

/*
 * Runs the tray icon. The ring's fill follows FillAnimation and is redrawn at each step, except
 * while recording, when the recording icon and an elapsed-time tooltip take over. The menu is
 * cleared and refilled through menuProvider before each showing.
 */
#include "ui/status_item.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

#include "ui/status_icon.h"

StatusItem::StatusItem(QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(this)), menu_(new QMenu) {
    redraw();
    tray_->setToolTip(QStringLiteral("zivozorid"));
    // Some trays hide an icon that has no menu, so it always has one.
    tray_->setContextMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &StatusItem::fillMenu);
    fillMenu();
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && onClick) onClick();
            });
    connect(&fill_, &FillAnimation::filled, this, &StatusItem::redraw);
}

StatusItem::~StatusItem() {
    delete menu_;
}

void StatusItem::show() {
    tray_->show();
}

QRect StatusItem::geometry() const {
    return tray_->geometry();
}

void StatusItem::redraw() {
    // While recording, animation steps are ignored so they do not overwrite the recording icon;
    // leaving recording calls redraw to bring it up to date.
    if (recording_) return;
    // The colour is read from the palette at each redraw, so the ring uses whatever window text
    // colour is current.
    const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    tray_->setIcon(StatusIcon::icon(fill_.fill(), color));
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

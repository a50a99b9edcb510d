/*
 * Puts a given content widget in a fixed-size top-level window with only a title and a close
 * button, centred on the primary screen's free area when built. bringToFront shows it, raises it
 * and activates it.
 */
#include "ui/settings/settings_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      content_(content) {
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content_) layout->addWidget(content_);
    // adjustSize runs first so that geometry() already has the final size when the frame is
    // centred.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void SettingsWindow::bringToFront() {
    show();
    raise();
    activateWindow();
}

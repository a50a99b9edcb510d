/*
 * Builds the screen list for capture: the primary screen first, then every other screen in Qt's
 * order, each with its geometry and pixel ratio; empty when Qt has no primary screen.
 */
#include "platform/linux/capture_screens.h"

#include <QGuiApplication>
#include <QScreen>

QList<CaptureScreen> applicationScreens() {
    QList<CaptureScreen> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return out;
    out << CaptureScreen{primary->geometry(), primary->devicePixelRatio()};
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) out << CaptureScreen{s->geometry(), s->devicePixelRatio()};
    return out;
}

/*
 * Starts a single-shot timer when the watched widget hides and stops it when the widget is shown
 * again, so the release callback runs only after an unbroken hidden stretch of afterMs. On glibc,
 * the freed heap is trimmed after each release.
 */
#include "ui/panel/hidden_release.h"

#include <QEvent>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

HiddenRelease::HiddenRelease(QWidget* watched, int afterMs, std::function<void()> release)
    : QObject(watched), release_(std::move(release)) {
    timer_.setSingleShot(true);
    timer_.setInterval(afterMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        release_();
        // glibc keeps freed pictures' pages in its arenas unless asked to hand
        // them back.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    watched->installEventFilter(this);
}

bool HiddenRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide)
        timer_.start();
    else if (event->type() == QEvent::Show)
        timer_.stop();
    return QObject::eventFilter(watched, event);
}

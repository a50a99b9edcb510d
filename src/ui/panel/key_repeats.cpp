/*
 * Follows one key through an application-wide event filter. For each press or shortcut override of
 * that key, it records whether Qt flagged it as auto-repeat or whether it carries the same
 * timestamp as the key's last release.
 */
#include "ui/panel/key_repeats.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyRepeats::KeyRepeats(int key, QObject* parent) : QObject(parent), key_(key) {
    // Every window's keys: the focus may be anywhere when the key goes down.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool KeyRepeats::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease || type == QEvent::KeyPress ||
        type == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == key_) {
            if (type == QEvent::KeyRelease)
                released_ = key->timestamp();
            else
                repeat_ = key->isAutoRepeat() || released_ == key->timestamp();
        }
    }
    // The filter only observes; every event continues on its way.
    return QObject::eventFilter(watched, event);
}

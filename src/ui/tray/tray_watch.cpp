/*
 * Detects a tray at construction and, if none runs yet, watches for one. A bus watcher fires when
 * the watcher service registers, and on X11 a timer polls as well. check emits appeared once and
 * tears both down.
 */
#include "ui/tray/tray_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <algorithm>

#include "platform/platform.h"

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
}

TrayWatch::TrayWatch(QObject* parent) : QObject(parent) {
    seen_ = available();
    if (seen_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        busWatch_ =
            new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(busWatch_, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::check);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        poll_.setInterval(kFirstPollMs);
        connect(&poll_, &QTimer::timeout, this, [this] {
            // The interval doubles on each timeout and caps at 2000 ms, so checks come after 250,
            // 500 and 1000 ms, then every 2000 ms.
            poll_.setInterval(std::min(poll_.interval() * 2, kLongestPollMs));
            check();
        });
        poll_.start();
    }
}

bool TrayWatch::available() const {
    return statusNotifierHost() || Platform::xembedTrayPresent();
}

bool TrayWatch::statusNotifierHost() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kWatcher);
}

void TrayWatch::check() {
    // seen_ keeps the second source from emitting appeared again.
    if (seen_ || !available()) return;
    seen_ = true;
    poll_.stop();
    delete busWatch_;
    busWatch_ = nullptr;
    Q_EMIT appeared();
}

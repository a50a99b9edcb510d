#include "core/durations.h"

#include <cmath>

QString Durations::text(double seconds) {
    const long long s = std::isfinite(seconds) ? std::llround(seconds) : 0;
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

// Placeholder until the demuxer lands.
void Durations::load(const QUrl&, QObject* context, std::function<void(const QString&)> done) {
    QMetaObject::invokeMethod(context, [done = std::move(done)] { done(text(0)); }, Qt::QueuedConnection);
}

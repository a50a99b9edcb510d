#include "core/thumbs.h"

// Placeholder until the decoders land.
QImage Thumbs::cached(const QUrl&) { return {}; }

void Thumbs::load(const QUrl&, QObject* context, std::function<void(const QImage&)> done, int) {
    QMetaObject::invokeMethod(context, [done = std::move(done)] { done(QImage()); }, Qt::QueuedConnection);
}

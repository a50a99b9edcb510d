#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <functional>

// Previews of shot files, made off the main thread and kept in a bounded,
// thread-safe memory cache keyed by the file alone.
class Thumbs {
  public:
    static constexpr int kDefaultSize = 600;
    static constexpr qint64 kDefaultCostLimit = 128LL * 1024 * 1024;

    // The cached preview, or a null image. Any thread; never decodes.
    static QImage cached(const QUrl& url);

    // Delivers a preview whose longest side is at most `size` pixels (a null image
    // when none can be made). On a cache hit `done` runs before load() returns;
    // otherwise exactly once later on the main thread, and not at all when
    // `context` is gone by then. Main thread.
    static void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
                     int size = kDefaultSize);

    // Drops the preview of a file that changed. A decode under way delivers the
    // file as it is after this call, not as it was. Main thread.
    static void forget(const QUrl& url);

    // Makes the preview on the calling thread, without the cache: what load()
    // would deliver for a file not yet cached.
    static QImage make(const QUrl& url, int size = kDefaultSize);

    // The most the cache holds, in bytes of pixels; the least recently used
    // previews leave first.
    static void setCostLimit(qint64 bytes);
    static qint64 costLimit();
};

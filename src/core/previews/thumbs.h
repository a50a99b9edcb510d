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

    // The cached preview, or a null image; also null when the cached picture is a
    // stand-in (a smaller thumbnail from disk) shorter than `need` on its longest
    // side (0: any will do). Any thread; never decodes.
    static QImage cached(const QUrl& url, int need = 0);

    // Delivers a preview whose longest side is at most `size` pixels (a null image
    // when none can be made). On a cache hit `done` runs before load() returns;
    // otherwise exactly once later on the main thread, and not at all when
    // `context` is gone by then. The latest request is served first. With a disk
    // cache set, a thumbnail there whose longest side reaches `need` (at most
    // `size`; 0: `size`) is taken instead of decoding the file, and a cached
    // stand-in that reaches less is not delivered. Main thread.
    static void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
                     int size = kDefaultSize, int need = 0);

    // Takes back what `context` asked for `url`: it is not delivered, and when
    // nobody else waits for it and it has not started, it is never made. Main thread.
    static void cancel(const QUrl& url, QObject* context);

    // Files asked for and not yet delivered (waiting or being made). Main thread.
    static int pending();

    // Drops the preview of a file that changed. A decode under way delivers the
    // file as it is after this call, not as it was. Main thread.
    static void forget(const QUrl& url);

    // Makes the preview on the calling thread, without the cache: what load()
    // would deliver for a file not yet cached.
    static QImage make(const QUrl& url, int size = kDefaultSize);

    // Previews found in and written to the desktop's shared thumbnail cache at
    // `root` from now on; an empty root turns that off (the default). Writes go
    // on a lane of their own at idle priority. A file that cannot be previewed is
    // noted there too, unless it changed in the last few seconds and so may still
    // be being written. Main thread, before loading.
    static void setDiskCache(const QString& root);
    // Blocks until the thumbnails made so far are on disk (or given up).
    static void waitForDiskWrites();

    // With false, requests are served first come, first served, as before they
    // were served newest first; for comparisons in the benchmarks. Main thread.
    static void setNewestFirst(bool newest);

    // Empties the memory cache and drops the buffers kept for decoding, as when
    // nothing is shown for a while.
    static void releaseMemory();

    // The most the cache holds, in bytes of pixels; the least recently used
    // previews leave first.
    static void setCostLimit(qint64 bytes);
    static qint64 costLimit();
};

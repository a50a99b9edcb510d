#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Movie lengths as "m:ss" texts, found once per file and kept for the process.
class Durations {
  public:
    // Whole seconds, halves away from zero, "%d:%02d" without hours; "0:00" for
    // anything that is not a finite number.
    static QString text(double seconds);

    // On a cache hit `done` runs before load() returns; otherwise exactly once later
    // on the main thread, and not at all when `context` is gone by then. The text
    // is cached until forget(); a failure ("0:00") only for as long as the file
    // keeps the size and modification time it had when it was read. Main thread.
    static void load(const QUrl& url, QObject* context, std::function<void(const QString&)> done);

    // Takes back what `context` asked for `url`: it is not delivered, and when
    // nobody else waits for it and it has not started, it is never read. Main thread.
    static void cancel(const QUrl& url, QObject* context);

    // Drops what is known of a file that changed; a read under way is not kept.
    // Main thread.
    static void forget(const QUrl& url);

    // The text for `url` read on the calling thread from the movie's header,
    // without the cache.
    static QString read(const QUrl& url);
};

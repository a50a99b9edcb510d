#include "core/previews/durations.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/library/file_stamp.h"

#include "core/media/movie_duration.h"
#include "core/previews/request_queue.h"
#include "core/previews/worker_pool.h"

namespace {

// Far beyond any recording; keeps the rounding inside the integer range.
constexpr double kLongest = 1e12;

struct Entry {
    QString text;
    // Set for a failure: it holds only while the file stays as it was then.
    std::optional<FileStamp> failedOn;
};

struct Read {
    QUrl url;
    QPointer<QObject> context;
    RequestQueue::Ticket ticket = 0;
};

struct Cache {
    QHash<QUrl, Entry> entries;
    // Bumped by forget(): a read that started before it is not stored.
    QHash<QUrl, quint64> generation;
    // Reads that a context may still take back, by serial.
    QHash<quint64, Read> reads;
    quint64 lastSerial = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

RequestQueue& queue() {
    // Reading a header is mostly waiting for the disk; two at a time is plenty.
    static RequestQueue reads(WorkerPool::make(QStringLiteral("zivozorid.duration"), 2));
    return reads;
}

}  // namespace

QString Durations::text(double seconds) {
    // A negative length is no length.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long s = std::llround(std::min(seconds, kLongest));
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString Durations::read(const QUrl& url) {
    if (!url.isLocalFile()) return text(0);
    return text(MovieDuration::seconds(url.toLocalFile()).value_or(0));
}

void Durations::load(const QUrl& url, QObject* context, std::function<void(const QString&)> done) {
    if (!done) done = [](const QString&) {};
    Cache& c = cache();
    if (const auto it = c.entries.constFind(url); it != c.entries.constEnd()) {
        if (!it->failedOn || *it->failedOn == FileStamp::of(url.toLocalFile())) {
            done(it->text);
            return;
        }
        c.entries.erase(it);
    }
    const QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    const quint64 generation = c.generation.value(url);
    const quint64 serial = ++c.lastSerial;
    const RequestQueue::Ticket ticket =
        queue().push([url, guard, bound, generation, serial, done = std::move(done)] {
            const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
            // Taken before reading: a file that grows meanwhile then looks changed.
            const FileStamp stamp = FileStamp::of(path);
            const std::optional<double> seconds =
                path.isEmpty() ? std::nullopt : MovieDuration::seconds(path);
            WorkerPool::postToMain([url, guard, bound, generation, serial, done, stamp, seconds] {
                Entry entry{text(seconds.value_or(0)), std::nullopt};
                if (!seconds) entry.failedOn = stamp;
                Cache& c = cache();
                // Taken back while it ran: read, and cached, but not delivered.
                if (bound && !c.reads.remove(serial)) return;
                if (c.generation.value(url) == generation) c.entries.insert(url, entry);
                if (!bound || guard) done(entry.text);
            });
        });
    if (bound) c.reads.insert(serial, {url, guard, ticket});
}

void Durations::cancel(const QUrl& url, QObject* context) {
    Cache& c = cache();
    for (auto it = c.reads.begin(); it != c.reads.end();) {
        if (it->url == url && (!it->context || it->context == context)) {
            queue().cancel(it->ticket);
            it = c.reads.erase(it);
        } else {
            ++it;
        }
    }
}

void Durations::forget(const QUrl& url) {
    Cache& c = cache();
    c.entries.remove(url);
    ++c.generation[url];
}

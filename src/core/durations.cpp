#include "core/durations.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "core/media/movie_duration.h"
#include "core/media/worker_pool.h"

namespace {

// Far beyond any recording; keeps the rounding inside the integer range.
constexpr double kLongest = 1e12;

QHash<QUrl, QString>& cache() {
    static QHash<QUrl, QString> texts;
    return texts;
}

QThreadPool* pool() {
    // Reading a header is mostly waiting for the disk; two at a time is plenty.
    static QThreadPool* const workers = WorkerPool::make(QStringLiteral("zivozorid.duration"), 2);
    return workers;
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
    if (const auto it = cache().constFind(url); it != cache().constEnd()) {
        done(*it);
        return;
    }
    const QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    pool()->start([url, guard, bound, done = std::move(done)] {
        const QString found = read(url);
        WorkerPool::postToMain([url, guard, bound, done, found] {
            cache().insert(url, found);
            if (!bound || guard) done(found);
        });
    });
}

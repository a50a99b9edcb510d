#include "core/thumbs.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <deque>

#include "core/media/image_preview.h"
#include "core/media/movie_frame.h"
#include "core/media/thumb_cache.h"
#include "core/media/worker_pool.h"
#include "core/shot.h"

namespace {

struct Waiter {
    QPointer<QObject> context;
    bool bound = false;  // a null context at the call means: always deliver
    std::function<void(const QImage&)> done;
};

// HEIC costs seconds per picture: those decodes may never take every worker,
// so the other cells keep coming in meanwhile.
class HeavyGate {
  public:
    void run(QThreadPool* pool, std::function<void()> job) {
        QMutexLocker lock(&mutex_);
        if (running_ >= limit(pool)) {
            waiting_.push_back(std::move(job));
            return;
        }
        ++running_;
        lock.unlock();
        start(pool, std::move(job));
    }

  private:
    static int limit(const QThreadPool* pool) { return std::max(1, pool->maxThreadCount() - 1); }

    void start(QThreadPool* pool, std::function<void()> job) {
        pool->start([this, pool, job = std::move(job)] {
            job();
            finished(pool);
        });
    }

    void finished(QThreadPool* pool) {
        QMutexLocker lock(&mutex_);
        if (waiting_.empty() || WorkerPool::closing()) {
            --running_;
            return;
        }
        std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        // Queued behind whatever else waits, not run in this worker straight away.
        start(pool, std::move(next));
    }

    QMutex mutex_;
    int running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

struct State {
    ThumbCache cache{Thumbs::kDefaultCostLimit};
    HeavyGate heavy;
    QThreadPool* pool = nullptr;          // made on first load, main thread
    QHash<QUrl, QList<Waiter>> inFlight;  // main thread only
    QSet<QUrl> stale;                     // in flight, but the file changed meanwhile
};

State& state() {
    static State s;
    return s;
}

QThreadPool* pool() {
    State& s = state();
    if (!s.pool)
        s.pool = WorkerPool::make(QStringLiteral("zivozorid.thumb"),
                                  std::max(2, QThread::idealThreadCount()));
    return s.pool;
}

bool isHeavy(const QUrl& url) {
    const QString ext = ShotTypes::lowerExtension(url.path());
    return ext == u"heic" || ext == u"heif";
}

void decode(const QUrl& url, int size);

void finish(const QUrl& url, const QImage& image, int size) {
    State& s = state();
    if (s.stale.remove(url)) {
        // Made from the file as it was: its waiters get the file as it is now.
        s.cache.remove(url);
        decode(url, size);
        return;
    }
    const QList<Waiter> waiters = s.inFlight.take(url);
    for (const Waiter& waiter : waiters) {
        if (!waiter.bound || waiter.context) waiter.done(image);
    }
}

void decode(const QUrl& url, int size) {
    auto job = [url, size] {
        const QImage image = Thumbs::make(url, size);
        state().cache.insert(url, image);
        WorkerPool::postToMain([url, image, size] { finish(url, image, size); });
    };
    if (isHeavy(url))
        state().heavy.run(pool(), std::move(job));
    else
        pool()->start(std::move(job));
}

}  // namespace

QImage Thumbs::cached(const QUrl& url) {
    return state().cache.find(url);
}

void Thumbs::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
                  int size) {
    if (!done) done = [](const QImage&) {};
    State& s = state();
    if (const QImage hit = s.cache.find(url); !hit.isNull()) {
        done(hit);
        return;
    }
    Waiter waiter{context, context != nullptr, std::move(done)};
    // A file already being decoded is not decoded twice: the later caller waits
    // for the same picture.
    if (auto it = s.inFlight.find(url); it != s.inFlight.end()) {
        it->append(std::move(waiter));
        return;
    }
    s.inFlight.insert(url, {std::move(waiter)});
    decode(url, size);
}

void Thumbs::forget(const QUrl& url) {
    State& s = state();
    s.cache.remove(url);
    if (s.inFlight.contains(url)) s.stale.insert(url);
}

QImage Thumbs::make(const QUrl& url, int size) {
    if (!url.isLocalFile() || size <= 0) return {};
    const QString path = url.toLocalFile();
    if (ShotTypes::isVideoName(path)) return MovieFrame::read(path, size);
    return ImagePreview::read(path, size);
}

void Thumbs::setCostLimit(qint64 bytes) {
    state().cache.setCostLimit(bytes);
}

qint64 Thumbs::costLimit() {
    return state().cache.costLimit();
}

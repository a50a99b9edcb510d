#include "core/previews/thumbs.h"

#include <time.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <deque>
#include <memory>

#include "core/library/file_stamp.h"
#include "core/library/shot.h"
#include "core/media/decode_buffers.h"
#include "core/media/ffmpeg_library.h"
#include "core/media/heif_library.h"
#include "core/media/image_preview.h"
#include "core/media/movie_frame.h"
#include "core/media/preview_size.h"
#include "core/previews/idle_lane.h"
#include "core/previews/preview_memory.h"
#include "core/previews/request_queue.h"
#include "core/previews/thumbnail_store.h"
#include "core/previews/worker_pool.h"

namespace {

// Thumbnails waiting to be written, at most: each holds a picture of up to
// 1024 pixels, and a scroll through a big folder must not pile them up.
constexpr int kMaxWritesWaiting = 32;

struct Waiter {
    QPointer<QObject> context;
    bool bound = false;  // a null context at the call means: always deliver
    std::function<void(const QImage&)> done;
    int need = 0;  // the longest side it wants, at most the request's size
};

// A preview as made, and the longest side of cell it serves (PreviewMemory's reach).
struct Made {
    QImage image;
    int reach = PreviewMemory::kWhole;
};

// What a caller's `need` asks for: 0 means the whole preview of `size`.
int needOf(int need, int size) {
    return std::min(need > 0 ? need : size, size);
}

struct Request {
    RequestQueue::Ticket ticket = 0;
    QList<Waiter> waiters;
    int size = Thumbs::kDefaultSize;
    int need = 0;
};

using Disk = std::shared_ptr<const ThumbnailStore>;

struct State {
    PreviewMemory cache{Thumbs::kDefaultCostLimit};
    std::unique_ptr<RequestQueue> queue;  // made on first load, main thread
    std::unique_ptr<IdleLane> writes;     // likewise, with a disk cache
    Disk disk;                            // main thread; jobs hold their own
    QHash<QUrl, Request> inFlight;        // main thread only
    QSet<QUrl> stale;                     // in flight, but the file changed meanwhile
};

State& state() {
    static State s;
    return s;
}

RequestQueue& queue() {
    State& s = state();
    if (!s.queue)
        s.queue = std::make_unique<RequestQueue>(WorkerPool::make(
            QStringLiteral("zivozorid.thumb"), std::max(2, QThread::idealThreadCount())));
    return *s.queue;
}

bool isHeavy(const QUrl& url) {
    const QString ext = ShotTypes::lowerExtension(url.path());
    return ext == u"heic" || ext == u"heif";
}

// Whether a failure says something about the file rather than about a library
// missing here, which may be installed by the next launch.
bool decoderPresent(const QString& path) {
    if (ShotTypes::isVideoName(path)) return Ffmpeg::get() != nullptr;
    const QString ext = ShotTypes::lowerExtension(path);
    if (ext == u"heic" || ext == u"heif") return Heif::get() != nullptr;
    return true;
}

// A file changed this recently may still be being written. Its failure is not
// noted on disk: the note keeps the time to the second only, and a writer that
// finishes within that second without changing the size (one that sets the
// length first) would leave the finished file noted as broken for good.
constexpr qint64 kSettleNs = 10LL * 1000 * 1000 * 1000;

bool settled(const FileStamp& stamp) {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec - stamp.modifiedNs >= kSettleNs;
}

// Files whose thumbnails were not written because the lane was full: made again
// on the lane itself once it has nothing else to do.
struct Missed {
    QMutex mutex;
    std::deque<std::pair<Disk, QString>> files;
    QSet<QString> known;

    void add(const Disk& disk, const QString& path) {
        const QMutexLocker lock(&mutex);
        if (known.contains(path)) return;
        known.insert(path);
        files.emplace_back(disk, path);
    }
    std::function<void()> next() {
        const QMutexLocker lock(&mutex);
        if (files.empty()) return {};
        auto [disk, path] = std::move(files.front());
        files.pop_front();
        known.remove(path);
        return [disk, path] {
            const FileStamp stamp = FileStamp::of(path);
            if (!stamp.isValid() || !disk->find(path, stamp, ThumbnailStore::kXLarge, {}).isNull())
                return;
            const QImage large = Thumbs::make(QUrl::fromLocalFile(path), ThumbnailStore::kXXLarge);
            if (!large.isNull() && FileStamp::of(path) == stamp) disk->store(path, stamp, large);
        };
    }
};

Missed& missed() {
    static Missed m;
    return m;
}

// What Thumbs::make() makes, decoded into `scratch` where it fits.
QImage makeInto(const QUrl& url, int size, QImage* scratch) {
    if (!url.isLocalFile() || size <= 0) return {};
    const QString path = url.toLocalFile();
    if (ShotTypes::isVideoName(path)) return MovieFrame::read(path, size);
    return ImagePreview::read(path, size, scratch);
}

// The preview through the disk cache: a thumbnail there that still matches the
// file, else a decode at the cache's size, written there on the idle lane.
Made makeThroughDisk(const Disk& disk, IdleLane* writes, const QUrl& url, int size, int need,
                     QImage* scratch) {
    const QString path = url.toLocalFile();
    if (size > ThumbnailStore::kXXLarge || disk->holds(path)) return {makeInto(url, size, scratch)};
    // Taken before reading: a file that changes meanwhile then looks changed.
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid()) return {};
    const auto sourceLongest = [&path]() -> int {
        if (ShotTypes::isVideoName(path)) return 0;
        const QSize stored = ImagePreview::storedSize(path);
        return stored.isValid() ? std::max(stored.width(), stored.height()) : 0;
    };
    bool whole = false;
    if (QImage hit = disk->find(path, stamp, needOf(need, size), sourceLongest, &whole);
        !hit.isNull()) {
        // Smaller than a preview of `size`: it stands in for cells up to its size.
        whole = whole || std::max(hit.width(), hit.height()) >= size;
        hit = PreviewSize::fitted(std::move(hit), size);
        return {hit, whole ? PreviewMemory::kWhole : std::max(hit.width(), hit.height())};
    }
    if (disk->failed(path, stamp)) return {};

    QImage large = makeInto(url, ThumbnailStore::kXXLarge, scratch);
    if (large.isNull()) {
        if (decoderPresent(path) && settled(stamp) && FileStamp::of(path) == stamp)
            writes->post([disk, path, stamp] { disk->storeFailure(path, stamp); });
        return {};
    }
    if (!writes->post([disk, path, stamp, large] { disk->store(path, stamp, large); }))
        missed().add(disk, path);
    return {PreviewSize::fitted(std::move(large), size)};
}

void decode(const QUrl& url);

void finish(const QUrl& url, const Made& made) {
    State& s = state();
    if (s.stale.remove(url)) {
        // Made from the file as it was: its waiters get the file as it is now.
        s.cache.remove(url);
        decode(url);
        return;
    }
    Request request = s.inFlight.take(url);
    // A waiter that joined wanting more than this stand-in reaches is served by a
    // request of its own; a failure goes to everyone.
    Request again{0, {}, request.size, 0};
    for (Waiter& waiter : request.waiters) {
        if (waiter.bound && !waiter.context) continue;
        if (made.image.isNull() || made.reach >= waiter.need) {
            waiter.done(made.image);
        } else {
            again.need = std::max(again.need, waiter.need);
            again.waiters.append(std::move(waiter));
        }
    }
    if (again.waiters.isEmpty()) return;
    s.inFlight.insert(url, std::move(again));
    decode(url);
}

void decode(const QUrl& url) {
    State& s = state();
    Request& request = s.inFlight[url];
    auto job = [url, size = request.size, need = request.need, disk = s.disk,
                writes = s.writes.get()] {
        DecodeBuffers::Buffer buffer = DecodeBuffers::take();
        const Made made = disk ? makeThroughDisk(disk, writes, url, size, need, &buffer.image)
                               : Made{makeInto(url, size, &buffer.image)};
        DecodeBuffers::give(std::move(buffer));
        state().cache.insert(url, made.image, made.reach);
        WorkerPool::postToMain([url, made] { finish(url, made); });
    };
    request.ticket = queue().push(std::move(job), isHeavy(url));
}

}  // namespace

QImage Thumbs::cached(const QUrl& url, int need) {
    return state().cache.find(url, need);
}

void Thumbs::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
                  int size, int need) {
    if (!done) done = [](const QImage&) {};
    State& s = state();
    const int wanted = needOf(need, size);
    if (const QImage hit = s.cache.find(url, wanted); !hit.isNull()) {
        done(hit);
        return;
    }
    Waiter waiter{context, context != nullptr, std::move(done), wanted};
    // A file already asked for is not decoded twice: the later caller waits for
    // the same picture, which moves up to be served first.
    if (auto it = s.inFlight.find(url); it != s.inFlight.end()) {
        it->waiters.append(std::move(waiter));
        queue().promote(it->ticket);
        return;
    }
    s.inFlight.insert(url, Request{0, {std::move(waiter)}, size, need});
    decode(url);
}

void Thumbs::cancel(const QUrl& url, QObject* context) {
    State& s = state();
    const auto it = s.inFlight.find(url);
    if (it == s.inFlight.end()) return;
    it->waiters.removeIf(
        [context](const Waiter& w) { return w.bound && (!w.context || w.context == context); });
    if (it->waiters.isEmpty() && queue().cancel(it->ticket)) {
        s.inFlight.erase(it);
        s.stale.remove(url);
    }
}

int Thumbs::pending() {
    return int(state().inFlight.size());
}

void Thumbs::forget(const QUrl& url) {
    State& s = state();
    s.cache.remove(url);
    if (const auto it = s.inFlight.constFind(url);
        it != s.inFlight.constEnd() && !queue().isWaiting(it->ticket))
        s.stale.insert(url);
}

QImage Thumbs::make(const QUrl& url, int size) {
    return makeInto(url, size, nullptr);
}

void Thumbs::setDiskCache(const QString& root) {
    State& s = state();
    if (root.isEmpty()) {
        s.disk.reset();
        return;
    }
    s.disk = std::make_shared<const ThumbnailStore>(root);
    if (!s.writes) {
        s.writes =
            std::make_unique<IdleLane>(QStringLiteral("zivozorid.thumb-write"), kMaxWritesWaiting);
        s.writes->setRefill([] { return missed().next(); });
    }
}

void Thumbs::waitForDiskWrites() {
    if (IdleLane* writes = state().writes.get()) writes->waitForDone();
}

void Thumbs::setNewestFirst(bool newest) {
    queue().setNewestFirst(newest);
}

void Thumbs::releaseMemory() {
    state().cache.clear();
    DecodeBuffers::release();
}

void Thumbs::setCostLimit(qint64 bytes) {
    state().cache.setCostLimit(bytes);
}

qint64 Thumbs::costLimit() {
    return state().cache.costLimit();
}

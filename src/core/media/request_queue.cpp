/*
 * Jobs wait in a deque on the main thread, and dispatch() hands them to the pool after every push
 * and every finished job. running_ and heavyRunning_ are changed only on the main thread: they are
 * raised in start() and lowered by a callback posted back from the worker. Every job captures
 * this, so the queue must outlive all the jobs it started.
 */
#include "core/media/request_queue.h"

#include <algorithm>

#include "core/media/worker_pool.h"

RequestQueue::RequestQueue(QThreadPool* pool) : pool_(pool) {}

void RequestQueue::push(const QUrl& key, Job job, bool heavy) {
    // Putting the item at the front makes the newest request the first one dispatch() looks at.
    waiting_.push_front(Item{key, std::move(job), heavy});
    dispatch();
}

bool RequestQueue::promote(const QUrl& key) {
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&key](const Item& item) { return item.key == key; });
    if (it == waiting_.end()) return false;
    Item item = std::move(*it);
    waiting_.erase(it);
    // There is no dispatch here, because promotion only reorders what waits.
    waiting_.push_front(std::move(item));
    return true;
}

bool RequestQueue::cancel(const QUrl& key) {
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&key](const Item& item) { return item.key == key; });
    if (it == waiting_.end()) return false;
    waiting_.erase(it);
    return true;
}

bool RequestQueue::isWaiting(const QUrl& key) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&key](const Item& item) { return item.key == key; });
}

void RequestQueue::dispatch() {
    const int workers = std::max(1, pool_->maxThreadCount());
    // HEIC costs seconds per picture: those never hold every worker, so the other
    // cells keep coming in meanwhile.
    const int heavyLimit = std::max(1, workers - 1);
    while (running_ < workers && !WorkerPool::closing()) {
        // A heavy item that cannot start yet is skipped, so lighter work behind it still goes
        // ahead.
        const auto next = std::find_if(waiting_.begin(), waiting_.end(), [&](const Item& item) {
            return !item.heavy || heavyRunning_ < heavyLimit;
        });
        if (next == waiting_.end()) return;
        Item item = std::move(*next);
        waiting_.erase(next);
        start(std::move(item));
    }
}

void RequestQueue::start(Item item) {
    ++running_;
    if (item.heavy) ++heavyRunning_;
    pool_->start([this, job = std::move(item.job), heavy = item.heavy] {
        job();
        // Posted after whatever the job posted, so its result is handled first.
        WorkerPool::postToMain([this, heavy] {
            --running_;
            if (heavy) --heavyRunning_;
            dispatch();
        });
    });
}

/*
 * Holds jobs in a deque under mutex_ and hands them to the pool through dispatch, which each push
 * and each finished job calls. The running and heavy-running counts rise in start and fall in
 * finished, both with the lock held, so dispatch sees counts that match the jobs on the pool.
 * Tickets count up from 1. promote, cancel and isWaiting find a job by scanning the deque.
 */
#include "core/previews/request_queue.h"

#include <algorithm>

#include "core/previews/worker_pool.h"

RequestQueue::RequestQueue(QThreadPool* pool) : pool_(pool) {}

RequestQueue::Ticket RequestQueue::push(Job job, bool heavy) {
    const QMutexLocker lock(&mutex_);
    const Ticket ticket = ++lastTicket_;
    if (newestFirst_)
        waiting_.push_front(Item{ticket, std::move(job), heavy});
    else
        waiting_.push_back(Item{ticket, std::move(job), heavy});
    dispatch();
    return ticket;
}

bool RequestQueue::promote(Ticket ticket) {
    const QMutexLocker lock(&mutex_);
    // In first-come order nothing is moved, and the call reports false even for a job that waits.
    if (!newestFirst_) return false;
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [ticket](const Item& item) { return item.ticket == ticket; });
    if (it == waiting_.end()) return false;
    Item item = std::move(*it);
    waiting_.erase(it);
    waiting_.push_front(std::move(item));
    return true;
}

bool RequestQueue::cancel(Ticket ticket) {
    Job dropped;  // destroyed outside the lock: it may hold the last of anything
    const QMutexLocker lock(&mutex_);
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [ticket](const Item& item) { return item.ticket == ticket; });
    if (it == waiting_.end()) return false;
    dropped = std::move(it->job);
    waiting_.erase(it);
    return true;
}

bool RequestQueue::isWaiting(Ticket ticket) const {
    const QMutexLocker lock(&mutex_);
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [ticket](const Item& item) { return item.ticket == ticket; });
}

qsizetype RequestQueue::waiting() const {
    const QMutexLocker lock(&mutex_);
    return qsizetype(waiting_.size());
}

int RequestQueue::running() const {
    const QMutexLocker lock(&mutex_);
    return running_;
}

void RequestQueue::dispatch() {
    const int workers = std::max(1, pool_->maxThreadCount());
    // HEIC costs seconds per picture: those never hold every worker, so the other
    // cells keep coming in meanwhile.
    const int heavyLimit = std::max(1, workers - 1);
    while (running_ < workers && !WorkerPool::closing()) {
        // The first job that may start now: with 4 workers and 3 heavy jobs running, heavy ones
        // are skipped for the first light one; with 1 worker the limit is still 1.
        const auto next = std::find_if(waiting_.begin(), waiting_.end(), [&](const Item& item) {
            return !item.heavy || heavyRunning_ < heavyLimit;
        });
        // Only heavy jobs wait, and they are at their limit: they stay until a heavy job finishes.
        if (next == waiting_.end()) return;
        Item item = std::move(*next);
        waiting_.erase(next);
        start(std::move(item));
    }
}

void RequestQueue::start(Item item) {
    ++running_;
    if (item.heavy) ++heavyRunning_;
    // The job runs without mutex_ held; finished takes the lock again, so a job can push or cancel
    // without a deadlock.
    pool_->start([this, job = std::move(item.job), heavy = item.heavy]() mutable {
        job();
        job = nullptr;  // what it held goes before the next job starts
        finished(heavy);
    });
}

void RequestQueue::finished(bool heavy) {
    const QMutexLocker lock(&mutex_);
    --running_;
    if (heavy) --heavyRunning_;
    // Started from this thread, the next job runs on it as soon as this returns.
    dispatch();
}

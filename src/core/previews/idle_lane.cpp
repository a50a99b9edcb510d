#include "core/previews/idle_lane.h"

#include <QThread>

#include "core/previews/worker_pool.h"

namespace {
std::atomic<bool> lanesLowered{true};
}

IdleLane::IdleLane(const QString& name, int maxWaiting)
    : pool_(WorkerPool::make(name, 1)), maxWaiting_(maxWaiting) {
    // SCHED_IDLE on Linux: a visible cell's decode always goes first.
    if (lanesLowered) pool_->setThreadPriority(QThread::IdlePriority);
}

void IdleLane::setLowered(bool lowered) {
    lanesLowered = lowered;
}

bool IdleLane::post(std::function<void()> work) {
    if (WorkerPool::closing()) return false;
    if (waiting_.fetch_add(1) >= maxWaiting_) {
        --waiting_;
        return false;
    }
    pool_->start([this, work = std::move(work)] {
        work();
        // The last of the backlog done: what was dropped meanwhile is taken up again.
        if (--waiting_ == 0 && refill_ && !WorkerPool::closing())
            if (std::function<void()> more = refill_()) post(std::move(more));
    });
    return true;
}

void IdleLane::waitForDone() {
    pool_->waitForDone();
}

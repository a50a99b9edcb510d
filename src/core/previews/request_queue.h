#pragma once

#include <QMutex>
#include <QThreadPool>
#include <deque>
#include <functional>

// Work waiting for a worker, the newest request first: what was just
// asked for is what is on screen now. A job still waiting can be taken back, so
// work for files nobody looks at any more never starts. At most as many jobs
// run as the pool has threads; heavy ones never take the last of them. A worker
// that finishes takes the next job itself, without waiting for the main thread,
// which may be busy painting. Any thread; the jobs run on the pool.
class RequestQueue {
  public:
    using Job = std::function<void()>;

    explicit RequestQueue(QThreadPool* pool);

    using Ticket = quint64;

    // Queues `job` ahead of everything that waits; the ticket names it.
    Ticket push(Job job, bool heavy = false);
    // Moves a waiting job to the front; false when it does not wait.
    bool promote(Ticket ticket);
    // Takes back a waiting job; false when it has started or is unknown.
    bool cancel(Ticket ticket);
    bool isWaiting(Ticket ticket) const;
    // First come, first served instead: how it was done before, kept to compare
    // against in the benchmarks.
    void setNewestFirst(bool newest) { newestFirst_ = newest; }
    qsizetype waiting() const;
    int running() const;

  private:
    struct Item {
        Ticket ticket = 0;
        Job job;
        bool heavy = false;
    };
    // These two with mutex_ held.
    void dispatch();
    void start(Item item);
    void finished(bool heavy);

    QThreadPool* pool_;
    mutable QMutex mutex_;
    std::deque<Item> waiting_;
    int running_ = 0;
    int heavyRunning_ = 0;
    Ticket lastTicket_ = 0;
    bool newestFirst_ = true;
};

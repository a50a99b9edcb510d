#pragma once

#include <QThreadPool>
#include <QUrl>
#include <deque>
#include <functional>

// Work for files waiting for a worker, the newest request first: what was just
// asked for is what is on screen now. A request still waiting can be taken back,
// so work for files nobody looks at any more never starts. At most as many jobs
// run as the pool has threads; heavy ones never take the last of them. Main
// thread only; the jobs themselves run on the pool.
class RequestQueue {
  public:
    using Job = std::function<void()>;

    explicit RequestQueue(QThreadPool* pool);

    // Queues `job` for `key` ahead of everything that waits.
    void push(const QUrl& key, Job job, bool heavy = false);
    // Moves the waiting job of `key` to the front; false when none waits.
    bool promote(const QUrl& key);
    // Takes back the waiting job of `key`; false when it has started or is unknown.
    bool cancel(const QUrl& key);
    bool isWaiting(const QUrl& key) const;
    qsizetype waiting() const { return waiting_.size(); }
    int running() const { return running_; }

  private:
    struct Item {
        QUrl key;
        Job job;
        bool heavy = false;
    };
    void dispatch();
    void start(Item item);

    QThreadPool* pool_;
    std::deque<Item> waiting_;
    int running_ = 0;
    int heavyRunning_ = 0;
};

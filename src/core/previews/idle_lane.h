#pragma once

#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

// Work nobody waits for (writing caches): one thread at the system's idle
// priority, so it runs only on time no one else wants, and a bounded backlog,
// beyond which new work is dropped rather than held in memory.
class IdleLane {
  public:
    // Main thread, once the application object exists.
    IdleLane(const QString& name, int maxWaiting);

    // False, and `work` dropped, when the backlog is full. Any thread.
    bool post(std::function<void()> work);
    // Asked for more work whenever the lane runs out of it; returns none when there
    // is none. Set once, before the first post.
    void setRefill(std::function<std::function<void()>()> refill) { refill_ = std::move(refill); }
    // Blocks until everything posted so far has run.
    void waitForDone();
    // Lanes made after this run at the ordinary priority: for a caller that waits
    // on them (tests), where a busy machine would otherwise starve them for good.
    static void setLowered(bool lowered);

  private:
    QThreadPool* pool_;
    const int maxWaiting_;
    std::atomic<int> waiting_{0};
    std::function<std::function<void()>()> refill_;
};

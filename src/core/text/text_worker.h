#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "core/library/file_stamp.h"
#include "core/text/text_index.h"

// The one background thread that recognises pictures, one at a time, and keeps
// the index. It takes its orders under a lock and reports what it found through
// its signals, emitted on its own thread: connect them queued.
class TextWorker : public QThread {
    Q_OBJECT
  public:
    struct Job {
        QString path;
        FileStamp stamp;
    };
    struct Setup {
        QString indexPath;
        QString dataDir;
        // Run first on the thread: gives its CPU and disk time to everyone else.
        std::function<void()> lowerPriority;
        // Run on the thread before that: a call that gives the thread its share
        // back, so that its end never waits for a free CPU.
        std::function<std::function<void()>()> priorityRaiser;
    };

    explicit TextWorker(Setup setup);
    // Stops the picture under way and waits for the thread.
    ~TextWorker() override;

    // Replaces what is left to do, newest first.
    void setJobs(QList<Job> jobs);
    // Running, recognition goes on; stopped, the picture under way is dropped at once.
    void setRunning(bool on);
    // Paused, the picture under way waits where it is.
    void setPaused(bool on);
    // Entries of these paths are dropped when their file is gone or changed.
    void recheck(QStringList paths);
    // Whether a picture is being read at this moment (also while paused in it).
    bool isReading() const;

  Q_SIGNALS:
    // The entries the index held when the thread started.
    void loaded(const QList<TextIndex::Entry>& entries);
    void recognized(const TextIndex::Entry& entry);
    // The file changed before or while it was read; nothing was kept.
    void skipped(const QString& path);
    // Entries of files found gone, dropped from the index.
    void dropped(const QStringList& paths);
    // Recognition cannot work here; the jobs are dropped and it stops running.
    void failed(const QString& why);

  protected:
    void run() override;

  private:
    bool keepGoing();
    void setReading(bool on);
    bool hasWork() const;

    const Setup setup_;
    // Pictures read in this run, as they were then; the worker thread's alone.
    QHash<QString, FileStamp> finished_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QList<Job> jobs_;
    QStringList recheck_;
    bool running_ = false;
    bool paused_ = false;
    bool quit_ = false;
    bool reading_ = false;
    std::function<void()> raisePriority_;
};

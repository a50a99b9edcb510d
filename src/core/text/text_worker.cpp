/*
 * Runs recognition on its own thread, taking orders from the main thread through fields guarded by
 * one mutex; each setter changes them under the lock and wakes the loop. run opens the index,
 * reports its stored entries, then sleeps until there is work: rechecks come before jobs, and jobs
 * are taken one at a time from the front. While a picture is read, the recogniser asks keepGoing,
 * which blocks while paused and gives up once stopped or quitting. The destructor sets quit, gives
 * the thread its priority back and waits for it.
 */
#include "core/text/text_worker.h"

#include <QFileInfo>

#include "core/text/text_recognizer.h"

TextWorker::TextWorker(Setup setup) : setup_(std::move(setup)) {}

TextWorker::~TextWorker() {
    std::function<void()> raise;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        // Copied under the lock because run() stores it under the same lock; it is empty if run()
        // has not stored it yet or no raiser was given.
        raise = raisePriority_;
    }
    wake_.notify_all();
    // An idle-class thread on a busy machine could take long to notice; the
    // program's end must not wait for a free CPU.
    if (isRunning()) {
        if (raise)
            raise();
        else
            setPriority(QThread::NormalPriority);
    }
    // keepGoing returns false once quit_ is set, so a picture under way is cancelled rather than
    // finished.
    wait();
}

void TextWorker::setJobs(QList<Job> jobs) {
    {
        const std::lock_guard lock(mutex_);
        // Whole replacement: a job already taken by run() is not affected, which is why run()
        // checks finished_.
        jobs_ = std::move(jobs);
    }
    wake_.notify_all();
}

void TextWorker::setRunning(bool on) {
    {
        const std::lock_guard lock(mutex_);
        running_ = on;
    }
    wake_.notify_all();
}

void TextWorker::setPaused(bool on) {
    {
        const std::lock_guard lock(mutex_);
        paused_ = on;
    }
    wake_.notify_all();
}

void TextWorker::recheck(QStringList paths) {
    {
        const std::lock_guard lock(mutex_);
        // Appended, not replaced; a path may appear twice.
        recheck_ += std::move(paths);
    }
    wake_.notify_all();
}

bool TextWorker::isReading() const {
    const std::lock_guard lock(mutex_);
    return reading_;
}

bool TextWorker::hasWork() const {
    // Called with mutex_ held, as a wait predicate. Rechecks run even when stopped or paused; jobs
    // only when running and not paused.
    return quit_ || !recheck_.isEmpty() || (running_ && !paused_ && !jobs_.isEmpty());
}

void TextWorker::setReading(bool on) {
    const std::lock_guard lock(mutex_);
    reading_ = on;
}

bool TextWorker::keepGoing() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return quit_ || !running_ || !paused_; });
    // Example: running and paused waits here; stopped returns false at once, so the recogniser
    // cancels.
    return running_ && !quit_;
}

void TextWorker::run() {
    // The raiser is taken before lowering, so the destructor can undo the lowering.
    if (setup_.priorityRaiser) {
        std::function<void()> raise = setup_.priorityRaiser();
        const std::lock_guard lock(mutex_);
        raisePriority_ = std::move(raise);
    }
    if (setup_.lowerPriority) setup_.lowerPriority();
    // Opened here because the index's connection belongs to the thread that makes it.
    TextIndex index(setup_.indexPath);
    // Entries of files gone or changed since are dropped or redone as the indexer
    // compares them with the library.
    const QList<TextIndex::Entry> stored = index.entries();
    // The indexer hands over jobs only after this report.
    Q_EMIT loaded(stored);

    TextRecognizer recognizer;
    bool opened = false;
    const TextRecognizer::KeepGoing keepGoing = [this] { return this->keepGoing(); };
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return hasWork(); });
        if (quit_) return;
        if (!recheck_.isEmpty()) {
            // All queued paths at once; the lock is released so file checks do not block the
            // setters.
            const QStringList paths = std::exchange(recheck_, {});
            lock.unlock();
            QStringList gone;
            for (const QString& path : paths)
                if (!QFileInfo::exists(path)) gone.push_back(path);
            if (gone.isEmpty()) continue;
            index.remove(gone);
            Q_EMIT dropped(gone);
            continue;
        }
        // Safe: with no quit and no recheck, hasWork held only because jobs_ is not empty.
        const Job job = jobs_.takeFirst();
        lock.unlock();
        // The list may have been handed over again while this picture was read.
        if (const auto it = finished_.constFind(job.path);
            it != finished_.cend() && *it == job.stamp)
            continue;

        if (!opened) {
            QString why;
            // Opened on the first job; on failure rechecks still run, but no job does until
            // running is turned on again.
            opened = recognizer.open(&why, setup_.dataDir);
            if (!opened) {
                {
                    const std::lock_guard stop(mutex_);
                    running_ = false;
                    jobs_.clear();
                }
                Q_EMIT failed(why);
                continue;
            }
        }
        if (FileStamp::of(job.path) != job.stamp) {
            Q_EMIT skipped(job.path);
            continue;
        }
        setReading(true);
        const TextRecognizer::Result result = recognizer.recognizeFile(job.path, keepGoing);
        setReading(false);
        // Nothing is stored; the job has left the list and returns only when the list is handed
        // over again.
        if (result.outcome == TextRecognizer::Outcome::Cancelled) continue;
        // A file rewritten or deleted while it was read has nothing to keep.
        if (FileStamp::of(job.path) != job.stamp) {
            Q_EMIT skipped(job.path);
            continue;
        }
        // Stamped with kVersion so the indexer redoes it when the recogniser's version changes.
        const TextIndex::Entry entry{job.path, job.stamp, result.text, TextRecognizer::kVersion};
        index.put(entry);
        finished_.insert(job.path, job.stamp);
        Q_EMIT recognized(entry);
    }
}

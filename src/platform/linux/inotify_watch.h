#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QTimer>

#include "core/folder_watch.h"

class QSocketNotifier;

// Watches a folder and every folder below it with inotify, adding watches for
// folders that appear later. Batches like the platform's event stream: the first
// event after a quiet spell is reported at once, later ones are gathered for the
// latency and reported together at its end.
class InotifyWatch : public FolderWatch {
    Q_OBJECT
  public:
    static constexpr int kLatencyMs = 200;

    explicit InotifyWatch(QObject* parent = nullptr);
    ~InotifyWatch() override;

    bool watch(const QString& path) override;

    // Diagnostics, also for tests: the folders under watch, the raw events that
    // counted as changes since the last watch(), and whether a batch window is open.
    int watchedFolderCount() const { return int(folders_.size()); }
    bool isWatching(const QByteArray& folder) const;
    quint64 eventCount() const { return eventCount_; }
    bool isIdle() const { return !window_.isActive(); }

  private:
    void stop();
    void closeWatch();
    void readEvents();
    // Watches `folder` and everything below it that is not watched yet; with
    // `revisit`, also walks below folders already watched (after lost events).
    // Returns the watches of the folders it walked.
    QSet<int> addTree(const QByteArray& folder, bool revisit);
    void removeTree(const QByteArray& folder);
    void noteChange();
    void windowEnded();

    int fd_ = -1;
    int rootWd_ = -1;
    QByteArray root_;
    QSocketNotifier* notifier_ = nullptr;  // a child; deleted later
    QHash<int, QByteArray> folders_;       // watch descriptor -> folder path, no trailing slash
    QTimer window_;
    bool gathered_ = false;
    quint64 eventCount_ = 0;
};

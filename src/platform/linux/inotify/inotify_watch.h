#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QHash>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "core/library/folder_watch.h"

class QSocketNotifier;
class MountWatch;
struct InotifyInstance;
namespace InotifyTreeWalk {
struct Result;
}

// Watches a folder, and with subfolders every folder below it, with inotify,
// adding watches for folders that appear later; the walk that adds them runs off
// the main thread. A folder that does not exist (yet), or goes away, is waited
// for at its nearest existing ancestor and watched again when it appears, which
// counts as a change. Batches like the platform's event stream: the first event
// after a quiet spell is reported at once, later ones are gathered for the
// latency and reported together at its end.
class InotifyWatch : public FolderWatch {
    Q_OBJECT
  public:
    static constexpr int kLatencyMs = 200;

    explicit InotifyWatch(QObject* parent = nullptr);
    ~InotifyWatch() override;

    bool watch(const QString& path, bool subfolders) override;

    // Diagnostics, also for tests: the folders under watch, whether the folder
    // itself is (rather than an ancestor waiting for it), the raw events that
    // counted as changes since the last watch(), and whether a batch window is
    // open or a walk still runs.
    int watchedFolderCount() const { return int(folders_.size()); }
    bool isWatching(const QByteArray& folder) const;
    bool isArmed() const { return rootWd_ >= 0; }
    quint64 eventCount() const { return eventCount_; }
    bool isIdle() const { return !window_.isActive() && walks_ == 0; }

  private:
    void stop();
    void closeWatch();
    enum Ancestor { Waiting, Retry, Failed };

    // Watches the folder, or the nearest ancestor that exists while it does not,
    // on a fresh inotify instance.
    bool arm();
    Ancestor waitAtAncestor();
    // Aims again after the folder (or the way to it) appeared, went or changed.
    void reaim();
    void mountsChanged();
    void readEvents();
    void walk(const QByteArray& folder, bool revisit);
    void walked(quint64 generation, const InotifyTreeWalk::Result& result, bool whole);
    void removeTree(const QByteArray& folder);
    void noteChange();
    void windowEnded();

    QByteArray root_;  // the folder asked for, no trailing slash
    bool subfolders_ = true;
    std::shared_ptr<InotifyInstance> instance_;
    QSocketNotifier* notifier_ = nullptr;  // a child; deleted later
    MountWatch* mounts_ = nullptr;
    quint64 generation_ = 0;  // walks of an earlier instance report to nobody

    // Armed: the folder and, with subfolders, those below it.
    int rootWd_ = -1;
    dev_t rootDev_ = 0;
    ino_t rootIno_ = 0;
    QHash<int, QByteArray> folders_;  // watch descriptor -> folder path, no trailing slash
    int walks_ = 0;
    bool resync_ = false;  // a walk must look at the whole tree again
    bool limitLogged_ = false;

    // Waiting: the ancestor, and the name in it that leads on towards the folder.
    int waitWd_ = -1;
    QByteArray awaited_;

    QTimer window_;
    bool gathered_ = false;
    quint64 eventCount_ = 0;
    QThreadPool walker_;
};

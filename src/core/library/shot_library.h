#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/library/scan.h"
#include "core/library/shot.h"
#include "core/sources/capture_source.h"

class FolderWatch;
class Settings;

// The single list of shots of every capture source (the settings' folder first,
// the desktop tools' folders, the folders the user added), newest first, kept
// current by watching each folder, with the flag that a newer file arrived unseen.
class Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Shot> shots READ shots NOTIFY shotsChanged)
    Q_PROPERTY(bool hasNew READ hasNew NOTIFY hasNewChanged)

  public:
    static constexpr int kLimit = 600;
    static constexpr int kDebounceMs = 300;
    // A folder written to without a pause (a recorder writing its movie into it)
    // still gets a rescan this long after the first change, so files that arrive
    // meanwhile are not held back until the writing stops.
    static constexpr int kLongestWaitMs = 2000;

    // Makes the watch of one more source's folder; may return null.
    using WatchMaker = std::function<std::unique_ptr<FolderWatch>()>;
    // Finds the desktop tools' sources; runs on the scan thread.
    using SourceFinder = std::function<QList<CaptureSource>()>;

    // `watch`, for the settings' folder, may be null: the library then never hears
    // of changes there by itself.
    Library(Settings& settings, FolderWatch* watch, QObject* parent = nullptr);
    ~Library() override;

    static Library& shared();
    static void setShared(Library* library);

    const QList<Shot>& shots() const { return shots_; }
    bool hasNew() const { return hasNew_; }
    std::optional<double> newest() const { return newest_; }
    bool isWatching() const { return watching_; }
    // No debounced rescan waiting and no scan whose result is still to be published.
    bool isIdle() const { return !pending_.isActive() && scansInFlight_ == 0; }

    void start();
    void rescan(bool initial = false);
    void restart();
    void markSeen();

    // Lets a platform keep bundle contents out of the walk.
    void setPackageTest(Scan::PackageTest test) { packageTest_ = test; }
    // Without a maker only the settings' folder is watched.
    void setWatchMaker(WatchMaker make) { makeWatch_ = std::move(make); }
    // Asked again at every start() and restart(); without one, no sources are found.
    void setSourceFinder(SourceFinder find) { findSources_ = std::move(find); }

    // What the last finding found, switched off or not.
    const QList<CaptureSource>& foundSources() const { return found_; }
    // The sources the list is made from now.
    QList<CaptureSource> sources() const;
    // How many watches run for sources other than the settings' folder.
    int extraWatchCount() const { return int(extraWatches_.size()); }

    // Blocks until every scan asked for so far has run (its result still arrives
    // on the event loop). For tests and the command line.
    void waitForScans();

  Q_SIGNALS:
    void shotsChanged();
    void hasNewChanged(bool hasNew);
    // The found sources changed.
    void foundSourcesChanged();

  private:
    struct Scanned;
    void watch();
    void watchOthers();
    void changed();
    void sourcesSettingChanged();
    void scan(bool initial, bool find);
    void publish(Scanned scanned, bool initial);

    Settings& settings_;
    FolderWatch* folderWatch_;
    bool watching_ = false;
    struct ExtraWatch {
        QString folder;
        bool subfolders;
        std::unique_ptr<FolderWatch> watch;
    };
    std::vector<ExtraWatch> extraWatches_;
    WatchMaker makeWatch_;
    SourceFinder findSources_;
    QList<CaptureSource> found_;
    QSet<QString> logged_;  // each skipped or merged source is logged once
    QList<Shot> shots_;
    bool hasNew_ = false;
    std::optional<double> newest_;
    QTimer pending_;
    QElapsedTimer burst_;  // since the first change the pending rescan answers
    int scansInFlight_ = 0;
    QThreadPool queue_;
    Scan::PackageTest packageTest_ = nullptr;
};

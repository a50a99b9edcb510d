#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <optional>

#include "core/library/scan.h"
#include "core/library/shot.h"

class FolderWatch;
class Settings;

// The single list of shots of the settings' folder, newest first, kept current by
// watching the folder, with the flag that a newer file arrived unseen.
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

    // `watch` may be null: the library then never hears of changes by itself.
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

    // Blocks until every scan asked for so far has run (its result still arrives
    // on the event loop). For tests and the command line.
    void waitForScans();

  Q_SIGNALS:
    void shotsChanged();
    void hasNewChanged(bool hasNew);

  private:
    void watch();
    void changed();
    void publish(QList<Shot> found, bool initial);

    Settings& settings_;
    FolderWatch* folderWatch_;
    bool watching_ = false;
    QList<Shot> shots_;
    bool hasNew_ = false;
    std::optional<double> newest_;
    QTimer pending_;
    QElapsedTimer burst_;  // since the first change the pending rescan answers
    int scansInFlight_ = 0;
    QThreadPool queue_;
    Scan::PackageTest packageTest_ = nullptr;
};

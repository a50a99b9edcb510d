/*
 * Keeps the list of shots found by scanning the settings' folder: scans run on a one-thread pool
 * and publish each result back on the object's own thread. Change signals from the folder watch
 * restart a single-shot debounce timer, and its timeout runs a non-initial rescan. Call start()
 * once to begin watching and run the first scan. restart() forgets the newest date seen, then does
 * the same after the settings change.
 */
#include "core/shot_library.h"

#include "core/folder_watch.h"
#include "core/settings_store.h"

namespace {
Library* sharedLibrary = nullptr;
}

Library::Library(Settings& settings, FolderWatch* watch, QObject* parent)
    : QObject(parent), settings_(settings), folderWatch_(watch) {
    // One thread: scans run, and publish, in the order they were asked for.
    queue_.setMaxThreadCount(1);
    queue_.setObjectName(QStringLiteral("zivozorid.scan"));
    pending_.setSingleShot(true);
    pending_.setInterval(kDebounceMs);
    connect(&pending_, &QTimer::timeout, this, [this] { rescan(false); });
    if (folderWatch_) connect(folderWatch_, &FolderWatch::changed, this, &Library::changed);
}

Library::~Library() {
    queue_.waitForDone();
}

Library& Library::shared() {
    Q_ASSERT(sharedLibrary);
    return *sharedLibrary;
}

void Library::setShared(Library* library) {
    sharedLibrary = library;
}

void Library::start() {
    watch();
    rescan(true);
}

void Library::watch() {
    watching_ =
        folderWatch_ && folderWatch_->watch(settings_.folder(), settings_.includeSubfolders());
}

// Each change restarts the timer, so a burst of changes closer together than kDebounceMs yields
// one rescan.
void Library::changed() {
    pending_.start();
}

void Library::restart() {
    newest_.reset();
    hasNew_ = false;
    Q_EMIT hasNewChanged(hasNew_);
    watch();
    rescan(true);
}

void Library::markSeen() {
    hasNew_ = false;
    Q_EMIT hasNewChanged(hasNew_);
}

void Library::rescan(bool initial) {
    const Scan::Options options{settings_.includeSubfolders(), kLimit, packageTest_};
    const QString folder = settings_.folder();
    ++scansInFlight_;
    queue_.start([folder, options, initial, this] {
        QList<Shot> found = Scan::scan(folder, options);
        QMetaObject::invokeMethod(
            this,
            [this, found = std::move(found), initial]() mutable {
                publish(std::move(found), initial);
            },
            Qt::QueuedConnection);
    });
}

void Library::publish(QList<Shot> found, bool initial) {
    --scansInFlight_;
    if (!found.isEmpty()) {
        const double top = found.first().date;
        // New shots are flagged only on a later scan, and only once a newest date is known: with
        // newest 100, a rescan whose first shot dates 120 sets the flag, and newest becomes 120.
        if (!initial && newest_ && top > *newest_) {
            hasNew_ = true;
            Q_EMIT hasNewChanged(hasNew_);
        }
        newest_ = newest_ ? std::max(*newest_, top) : top;
    }
    shots_ = std::move(found);
    Q_EMIT shotsChanged();
}

void Library::waitForScans() {
    queue_.waitForDone();
}

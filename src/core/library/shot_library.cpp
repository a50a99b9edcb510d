#include "core/library/shot_library.h"

#include <QHash>

#include "core/library/folder_watch.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"

namespace {

Library* sharedLibrary = nullptr;

// A file still being written when it was first shown, or replaced by another
// of the same name, would otherwise keep its blank preview or old length. One
// that leaves the list may come back as another file under the same name.
void forgetRewritten(const QList<Shot>& shown, const QList<Shot>& found) {
    if (shown.isEmpty()) return;
    QHash<QUrl, FileStamp> gone;
    gone.reserve(shown.size());
    for (const Shot& shot : shown) gone.insert(shot.url, shot.stamp);
    const auto forget = [](const QUrl& url) {
        Thumbs::forget(url);
        Durations::forget(url);
    };
    for (const Shot& shot : found) {
        const auto it = gone.constFind(shot.url);
        if (it == gone.constEnd()) continue;
        if (*it != shot.stamp) forget(shot.url);
        gone.erase(it);
    }
    for (auto it = gone.constBegin(); it != gone.constEnd(); ++it) forget(it.key());
}

}  // namespace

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

void Library::changed() {
    if (!pending_.isActive())
        burst_.start();
    else if (burst_.elapsed() + kDebounceMs > kLongestWaitMs)
        return;  // let the running wait end: the burst has waited long enough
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
    forgetRewritten(shots_, found);
    if (!found.isEmpty()) {
        const double top = found.first().date;
        // A first file in a folder that was empty or missing at start is new too.
        if (!initial && (!newest_ || top > *newest_)) {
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

#include "core/library/shot_library.h"

#include <QHash>

#include "core/library/folder_watch.h"
#include "core/library/source_plan.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"
#include "core/sources/source_list.h"
#include "core/sources/sources_log.h"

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

struct Library::Scanned {
    QList<Shot> shots;
    std::optional<QList<CaptureSource>> found;  // when this scan looked for sources
    QStringList notes;
};

Library::Library(Settings& settings, FolderWatch* watch, QObject* parent)
    : QObject(parent), settings_(settings), folderWatch_(watch) {
    // One thread: scans run, and publish, in the order they were asked for.
    queue_.setMaxThreadCount(1);
    queue_.setObjectName(QStringLiteral("zivozorid.scan"));
    pending_.setSingleShot(true);
    pending_.setInterval(kDebounceMs);
    connect(&pending_, &QTimer::timeout, this, [this] { rescan(false); });
    if (folderWatch_) connect(folderWatch_, &FolderWatch::changed, this, &Library::changed);
    connect(&settings_, &Settings::sourcesOffChanged, this, &Library::sourcesSettingChanged);
    connect(&settings_, &Settings::addedFoldersChanged, this, &Library::sourcesSettingChanged);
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
    scan(true, true);
}

QList<CaptureSource> Library::sources() const {
    return SourceList::inEffect(settings_, found_);
}

void Library::watch() {
    watching_ =
        folderWatch_ && folderWatch_->watch(settings_.folder(), settings_.includeSubfolders());
    watchOthers();
}

// One watch per other folder; a watch already aimed where it should be is left
// alone, so that it misses nothing.
void Library::watchOthers() {
    if (!makeWatch_) return;
    const QList<CaptureSource> all = sources();
    std::vector<ExtraWatch> kept;
    for (const CaptureSource& source : all) {
        if (source.id == CaptureSources::kSettingsId) continue;
        const auto same = [&source](const ExtraWatch& w) {
            return w.folder == source.folder && w.subfolders == source.subfolders;
        };
        if (std::any_of(kept.begin(), kept.end(), same)) continue;
        if (source.folder == settings_.folder() &&
            (settings_.includeSubfolders() || !source.subfolders))
            continue;
        const auto old = std::find_if(extraWatches_.begin(), extraWatches_.end(), same);
        if (old != extraWatches_.end() && old->watch) {
            kept.push_back(std::move(*old));
            extraWatches_.erase(old);
            continue;
        }
        std::unique_ptr<FolderWatch> made = makeWatch_();
        if (!made) continue;
        connect(made.get(), &FolderWatch::changed, this, &Library::changed);
        if (!made->watch(source.folder, source.subfolders))
            qCWarning(lcSources).noquote() << source.id << "cannot be watched:" << source.folder;
        kept.push_back({source.folder, source.subfolders, std::move(made)});
    }
    extraWatches_ = std::move(kept);
}

void Library::sourcesSettingChanged() {
    watchOthers();
    // What a switched-on source or an added folder already held is not news.
    scan(true, false);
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
    scan(true, true);
}

void Library::markSeen() {
    hasNew_ = false;
    Q_EMIT hasNewChanged(hasNew_);
}

void Library::rescan(bool initial) {
    scan(initial, false);
}

void Library::scan(bool initial, bool find) {
    // Read on this thread, at the moment of the call.
    const Settings::StoredFolder stored{settings_.folder(), settings_.includeSubfolders(),
                                        settings_.sourcesOff(), settings_.addedFolders()};
    const SourceFinder finder = find ? findSources_ : SourceFinder();
    const QList<CaptureSource> known = found_;
    const Scan::PackageTest packageTest = packageTest_;
    ++scansInFlight_;
    queue_.start([=, this] {
        Scanned scanned;
        if (finder) scanned.found = finder();
        const QList<CaptureSource> all =
            SourceList::inEffect(stored, scanned.found ? *scanned.found : known);
        SourcePlan::Plan plan = SourcePlan::plan(all);
        scanned.shots = Scan::scan(plan.walks, kLimit, packageTest);
        scanned.notes = std::move(plan.notes);
        QMetaObject::invokeMethod(
            this,
            [this, scanned = std::move(scanned), initial]() mutable {
                publish(std::move(scanned), initial);
            },
            Qt::QueuedConnection);
    });
}

void Library::publish(Scanned scanned, bool initial) {
    for (const QString& note : std::as_const(scanned.notes)) {
        if (logged_.contains(note)) continue;
        logged_.insert(note);
        qCWarning(lcSources).noquote() << note;
    }
    if (scanned.found && *scanned.found != found_) {
        found_ = std::move(*scanned.found);
        watchOthers();
        Q_EMIT foundSourcesChanged();
    }
    QList<Shot>& found = scanned.shots;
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

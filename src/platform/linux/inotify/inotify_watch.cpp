#include "platform/linux/inotify/inotify_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/linux/inotify/inotify_tree_walk.h"
#include "platform/linux/inotify/mount_watch.h"

// Warnings are on: running out of inotify watches is worth a line in the log.
Q_LOGGING_CATEGORY(lcWatch, "zivozorid.watch", QtWarningMsg)

namespace {

// What an ancestor of a missing folder must tell: the next part of the path
// appearing, or the ancestor itself going.
constexpr uint32_t kAncestorMask =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Enough for many events at once; inotify needs room for at least one with the
// longest name.
constexpr size_t kEventBufferSize = 64 * 1024;
// A writer that never pauses must not keep the event loop here for ever; what is
// left is read on the notifier's next turn.
constexpr int kMaxReadsPerTurn = 64;
// Parts of the path that keep appearing and vanishing while the watch is aimed
// must not keep it here for ever either.
constexpr int kArmTries = 8;

bool isBelow(const QByteArray& path, const QByteArray& folder) {
    return path.size() > folder.size() && path.startsWith(folder) &&
           (folder.endsWith('/') || path.at(folder.size()) == '/');
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool isFolder(const QByteArray& path) {
    struct stat st;
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

InotifyWatch::InotifyWatch(QObject* parent) : FolderWatch(parent) {
    window_.setSingleShot(true);
    window_.setInterval(kLatencyMs);
    connect(&window_, &QTimer::timeout, this, &InotifyWatch::windowEnded);
    walker_.setMaxThreadCount(1);
    walker_.setObjectName(QStringLiteral("zivozorid.watch"));
    mounts_ = new MountWatch(this);
    connect(mounts_, &MountWatch::changed, this, &InotifyWatch::mountsChanged);
}

InotifyWatch::~InotifyWatch() {
    stop();
    walker_.waitForDone();
}

bool InotifyWatch::isWatching(const QByteArray& folder) const {
    for (const QByteArray& path : folders_)
        if (path == folder) return true;
    return false;
}

void InotifyWatch::stop() {
    // Events gathered for the old folder die with it, as with a stopped stream.
    window_.stop();
    gathered_ = false;
    eventCount_ = 0;
    limitLogged_ = false;
    root_.clear();
    closeWatch();
}

void InotifyWatch::closeWatch() {
    ++generation_;
    walks_ = 0;
    resync_ = false;
    folders_.clear();
    rootWd_ = -1;
    waitWd_ = -1;
    awaited_.clear();
    if (notifier_) {
        // This may run inside the notifier's own signal: let it go later.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (instance_) {
        // A walk still running stops soon and keeps the descriptor until then.
        instance_->cancelled = true;
        instance_.reset();
    }
}

bool InotifyWatch::watch(const QString& path, bool subfolders) {
    stop();
    if (path.isEmpty()) return false;
    root_ = QFile::encodeName(path);
    while (root_.size() > 1 && root_.endsWith('/')) root_.chop(1);
    subfolders_ = subfolders;
    if (arm()) return true;
    root_.clear();
    return false;
}

bool InotifyWatch::arm() {
    closeWatch();
    instance_ = std::make_shared<InotifyInstance>();
    if (instance_->fd < 0) {
        qCDebug(lcWatch) << "inotify unavailable:" << strerror(errno);
        instance_.reset();
        return false;
    }
    notifier_ = new QSocketNotifier(instance_->fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyWatch::readEvents);

    for (int tries = 0; tries < kArmTries; ++tries) {
        // The folder itself may be a link to the real one, as the scan follows it too.
        const int wd = inotify_add_watch(instance_->fd, root_.constData(), InotifyTreeWalk::kMask);
        if (wd >= 0) {
            rootWd_ = wd;
            folders_.insert(wd, root_);
            struct stat st;
            if (stat(root_.constData(), &st) == 0) {
                rootDev_ = st.st_dev;
                rootIno_ = st.st_ino;
            }
            if (subfolders_) walk(root_, true);
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            qCDebug(lcWatch) << "cannot watch" << root_ << strerror(errno);
            break;
        }
        switch (waitAtAncestor()) {
            case Waiting:
                return true;
            case Failed:
                tries = kArmTries;
                break;
            case Retry:
                break;
        }
    }
    closeWatch();
    return false;
}

InotifyWatch::Ancestor InotifyWatch::waitAtAncestor() {
    QByteArray missing = root_;
    for (;;) {
        const QByteArray parent = parentOf(missing);
        const int wd = inotify_add_watch(instance_->fd, parent.constData(), kAncestorMask);
        if (wd >= 0) {
            // The part may have come between the failed watch and this one.
            if (isFolder(missing)) {
                inotify_rm_watch(instance_->fd, wd);
                return Retry;
            }
            waitWd_ = wd;
            awaited_ = missing.mid(parent.endsWith('/') ? parent.size() : parent.size() + 1);
            return Waiting;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || parent == missing) {
            qCDebug(lcWatch) << "cannot wait for" << root_ << "at" << parent << strerror(errno);
            return Failed;
        }
        missing = parent;
    }
}

void InotifyWatch::reaim() {
    const bool wasArmed = isArmed();
    arm();
    // The folder appeared, went or was replaced: its list changes either way.
    if (wasArmed || isArmed()) noteChange();
}

void InotifyWatch::mountsChanged() {
    if (root_.isEmpty()) return;
    if (isArmed()) {
        struct stat st;
        if (stat(root_.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == rootDev_ &&
            st.st_ino == rootIno_)
            return;
    }
    reaim();
}

void InotifyWatch::walk(const QByteArray& folder, bool revisit) {
    ++walks_;
    const bool whole = folder == root_;
    const int topWd = whole ? rootWd_ : -1;
    // The walk must not stall the panel on a tree of tens of thousands of folders.
    walker_.start([this, instance = instance_, folder, topWd, known = folders_, revisit, whole,
                   generation = generation_] {
        const InotifyTreeWalk::Result result =
            InotifyTreeWalk::walk(*instance, folder, topWd, known, revisit);
        QMetaObject::invokeMethod(
            this, [this, result, whole, generation] { walked(generation, result, whole); },
            Qt::QueuedConnection);
    });
}

void InotifyWatch::walked(quint64 generation, const InotifyTreeWalk::Result& result, bool whole) {
    if (generation != generation_) return;  // for an instance closed since
    --walks_;
    if (result.limitReached && !limitLogged_) {
        limitLogged_ = true;
        qCWarning(lcWatch).noquote()
            << "inotify watch limit reached: some folders below" << QFile::decodeName(root_)
            << "are not watched (raise fs.inotify.max_user_watches)";
    }
    if (whole) {
        // Watches on folders the walk did not find again have left the tree.
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (result.folders.contains(it.key())) {
                ++it;
            } else {
                inotify_rm_watch(instance_->fd, it.key());
                it = folders_.erase(it);
            }
        }
    }
    for (auto it = result.folders.cbegin(); it != result.folders.cend(); ++it)
        folders_.insert(it.key(), it.value());
    if (walks_ == 0 && resync_) {
        resync_ = false;
        walk(root_, true);
    }
}

void InotifyWatch::removeTree(const QByteArray& folder) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it.key() != rootWd_ && (it.value() == folder || isBelow(it.value(), folder))) {
            inotify_rm_watch(instance_->fd, it.key());
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatch::readEvents() {
    if (!instance_) return;
    const int fd = instance_->fd;
    alignas(inotify_event) char buffer[kEventBufferSize];
    bool changed = false;
    bool lost = false;
    bool reaimNeeded = false;
    for (int reads = 0; reads < kMaxReadsPerTurn && !reaimNeeded; ++reads) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n && !reaimNeeded;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const uint32_t mask = event->mask;
            if (mask & IN_Q_OVERFLOW) {
                lost = true;
                changed = true;
                ++eventCount_;
                continue;
            }
            if (!isArmed()) {
                // Waiting at an ancestor: only the way to the folder matters.
                if (event->wd == waitWd_ &&
                    ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) ||
                     (event->len > 0 && awaited_ == event->name)))
                    reaimNeeded = true;
                continue;
            }
            if (mask & IN_IGNORED) {
                // Follows our own removals and the deletion of a watched folder.
                folders_.remove(event->wd);
                if (event->wd == rootWd_) reaimNeeded = true;
                continue;
            }
            changed = true;
            ++eventCount_;
            if (event->wd == rootWd_ && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
                // Gone, moved away or unmounted: wait for the path to lead to a folder again.
                reaimNeeded = true;
                continue;
            }
            if (!subfolders_ || !(mask & IN_ISDIR) || event->len == 0) continue;
            const auto folder = folders_.constFind(event->wd);
            if (folder == folders_.constEnd()) {
                // From a folder whose walk has not reported yet.
                if (walks_ > 0) resync_ = true;
                continue;
            }
            const QByteArray child = InotifyTreeWalk::childPath(folder.value(), event->name);
            if (mask & IN_MOVED_FROM) {
                removeTree(child);
                if (walks_ > 0) resync_ = true;
            }
            // A folder made in a burst may hold more folders by now: the walk finds them.
            if (mask & (IN_CREATE | IN_MOVED_TO)) walk(child, false);
        }
    }
    // Lost events may have hidden the folder's coming.
    if (reaimNeeded || (lost && !isArmed())) {
        reaim();
        return;
    }
    // Walk the whole tree again: folders made meanwhile get watches, and watches
    // on folders that left the tree meanwhile are dropped.
    if (lost && subfolders_) walk(root_, true);
    if (changed) noteChange();
}

void InotifyWatch::noteChange() {
    if (window_.isActive()) {
        gathered_ = true;
        return;
    }
    window_.start();
    Q_EMIT changed();
}

void InotifyWatch::windowEnded() {
    if (!gathered_) return;  // a quiet window: idle from here on
    gathered_ = false;
    window_.start();
    Q_EMIT changed();
}

#include "platform/linux/inotify_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcWatch, "zivozorid.watch", QtCriticalMsg)

namespace {

// Reads (IN_ACCESS, IN_OPEN, IN_CLOSE_NOWRITE) are left out: the program's own
// scans and thumbnail loads must not look like changes.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Enough for many events at once; inotify needs room for at least one with the
// longest name.
constexpr size_t kEventBufferSize = 64 * 1024;
// A writer that never pauses must not keep the event loop here for ever; what is
// left is read on the notifier's next turn.
constexpr int kMaxReadsPerTurn = 64;

bool isBelow(const QByteArray& path, const QByteArray& folder) {
    return path.size() > folder.size() && path.startsWith(folder) &&
           (folder.endsWith('/') || path.at(folder.size()) == '/');
}

QByteArray childPath(const QByteArray& folder, const char* name) {
    QByteArray path = folder;
    if (!path.endsWith('/')) path.append('/');
    return path.append(name);
}

}  // namespace

InotifyWatch::InotifyWatch(QObject* parent) : FolderWatch(parent) {
    window_.setSingleShot(true);
    window_.setInterval(kLatencyMs);
    connect(&window_, &QTimer::timeout, this, &InotifyWatch::windowEnded);
}

InotifyWatch::~InotifyWatch() {
    stop();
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
    closeWatch();
}

void InotifyWatch::closeWatch() {
    folders_.clear();
    rootWd_ = -1;
    root_.clear();
    if (notifier_) {
        // This may run inside the notifier's own signal: let it go later.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool InotifyWatch::watch(const QString& path) {
    stop();
    if (path.isEmpty()) return false;
    QByteArray root = QFile::encodeName(path);
    while (root.size() > 1 && root.endsWith('/')) root.chop(1);

    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        qCDebug(lcWatch) << "inotify unavailable:" << strerror(errno);
        return false;
    }
    // The root itself may be a link to the real folder, as the scan follows it too.
    rootWd_ = inotify_add_watch(fd_, root.constData(), kMask);
    if (rootWd_ < 0) {
        qCDebug(lcWatch) << "cannot watch" << root << strerror(errno);
        close(fd_);
        fd_ = -1;
        return false;
    }
    root_ = root;
    folders_.insert(rootWd_, root_);
    addTree(root_, true);

    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyWatch::readEvents);
    return true;
}

QSet<int> InotifyWatch::addTree(const QByteArray& folder, bool revisit) {
    QList<QByteArray> todo{folder};
    QSet<int> walked;
    while (!todo.isEmpty()) {
        const QByteArray current = todo.takeLast();
        int wd;
        if (current == root_) {
            wd = rootWd_;
        } else {
            wd = inotify_add_watch(fd_, current.constData(), kMask | IN_DONT_FOLLOW);
            if (wd < 0) {
                // Past max_user_watches (ENOSPC) or too deep a path: watch the rest.
                qCDebug(lcWatch) << "cannot watch" << current << strerror(errno);
                continue;
            }
            // A folder already watched under this path was walked when it was
            // added; only lost events make a second walk worth it. Under another
            // path it was moved while its events were lost: take the new one.
            const auto known = folders_.find(wd);
            if (known != folders_.end() && known.value() == current && !revisit) continue;
            if (!walked.contains(wd)) folders_.insert(wd, current);
        }
        // Bind mounts can show one folder at several places; walk it once.
        if (walked.contains(wd)) continue;
        walked.insert(wd);

        const int dirFd = open(current.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC |
                                                        (current == root_ ? 0 : O_NOFOLLOW));
        if (dirFd < 0) continue;
        DIR* dir = fdopendir(dirFd);
        if (!dir) {
            close(dirFd);
            continue;
        }
        QList<QByteArray> below;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            bool isDir = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isDir = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (isDir) below.append(childPath(current, name));
        }
        closedir(dir);
        for (auto it = below.crbegin(); it != below.crend(); ++it) todo.append(*it);
    }
    return walked;
}

void InotifyWatch::removeTree(const QByteArray& folder) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it.key() != rootWd_ && (it.value() == folder || isBelow(it.value(), folder))) {
            inotify_rm_watch(fd_, it.key());
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatch::readEvents() {
    alignas(inotify_event) char buffer[kEventBufferSize];
    bool changed = false;
    bool rootGone = false;
    bool lost = false;
    for (int reads = 0; reads < kMaxReadsPerTurn && fd_ >= 0; ++reads) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                lost = true;
                changed = true;
                ++eventCount_;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                // Follows our own removals and the deletion of a watched folder.
                folders_.remove(event->wd);
                if (event->wd == rootWd_) rootGone = true;
                continue;
            }
            changed = true;
            ++eventCount_;
            if (event->wd == rootWd_ &&
                (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)))
                rootGone = true;
            if (!(event->mask & IN_ISDIR) || event->len == 0) continue;
            const auto folder = folders_.constFind(event->wd);
            if (folder == folders_.constEnd()) continue;
            const QByteArray child = childPath(folder.value(), event->name);
            if (event->mask & IN_MOVED_FROM) removeTree(child);
            // A folder made in a burst may hold more folders by now: the walk finds them.
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) addTree(child, false);
        }
        if (rootGone) break;
    }
    if (rootGone) {
        // The folder is gone or moved away: nothing below the path is watched any
        // more, but the change still goes out so the list empties.
        closeWatch();
    } else if (lost) {
        // Walk the whole tree again: folders made meanwhile get watches, and
        // watches on folders that left the tree meanwhile are dropped.
        const QSet<int> found = addTree(root_, true);
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (found.contains(it.key())) {
                ++it;
            } else {
                inotify_rm_watch(fd_, it.key());
                it = folders_.erase(it);
            }
        }
    }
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

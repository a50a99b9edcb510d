/*
 * Walks a folder tree depth-first and adds an inotify watch to each folder on one shared instance,
 * so it can run off the main thread. Each folder's watch descriptor, not its path, decides whether
 * it was already seen. The kernel gives one descriptor per inode, so a folder met again through a
 * bind mount is walked once, and one already in known under the same path is skipped. The result
 * maps every walked descriptor to its path and flags an exhausted watch limit.
 */
#include "platform/linux/inotify/inotify_tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <cerrno>
#include <cstring>

// The category is defined with the watch, which logs under the same name.
Q_DECLARE_LOGGING_CATEGORY(lcWatch)

const uint32_t InotifyTreeWalk::kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;

// Nonblocking for the socket notifier, close-on-exec so child processes do not hold it. On failure
// fd is negative, and the destructor skips closing it.
InotifyInstance::InotifyInstance() : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

InotifyInstance::~InotifyInstance() {
    if (fd >= 0) close(fd);
}

// A trailing slash is not doubled, e.g. "/" and "a" give "/a".
QByteArray InotifyTreeWalk::childPath(const QByteArray& folder, const char* name) {
    QByteArray path = folder;
    if (!path.endsWith('/')) path.append('/');
    return path.append(name);
}

namespace {

// The subfolders of `path`, in directory order.
QList<QByteArray> subfolders(const QByteArray& path, bool follow) {
    // follow only decides whether `path` itself may be a link. Entries below count as folders only
    // by DT_DIR or a non-following stat, so links inside the tree are never entered. An unopenable
    // folder yields an empty list.
    QList<QByteArray> below;
    const int dirFd =
        open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (dirFd < 0) return below;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return below;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir) below.append(InotifyTreeWalk::childPath(path, name));
    }
    closedir(dir);
    return below;
}

}  // namespace

InotifyTreeWalk::Result InotifyTreeWalk::walk(InotifyInstance& instance, const QByteArray& folder,
                                              int folderWd, const QHash<int, QByteArray>& known,
                                              bool revisit) {
    Result result;
    QList<QByteArray> todo{folder};
    while (!todo.isEmpty() && !instance.cancelled) {
        const QByteArray current = todo.takeLast();
        const bool isTop = current == folder && folderWd >= 0;
        int wd = folderWd;
        if (!isTop) {
            // A failed watch skips the whole subtree. ENOSPC marks the limit for the caller
            // instead of logging each folder.
            wd = inotify_add_watch(instance.fd, current.constData(), kMask | IN_DONT_FOLLOW);
            if (wd < 0) {
                if (errno == ENOSPC)
                    result.limitReached = true;
                else
                    qCDebug(lcWatch) << "cannot watch" << current << strerror(errno);
                continue;
            }
            // A folder already watched under this path was walked when it was
            // added; only lost events make a second walk worth it. Under another
            // path it was moved while its events were lost: take the new one.
            const auto seen = known.constFind(wd);
            if (!revisit && seen != known.constEnd() && seen.value() == current) continue;
        }
        // Bind mounts can show one folder at several places; walk it once.
        if (result.folders.contains(wd)) continue;
        result.folders.insert(wd, current);
        const QList<QByteArray> below = subfolders(current, isTop);
        for (auto it = below.crbegin(); it != below.crend(); ++it) todo.append(*it);
    }
    return result;
}

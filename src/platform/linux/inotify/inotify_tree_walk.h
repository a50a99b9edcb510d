#pragma once

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <memory>

// One inotify instance, shared by the watch and the walks it sends off the main
// thread: the descriptor stays open until the last of them lets go, so a walk
// still running never adds watches to a descriptor number reused meanwhile.
struct InotifyInstance {
    InotifyInstance();
    ~InotifyInstance();
    InotifyInstance(const InotifyInstance&) = delete;
    InotifyInstance& operator=(const InotifyInstance&) = delete;

    const int fd;
    std::atomic<bool> cancelled{false};
};

namespace InotifyTreeWalk {

// Events a watched folder reports. Reads (IN_ACCESS, IN_OPEN, IN_CLOSE_NOWRITE)
// are left out: the program's own scans and thumbnail loads must not look like
// changes.
extern const uint32_t kMask;

struct Result {
    QHash<int, QByteArray> folders;  // every folder walked: watch -> path
    bool limitReached = false;       // the user's inotify watch limit ran out
};

// Adds watches to `folder` (unless already watched as `folderWd`; -1 for none,
// and then a link there is not followed) and every folder
// below it. Folders found in `known` under the same path are not walked again
// unless `revisit` (after lost events). A folder met twice (bind mounts) is
// walked once. Any thread; stops early when the instance is cancelled.
Result walk(InotifyInstance& instance, const QByteArray& folder, int folderWd,
            const QHash<int, QByteArray>& known, bool revisit);

// The path of the entry `name` in `folder`.
QByteArray childPath(const QByteArray& folder, const char* name);

}  // namespace InotifyTreeWalk

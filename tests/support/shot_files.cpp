/*
 * Writes files, reads their dates through statx and lists folders in readdir order using raw POSIX
 * calls. The chain helpers walk nested folders one level at a time through descriptors, so no full
 * path of the chain is ever spelled out.
 */
#include "support/shot_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/library/scan.h"

namespace ShotFiles {

// Creates or truncates the file with mode 0644 in a single write. It succeeds only when every byte
// went out and close succeeded.
bool write(const QByteArray& path, const QByteArray& data) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return close(fd) == 0 && ok;
}

bool write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return write(QFile::encodeName(path), data);
}

bool writePicture(const QString& path, const QColor& colour) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

// Reads the date without following a symlink. On failure it returns NaN, which compares false, so
// writeNewerThan counts the file as not newer.
double dateOf(const QByteArray& path) {
    struct statx st;
    if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_MTIME | STATX_BTIME, &st) != 0)
        return std::nan("");
    return Scan::dateOf(st);
}

double dateOf(const QString& path) {
    return dateOf(QFile::encodeName(path));
}

// When the date is not later than `after`, the file is removed and the call returns false.
bool writeNewerThan(const QString& path, double after) {
    if (!write(path)) return false;
    if (dateOf(path) > after) return true;
    QFile::remove(path);
    return false;
}

QList<QByteArray> directoryOrder(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    closedir(dir);
    return names;
}

bool makeChain(const QString& folder, const char* name, int depth) {
    int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    for (int i = 0; i < depth; ++i) {
        if (mkdirat(fd, name, 0755) != 0 && errno != EEXIST) break;
        const int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (next < 0) return false;
        fd = next;
    }
    const int file = openat(fd, "bottom.png", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool ok = file >= 0;
    if (ok) close(file);
    close(fd);
    return ok;
}

// With depth 3 the stack holds folder plus three levels: bottom.png is removed first, then each
// level is closed and removed from its parent. O_NOFOLLOW stops the walk at a symlink. The result
// is true whenever folder opens.
bool removeChain(const QString& folder, const char* name) {
    std::vector<int> fds;
    int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    fds.push_back(fd);
    // Walks down keeping one descriptor per level, then unwinds from the bottom.
    for (;;) {
        const int next = openat(fds.back(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) break;
        fds.push_back(next);
    }
    unlinkat(fds.back(), "bottom.png", 0);
    while (fds.size() > 1) {
        close(fds.back());
        fds.pop_back();
        unlinkat(fds.back(), name, AT_REMOVEDIR);
    }
    close(fds.back());
    return true;
}

}  // namespace ShotFiles

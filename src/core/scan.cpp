/*
 * Walks a folder tree through directory descriptors and statx, collecting each regular file with a
 * shot extension together with its date and the order in which it was found. Scan::scan then keeps
 * the newest `limit` files. Walker holds the options and the growing list, and it extends one
 * shared path buffer for each subfolder and cuts it back afterwards.
 */
#include "core/scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUtf8StringView>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Found {
    double date;
    // The position in the walk, which breaks ties between equal dates so that the unstable sorts
    // below give the same order a stable sort would.
    size_t seq;
    std::string path;
};

// Byte-level test against the twelve extensions; avoids building a QString per name.
bool hasShotExtension(const char* name, size_t len) {
    const char* dot = static_cast<const char*>(memrchr(name, '.', len));
    if (!dot || dot == name) return false;
    const size_t extLen = len - size_t(dot + 1 - name);
    // Only three- or four-letter extensions can match, which leaves room in ext for its
    // terminating zero.
    if (extLen < 3 || extLen > 4) return false;
    char ext[5] = {};
    for (size_t i = 0; i < extLen; ++i) {
        const char c = dot[1 + i];
        // ASCII letters are lowercased, so "A.JPEG" compares as "jpeg".
        ext[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    static const char* const kExts[] = {"png", "jpg",  "jpeg", "heic", "gif", "tif",
                                        "tiff", "webp", "bmp",  "mov",  "mp4", "m4v"};
    for (const char* e : kExts)
        if (std::strcmp(ext, e) == 0) return true;
    return false;
}

double dateOf(const struct statx& st) {
    // File systems that report no birth time fall back to modification time.
    if (st.stx_mask & STATX_BTIME) return double(st.stx_btime.tv_sec) + st.stx_btime.tv_nsec * 1e-9;
    if (st.stx_mask & STATX_MTIME) return double(st.stx_mtime.tv_sec) + st.stx_mtime.tv_nsec * 1e-9;
    return Shot::kDistantPast;
}

class Walker {
public:
    Walker(const Scan::Options& options) : options_(options) {}

    void walk(int dirFd, std::string& path) {
        DIR* dir = fdopendir(dirFd);
        if (!dir) {
            close(dirFd);
            return;
        }
        const size_t base = path.size();
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue;  // hidden, and "." and ".."
            const size_t len = std::strlen(name);
            unsigned char type = entry->d_type;
            const bool candidate = hasShotExtension(name, len);
            // d_type is unknown on some file systems. statx is paid for only when the answer
            // matters: for candidate files, or for directories when subfolders are walked.
            if (type == DT_UNKNOWN && (candidate || options_.sub)) {
                struct statx st;
                if (statx(dirfd(dir), name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) continue;
                // Anything that is neither a directory nor a regular file is treated as a link and
                // is skipped further down.
                type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISREG(st.stx_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                if (!options_.sub) continue;
                // From "/a/" and "b", path becomes "/a/b/", and isPackage is asked about "/a/b"
                // without the slash.
                path.append(name, len).push_back('/');
                if (!options_.isPackage || !options_.isPackage(QByteArray(path.data(), path.size() - 1))) {
                    // The child descriptor passes to the nested walk, which closes it through
                    // closedir, or directly if fdopendir fails.
                    const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0) walk(child, path);
                }
                // Cuts the path back to this folder before its next entry.
                path.resize(base);
                continue;
            }
            if (!candidate || type != DT_REG) continue;
            // Names that are not UTF-8 cannot be turned into a path that opens the file again.
            if (!QUtf8StringView(name, qsizetype(len)).isValidUtf8()) continue;
            struct statx st;
            if (statx(dirfd(dir), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                      STATX_TYPE | STATX_MTIME | STATX_BTIME, &st) != 0)
                continue;  // vanished since it was listed
            // The entry may have been replaced since it was listed, so the type is checked again.
            if (!(st.stx_mask & STATX_TYPE) || !S_ISREG(st.stx_mode)) continue;
            std::string full;
            full.reserve(base + len);
            full.append(path).append(name, len);
            found_.push_back(Found{dateOf(st), found_.size(), std::move(full)});
        }
        closedir(dir);
    }

    std::vector<Found>& found() { return found_; }

private:
    const Scan::Options& options_;
    std::vector<Found> found_;
};

}  // namespace

QList<Shot> Scan::scan(const QString& folder, const Options& options) {
    // A non-positive limit gives an empty result without touching the disk.
    if (folder.isEmpty() || options.limit <= 0) return {};
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string path(encoded.constData(), size_t(encoded.size()));
    // A trailing slash lets each name be appended directly.
    if (path.empty() || path.back() != '/') path.push_back('/');

    Walker walker(options);
    walker.walk(fd, path);
    std::vector<Found>& found = walker.found();

    // Later first; equal dates keep the walk's order, as a stable sort would.
    const auto newer = [](const Found& a, const Found& b) {
        return a.date > b.date || (a.date == b.date && a.seq < b.seq);
    };
    const size_t keep = std::min(found.size(), size_t(options.limit));
    // For example, with 1000 files and a limit of 600, nth_element moves the 600 newest to the
    // front in no particular order, and only those 600 are sorted.
    if (keep < found.size()) std::nth_element(found.begin(), found.begin() + keep, found.end(), newer);
    std::sort(found.begin(), found.begin() + keep, newer);

    QList<Shot> shots;
    shots.reserve(qsizetype(keep));
    for (size_t i = 0; i < keep; ++i) {
        const Found& f = found[i];
        // The bytes decode cleanly because each name was checked for valid UTF-8 during the walk.
        shots.push_back(Shot{QUrl::fromLocalFile(QString::fromUtf8(f.path.data(), qsizetype(f.path.size()))), f.date});
    }
    return shots;
}

#include "core/library/scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUtf8StringView>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Layout of the records getdents64 fills in; read by offset, as the name has no
// fixed length.
constexpr size_t kInoAt = 0;
constexpr size_t kRecLenAt = 16;
constexpr size_t kTypeAt = 18;
constexpr size_t kNameAt = 19;
constexpr size_t kDirBufferSize = 256 * 1024;
// Folders with fewer files are dated on one thread: a second would cost more to start.
constexpr size_t kShareAt = 2048;
constexpr double kGone = std::numeric_limits<double>::quiet_NaN();

struct Found {
    double date;
    uint64_t ino;     // with the folder's device, which file this is
    uint32_t folder;  // index into the walked folders
    uint32_t nameAt;  // offset into the name arena, where the name ends with a NUL
    uint32_t nameLen;
    bool dated;  // already stat'ed while listing
    bool video;
    FileStamp stamp;
};

constexpr unsigned kStatFields = STATX_TYPE | STATX_MTIME | STATX_BTIME | STATX_SIZE;
constexpr int kStatFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

FileStamp stampOf(const struct statx& st) {
    return {qint64(st.stx_size), qint64(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec};
}

class Walker {
  public:
    explicit Walker(const Scan::Options& options, const QStringList& names = {})
        : options_(options), buffer_(kDirBufferSize) {
        for (const QString& name : names) names_wanted_.push_back(name.toStdString());
    }

    // Folders are walked one at a time from a list rather than by recursion: a tree
    // of any depth then needs neither a deep stack nor one descriptor per level.
    void run(std::string root) {
        if (root.empty() || root.back() != '/') root.push_back('/');
        std::vector<uint32_t> todo;
        folders_.push_back(std::move(root));
        devices_.push_back(0);
        todo.push_back(0);
        std::vector<uint32_t> subfolders;
        while (!todo.empty()) {
            const uint32_t index = todo.back();
            todo.pop_back();
            subfolders.clear();
            readFolder(index, subfolders);
            // Walked in directory order: the list is a stack.
            todo.insert(todo.end(), subfolders.rbegin(), subfolders.rend());
        }
    }

    std::vector<Found>& found() { return found_; }
    uint64_t device(const Found& f) const { return devices_[f.folder]; }
    std::string path(const Found& f) const {
        std::string full = folders_[f.folder];
        full.append(names_, f.nameAt, f.nameLen);
        return full;
    }

  private:
    void readFolder(uint32_t index, std::vector<uint32_t>& subfolders) {
        const int fd = open(folders_[index].c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (index == 0 ? 0 : O_NOFOLLOW));
        if (fd < 0) return;
        // A bind mount (or any other loop) can show one folder at several places,
        // even inside itself: each is walked once.
        struct stat self;
        if (fstat(fd, &self) != 0 || !walked_.insert({self.st_dev, self.st_ino}).second) {
            close(fd);
            return;
        }
        devices_[index] = uint64_t(self.st_dev);
        const size_t first = found_.size();
        for (;;) {
            const ssize_t n = getdents64(fd, buffer_.data(), buffer_.size());
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const char* record = buffer_.data() + at;
                unsigned short recLen;
                std::memcpy(&recLen, record + kRecLenAt, sizeof recLen);
                uint64_t ino;
                std::memcpy(&ino, record + kInoAt, sizeof ino);
                at += recLen;
                entry(fd, index, record + kNameAt, ino, static_cast<unsigned char>(record[kTypeAt]),
                      subfolders);
            }
        }
        date(fd, first);
        close(fd);
    }

    // Dates the files this folder added, from `first` on. Nearly all the scan's
    // time goes into these statx calls; a large folder shares them with a second
    // thread. The order of `found_` stays the walk's order.
    void date(int fd, size_t first) {
        const size_t count = found_.size() - first;
        const auto dateRange = [this, fd](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                Found& f = found_[i];
                if (f.dated) continue;
                struct statx st;
                const bool ok =
                    statx(fd, names_.data() + f.nameAt, kStatFlags, kStatFields, &st) == 0 &&
                    (st.stx_mask & STATX_TYPE) && S_ISREG(st.stx_mode);
                // Vanished since it was listed, or not a plain file after all.
                f.date = ok ? Scan::dateOf(st) : kGone;
                if (ok) f.stamp = stampOf(st);
            }
        };
        std::thread helper;
        size_t half = found_.size();
        if (count >= kShareAt && std::thread::hardware_concurrency() > 1) {
            try {
                helper = std::thread(dateRange, first + count / 2, found_.size());
                half = first + count / 2;
            } catch (const std::system_error&) {
                // No thread to be had (a process or memory limit): date them all here.
            }
        }
        dateRange(first, half);
        if (helper.joinable()) helper.join();
        found_.erase(std::remove_if(found_.begin() + ptrdiff_t(first), found_.end(),
                                    [](const Found& f) { return std::isnan(f.date); }),
                     found_.end());
    }

    // Whether a file's name is one the source's tool writes.
    bool wanted(const char* name) const {
        if (names_wanted_.empty()) return true;
        for (const std::string& pattern : names_wanted_)
            if (fnmatch(pattern.c_str(), name, 0) == 0) return true;
        return false;
    }

    void entry(int fd, uint32_t index, const char* name, uint64_t ino, unsigned char type,
               std::vector<uint32_t>& subfolders) {
        if (name[0] == '.') return;  // hidden, and "." and ".."
        const size_t len = std::strlen(name);
        const Scan::Kind kind = Scan::kindOf(name, len);
        const bool candidate = kind != Scan::Kind::None && wanted(name);
        // Some file systems do not report types: what matters is asked, and a file
        // stat'ed here is dated at once (a folder named "old.png" is still walked).
        struct statx st;
        bool dated = false;
        if (type == DT_UNKNOWN && (candidate || options_.sub)) {
            if (statx(fd, name, kStatFlags, candidate ? kStatFields : STATX_TYPE, &st) != 0 ||
                !(st.stx_mask & STATX_TYPE))
                return;
            type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISREG(st.stx_mode) ? DT_REG : DT_LNK;
            dated = type == DT_REG;
        }
        if (type == DT_DIR) {
            if (!options_.sub || !QUtf8StringView(name, qsizetype(len)).isValidUtf8()) return;
            std::string path = folders_[index];
            path.append(name, len);
            if (options_.isPackage &&
                options_.isPackage(QByteArray(path.data(), qsizetype(path.size()))))
                return;
            path.push_back('/');
            subfolders.push_back(uint32_t(folders_.size()));
            folders_.push_back(std::move(path));
            devices_.push_back(0);
            return;
        }
        if (!candidate || type != DT_REG) return;
        if (!QUtf8StringView(name, qsizetype(len)).isValidUtf8()) return;
        found_.push_back(Found{dated ? Scan::dateOf(st) : kGone, ino, index,
                               uint32_t(names_.size()), uint32_t(len), dated,
                               kind == Scan::Kind::Movie, dated ? stampOf(st) : FileStamp{}});
        names_.append(name, len + 1);  // with its NUL, for statx
    }

    const Scan::Options& options_;
    std::vector<char> buffer_;
    std::vector<std::string> names_wanted_;
    std::vector<std::string> folders_;
    std::vector<uint64_t> devices_;  // of each walked folder
    std::string names_;
    std::vector<Found> found_;
    std::set<std::pair<dev_t, ino_t>> walked_;
};

}  // namespace

Scan::Kind Scan::kindOf(const char* name, size_t len) {
    const char* dot = static_cast<const char*>(memrchr(name, '.', len));
    if (!dot || dot == name) return Kind::None;
    const size_t extLen = len - size_t(dot + 1 - name);
    if (extLen < 3 || extLen > 4) return Kind::None;
    char ext[5] = {};
    for (size_t i = 0; i < extLen; ++i) {
        const char c = dot[1 + i];
        ext[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    for (const char* e : ShotTypes::imageExtList())
        if (std::strcmp(ext, e) == 0) return Kind::Image;
    for (const char* e : ShotTypes::videoExtList())
        if (std::strcmp(ext, e) == 0) return Kind::Movie;
    return Kind::None;
}

bool Scan::hasShotExtension(const char* name, size_t len) {
    return kindOf(name, len) != Kind::None;
}

double Scan::dateOf(const struct ::statx& st) {
    const auto seconds = [](const struct statx_timestamp& t) {
        return double(t.tv_sec) + t.tv_nsec * 1e-9;
    };
    const bool born = st.stx_mask & STATX_BTIME;
    const bool modified = st.stx_mask & STATX_MTIME;
    // Birth time here is when this copy was made: a screenshot restored from a
    // backup or copied with its times kept is as old as its modification time.
    if (born && modified) return std::min(seconds(st.stx_btime), seconds(st.stx_mtime));
    if (born) return seconds(st.stx_btime);
    if (modified) return seconds(st.stx_mtime);
    return Shot::kDistantPast;
}

namespace {

// The newest `limit` of each kind that `walker` found, newest first; indices into
// its list. Later first; equal dates keep the walk's order, as a stable sort
// would: the walk appends, so the position in the list is the walk's order.
std::vector<uint32_t> newest(const std::vector<Found>& found, int limit) {
    std::vector<uint32_t> order(found.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto newer = [&found](uint32_t a, uint32_t b) {
        return found[a].date > found[b].date || (found[a].date == found[b].date && a < b);
    };
    // Each kind keeps its own newest `limit`: a flood of screenshots must not
    // push every recording out of the list.
    const auto movies = std::stable_partition(order.begin(), order.end(),
                                              [&found](uint32_t i) { return !found[i].video; });
    const auto keepNewest = [&newer, limit](auto begin, auto end) {
        const auto count = std::min<ptrdiff_t>(end - begin, limit);
        if (count < end - begin) std::nth_element(begin, begin + count, end, newer);
        return begin + count;
    };
    const auto imagesEnd = keepNewest(order.begin(), movies);
    const auto moviesEnd = keepNewest(movies, order.end());
    order.erase(std::move(movies, moviesEnd, imagesEnd), order.end());
    std::sort(order.begin(), order.end(), newer);
    return order;
}

Shot shotOf(const Walker& walker, const Found& f) {
    const std::string path = walker.path(f);
    return Shot{QUrl::fromLocalFile(QString::fromUtf8(path.data(), qsizetype(path.size()))), f.date,
                f.stamp};
}

}  // namespace

QList<Shot> Scan::scan(const QString& folder, const Options& options) {
    if (folder.isEmpty() || options.limit <= 0) return {};
    const QByteArray encoded = QFile::encodeName(folder);
    Walker walker(options);
    walker.run(std::string(encoded.constData(), size_t(encoded.size())));
    const std::vector<Found>& found = walker.found();
    const std::vector<uint32_t> order = newest(found, options.limit);
    QList<Shot> shots;
    shots.reserve(qsizetype(order.size()));
    for (const uint32_t i : order) shots.push_back(shotOf(walker, found[i]));
    return shots;
}

QList<Shot> Scan::scan(const QList<Source>& sources, int limit, PackageTest isPackage) {
    if (limit <= 0) return {};
    struct Pick {
        Shot shot;
        bool video;
        std::pair<uint64_t, uint64_t> file;
    };
    // Each source's own newest are enough: a file among the newest of all is among
    // the newest of the source that holds it.
    std::vector<Pick> picks;
    for (const Source& source : sources) {
        if (source.folder.isEmpty()) continue;
        const QByteArray encoded = QFile::encodeName(source.folder);
        const Options options{source.sub, limit, isPackage};
        Walker walker(options, source.names);
        walker.run(std::string(encoded.constData(), size_t(encoded.size())));
        const std::vector<Found>& found = walker.found();
        for (const uint32_t i : newest(found, limit))
            picks.push_back({shotOf(walker, found[i]),
                             found[i].video,
                             {walker.device(found[i]), found[i].ino}});
    }
    std::stable_sort(picks.begin(), picks.end(),
                     [](const Pick& a, const Pick& b) { return a.shot.date > b.shot.date; });
    std::set<std::pair<uint64_t, uint64_t>> seen;
    int images = 0, movies = 0;
    QList<Shot> shots;
    for (Pick& pick : picks) {
        if (!seen.insert(pick.file).second) continue;
        int& count = pick.video ? movies : images;
        if (count >= limit) continue;
        ++count;
        shots.push_back(std::move(pick.shot));
    }
    return shots;
}

/*
 * Reads the text of a bundle's manifest into entries and describes a bundle folder as the same
 * entries, so that matches can compare the two. parse checks each line's four fields strictly and
 * fails the whole text at the first bad line. describe walks the folder with lstat, hashes each
 * regular file with libsodium's SHA-256 and skips the manifest and its signature. matches sorts
 * the listed entries by path, as describe does, and compares the two lists whole, so path, size,
 * mode and hash must all agree.
 */
#include "platform/linux/update/bundle_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <algorithm>

#include "platform/linux/update/sodium_library.h"

namespace {
// Rejects empty, absolute and multi-line paths and any with an empty, "." or ".." part, so "a//b",
// "a/" and "./a" all fail.
bool plainRelative(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\n') || path.contains(u'\0'))
        return false;
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p.isEmpty() || p == u"." || p == u".."; });
}

std::optional<QByteArray> sha256Of(const QString& path) {
    const Sodium* sodium = Sodium::get();
    if (!sodium) return std::nullopt;
    // O_NOFOLLOW makes a link in the last place fail to open instead of being hashed through.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    crypto_hash_sha256_state state;
    sodium->crypto_hash_sha256_init(&state);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        sodium->crypto_hash_sha256_update(
            &state, reinterpret_cast<const unsigned char*>(buffer.data()), quint64(n));
    ::close(fd);
    // The loop ends at 0 on end of file or at -1 on a read error; only the latter fails.
    if (n < 0) return std::nullopt;
    unsigned char digest[crypto_hash_sha256_BYTES];
    sodium->crypto_hash_sha256_final(&state, digest);
    // Lower-case hexadecimal, the form that parse requires of listed hashes, so the two compare
    // equal.
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
}
}  // namespace

std::optional<QList<ManifestEntry>> BundleManifest::parse(const QByteArray& text) {
    QList<ManifestEntry> entries;
    QHash<QString, bool> seen;
    // A final newline leaves one empty last element, dropped here; any other empty line has no
    // spaces and fails below.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : lines) {
        const qsizetype a = line.indexOf(' ');
        const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
        const qsizetype c = b < 0 ? -1 : line.indexOf(' ', b + 1);
        // Three spaces are needed; the path is everything after the third, so a path may itself
        // hold spaces.
        if (c < 0) return std::nullopt;
        const QByteArray mode = line.left(a);
        const QByteArray size = line.mid(a + 1, b - a - 1);
        const QByteArray hash = line.mid(b + 1, c - b - 1);
        const QString path = QString::fromUtf8(line.mid(c + 1));
        bool modeOk = false, sizeOk = false;
        // The mode is octal, e.g. "755" gives 0755; more than four digits or a value above 07777
        // is refused below.
        const uint m = mode.toUInt(&modeOk, 8);
        const qint64 s = size.toLongLong(&sizeOk);
        const bool hexOk = hash.size() == 64 && std::all_of(hash.begin(), hash.end(), [](char ch) {
                               return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
                           });
        // Comparing the re-encoded path with the raw bytes refuses invalid UTF-8, which fromUtf8
        // would have replaced. A path seen before fails the whole manifest.
        if (!modeOk || mode.isEmpty() || mode.size() > 4 || m > 07777 || !sizeOk || s < 0 ||
            !hexOk || !plainRelative(path) || path.toUtf8() != line.mid(c + 1) ||
            seen.contains(path))
            return std::nullopt;
        seen.insert(path, true);
        entries << ManifestEntry{path, s, m, hash};
    }
    return entries;
}

std::optional<QList<ManifestEntry>> BundleManifest::describe(const QString& bundle) {
    QList<ManifestEntry> entries;
    const QDir root(bundle);
    QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat rather than stat, so that a link is seen as a link and refused by the regular-file
        // check below.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
        // Folders are walked but not listed, so an empty folder differs from no folder only in
        // nothing.
        if (S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        const QString relative = root.relativeFilePath(path);
        // The manifest and its signature cannot list themselves, so they are left out here as they
        // are in the manifest.
        if (relative == kPath || relative == kSignaturePath) continue;
        const std::optional<QByteArray> hash = sha256Of(path);
        if (!hash) return std::nullopt;
        entries << ManifestEntry{relative, qint64(st.st_size), uint(st.st_mode & 07777), *hash};
    }
    // QDirIterator's order is not defined; sorting by path gives the order the comparison in
    // matches relies on.
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry& x, const ManifestEntry& y) { return x.path < y.path; });
    return entries;
}

bool BundleManifest::matches(const QString& bundle, const QList<ManifestEntry>& listed) {
    const std::optional<QList<ManifestEntry>> present = describe(bundle);
    // Comparing counts first spares sorting a list that cannot match.
    if (!present || present->size() != listed.size()) return false;
    QList<ManifestEntry> sorted = listed;
    std::sort(sorted.begin(), sorted.end(),
              [](const ManifestEntry& x, const ManifestEntry& y) { return x.path < y.path; });
    return *present == sorted;
}

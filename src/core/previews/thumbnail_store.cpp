#include "core/previews/thumbnail_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <array>

#include "core/media/media_log.h"
#include "core/media/preview_size.h"
#include "core/previews/png_writer.h"

namespace {

// Far more than any honest thumbnail of 1024 pixels takes, even uncompressed.
constexpr qint64 kMaxThumbnailBytes = 16LL << 20;
// Rounding in the other program's scaling.
constexpr int kSlack = 2;
// zlib's level 3: a third of the default level's time, files about a tenth larger.
constexpr int kCompression = 34;

QByteArray encodedPath(const QString& path) {
    // The characters GLib leaves as they are in a file URI's path; every other
    // byte of the UTF-8 path is escaped, so both programs hash the same text.
    static constexpr char kKept[] = "!$&'()*+,-./:=@_~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = QFile::encodeName(path);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || (u && std::strchr(kKept, c));
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

QByteArray mtimeText(const FileStamp& stamp) {
    return QByteArray::number(stamp.modifiedNs / 1000000000);
}

// The PNG with the standard's fields right after its header, where every reader
// meets them before the picture data; as plain tEXt, since Qt's writer compresses
// long values into zTXt, which GLib's check (and so GTK file managers) skips.
QByteArray encode(const QImage& image, const QByteArray& uri, const FileStamp& stamp) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(kCompression);
    if (!writer.write(image)) return {};
    QByteArray png = buffer.data();
    constexpr qsizetype kAfterHeader = 8 + 25;  // signature, IHDR chunk
    if (png.size() <= kAfterHeader || png.mid(12, 4) != "IHDR") return {};
    png.insert(kAfterHeader, PngWriter::textChunks({{"Thumb::URI", uri},
                                                    {"Thumb::MTime", mtimeText(stamp)},
                                                    {"Thumb::Size", QByteArray::number(stamp.size)},
                                                    {"Software", "zivozorid " ZZ_VERSION}}));
    return png;
}

bool fieldsMatch(const QImage& image, const QByteArray& uri, const FileStamp& stamp) {
    if (image.text(QStringLiteral("Thumb::URI")).toLatin1() != uri) return false;
    // Whole seconds as stat(2) gives them; some writers add a fraction.
    bool ok = false;
    const QString mtime = image.text(QStringLiteral("Thumb::MTime")).trimmed();
    qint64 seconds = mtime.toLongLong(&ok);
    if (!ok) {
        const double value = mtime.toDouble(&ok);
        if (!ok || value < 0 || value > 1e15) return false;
        seconds = qint64(value);
    }
    if (seconds != stamp.modifiedNs / 1000000000) return false;
    const QString size = image.text(QStringLiteral("Thumb::Size"));
    return size.isEmpty() || size.trimmed().toLongLong() == stamp.size;
}

// Reads a thumbnail file no larger than `side` pixels. The file itself is never
// followed as a link and must be a plain file of sane size, so a FIFO, a device or
// a huge file planted under a thumbnail's name cannot stall or flood the reader.
QImage readPng(const QString& file, int side) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > kMaxThumbnailBytes) {
        ::close(fd);
        return {};
    }
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&in, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isEmpty() || std::max(size.width(), size.height()) > side) {
        qCDebug(lcMedia) << "thumbnail of the wrong size" << file << size;
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) qCDebug(lcMedia) << "damaged thumbnail" << file << reader.errorString();
    return image;
}

// Makes `path` and its missing parents, 0700 as the XDG folders are made.
void makeFolders(const QByteArray& path, int depth = 0) {
    if (::mkdir(path.constData(), 0700) == 0 || errno != ENOENT || depth > 64) return;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return;
    makeFolders(path.left(slash), depth + 1);
    ::mkdir(path.constData(), 0700);
}

// A folder this program may write into: made when missing, and then a real
// folder of its own, not a link to somewhere else.
bool ownFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    makeFolders(name);
    struct stat st;
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Writes `bytes` as `folder`/`name`: into a temporary file beside it, then renamed
// over, so that a reader (this program or another) sees the old file or the whole
// new one, and two writers at once leave one of two whole files.
bool replace(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    const int dir = ::open(QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return false;
    const QByteArray target = QFile::encodeName(name);
    const QByteArray temporary =
        "." + target + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int fd = ::openat(dir, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
        ok = (::close(fd) == 0) && ok;
        ok = ok && ::renameat(dir, temporary.constData(), dir, target.constData()) == 0;
        if (!ok) ::unlinkat(dir, temporary.constData(), 0);
    }
    ::close(dir);
    return ok;
}

}  // namespace

ThumbnailStore::ThumbnailStore(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString ThumbnailStore::standardRoot() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QByteArray ThumbnailStore::uriOf(const QString& absolutePath) {
    return "file://" + encodedPath(absolutePath);
}

QString ThumbnailStore::nameOf(const QString& absolutePath) {
    return QString::fromLatin1(
               QCryptographicHash::hash(uriOf(absolutePath), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

bool ThumbnailStore::holds(const QString& path) const {
    const QString clean = QDir::cleanPath(path);
    return clean == root_ || clean.startsWith(root_ + u'/');
}

QString ThumbnailStore::bucketFolder(int side) const {
    if (side <= kLarge) return root_ + QStringLiteral("/large");
    return root_ + (side > kXLarge ? QStringLiteral("/xx-large") : QStringLiteral("/x-large"));
}

QString ThumbnailStore::failFolder() const {
    return root_ + QStringLiteral("/fail/zivozorid-" ZZ_VERSION);
}

QImage ThumbnailStore::find(const QString& path, const FileStamp& stamp, int need,
                            const std::function<int()>& sourceSide, bool* whole) const {
    if (whole) *whole = false;
    if (!stamp.isValid() || holds(path)) return {};
    const QByteArray uri = uriOf(path);
    const QString name = nameOf(path);
    int sourceLongest = -1;  // asked once, when a thumbnail is there
    // The smallest bucket that is enough, then the bigger ones; the smaller ones
    // last, which can only hold all of a small picture.
    std::array sides{kLarge, kXLarge, kXXLarge};
    const auto enough =
        std::find_if(sides.begin(), sides.end(), [need](int s) { return s >= need; });
    std::rotate(sides.begin(), enough == sides.end() ? sides.end() - 1 : enough, sides.end());
    for (const int side : sides) {
        QImage image = readPng(bucketFolder(side) + u'/' + name, side);
        if (image.isNull() || !fieldsMatch(image, uri, stamp)) continue;
        const int longest = std::max(image.width(), image.height());
        if (sourceLongest < 0) sourceLongest = sourceSide ? std::max(0, sourceSide()) : 0;
        // Made at this bucket's scale from the whole picture; a 1-pixel or
        // otherwise shrunken picture is someone's mistake, not a thumbnail.
        if (sourceLongest > 0 && longest + kSlack < std::min(side, sourceLongest)) continue;
        // Enough for the cell, or all there is of a small picture.
        const bool all = sourceLongest > 0 && longest + kSlack >= sourceLongest;
        if (longest < need && !all) continue;
        if (whole) *whole = all;
        return image;
    }
    return {};
}

bool ThumbnailStore::failed(const QString& path, const FileStamp& stamp) const {
    if (!stamp.isValid()) return false;
    const QImage note = readPng(failFolder() + u'/' + nameOf(path), kXXLarge);
    return !note.isNull() && fieldsMatch(note, uriOf(path), stamp);
}

bool ThumbnailStore::store(const QString& path, const FileStamp& stamp, const QImage& image) const {
    if (!stamp.isValid() || image.isNull() || holds(path)) return false;
    if (std::max(image.width(), image.height()) > kXXLarge) return false;
    if (!ownFolder(root_)) return false;
    const QByteArray uri = uriOf(path);
    const QString name = nameOf(path);
    bool stored = false;
    // A picture that fills xx-large is shrunk for each smaller bucket; one that
    // fits a bucket is the same picture in it.
    QImage picture = image;
    for (const int side : {kXXLarge, kXLarge, kLarge}) {
        picture = PreviewSize::fitted(std::move(picture), side);
        const QString folder = bucketFolder(side);
        if (ownFolder(folder) && replace(folder, name, encode(picture, uri, stamp))) stored = true;
    }
    return stored;
}

bool ThumbnailStore::storeFailure(const QString& path, const FileStamp& stamp) const {
    if (!stamp.isValid() || holds(path)) return false;
    if (!ownFolder(root_) || !ownFolder(root_ + QStringLiteral("/fail")) ||
        !ownFolder(failFolder()))
        return false;
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return replace(failFolder(), nameOf(path), encode(dot, uriOf(path), stamp));
}

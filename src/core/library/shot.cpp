/*
 * Holds the shot extension lists and the lower-cased sets built once from them, which classify a
 * file name by the extension of its last path component. Shot's helpers derive its shown name,
 * movie test and date from its URL and stored seconds. The hash mixes only url and date, matching
 * operator== and leaving the stamp out.
 */
#include "core/library/shot.h"

#include <QFileInfo>

namespace ShotTypes {

std::span<const char* const> imageExtList() {
    static constexpr const char* kList[] = {"png", "jpg",  "jpeg", "heic", "gif",
                                            "tif", "tiff", "webp", "bmp"};
    return kList;
}

std::span<const char* const> videoExtList() {
#ifdef Q_OS_MACOS
    static constexpr const char* kList[] = {"mov", "mp4", "m4v"};
#else
    // The desktop recorders here write WebM (GNOME, KDE) and Matroska (OBS).
    static constexpr const char* kList[] = {"mov", "mp4", "m4v", "webm", "mkv"};
#endif
    return kList;
}

namespace {
QSet<QString> toSet(std::span<const char* const> list) {
    QSet<QString> set;
    for (const char* ext : list) set.insert(QString::fromLatin1(ext));
    return set;
}
}  // namespace

const QSet<QString>& imageExts() {
    // Built on first use and shared afterwards; C++ initialises a function-local static once, even
    // across threads.
    static const QSet<QString> set = toSet(imageExtList());
    return set;
}

const QSet<QString>& videoExts() {
    static const QSet<QString> set = toSet(videoExtList());
    return set;
}

const QSet<QString>& exts() {
    static const QSet<QString> set = imageExts() + videoExts();
    return set;
}

QString lowerExtension(QStringView fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // For "a/b.c/file" there is no extension, since only the last component is searched.
    const QStringView last = slash >= 0 ? fileName.mid(slash + 1) : fileName;
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0) return {};
    return last.mid(dot + 1).toString().toLower();
}

bool isVideoName(QStringView fileName) {
    return videoExts().contains(lowerExtension(fileName));
}

}  // namespace ShotTypes

QString Shot::fileName() const {
    return url.fileName();
}

QString Shot::name() const {
    const QString file = fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    // "shot.png" gives "shot"; ".hidden" stays whole because its dot is at index 0.
    return dot > 0 ? file.left(dot) : file;
}

bool Shot::isVideo() const {
    return ShotTypes::isVideoName(url.path());
}

QDateTime Shot::dateTime() const {
    // Seconds become milliseconds, truncated toward zero: 1.9999 s gives 1999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(date * 1000.0));
}

size_t qHash(const Shot& shot, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, shot.url);
    return combine(seed, shot.date);
}

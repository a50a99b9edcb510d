#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUrl>
#include <span>

#include "core/library/file_stamp.h"

// One image or movie file of the screenshot folder.
struct Shot {
    Shot() = default;
    Shot(QUrl url, double date, FileStamp stamp = {})
        : url(std::move(url)), date(date), stamp(stamp) {}

    QUrl url;
    // Seconds since the Unix epoch; kDistantPast when the file system gave no date.
    double date = 0;

    // The platform's distant past: 0001-01-01 00:00 UTC in the Julian calendar.
    static constexpr double kDistantPast = -62135769600.0;
    // The file as the scan saw it; not part of the shot's identity or equality.
    // A different stamp for the same URL means the file was rewritten.
    FileStamp stamp;

    const QUrl& id() const { return url; }
    QString name() const;
    QString fileName() const;
    bool isVideo() const;
    QDateTime dateTime() const;

    friend bool operator==(const Shot& a, const Shot& b) {
        return a.url == b.url && a.date == b.date;
    }
    friend bool operator!=(const Shot& a, const Shot& b) { return !(a == b); }
};

size_t qHash(const Shot& shot, size_t seed = 0) noexcept;

namespace ShotTypes {
// Lower-case extensions, compared against the lower-cased extension of a file name.
// The movie kinds are the platform's: what its own screen recorders write.
std::span<const char* const> imageExtList();
std::span<const char* const> videoExtList();
const QSet<QString>& imageExts();
const QSet<QString>& videoExts();
const QSet<QString>& exts();
bool isVideoName(QStringView fileName);
// The part after the last dot of the last path component, lower-cased; empty without one.
QString lowerExtension(QStringView fileName);
}  // namespace ShotTypes

Q_DECLARE_METATYPE(Shot)

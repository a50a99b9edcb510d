#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUrl>

// One image or movie file of the screenshot folder.
struct Shot {
    QUrl url;
    // Seconds since the Unix epoch; kDistantPast when the file system gave no date.
    double date = 0;

    // The platform's distant past: 0001-01-01 00:00 UTC in the Julian calendar.
    static constexpr double kDistantPast = -62135769600.0;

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
const QSet<QString>& imageExts();
const QSet<QString>& videoExts();
const QSet<QString>& exts();
bool isVideoName(QStringView fileName);
// The part after the last dot of the last path component, lower-cased; empty without one.
QString lowerExtension(QStringView fileName);
}  // namespace ShotTypes

Q_DECLARE_METATYPE(Shot)

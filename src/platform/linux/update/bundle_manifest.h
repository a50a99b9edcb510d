#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The list of every file of a bundle that its signature covers. One line per file,
// sorted by path: permission bits in octal, size, SHA-256 in hexadecimal, then the
// path relative to the bundle, each separated by one space.
struct ManifestEntry {
    QString path;
    qint64 size = 0;
    uint mode = 0;
    QByteArray sha256;  // lower-case hexadecimal

    bool operator==(const ManifestEntry&) const = default;
};

namespace BundleManifest {
inline const QString kPath = QStringLiteral("share/zivozorid/manifest");
inline const QString kSignaturePath = QStringLiteral("share/zivozorid/manifest.minisig");

// None when any line is malformed, a path is not plainly relative or comes twice.
std::optional<QList<ManifestEntry>> parse(const QByteArray& text);
// Every regular file under `bundle` but the manifest and its signature; none when the
// bundle holds anything else than regular files and folders (links included).
std::optional<QList<ManifestEntry>> describe(const QString& bundle);
// The bundle holds exactly the listed files, each as listed.
bool matches(const QString& bundle, const QList<ManifestEntry>& listed);
}  // namespace BundleManifest

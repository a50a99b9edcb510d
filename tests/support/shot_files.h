#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// Real files for the library's tests. Birth times cannot be set: tests read the
// dates the file system gave back instead of assuming them.
namespace ShotFiles {

// Creates or replaces `path` with `data`, making missing parent folders.
bool write(const QString& path, const QByteArray& data = QByteArrayLiteral("x"));
bool write(const QByteArray& path, const QByteArray& data = QByteArrayLiteral("x"));

// A small picture of one colour, PNG-encoded whatever the name's extension says,
// making missing parent folders.
bool writePicture(const QString& path, const QColor& colour = Qt::darkCyan);

// The date the scan gives the file (birth time, else modification time); NaN when
// the file cannot be read.
double dateOf(const QByteArray& path);
double dateOf(const QString& path);

// Writes `path` and keeps it only if its date came out strictly later than
// `after`; use inside QTRY_VERIFY to wait for the clock to move on.
bool writeNewerThan(const QString& path, double after);

// Names in a folder in the order the directory lists them, without "." and "..".
QList<QByteArray> directoryOrder(const QString& folder);

// A chain of `depth` nested folders named `name` below `folder`, made relative to
// each other so that it may outgrow PATH_MAX, with an empty file "bottom.png" at
// its end. removeChain() takes it down again (QDir cannot past PATH_MAX).
bool makeChain(const QString& folder, const char* name, int depth);
bool removeChain(const QString& folder, const char* name);

}  // namespace ShotFiles

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/library/shot.h"

struct statx;

namespace Scan {

// Answers whether a directory is a bundle whose contents the walk must not enter.
// Linux has no such directories; the macOS backend supplies its own test.
using PackageTest = bool (*)(const QByteArray& directoryPath);

struct Options {
    bool sub = true;
    int limit = 600;
    PackageTest isPackage = nullptr;
};

// One folder of several scanned together.
struct Source {
    QString folder;
    bool sub = false;
    // File-name wildcards (fnmatch), one of which a file must match; empty: any name.
    QStringList names;
};

// The shot files of `folder`, newest first (ties keep the walk's order), at most
// `limit` pictures and at most `limit` movies. Hidden entries and symbolic links are skipped; an
// unreadable or missing folder gives an empty list. Names that are not UTF-8 are left out: no path
// could reach them again. The walk lists a folder's files in directory order, then walks its
// subfolders in that order. Runs on any thread; touches only the file system.
QList<Shot> scan(const QString& folder, const Options& options);

// The shot files of several folders in one list, newest first (ties in the order of
// `sources`, then of each walk), at most `limit` pictures and `limit` movies in all.
// A file reached from two sources (a folder inside another, a link to the same
// folder) is listed once, under the path of the first source that reached it.
QList<Shot> scan(const QList<Source>& sources, int limit, PackageTest isPackage = nullptr);

// A file's date from what statx returned: the earlier of birth and modification
// time, else whichever of them is there, else the distant past.
double dateOf(const struct ::statx& st);

enum class Kind { None, Image, Movie };
// Which shot extension a file name ends in, in any case.
Kind kindOf(const char* name, size_t len);
bool hasShotExtension(const char* name, size_t len);

}  // namespace Scan

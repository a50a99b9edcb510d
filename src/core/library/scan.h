#pragma once

#include <QList>
#include <QString>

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

// The shot files of `folder`, newest first (ties keep the walk's order), at most
// `limit` pictures and at most `limit` movies. Hidden entries and symbolic links are skipped; an
// unreadable or missing folder gives an empty list. Names that are not UTF-8 are left out: no path
// could reach them again. The walk lists a folder's files in directory order, then walks its
// subfolders in that order. Runs on any thread; touches only the file system.
QList<Shot> scan(const QString& folder, const Options& options);

// A file's date from what statx returned: the earlier of birth and modification
// time, else whichever of them is there, else the distant past.
double dateOf(const struct ::statx& st);

enum class Kind { None, Image, Movie };
// Which shot extension a file name ends in, in any case.
Kind kindOf(const char* name, size_t len);
bool hasShotExtension(const char* name, size_t len);

}  // namespace Scan

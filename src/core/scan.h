#pragma once

#include <QList>
#include <QString>

#include "core/shot.h"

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
// `limit`. Hidden entries and symbolic links are skipped; an unreadable or missing
// folder gives an empty list. Names that are not UTF-8 are left out: no path could
// reach them again. The walk lists a folder's files in directory order, then walks
// its subfolders in that order. Runs on any thread; touches only the file system.
QList<Shot> scan(const QString& folder, const Options& options);

// A file's date from what statx returned: birth time, else modification time, else
// the distant past.
double dateOf(const struct ::statx& st);

// Whether a file name ends in one of the shot extensions, in any case.
bool hasShotExtension(const char* name, size_t len);

}  // namespace Scan

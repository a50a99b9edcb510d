#pragma once

#include <QList>
#include <QString>

#include "core/shot.h"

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
// `limit`. Hidden entries are skipped; an unreadable or missing folder gives an
// empty list. Runs on any thread; touches only the file system.
QList<Shot> scan(const QString& folder, const Options& options);

}  // namespace Scan

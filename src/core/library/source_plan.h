#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/library/scan.h"
#include "core/sources/capture_source.h"

// Which folders a scan of the sources walks. A source whose folder is a file, is
// unreadable or cannot be reached (a link loop) is left out; one whose folder is
// the same as an earlier one's (by device and inode, so a link to it counts)
// joins that walk. Each such decision comes with one line for the log. A folder
// that does not exist yet is walked (and found empty) and says nothing: it is
// waited for. Touches only the file system; runs on any thread.
namespace SourcePlan {

// How a source's folder is, for the command line's list of sources.
enum class State { Exists, Missing, NotAFolder, Unreadable, Unreachable };
State stateOf(const QString& folder);
const char* describe(State state);

struct Plan {
    QList<Scan::Source> walks;
    QStringList notes;
};
Plan plan(const QList<CaptureSource>& sources);

}  // namespace SourcePlan

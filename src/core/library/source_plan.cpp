/*
 * Turns the sources in effect into the folder walks a scan runs, in the sources' order. Each
 * folder's state decides whether it is skipped with a note. An existing folder is identified by
 * device and inode, so two sources reaching the same directory through different paths, with the
 * same subfolder setting, become one walk with a note. Missing folders keep their walk.
 */
#include "core/library/source_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

struct Seen {
    dev_t dev;
    ino_t ino;
    qsizetype walk;  // index into the plan's walks
    QString id;
};

}  // namespace

SourcePlan::State SourcePlan::stateOf(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if (stat(path.constData(), &st) != 0) {
        // ENOENT or ENOTDIR means a component of the path is absent or not a folder; EACCES means
        // a parent denies search; any other error counts as Unreachable.
        if (errno == ENOENT || errno == ENOTDIR) return State::Missing;
        return errno == EACCES ? State::Unreadable : State::Unreachable;
    }
    if (!S_ISDIR(st.st_mode)) return State::NotAFolder;
    // Listing needs read and entering needs execute permission, and stat succeeds without either.
    if (access(path.constData(), R_OK | X_OK) != 0) return State::Unreadable;
    return State::Exists;
}

const char* SourcePlan::describe(State state) {
    switch (state) {
        case State::Exists:
            return "exists";
        case State::Missing:
            return "missing";
        case State::NotAFolder:
            return "not a folder";
        case State::Unreadable:
            return "unreadable";
        case State::Unreachable:
            return "unreachable";
    }
    return "";
}

SourcePlan::Plan SourcePlan::plan(const QList<CaptureSource>& sources) {
    Plan plan;
    std::vector<Seen> seen;
    for (const CaptureSource& source : sources) {
        const State state = stateOf(source.folder);
        // A missing folder still gets a walk, which yields nothing until the folder appears.
        if (state != State::Exists && state != State::Missing) {
            plan.notes << QStringLiteral("%1 skipped: %2 is %3")
                              .arg(source.id, source.folder, QLatin1String(describe(state)));
            continue;
        }
        struct stat st;
        const bool there =
            state == State::Exists && stat(QFile::encodeName(source.folder).constData(), &st) == 0;
        if (there) {
            auto same = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
                // The subfolder settings must agree too, since a flat walk and a deep walk of one
                // folder find different files.
                return s.dev == st.st_dev && s.ino == st.st_ino &&
                       plan.walks[s.walk].sub == source.subfolders;
            });
            if (same != seen.end()) {
                Scan::Source& walk = plan.walks[same->walk];
                // Every name of either; no names is every name.
                if (walk.names.isEmpty() || source.names.isEmpty())
                    walk.names.clear();
                else
                    for (const QString& name : source.names)
                        if (!walk.names.contains(name)) walk.names.append(name);
                plan.notes << QStringLiteral("%1 merged with %2: the same folder %3")
                                  .arg(source.id, same->id, source.folder);
                continue;
            }
            // The stored index is the one the walk gets from the append below.
            seen.push_back({st.st_dev, st.st_ino, plan.walks.size(), source.id});
        }
        plan.walks.append({source.folder, source.subfolders, source.names});
    }
    return plan;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/sources/capture_source.h"

// What the search for the desktop tools' capture folders looks at: the user's
// folders and configuration, the programs installed, the message catalogues.
struct DesktopEnvironment {
    QString home;
    QString configHome;    // $XDG_CONFIG_HOME, else the home folder's .config
    QStringList path;      // the folders of $PATH, where the tools' programs are looked for
    QByteArray localeDir;  // where message catalogues are looked up; empty: the system's

    // The running program's.
    static DesktopEnvironment current();
};

namespace DesktopSources {

// The folders the desktop's own capture tools save into, as each tool's
// configuration says, each only where its tool is installed or its configuration
// exists. Reads files only; writes nothing. What cannot be used is left out with
// one line in the log category "zivozorid.sources".
QList<CaptureSource> find(const DesktopEnvironment& env);

}  // namespace DesktopSources

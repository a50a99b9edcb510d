#pragma once

#include <QStringList>

// `zivozorid --thumbnail [--size N] FILE OUT.png` and `zivozorid --duration FILE`.
// `args` are the arguments after the option; a QCoreApplication must exist.
// Both return the process exit status.
int runThumbnailCommand(const QStringList& args);
int runDurationCommand(const QStringList& args);

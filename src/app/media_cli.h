#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/usage.h"

// The command-line entry points for previews and movie lengths. They return the
// process exit status and print only their result; a failure prints one line
// saying why on `err` (usage text for bad usage).
namespace MediaCli {

inline constexpr int kUsageError = Usage::kError;

// [--size N] FILE OUT: writes the preview the browser would show for FILE into
// OUT (PNG unless OUT's suffix names another writable format). 1 and no file
// when no preview can be made or written.
int thumbnail(const QStringList& args, QTextStream& out, QTextStream& err);

// FILE: prints the duration text a movie cell would show; 1 when FILE is not a
// readable movie.
int duration(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace MediaCli

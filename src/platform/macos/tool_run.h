#pragma once

#include <QString>
#include <QStringList>

// One run of a command-line tool: `ok` when it started and exited with status 0;
// `text` is its standard output and error together, or empty when it did not start
// or wrote something that is not UTF-8.
struct ToolRun {
    bool ok = false;
    QString text;

    // Runs synchronously on the calling thread.
    static ToolRun run(const QString& path, const QStringList& args);
};

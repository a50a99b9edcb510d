/*
 * Finds an executable gsettings in the given folders and runs `get SCHEMA KEY` with no input. It
 * then turns the single-quoted GVariant string that it prints back into plain text. Any failure
 * gives an empty string.
 */
#include "core/sources/gsettings.h"

#include <QFileInfo>
#include <QProcess>

QString GSettings::stringValue(const QStringList& path, const QString& schema, const QString& key) {
    QString program;
    for (const QString& dir : path) {
        const QFileInfo info(dir + QStringLiteral("/gsettings"));
        if (info.isFile() && info.isExecutable()) {
            program = info.filePath();
            break;
        }
    }
    if (program.isEmpty()) return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("get"), schema, key});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // A run that hangs, crashes or exits nonzero is killed, and the function returns empty instead
    // of reading partial output.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    // GVariant text: 'a string', with \' and \\ inside.
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (out.size() < 2 || out.front() != u'\'' || out.back() != u'\'') return {};
    QString text;
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        // A backslash takes the next character literally, so 'it\'s' gives it's. The i + 2 bound
        // keeps a backslash just before the closing quote as text.
        if (out[i] == u'\\' && i + 2 < out.size()) ++i;
        text += out[i];
    }
    return text;
}

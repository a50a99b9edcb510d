/*
 * Runs a tool to completion with its output and error merged, and decodes the bytes as UTF-8.
 */
#include "platform/macos/tool_run.h"

#include <QProcess>
#include <QStringDecoder>

ToolRun ToolRun::run(const QString& path, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) return {};
    process.waitForFinished(-1);
    const QByteArray output = process.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(output);
    // Output that is not valid UTF-8 is dropped whole rather than passed on with replacement
    // characters.
    if (utf8.hasError()) text.clear();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {ok, text};
}

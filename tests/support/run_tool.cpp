/*
 * Fails the test unless the tool is on PATH, finishes within two minutes, and exits normally with
 * code zero, showing its merged output.
 */
#include "support/run_tool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

void runTool(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        QFAIL(qPrintable(program + " is not installed (scripts/deps test)"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    QVERIFY2(process.waitForFinished(120000), qPrintable(program));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(program + ": " + process.readAll()));
}

/*
 * Reruns the current test function as an unprivileged user in a child process and turns the
 * child's result into a pass or failure of the running test. The child is this same test
 * executable, given the function's name as its argument. It runs under setpriv with other ids, no
 * supplementary groups and no inheritable capabilities.
 */
#include "support/unprivileged.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

bool reranAsNobody() {
    // Only an effective root reruns; anyone else runs the test body directly.
    if (geteuid() != 0) return false;
    const char* function = QTest::currentTestFunction();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Folders of root's that nobody could not use anyway.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    // For a test program of several classes: run only the one that asked.
    env.insert(QStringLiteral("ZZ_AS_NOBODY"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // /tmp is the working folder, since the child under other ids may not be able to enter the
    // parent's.
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all"), "--",
                 QCoreApplication::applicationFilePath(), QString::fromLatin1(function)});
    // Waits up to two minutes. A timeout, a crash or a nonzero exit fails the test, with the
    // merged output attached.
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("as nobody (setpriv %1, exit %2):\n")
                                    .arg(child.errorString())
                                    .arg(child.exitCode()) +
                                QString::fromLocal8Bit(output)),
                     __FILE__, __LINE__);
        return true;
    }
    // The child must really have run the function, not skipped it.
    const QByteArray passed = QByteArray("::") + function + "()";
    bool ran = false;
    for (const QByteArray& line : output.split('\n'))
        ran = ran || (line.startsWith("PASS   : ") && line.contains(passed));
    // Any SKIP in the output fails too, since a skipped run shows nothing about the unreadable
    // case.
    if (!ran || output.contains("SKIP   : ")) {
        QTest::qFail(
            qPrintable("as nobody, the test did not run:\n" + QString::fromLocal8Bit(output)),
            __FILE__, __LINE__);
    }
    // Returns true in every root case, passed or failed, so the caller returns without running the
    // body as root.
    return true;
}

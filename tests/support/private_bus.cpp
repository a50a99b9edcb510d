/*
 * Runs a dbus-daemon of its own on a socket in a temporary folder and takes its address from the
 * first line it prints. start fails the running test through QtTest macros, which return, so no
 * step runs after an earlier one failed. The destructor acts only on a daemon still running.
 */
#include "support/private_bus.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

PrivateBus::~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    // Asks the daemon to end and waits up to ten seconds, then kills it. The last wait reaps it
    // either way.
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000)) daemon_.kill();
    daemon_.waitForFinished();
}

void PrivateBus::start() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QFAIL("dbus-daemon is not installed (scripts/deps test)");
    QVERIFY(dir_.isValid());
    // A session bus's rules, listening in the test's own folder, without
    // <standard_session_servicedirs/> or any <servicedir>.
    QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" +
        dir_.path().toUtf8().toPercentEncoding("/", "~") +
        "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    const QString configPath = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(configPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(config) == config.size());
    file.close();

    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    QVERIFY2(daemon_.waitForStarted(), qPrintable(daemon_.errorString()));
    // Waits up to 30 s for a full line or an exit. Stderr goes to the test's log, while stdout
    // stays readable for the address.
    QTRY_VERIFY2_WITH_TIMEOUT(daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning,
                              "dbus-daemon printed no address", 30000);
    QVERIFY2(daemon_.canReadLine(), "dbus-daemon ended without an address");
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
}

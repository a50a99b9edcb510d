// A second launch of the real program reaches the running one and exits.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/single_instance.h"

namespace {

// Points HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR of the launched program into the temporary
// folder, so each test gets its own socket and settings. The offscreen platform lets the program
// start with no display.
QProcessEnvironment environmentFor(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

}  // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each row pairs the launch arguments with the one signal the running instance must emit for
    // them: none gives reopened, --toggle gives toggleRequested, --settings gives
    // settingsRequested.
    void secondLaunchHandsOverItsRequest_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("plain") << QStringList{} << QByteArray(SIGNAL(reopened()));
        QTest::newRow("toggle") << QStringList{"--toggle"} << QByteArray(SIGNAL(toggleRequested()));
        QTest::newRow("settings") << QStringList{"--settings"}
                                  << QByteArray(SIGNAL(settingsRequested()));
    }
    void secondLaunchHandsOverItsRequest() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, signal);
        QTemporaryDir dir;
        // This process gets the same XDG_RUNTIME_DIR that environmentFor gives the child, so the
        // default-constructed instance below and the launched program meet in one folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        SingleInstance running;
        QVERIFY(running.listen());
        // Built from the row's SIGNAL string, so the row picks which signal is awaited. The three
        // typed spies after it together prove that no other signal fired as well.
        QSignalSpy asked(&running, signal.constData());
        QSignalSpy reopened(&running, &SingleInstance::reopened);
        QSignalSpy toggled(&running, &SingleInstance::toggleRequested);
        QSignalSpy settings(&running, &SingleInstance::settingsRequested);

        QProcess second;
        second.setProcessEnvironment(environmentFor(dir));
        second.start(QString::fromLocal8Bit(qgetenv("ZZ_BINARY")), args);
        QVERIFY(second.waitForStarted());
        // The request must arrive before the second launch has exited, and then that launch must
        // exit normally with code 0.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(reopened.size() + toggled.size() + settings.size(), 1);
    }

    // A mistyped request starts nothing and hands nothing over.
    void unknownArgumentIsAUsageError() {
        QTemporaryDir dir;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy reopened(&running, &SingleInstance::reopened);
        QProcess second;
        second.setProcessEnvironment(environmentFor(dir));
        // A misspelt flag on purpose: the launch must end with exit code 2 and "usage" on stderr,
        // before it contacts the running instance.
        second.start(QString::fromLocal8Bit(qgetenv("ZZ_BINARY")), {QStringLiteral("--toogle")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 2);
        QVERIFY(second.readAllStandardError().contains("usage"));
        QCOMPARE(reopened.size(), 0);
    }

    // Launches racing each other: without the lock, several find nobody listening
    // and each becomes "the" instance, taking the socket from the one before.
    void tenSimultaneousLaunchesLeaveOne() {
        QTemporaryDir dir;
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < 10; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(environmentFor(dir));
            // Forwards each child's stderr to the test's own output.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            launches.push_back(std::move(p));
        }
        // All ten are started before any is waited for, so they race to become the instance.
        for (auto& p : launches) p->start(QString::fromLocal8Bit(qgetenv("ZZ_BINARY")), {});
        for (auto& p : launches) QVERIFY(p->waitForStarted());
        const auto running = [&] {
            return std::count_if(launches.begin(), launches.end(),
                                 [](const auto& p) { return p->state() != QProcess::NotRunning; });
        };
        // Nine of the ten must exit; the wait allows up to 60 seconds for them.
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 60000);
        QProcess* survivor = nullptr;
        // Every launch that ended must have ended normally with 0, meaning it handed over rather
        // than failed. The one still running is kept as the survivor.
        for (auto& p : launches) {
            if (p->state() != QProcess::NotRunning) {
                survivor = p.get();
                continue;
            }
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        QVERIFY(survivor);

        // The survivor is the one that answers: a later launch hands over to it too.
        QProcess later;
        later.setProcessEnvironment(environmentFor(dir));
        later.start(QString::fromLocal8Bit(qgetenv("ZZ_BINARY")), {});
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitCode(), 0);
        // The later launch exited with 0, and the survivor is still running afterwards.
        QCOMPARE(survivor->state(), QProcess::Running);

        // SIGTERM, as at logout, ends it through the ordinary quit.
        survivor->terminate();
        QVERIFY(survivor->waitForFinished(30000));
        QCOMPARE(survivor->exitStatus(), QProcess::NormalExit);
        QCOMPARE(survivor->exitCode(), 0);
    }

    // A socket file left by a program that was killed does not stop the next start.
    void staleSocketIsReplaced() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("stale.sock"));
        // Binds a socket to the path and closes it without listening or unlinking. This leaves a
        // socket file on disk that nobody answers.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        // addr is zero-initialised, so the copied path stays null-terminated while it is shorter
        // than sun_path.
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name));

        SingleInstance next(name);
        // No one answers on the stale file, so notifyRunning reports false. listen must then
        // succeed despite the file, and the probe connecting proves the new server took the path.
        QVERIFY(!next.notifyRunning());
        QVERIFY(next.listen());
        QLocalSocket probe;
        probe.connectToServer(name);
        QVERIFY(probe.waitForConnected(2000));
    }

    void unrelatedTextIsNoReopen() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("s.sock"));
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy reopened(&running, &SingleInstance::reopened);
        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(2000));
        // Text that is not a known request: the server must drop the connection and emit no
        // reopened.
        client.write("quit\n");
        QVERIFY(client.waitForBytesWritten(2000));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(reopened.size(), 0);
    }
};

QTEST_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"

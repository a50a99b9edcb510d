// Quitting while a preview or a duration is still being read: the program ends at
// once, and what quitting must still do (write pending settings) is done. The
// read is made to block for good on a named pipe with a movie's or a picture's
// name, which a decoder opens and then waits on; a program that waited for its
// workers at quit would never end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/quit_at_once.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "core/settings/user_defaults.h"

namespace {

const QString kChild = QStringLiteral("--blocked-child");
const QString kKey = QStringLiteral("lastWords");
const QString kValue = QStringLiteral("written at quit");

// The program's shape: a store whose writes wait a little, flushed as the loop
// ends, and a read under way. A line on standard input is 종료: one more setting
// changes and the loop is told to end, in the same turn.
[[noreturn]] void runChild(char** argv, const QString& pipe, const QString& store) {
    int argc = 1;
    QApplication app(argc, argv);
    UserDefaults d(store);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&d] { d.flush(); });
    const QUrl url = QUrl::fromLocalFile(pipe);
    if (pipe.endsWith(QStringLiteral(".png")))
        Thumbs::load(url, nullptr, {});
    else
        Durations::load(url, nullptr, {});
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&d] {
        d.setString(kKey, kValue);
        QCoreApplication::quit();
    });
    QuitAtOnce::exec();
}

}  // namespace

class TstQuit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void quitDoesNotWaitForABlockedRead_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("preview") << "stuck.png";
        QTest::newRow("duration") << "stuck.mp4";
    }
    void quitDoesNotWaitForABlockedRead() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString pipe = dir.filePath(name);
        const QString store = dir.filePath(QStringLiteral("defaults.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {kChild, pipe, store});
        QVERIFY(child.waitForStarted(30000));
        // The writer end opens only once the worker holds the reading end; kept
        // open and silent, it leaves the worker waiting for data that never comes.
        int writer = -1;
        const auto openWriter = [&] {
            writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(openWriter(), 30000);
        const auto cleanup = qScopeGuard([&] {
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                child.waitForFinished(10000);
            }
            ::close(writer);
        });

        child.write("quit\n");
        QVERIFY2(child.waitForFinished(30000), "the program waited for a read no one will see");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const UserDefaults written(store, UserDefaults::Access::ReadOnly);
        QCOMPARE(written.string(kKey), std::optional<QString>(kValue));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == kChild)
        runChild(argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TstQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"

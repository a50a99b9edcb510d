// The real program's own options, and how it behaves with nothing to draw on.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These defaults are what a run that timed out reports, so a hung program fails every status
// comparison.
struct Run {
    QProcess::ExitStatus how = QProcess::CrashExit;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

}  // namespace

// Runs the binary named by ZZ_BINARY as a child process and checks its exit, standard output and
// standard error for help, version, usage mistakes and a missing display.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    // Waits up to 30 seconds; on timeout it kills the child and waits again so it is reaped before
    // the default Run is returned.
    Run run(const QStringList& args, const QProcessEnvironment& env) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("ZZ_BINARY"), args);
        Run result;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.how = process.exitStatus();
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Points HOME, the config folder and the runtime folder into one temporary directory shared by
    // every case, so the program never touches the real user's files.
    QProcessEnvironment scratch() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.path() + "/.config");
        env.insert("XDG_RUNTIME_DIR", home_.path());
        return env;
    }

  private Q_SLOTS:
    void help() {
        const Run r = run({"--help"}, scratch());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        QVERIFY2(r.out.startsWith("usage: zivozorid"), r.out);
        for (const char* option : {"--list", "--latest", "--thumbnail", "--duration", "--version"})
            QVERIFY2(r.out.contains(option), option);
    }

    void version() {
        const Run r = run({"--version"}, scratch());
        QCOMPARE(r.status, 0);
        // ZZ_VERSION is a string literal pasted into the expected prefix at compile time.
        QVERIFY2(r.out.startsWith("zivozorid " ZZ_VERSION " (build ") && r.out.endsWith(")\n"),
                 r.out);
        QCOMPARE(r.err, QByteArray());
    }

    // Mistakes end with status 2 and the usage on stderr, never with the tray
    // program starting (which would hang this test until its deadline).
    void mistakes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"}
                                        << QByteArray("zivozorid: unknown option '--frobnicate'");
        QTest::newRow("single dash")
            << QStringList{"-x"} << QByteArray("zivozorid: unknown option '-x'");
        QTest::newRow("stray word")
            << QStringList{"list"} << QByteArray("zivozorid: unexpected argument 'list'");
        // -style and its value are taken as a Qt option, and the unknown option after them must
        // still be caught.
        QTest::newRow("after a Qt option")
            << QStringList{"-style", "fusion", "--frobnicate"}
            << QByteArray("zivozorid: unknown option '--frobnicate'");
        // A Qt option with no value after it is reported as unknown rather than passed on.
        QTest::newRow("Qt option missing its value")
            << QStringList{"-platform"} << QByteArray("zivozorid: unknown option '-platform'");
    }
    void mistakes() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, first);
        const Run r = run(args, scratch());
        QCOMPARE(r.how, QProcess::NormalExit);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        // value() gives an empty array past the end, so a short standard error fails the
        // comparison instead of indexing out of range.
        const QList<QByteArray> lines = r.err.split('\n');
        QCOMPARE(lines.value(0), first);
        QVERIFY2(lines.value(1).startsWith("usage: zivozorid"), r.err);
    }

    // Without a display the program says so in one line instead of aborting in Qt.
    void noDisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        QTest::newRow("no DISPLAY") << ""
                                    << "";
        QTest::newRow("DISPLAY of no server") << ":9876"
                                              << "";
        QTest::newRow("xcb asked, no server") << ":9876"
                                              << "xcb";
        QTest::newRow("wayland asked, no compositor") << ""
                                                      << "wayland";
    }
    void noDisplay() {
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QProcessEnvironment env = scratch();
        // The host session's variables are removed first so only the row decides which platform
        // and display the program sees.
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        else
            env.remove("DISPLAY");
        if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
        const Run r = run({}, env);
        QCOMPARE(r.how, QProcess::NormalExit);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QByteArray());
        // Exactly one line: the message, with no Qt warnings or abort text after it.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.startsWith("zivozorid: needs a graphical session"), r.err);
    }

    // The commands that print need no display at all.
    void commandsRunWithoutDisplay() {
        QProcessEnvironment env = scratch();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        // An empty folder gives the listing command something valid to read that holds no
        // captures.
        QVERIFY(QDir().mkpath(home_.path() + "/empty"));
        const Run r = run({"--list", home_.path() + "/empty"}, env);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
    }
};

// The test process itself needs no GUI; only the child's environment matters.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"

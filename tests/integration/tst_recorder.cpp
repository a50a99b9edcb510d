// The recorder against fake capture tools: real processes that note their
// arguments and the interrupts they get, and write a "movie" when told to finish.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "core/previews/durations.h"
#include "core/recording/derivi_recorder.h"
#include "platform/linux/x11/x11grab_tool.h"
#include "platform/macos/screencapture_tool.h"
#include "support/file_bytes.h"
#include "support/library_fixture.h"

namespace {

// MODE: "finish" writes the movie on SIGINT and exits with STATUS; "stubborn"
// notes every SIGINT and goes on; "fail" writes half a file and exits 1 at once.
const char* kFakeTool = R"(#!/bin/bash
out="${@: -1}"
printf '%s\n' "$@" > "$FAKE_DIR/args"
echo $$ >> "$FAKE_DIR/launches"
case "$FAKE_MODE" in
  fail) printf 'half' > "$out"; exit 1 ;;
  stubborn) trap 'echo INT >> "$FAKE_DIR/signals"' INT ;;
  *) trap 'echo INT >> "$FAKE_DIR/signals"; printf movie > "$out"; exit ${FAKE_STATUS:-0}' INT ;;
esac
printf 'part' > "$out"
while :; do sleep 0.05; done
)";

int lineCount(const QString& path) {
    return int(QString::fromUtf8(fileBytes(path)).split(u'\n', Qt::SkipEmptyParts).size());
}

// A capture tool that runs `program` the way `base` would.
class RenamedTool : public CaptureTool {
  public:
    RenamedTool(const CaptureTool& base, QString program) : base_(base), program_(program) {}
    std::optional<CaptureCommand> command(const std::optional<QRectF>& rect,
                                          const QString& path) const override {
        auto c = base_.command(rect, path);
        if (c) c->program = program_;
        return c;
    }

  private:
    const CaptureTool& base_;
    QString program_;
};

// The x11grab command line for one 800x600 screen, run as the fake tool.
struct X11Fake {
    X11GrabTool grab{[] { return QList<CaptureScreen>{{QRect(0, 0, 800, 600), 1.0}}; }};
    RenamedTool tool;
    explicit X11Fake(const QString& fake) : tool(grab, fake) { qputenv("DISPLAY", ":0"); }
};

// The fake tool and what it notes live in the home, its movies in the folder of shots.
struct Env : LibraryFixture {
    QString fake = home + "/screencapture";

    explicit Env(const QString& mode = QStringLiteral("finish"), int status = 0) {
        QFile f(fake);
        f.open(QIODevice::WriteOnly);
        f.write(kFakeTool);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FAKE_DIR", home.toUtf8());
        qputenv("FAKE_MODE", mode.toUtf8());
        qputenv("FAKE_STATUS", QByteArray::number(status));
    }
    QString file(const char* name) const { return home + u'/' + QLatin1String(name); }
    QStringList args() const {
        return QString::fromUtf8(fileBytes(file("args"))).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList movies() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

}  // namespace

class TestRecorder : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void elapsedText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("59") << qint64(59) << "0:59";
        QTest::newRow("60") << qint64(60) << "1:00";
        QTest::newRow("605") << qint64(605) << "10:05";
        QTest::newRow("an hour is not wrapped") << qint64(3600) << "60:00";
    }
    void elapsedText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(Durations::text(double(seconds)), text);
    }

    void outputName() {
        const QDateTime t(QDate(2025, 3, 7), QTime(14, 5, 9));
        QCOMPARE(Recorder::outputPath(QStringLiteral("/shots"), t),
                 QStringLiteral("/shots/화면 기록 2025-03-07 14.05.09.mov"));
    }

    // The screencapture command lines, as the fake tool received them.
    void screencaptureArguments_data() {
        QTest::addColumn<bool>("area");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("whole screen") << false << QRectF() << QStringList{"-v", "-C", "-k"};
        QTest::newRow("truncated toward zero") << true << QRectF(10.9, 20.2, 64.9, 48.5)
                                               << QStringList{"-v", "-C", "-k", "-R10,20,64,48"};
        QTest::newRow("plain") << true << QRectF(100, 200, 640, 480)
                               << QStringList{"-v", "-C", "-k", "-R100,200,640,480"};
        QTest::newRow("left of the primary screen")
            << true << QRectF(-300.7, 5, 200, 100)
            << QStringList{"-v", "-C", "-k", "-R-300,5,200,100"};
    }
    void screencaptureArguments() {
        QFETCH(bool, area);
        QFETCH(QRectF, rect);
        QFETCH(QStringList, expected);
        Env env;
        ScreencaptureTool tool(env.fake);
        Recorder rec(env.settings, env.library, tool, [rect](auto done) { done(rect); });
        area ? rec.startArea() : rec.startFull();
        QVERIFY(rec.isRecording());
        QTRY_VERIFY(QFile::exists(env.file("args")));
        const QStringList args = env.args();
        QCOMPARE(args.mid(0, args.size() - 1), expected);
        static const QRegularExpression name(
            QStringLiteral("^화면 기록 \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.mov$"));
        QCOMPARE(QFileInfo(args.last()).absolutePath(), QDir(env.folder).absolutePath());
        QVERIFY2(name.match(QFileInfo(args.last()).fileName()).hasMatch(), qPrintable(args.last()));
        rec.stop();
        QTRY_VERIFY(!rec.isRecording());
    }

    // Start, a second start, stop: one tool; the state changes only when it has ended;
    // the movie is listed by the rescan, without a folder watch.
    void lifecycle() {
        Env env;
        ScreencaptureTool tool(env.fake);
        Recorder rec(env.settings, env.library, tool);
        QSignalSpy recording(&rec, &Recorder::isRecordingChanged);
        QSignalSpy elapsed(&rec, &Recorder::elapsedChanged);
        rec.startFull();
        QVERIFY(rec.isRecording());
        QCOMPARE(rec.elapsed(), 0);
        QCOMPARE(elapsed.size(), 1);
        QCOMPARE(recording.size(), 1);
        QTRY_VERIFY(QFile::exists(env.file("launches")));
        rec.startFull();
        rec.startArea();
        // The clock publishes whole seconds as they change, once each.
        QTRY_VERIFY_WITH_TIMEOUT(rec.elapsed() >= 2, 10000);
        QList<qint64> seen;
        for (const auto& call : std::as_const(elapsed)) seen << call.at(0).toLongLong();
        QCOMPARE(seen.mid(0, 3), (QList<qint64>{0, 1, 2}));
        QCOMPARE(lineCount(env.file("launches")), 1);

        rec.stop();
        QVERIFY(rec.isRecording());
        QTRY_VERIFY(!rec.isRecording());
        QCOMPARE(lineCount(env.file("signals")), 1);
        QVERIFY(rec.elapsed() >= 2);
        const qint64 last = rec.elapsed();
        QTRY_COMPARE(env.library.shots().size(), 1);
        QVERIFY(env.library.shots().first().isVideo());
        QCOMPARE(rec.elapsed(), last);
        QCOMPARE(recording.size(), 2);

        // A new start begins at 0 again.
        rec.startFull();
        QVERIFY(rec.isRecording());
        QCOMPARE(rec.elapsed(), 0);
        rec.stop();
        QTRY_VERIFY(!rec.isRecording());
    }

    // A tool that ignores the first interrupt gets exactly one more, 3 s later.
    void secondInterrupt() {
        Env env(QStringLiteral("stubborn"));
        ScreencaptureTool tool(env.fake);
        Recorder rec(env.settings, env.library, tool);
        rec.startFull();
        QTRY_VERIFY(QFile::exists(env.file("launches")));
        QElapsedTimer clock;
        clock.start();
        rec.stop();
        QTRY_COMPARE(lineCount(env.file("signals")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(env.file("signals")), 2, 10000);
        QVERIFY(clock.elapsed() >= Recorder::kSecondInterruptMs - 100);
        QVERIFY(rec.isRecording());
        // No third one.
        QTest::qWait(Recorder::kSecondInterruptMs + 500);
        QCOMPARE(lineCount(env.file("signals")), 2);
        QVERIFY(rec.isRecording());
        rec.finishNow(200);
        QVERIFY(!rec.isRecording());
    }

    void missingTool() {
        Env env;
        ScreencaptureTool tool(env.home + "/no-such-tool");
        Recorder rec(env.settings, env.library, tool);
        QSignalSpy recording(&rec, &Recorder::isRecordingChanged);
        rec.startFull();
        QVERIFY(!rec.isRecording());
        QCOMPARE(recording.size(), 0);
    }

    void cancelledPickStartsNothing() {
        Env env;
        ScreencaptureTool tool(env.fake);
        Recorder rec(env.settings, env.library, tool, [](auto done) { done(std::nullopt); });
        rec.startArea();
        QVERIFY(!rec.isRecording());
    }

    // x11grab writes under a hidden name; the movie appears under its own name only
    // when the tool finished it after our interrupt.
    void hiddenUntilFinished_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("kept");
        QTest::newRow("interrupted, 255") << "finish" << 255 << true << true;
        QTest::newRow("interrupted, 0") << "finish" << 0 << true << true;
        QTest::newRow("interrupted, error") << "finish" << 1 << true << false;
        QTest::newRow("fails at once") << "fail" << 1 << false << false;
    }
    void hiddenUntilFinished() {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(bool, stopped);
        QFETCH(bool, kept);
        Env env(mode, status);
        X11Fake x11(env.fake);
        Recorder rec(env.settings, env.library, x11.tool);
        rec.startFull();
        QTRY_VERIFY(QFile::exists(env.file("args")));
        const QString written = env.args().last();
        QVERIFY2(QFileInfo(written).fileName().startsWith(u'.'), qPrintable(written));
        if (stopped) {
            QTRY_VERIFY(QFile::exists(written));
            QVERIFY(env.movies().size() == 1);
            rec.stop();
        }
        QTRY_VERIFY(!rec.isRecording());
        QStringList expected;
        if (kept) expected << QFileInfo(written).fileName().mid(1);
        QCOMPARE(env.movies(), expected);
    }

    // Quitting while recording finishes the movie; a tool that will not end is
    // killed, and its file is not passed off as a movie.
    void finishNow_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("kept");
        QTest::newRow("finishes") << "finish" << true;
        QTest::newRow("ignores interrupts") << "stubborn" << false;
    }
    void finishNow() {
        QFETCH(QString, mode);
        QFETCH(bool, kept);
        Env env(mode, 255);
        X11Fake x11(env.fake);
        Recorder rec(env.settings, env.library, x11.tool);
        rec.startFull();
        QTRY_VERIFY(QFile::exists(env.file("args")));
        const QByteArray pid = fileBytes(env.file("launches")).trimmed();
        QTRY_VERIFY(QFile::exists(env.args().last()));
        rec.finishNow(3500);
        QVERIFY(!rec.isRecording());
        QVERIFY(::kill(pid.toInt(), 0) != 0);
        QCOMPARE(env.movies().size(), kept ? 1 : 0);
        if (kept) QVERIFY(!env.movies().first().startsWith(u'.'));
    }

    // Two recordings in one second share a name: the second is numbered, not
    // written over the first.
    void sameSecond() {
        Env env(QStringLiteral("finish"), 255);
        X11Fake x11(env.fake);
        Recorder rec(env.settings, env.library, x11.tool);
        rec.startFull();
        QTRY_VERIFY(QFile::exists(env.file("args")));
        const QString hidden = env.args().last();
        const QString final = QFileInfo(hidden).dir().filePath(QFileInfo(hidden).fileName().mid(1));
        QFile first(final);
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("first");
        first.close();
        QTRY_VERIFY(QFile::exists(hidden));
        rec.stop();
        QTRY_VERIFY(!rec.isRecording());
        QCOMPARE(fileBytes(final), QByteArray("first"));
        QCOMPARE(fileBytes(final.chopped(4) + " 2.mov"), QByteArray("movie"));
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"

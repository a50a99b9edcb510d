// Where an x11grab recording lands on the X server, and its command line.
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/x11/x11grab_tool.h"

using Screens = QList<CaptureScreen>;
using OptRect = std::optional<QRect>;
// These declarations let QFETCH use the screen list and the optional rectangle as table columns.
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(OptRect)

class TestX11GrabTool : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each row gives the screens, whether an area was chosen, that area in points, and the
    // device-pixel rectangle expected, or none.
    void deviceRect_data() {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<bool>("area");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<OptRect>("expected");
        // A screen is given as a geometry and a scale factor; the first entry acts as the primary.
        const Screens one{{QRect(0, 0, 1440, 900), 1.0}};
        const Screens hidpi{{QRect(0, 0, 1440, 900), 2.0}};
        // A second screen to the right of the primary, and the primary not at 0,0.
        const Screens two{{QRect(1440, 0, 1440, 900), 1.0}, {QRect(0, 0, 1440, 900), 1.0}};

        QTest::newRow("whole primary")
            << one << false << QRectF() << OptRect(QRect(0, 0, 1440, 900));
        // At scale 2 the whole 1440x900 screen becomes 2880x1800.
        QTest::newRow("whole primary, 2x")
            << hidpi << false << QRectF() << OptRect(QRect(0, 0, 2880, 1800));
        QTest::newRow("whole primary of two")
            << two << false << QRectF() << OptRect(QRect(1440, 0, 1440, 900));
        QTest::newRow("plain") << one << true << QRectF(100, 200, 640, 480)
                               << OptRect(QRect(100, 200, 640, 480));
        // Odd sizes are rounded down to even ones: 641x481 becomes 640x480.
        QTest::newRow("odd size made even")
            << one << true << QRectF(10, 20, 641, 481) << OptRect(QRect(10, 20, 640, 480));
        // The points 10.5 to 74.5 are covered by pixels 10 to 75, 65 wide, which is rounded down
        // to 64; the height goes from 49 to 48 the same way.
        QTest::newRow("fractions cover the points")
            << one << true << QRectF(10.5, 20.5, 64, 48) << OptRect(QRect(10, 20, 64, 48));
        // Everything is doubled: 100,50,201,100 becomes 200,100,402,200, and 402 is already even.
        QTest::newRow("points to device pixels")
            << hidpi << true << QRectF(100, 50, 201, 100) << OptRect(QRect(200, 100, 402, 200));
        // The right edge 1700 is clipped to 1440, giving width 140; the bottom edge 1100 is
        // clipped to 900, giving height 100.
        QTest::newRow("partly outside is clipped")
            << one << true << QRectF(1300, 800, 400, 300) << OptRect(QRect(1300, 800, 140, 100));
        // The span -50 to 101 is clipped to 0 to 101, and the height of 101 is made 100.
        QTest::newRow("partly left of the screen")
            << one << true << QRectF(-50, -50, 150, 151) << OptRect(QRect(0, 0, 100, 100));
        QTest::newRow("wholly outside") << one << true << QRectF(2000, 2000, 100, 100) << OptRect();
        // One point of width rounds down to zero, so there is nothing to record.
        QTest::newRow("one point wide") << one << true << QRectF(10, 10, 1, 1000) << OptRect();
        // A negative size is normalised first: 200,300 minus 100 each gives the corner 100,200.
        QTest::newRow("drawn backwards")
            << one << true << QRectF(200, 300, -100, -100) << OptRect(QRect(100, 200, 100, 100));
        // Coordinates start at the primary screen's corner, wherever Qt puts it.
        QTest::newRow("on the primary of two")
            << two << true << QRectF(10, 10, 100, 100) << OptRect(QRect(1450, 10, 100, 100));
        // -1000 plus the primary's x of 1440 gives 440, which lies on the left screen at 0,0.
        QTest::newRow("on the screen left of the primary")
            << two << true << QRectF(-1000, 10, 100, 100) << OptRect(QRect(440, 10, 100, 100));
        // The area runs from 1340 to 1540 across both screens and is kept whole.
        QTest::newRow("across both screens")
            << two << true << QRectF(-100, 0, 200, 100) << OptRect(QRect(1340, 0, 200, 100));
        // With no screens there is no primary, so even a whole-screen request gives nothing.
        QTest::newRow("no screens") << Screens{} << false << QRectF() << OptRect();
    }
    void deviceRect() {
        QFETCH(Screens, screens);
        QFETCH(bool, area);
        QFETCH(QRectF, rect);
        QFETCH(OptRect, expected);
        const OptRect got =
            X11GrabTool::deviceRect(area ? std::optional<QRectF>(rect) : std::nullopt, screens);
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) QCOMPARE(*got, *expected);
    }

    void commandLine() {
        const QStringList args =
            X11GrabTool::arguments(QStringLiteral(":3"), QRect(10, 20, 640, 480), "/s/.m.mov");
        // Returns the argument that follows an option, or an empty string if the option is missing
        // or comes last.
        auto after = [&](const char* option) {
            const qsizetype i = args.indexOf(QLatin1String(option));
            return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
        };
        QCOMPARE(args.first(), QStringLiteral("-nostdin"));
        QCOMPARE(after("-f"), QStringLiteral("x11grab"));
        QCOMPARE(after("-draw_mouse"), QStringLiteral("1"));
        QCOMPARE(after("-video_size"), QStringLiteral("640x480"));
        // The input is the display name followed by the area's offset.
        QCOMPARE(after("-i"), QStringLiteral(":3+10,20"));
        QCOMPARE(after("-c:v"), QStringLiteral("libx264"));
        QCOMPARE(after("-pix_fmt"), QStringLiteral("yuv420p"));
        QVERIFY(args.contains(QStringLiteral("mov")));
        QCOMPARE(args.last(), QStringLiteral("/s/.m.mov"));
        // Only the file name gets the leading dot; the folder and non-ASCII characters stay as
        // they are.
        QCOMPARE(X11GrabTool::hiddenPath(QStringLiteral("/s/화면 기록 1.mov")),
                 QStringLiteral("/s/.화면 기록 1.mov"));
    }

    // ffmpeg is looked up on PATH when a recording starts; without it nothing starts.
    void executableOnPath() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // DISPLAY and the screen list are fixed, so the only difference between the two command()
        // calls is what PATH holds.
        qputenv("DISPLAY", ":0");
        X11GrabTool tool([] { return Screens{{QRect(0, 0, 800, 600), 1.0}}; });
        qputenv("PATH", bin.path().toUtf8());
        // PATH holds only an empty folder, so no command is built.
        QVERIFY(!tool.command(std::nullopt, "/s/m.mov"));
        QFile fake(bin.path() + "/ffmpeg");
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.close();
        // An empty file with owner read and execute rights is enough, because it is only found,
        // never run.
        fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const auto c = tool.command(std::nullopt, "/s/m.mov");
        // PATH is put back before the checks, since a failing check returns at once.
        qputenv("PATH", path);
        QVERIFY(c);
        QCOMPARE(c->program, bin.path() + "/ffmpeg");
        // The recording is written under the hidden name first, and the final path is kept
        // separately.
        QCOMPARE(c->writePath, QStringLiteral("/s/.m.mov"));
        QCOMPARE(c->finalPath, QStringLiteral("/s/m.mov"));
        QVERIFY(c->interruptedStatuses.contains(255));
    }
};

QTEST_GUILESS_MAIN(TestX11GrabTool)
#include "tst_x11grab_tool.moc"

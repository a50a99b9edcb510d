// The Wayland recorder's arithmetic: which pixels of the portal's stream an area
// becomes, and the GStreamer pipeline that crops them.
#include <QTest>

#include "platform/linux/gstreamer/gst_pipewire_tool.h"

namespace {

// Builds a stream whose position may be missing, as when the portal gives no place for it.
PortalScreenCast::Stream stream(std::optional<QPoint> position, QSize size) {
    PortalScreenCast::Stream s;
    s.position = position;
    s.size = size;
    return s;
}

using Screens = QList<CaptureScreen>;
// A single screen of 320 x 240 points at scale 2, whose stream is 640 x 480 pixels.
const Screens kScale2{{QRect(0, 0, 320, 240), 2.0}};
// A scale-2 primary and a scale-1 screen to its right.
const Screens kTwo{{QRect(0, 0, 320, 240), 2.0}, {QRect(320, 0, 800, 600), 1.0}};

}  // namespace

// QFETCH and addColumn need these types registered with the meta-type system.
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(PortalScreenCast::Stream)

class TestGstPipewireTool : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void streamArea_data() {
        QTest::addColumn<std::optional<QRectF>>("rect");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<PortalScreenCast::Stream>("granted");
        QTest::addColumn<std::optional<QRect>>("expected");
        const auto none = std::optional<QRectF>();
        const auto s2 = stream(QPoint(0, 0), QSize(640, 480));
        QTest::newRow("whole stream")
            << none << kScale2 << s2 << std::optional(QRect(0, 0, 640, 480));
        // Odd stream dimensions are rounded down to even: 641 x 481 becomes 640 x 480.
        QTest::newRow("odd stream made even")
            << none << kScale2 << stream(QPoint(0, 0), QSize(641, 481))
            << std::optional(QRect(0, 0, 640, 480));
        QTest::newRow("points to pixels at scale 2")
            << std::optional(QRectF(10, 20, 100, 50)) << kScale2 << s2
            << std::optional(QRect(20, 40, 200, 100));
        // The left edge floors 20.6 to 20 and the top floors 41.4 to 41. The right edge is 121,
        // giving a width of 101, made even as 100. The bottom ceils 101.6 to 102, giving a height
        // of 61, made even as 60.
        QTest::newRow("fractions widen to whole pixels, then even")
            << std::optional(QRectF(10.3, 20.7, 50.2, 30.1)) << kScale2 << s2
            << std::optional(QRect(20, 41, 100, 60));
        // In pixels the area is 600 to 800 by 400 to 600, cut at 640 x 480, which leaves 40 x 80.
        QTest::newRow("clipped to the stream")
            << std::optional(QRectF(300, 200, 100, 100)) << kScale2 << s2
            << std::optional(QRect(600, 400, 40, 80));
        // The area starts 80 points into the second screen, which is at scale 1, so it begins at
        // pixel 80 of that screen's stream.
        QTest::newRow("second screen, placed by the portal")
            << std::optional(QRectF(400, 100, 200, 100)) << kTwo
            << stream(QPoint(320, 0), QSize(800, 600)) << std::optional(QRect(80, 100, 200, 100));
        // The stream granted covers the first screen while the area lies on the second, so there
        // is no area in the stream.
        QTest::newRow("the stream shows another screen than the area")
            << std::optional(QRectF(400, 100, 200, 100)) << kTwo << s2 << std::optional<QRect>();
        QTest::newRow("no place given: the screen under the area")
            << std::optional(QRectF(400, 100, 200, 100)) << kTwo
            << stream(std::nullopt, QSize(800, 600)) << std::optional(QRect(80, 100, 200, 100));
        QTest::newRow("no size given: the screen's own scale")
            << std::optional(QRectF(10, 20, 100, 50)) << kScale2 << stream(QPoint(0, 0), QSize())
            << std::optional(QRect(20, 40, 200, 100));
        // The capture coordinates start at the primary's corner, wherever it is.
        QTest::newRow("primary away from the origin")
            << std::optional(QRectF(10, 10, 40, 40)) << Screens{{QRect(100, 50, 400, 300), 1.0}}
            << stream(QPoint(100, 50), QSize(400, 300)) << std::optional(QRect(10, 10, 40, 40));
        // Less than half a point of the area lies on the screen. That is one pixel at scale 2,
        // which cannot be made even, so there is no area.
        QTest::newRow("a sliver of one pixel")
            << std::optional(QRectF(319.6, 10, 40, 40)) << kScale2 << s2 << std::optional<QRect>();
    }
    void streamArea() {
        QFETCH(std::optional<QRectF>, rect);
        QFETCH(Screens, screens);
        QFETCH(PortalScreenCast::Stream, granted);
        QFETCH(std::optional<QRect>, expected);
        QCOMPARE(GstPipewireTool::streamArea(rect, screens, granted), expected);
    }

    // The crop is the area's distance from each edge; the whole stream has none.
    void pipeline() {
        // The arguments are the fd, the stream's path number, the area in stream pixels, the
        // stream size and the output file.
        const QStringList whole = GstPipewireTool::arguments(
            7, 42, QRect(0, 0, 640, 480), QSize(640, 480), QStringLiteral(".화면 기록 x.mov"));
        QVERIFY(!whole.contains(QStringLiteral("videocrop")));
        QCOMPARE(whole.mid(0, 5), (QStringList{"-e", "-q", "pipewiresrc", "fd=7", "path=42"}));
        // The output location stays a single argument, with its spaces and non-ASCII characters
        // unchanged.
        QCOMPARE(whole.last(), QStringLiteral("location=.화면 기록 x.mov"));
        QVERIFY(whole.contains(QStringLiteral("x264enc")));
        QVERIFY(whole.contains(QStringLiteral("qtmux")));

        const QStringList area = GstPipewireTool::arguments(
            7, 42, QRect(20, 40, 200, 100), QSize(640, 480), QStringLiteral("m.mov"));
        const qsizetype crop = area.indexOf(QStringLiteral("videocrop"));
        QVERIFY(crop > 0);
        // right = 640 - 20 - 200 = 420 and bottom = 480 - 40 - 100 = 340.
        QCOMPARE(area.mid(crop + 1, 4),
                 (QStringList{"left=20", "top=40", "right=420", "bottom=340"}));
    }
};

QTEST_GUILESS_MAIN(TestGstPipewireTool)
#include "tst_gst_pipewire_tool.moc"

// The area picker's overlays, driven with the mouse and keys under offscreen.
#include <QApplication>
#include <QScreen>
#include <QTest>

#include "ui/recording/area_picker.h"

using OptRect = std::optional<QRectF>;
// Registering std::optional<QRectF> as a metatype is what lets it serve as a QTest data column, be
// read back with QFETCH and be compared with QCOMPARE in the rows below.
Q_DECLARE_METATYPE(OptRect)

namespace {

// Runs a picking and notes how often, and with what, its completion was called.
struct Picking {
    // Counts completions: a picking that finishes or is cancelled must end at exactly 1, and one
    // replaced by a later picking must stay at 0.
    int calls = 0;
    // The last value passed to the completion; an empty optional is what a cancelled picking
    // reports.
    OptRect result;
    void start() {
        // The completion captures this, so every test keeps its Picking alive as a local until it
        // has checked calls and result.
        AreaPicker::pick([this](OptRect r) {
            ++calls;
            result = r;
            // The overlay is gone by the time the completion runs.
            QVERIFY(!AreaPicker::isPicking());
        });
    }
};

// Null when no picking is running; overlayPerScreen checks that this first window covers the
// primary screen.
QWidget* overlay() {
    const QList<QWidget*> windows = AreaPicker::windows();
    return windows.isEmpty() ? nullptr : windows.first();
}

// The halfway move puts a move event between press and release, so the picker sees an actual drag;
// from (100,200) to (300,300) it passes (200,250).
void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

}  // namespace

class TestAreaPicker : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Rows show a minimum of 9 on both sides, with 8 in either side rejected; a primary at
    // (1440,0) shifts x by -1440, so 100 becomes -1340 while y stays 200; and nothing is clipped
    // to the screen.
    void toCaptureCoordinates_data() {
        QTest::addColumn<QRectF>("global");
        QTest::addColumn<QRect>("primary");
        QTest::addColumn<OptRect>("expected");
        const QRect primary(0, 0, 1440, 900);
        QTest::newRow("9 x 9 is enough")
            << QRectF(5, 5, 9, 9) << primary << OptRect(QRectF(5, 5, 9, 9));
        QTest::newRow("8 wide is too small") << QRectF(5, 5, 8, 100) << primary << OptRect();
        QTest::newRow("8 high is too small") << QRectF(5, 5, 100, 8) << primary << OptRect();
        QTest::newRow("1 x 1000") << QRectF(5, 5, 1, 1000) << primary << OptRect();
        QTest::newRow("from the primary's corner")
            << QRectF(100, 200, 200, 100) << QRect(1440, 0, 1440, 900)
            << OptRect(QRectF(-1340, 200, 200, 100));
        QTest::newRow("beyond the screen is kept")
            << QRectF(1400, 850, 200, 100) << primary << OptRect(QRectF(1400, 850, 200, 100));
    }
    // An empty expected optional means the rectangle is rejected as too small.
    void toCaptureCoordinates() {
        QFETCH(QRectF, global);
        QFETCH(QRect, primary);
        QFETCH(OptRect, expected);
        QCOMPARE(AreaPicker::toCaptureCoordinates(global, primary), expected);
    }

    // One overlay per screen, frameless, on top and translucent, with a cross cursor pushed for
    // the whole picking; cancel takes the cursor away and calls the completion once.
    void overlayPerScreen() {
        Picking p;
        p.start();
        QCOMPARE(AreaPicker::windows().size(), QGuiApplication::screens().size());
        QWidget* w = overlay();
        QCOMPARE(w->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Retried until the timeout, so the overlay may become visible only after start returns.
        QTRY_VERIFY(w->isVisible());
        AreaPicker::cancel();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(p.calls, 1);
    }

    // Either direction of a drag gives the same rectangle, in the tool's coordinates.
    void dragDirections_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("down-right") << QPoint(100, 200) << QPoint(300, 300);
        QTest::newRow("up-left") << QPoint(300, 300) << QPoint(100, 200);
        QTest::newRow("up-right") << QPoint(100, 300) << QPoint(300, 200);
    }
    void dragDirections() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        Picking p;
        p.start();
        QTRY_VERIFY(overlay() && overlay()->isVisible());
        drag(overlay(), from, to);
        QCOMPARE(p.calls, 1);
        // All three directions normalise to the same corners: x 100, y 200, 300-100 = 200 wide and
        // 300-200 = 100 high.
        QCOMPARE(p.result, OptRect(QRectF(100, 200, 200, 100)));
        // The overlays are gone and the cursor restored as soon as the release completes the
        // picking.
        QVERIFY(AreaPicker::windows().isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // A dragged-out rectangle is shown: dim around it, clear inside, a white edge.
    void drawing() {
        Picking p;
        p.start();
        QWidget* w = overlay();
        QTRY_VERIFY(w && w->isVisible());
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(100, 100));
        // No release: the rectangle is still being dragged when the overlay is rendered.
        QTest::mouseMove(w, QPoint(300, 250));
        // Rendering into a transparent premultiplied image leaves each pixel's alpha as exactly
        // what the overlay painted.
        QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        w->render(&img, {}, {}, QWidget::DrawChildren);
        // (50,50) lies outside the rectangle from (100,100) to (300,250), so it carries the dim
        // alpha of 64.
        QCOMPARE(qAlpha(img.pixel(50, 50)), 64);
        // (200,175) lies inside the rectangle, which is left fully clear.
        QCOMPARE(qAlpha(img.pixel(200, 175)), 0);
        // x 100 is the rectangle's left side, where the white edge is drawn; on failure the colour
        // is printed as hex ARGB.
        const QColor edge = img.pixelColor(100, 175);
        QVERIFY2(edge.alpha() > 128 && edge.lightness() > 200,
                 qPrintable(edge.name(QColor::HexArgb)));
        // Cancelled so that no picking carries over into the next test.
        AreaPicker::cancel();
    }

    // Each way must end with one completion and an empty result: a click with no movement, a drag
    // 8 wide (one short of the 9 minimum), Escape, and Escape in the middle of a drag.
    void cancels_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("plain click") << "click";
        QTest::newRow("8 points wide") << "narrow";
        QTest::newRow("escape") << "escape";
        QTest::newRow("escape while dragging") << "escape-dragging";
    }
    void cancels() {
        QFETCH(QString, how);
        Picking p;
        p.start();
        QWidget* w = overlay();
        QTRY_VERIFY(w && w->isVisible());
        if (how == "click") {
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(50, 50));
        } else if (how == "narrow") {
            // 58 - 50 gives 8 wide by 150 high; the width alone is enough to reject it.
            drag(w, QPoint(50, 50), QPoint(58, 200));
        } else {
            if (how == "escape-dragging") {
                QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 50));
                QTest::mouseMove(w, QPoint(200, 200));
            }
            QTest::keyClick(w, Qt::Key_Escape);
        }
        QCOMPARE(p.calls, 1);
        QCOMPARE(p.result, OptRect());
        QVERIFY(AreaPicker::windows().isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTRY_VERIFY(w == nullptr || !w->isVisible());
    }

    // A new picking closes the old one; the old completion is never called.
    void secondPick() {
        Picking first, second;
        first.start();
        QTRY_VERIFY(overlay());
        // A QPointer becomes null when the old overlay is deleted, which is how the test sees it
        // closed.
        QPointer<QWidget> old = overlay();
        second.start();
        QVERIFY(overlay() != old);
        // Retried, since the old overlay may be deleted only after the second start returns.
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(overlay()->isVisible());
        drag(overlay(), QPoint(10, 10), QPoint(110, 60));
        QCOMPARE(first.calls, 0);
        QCOMPARE(second.calls, 1);
        // From (10,10) to (110,60): 100 wide and 50 high.
        QCOMPARE(second.result, OptRect(QRectF(10, 10, 100, 50)));
        // Only one cursor push was left to undo.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestAreaPicker)
#include "tst_area_picker.moc"

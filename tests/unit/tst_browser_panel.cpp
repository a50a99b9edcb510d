// The panel moved by its background and resized from its edges, on a window system
// that offers no system move (offscreen, 1440x900), so the panel does it itself.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/user_defaults.h"
#include "support/offscreen_screen.h"
#include "ui/browser_panel.h"

class TstBrowserPanel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Presses at `at` (panel coordinates), moves the pointer by `by`, releases.
    static void drag(BrowserPanel& panel, QPoint at, QPoint by) {
        QTest::mousePress(&panel, Qt::LeftButton, {}, at);
        QTest::mouseMove(&panel, at + by);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, at + by);
    }

  private Q_SLOTS:
    void dragsMoveAndResize_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QRect>("expected");
        // The panel starts at 300,100 620x640 (right edge 919, bottom 739).
        QTest::newRow("background moves")
            << QPoint(300, 300) << QPoint(50, -30) << QRect(350, 70, 620, 640);
        QTest::newRow("right edge widens")
            << QPoint(618, 300) << QPoint(40, 25) << QRect(300, 100, 660, 640);
        QTest::newRow("bottom right corner")
            << QPoint(618, 638) << QPoint(-20, 30) << QRect(300, 100, 600, 670);
        QTest::newRow("left edge keeps the right one")
            << QPoint(1, 300) << QPoint(-100, 0) << QRect(200, 100, 720, 640);
        QTest::newRow("top left corner")
            << QPoint(2, 2) << QPoint(20, 40) << QRect(320, 140, 600, 600);
        // Never below the minimum, from whichever edge; the opposite edge stays put.
        QTest::newRow("left edge past the minimum")
            << QPoint(1, 300) << QPoint(1000, 0) << QRect(560, 100, 360, 640);
        QTest::newRow("right edge past the minimum")
            << QPoint(618, 300) << QPoint(-1000, 0) << QRect(300, 100, 360, 640);
        QTest::newRow("top edge past the minimum")
            << QPoint(300, 1) << QPoint(0, 1000) << QRect(300, 440, 620, 300);
        QTest::newRow("bottom edge past the minimum")
            << QPoint(300, 638) << QPoint(0, -1000) << QRect(300, 100, 620, 300);
    }
    void dragsMoveAndResize() {
        QFETCH(QPoint, at);
        QFETCH(QPoint, by);
        QFETCH(QRect, expected);
        UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
        BrowserPanel panel(d);
        panel.setGeometry(300, 100, 620, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.geometry(), QRect(300, 100, 620, 640));
        drag(panel, at, by);
        QCOMPARE(panel.geometry(), expected);
        // Once the pointer is up, moving it moves nothing.
        QTest::mouseMove(&panel, QPoint(100, 100));
        QCOMPARE(panel.geometry(), expected);
    }
};

int main(int argc, char** argv) {
    return execOnOneScreen<TstBrowserPanel>(argc, argv);
}

#include "tst_browser_panel.moc"

// The panel moved by its background and resized from its edges, on a window system
// that offers no system move (offscreen, 1440x900), so the panel does it itself.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/user_defaults.h"
#include "support/offscreen_screen.h"
#include "ui/panel/browser_panel.h"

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
        // The header (the top 44 here) never leaves the screen, however far the pointer goes.
        QTest::newRow("moved past the top")
            << QPoint(300, 300) << QPoint(30, -500) << QRect(330, 0, 620, 640);
        QTest::newRow("moved past the right")
            << QPoint(300, 300) << QPoint(1000, 0) << QRect(820, 100, 620, 640);
        QTest::newRow("moved past the left")
            << QPoint(300, 300) << QPoint(-1000, 20) << QRect(0, 120, 620, 640);
        QTest::newRow("moved down, header still shown")
            << QPoint(300, 300) << QPoint(0, 700) << QRect(300, 800, 620, 640);
        QTest::newRow("moved past the bottom")
            << QPoint(300, 300) << QPoint(0, 2000) << QRect(300, 856, 620, 640);
        QTest::newRow("top edge past the screen")
            << QPoint(300, 1) << QPoint(0, -300) << QRect(300, 0, 620, 740);
        QTest::newRow("right edge past the screen")
            << QPoint(618, 300) << QPoint(1000, 0) << QRect(300, 100, 1140, 640);
        QTest::newRow("top left corner past the screen")
            << QPoint(2, 2) << QPoint(-400, -400) << QRect(0, 0, 920, 740);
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

    // Content that needs more room than the panel's own minimum: an edge dragged
    // past it stops there and the opposite edges stay where they were.
    void contentMinimumHoldsTheOppositeEdges_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QRect>("expected");
        // 300,100 620x640; the content asks for 450x380, the panel 460x390 with its border.
        QTest::newRow("left") << QPoint(1, 300) << QPoint(1000, 0) << QRect(460, 100, 460, 640);
        QTest::newRow("right") << QPoint(618, 300) << QPoint(-1000, 0) << QRect(300, 100, 460, 640);
        QTest::newRow("top") << QPoint(300, 1) << QPoint(0, 1000) << QRect(300, 350, 620, 390);
        QTest::newRow("bottom") << QPoint(300, 638) << QPoint(0, -1000)
                                << QRect(300, 100, 620, 390);
        QTest::newRow("top left") << QPoint(2, 2) << QPoint(1000, 1000)
                                  << QRect(460, 350, 460, 390);
        QTest::newRow("top right")
            << QPoint(617, 2) << QPoint(-1000, 1000) << QRect(300, 350, 460, 390);
        QTest::newRow("bottom left")
            << QPoint(2, 637) << QPoint(1000, -1000) << QRect(460, 100, 460, 390);
        QTest::newRow("bottom right")
            << QPoint(617, 637) << QPoint(-1000, -1000) << QRect(300, 100, 460, 390);
    }
    void contentMinimumHoldsTheOppositeEdges() {
        QFETCH(QPoint, at);
        QFETCH(QPoint, by);
        QFETCH(QRect, expected);
        UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
        BrowserPanel panel(d);
        auto* content = new QWidget;
        content->setMinimumSize(450, 380);
        panel.setContent(content);
        panel.setGeometry(300, 100, 620, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        drag(panel, at, by);
        QCOMPARE(panel.geometry(), expected);
    }

    // Moved by someone else (a window manager's move) until its header is gone: once
    // the move comes to rest the panel comes back just far enough to show it.
    void headerComesBackAfterAMove_data() {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("below the screen") << QPoint(300, 2000) << QPoint(300, 856);
        QTest::newRow("above and left") << QPoint(-3000, -2000) << QPoint(0, 0);
        QTest::newRow("half off the right") << QPoint(1200, 300) << QPoint(820, 300);
    }
    void headerComesBackAfterAMove() {
        QFETCH(QPoint, to);
        QFETCH(QPoint, expected);
        UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
        BrowserPanel panel(d);
        panel.setGeometry(300, 100, 620, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.move(to);
        QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), expected, 10000);
        QCOMPARE(panel.size(), QSize(620, 640));
    }

    // Escape hides on a new press only. X repeats a held key as a release and a
    // press with one timestamp, which Qt does not always mark as a repeat; a key a
    // tool left down repeats so for good, and would hide the panel the icon shows.
    void escapeIgnoresRepeats_data() {
        QTest::addColumn<qint64>("released");  // -1: no release before
        QTest::addColumn<qint64>("pressed");
        QTest::addColumn<bool>("marked");  // Qt marked the press as a repeat
        QTest::addColumn<bool>("hides");
        QTest::newRow("first press") << qint64(-1) << qint64(5000) << false << true;
        QTest::newRow("press after a release") << qint64(5000) << qint64(5300) << false << true;
        QTest::newRow("repeat: release and press at once")
            << qint64(5660) << qint64(5660) << false << false;
        QTest::newRow("repeat marked by Qt") << qint64(-1) << qint64(6000) << true << false;
        // A release a tool sent as a plain event, with no time: the next press is new.
        QTest::newRow("press after a timeless release")
            << qint64(0) << qint64(5000) << false << true;
    }
    void escapeIgnoresRepeats() {
        QFETCH(qint64, released);
        QFETCH(qint64, pressed);
        QFETCH(bool, marked);
        QFETCH(bool, hides);
        UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
        BrowserPanel panel(d);
        auto* focus = new QWidget;
        focus->setFocusPolicy(Qt::StrongFocus);
        panel.setContent(focus);
        int escapes = 0;
        panel.onEscape = [&escapes] { ++escapes; };
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        focus->setFocus();
        if (released >= 0) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            release.setTimestamp(quint64(released));
            QApplication::sendEvent(focus, &release);
        }
        // Not spontaneous: sent, it goes through the shortcuts first, as typed keys do.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), marked);
        press.setTimestamp(quint64(pressed));
        QApplication::sendEvent(focus, &press);
        QCOMPARE(escapes, hides ? 1 : 0);
    }
};

int main(int argc, char** argv) {
    return execOnOneScreen<TstBrowserPanel>(argc, argv);
}

#include "tst_browser_panel.moc"

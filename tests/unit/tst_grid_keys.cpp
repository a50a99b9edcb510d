/*
 * Checks GridKeys::target, which maps a key, a current index, a cell count, a column count and a
 * page height in rows to the index to move to. The result is clamped to the grid, is -1 for keys
 * that do not move, and is -1 when the grid is empty. A current index of -1 means no cell has been
 * chosen yet.
 */
#include <QtTest>

#include "ui/grid/grid_keys.h"

class TestGridKeys : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A grid of 10 cells in 3 columns (rows 0-2, 3-5, 6-8, 9), 2 rows to a page.
    void target_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << int(Qt::Key_Right) << 4 << 5;
        QTest::newRow("right wraps to the next row") << int(Qt::Key_Right) << 5 << 6;
        QTest::newRow("right stops at the end") << int(Qt::Key_Right) << 9 << 9;
        QTest::newRow("left stops at the start") << int(Qt::Key_Left) << 0 << 0;
        QTest::newRow("up a row") << int(Qt::Key_Up) << 4 << 1;
        QTest::newRow("up from the top row stays") << int(Qt::Key_Up) << 2 << 2;
        QTest::newRow("down a row") << int(Qt::Key_Down) << 1 << 4;
        // 8 + 3 = 11 is past the last cell, so the move ends on 9, the only cell in the short last
        // row.
        QTest::newRow("down into a short last row") << int(Qt::Key_Down) << 8 << 9;
        QTest::newRow("down from the last row stays") << int(Qt::Key_Down) << 9 << 9;
        QTest::newRow("home") << int(Qt::Key_Home) << 7 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 1 << 9;
        // A page is 2 rows of 3 cells, so 1 + 6 = 7.
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 1 << 7;
        QTest::newRow("page down past the end keeps the column") << int(Qt::Key_PageDown) << 5 << 9;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 7 << 1;
        // 5 - 6 falls before the start, so the move lands on 2, the top cell of column 2.
        QTest::newRow("page up past the start keeps the column") << int(Qt::Key_PageUp) << 5 << 2;
        QTest::newRow("no cell yet: down starts at the first") << int(Qt::Key_Down) << -1 << 0;
        QTest::newRow("no cell yet: end goes to the last") << int(Qt::Key_End) << -1 << 9;
        QTest::newRow("not a moving key") << int(Qt::Key_A) << 4 << -1;
    }

    void target() {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QCOMPARE(GridKeys::target(key, from, 10, 3, 2), to);
    }

    // A cell count of zero gives -1, even for a key that moves.
    void emptyGridGoesNowhere() { QCOMPARE(GridKeys::target(Qt::Key_Down, -1, 0, 3, 2), -1); }
};

QTEST_MAIN(TestGridKeys)
#include "tst_grid_keys.moc"

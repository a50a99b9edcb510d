// The grid's mouse surface, driven by synthesised Qt mouse events: what each
// gesture does to the selection, what it drags, opens and shows a menu for.
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "core/library/selection.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"

namespace {

// Builds a shown grid over eight shots, with spies on its drag, activation and context-menu
// signals. The model and selection are declared before the grid because the grid is built from
// them. The spies are declared after the grid because they attach to its signals. pressedAt keeps
// the point of the last press, so that later move and release steps are placed relative to it.
struct Surface {
    ShotListModel model;
    Selection sel;
    ShotGrid grid{model, sel};
    QSignalSpy drags{&grid, &ShotGrid::dragRequested};
    QSignalSpy opens{&grid, &ShotGrid::activated};
    QSignalSpy menus{&grid, &ShotGrid::contextMenuRequested};
    // Set by each c, d and D step; m and u steps act relative to it, and r steps do not touch it.
    QPointF pressedAt;

    Surface() {
        QList<Shot> list;
        QList<QUrl> order;
        for (int i = 0; i < 8; ++i) {
            // The second value falls by one for each row, so row 0 has the largest.
            list << Shot{QUrl::fromLocalFile(QStringLiteral("/nowhere/%1.png").arg(i)), 1.7e9 - i};
            order << list.back().url;
        }
        model.setShots(list);
        // The selection gets the same order as the model, so "display order" in the expectations
        // is row order.
        sel.setOrder(order);
        grid.setColumns(4);
        grid.resize(620, 640);
        grid.show();
        // Waiting for the window to be exposed lets visualRect return real geometry. If the grid
        // never appears, qFatal ends the whole run instead of letting the gesture tests go on.
        if (!QTest::qWaitForWindowExposed(&grid)) qFatal("grid not shown");
    }

    QUrl url(int row) const { return model.shot(row).url; }
    // Viewport coordinates, which are the coordinates the synthesised events use.
    QPointF centre(int row) const { return grid.visualRect(model.index(row)).center(); }

    void mouse(QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
        // The button argument is the button that changed, so a move has none. The buttons argument
        // is what is held after the event, so callers pass NoButton for a release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, grid.viewport()->mapToGlobal(pos), button, buttons, mods);
        // The event is sent directly to the viewport and handled at once, so each step sees the
        // effects of the one before it without running an event loop.
        QCoreApplication::sendEvent(grid.viewport(), &event);
    }

    static Qt::KeyboardModifiers mods(const QString& step) {
        Qt::KeyboardModifiers m;
        // A step may carry both markers: "c3^+" gives Control and Shift.
        if (step.contains(u'^')) m |= Qt::ControlModifier;
        if (step.contains(u'+')) m |= Qt::ShiftModifier;
        return m;
    }

    // Steps, separated by spaces:
    //   c3 / c3^ / c3+   click (press and release) on row 3, with Control / Shift
    //   d3 / dG          press on row 3 / on the gap beside row 0 (no cell)
    //   D3               the second press of a double click on row 3
    //   m3.01            move to 3.01 points right of the last press
    //   u / u^           release
    //   r3               right click on row 3
    void run(const QString& script) {
        for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
            const QChar kind = step.at(0);
            // The modifier markers are stripped from the argument, so "c3^" gives "3", and "u^"
            // gives an empty argument that is never parsed.
            const QString arg = step.mid(1).remove(u'^').remove(u'+');
            if (kind == u'c' || kind == u'd' || kind == u'D') {
                // For "dG", the press lands 5 points right of row 0's right edge, at its vertical
                // centre.
                pressedAt =
                    arg == QStringLiteral("G")
                        ? QPointF(grid.visualRect(model.index(0)).right() + 5, centre(0).y())
                        : centre(arg.toInt());
                mouse(kind == u'D' ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                      pressedAt, Qt::LeftButton, mods(step));
                // Only c releases. The d and D steps leave the button held, so that the following
                // m and u steps continue that press.
                if (kind == u'c')
                    mouse(QEvent::MouseButtonRelease, pressedAt, Qt::NoButton, mods(step));
            } else if (kind == u'm') {
                // Moves are only horizontal: "m3.01" goes to (pressedAt.x + 3.01, pressedAt.y),
                // with the button held and no modifiers.
                mouse(QEvent::MouseMove, pressedAt + QPointF(arg.toDouble(), 0), Qt::LeftButton,
                      {});
            } else if (kind == u'u') {
                // The release goes back to the press point, whatever moves came before it.
                mouse(QEvent::MouseButtonRelease, pressedAt, Qt::NoButton, mods(step));
            } else if (kind == u'r') {
                // The context menu event takes an integer point, so the cell centre is rounded.
                const QPoint p = centre(arg.toInt()).toPoint();
                QContextMenuEvent event(QContextMenuEvent::Mouse, p,
                                        grid.viewport()->mapToGlobal(p));
                QCoreApplication::sendEvent(grid.viewport(), &event);
            } else {
                qFatal("bad step");
            }
        }
    }

    // Keeps the order of the payload, which the drag and menu expectations compare exactly.
    QList<int> rows(const QList<QUrl>& urls) const {
        QList<int> out;
        for (const QUrl& u : urls) out << model.rowOf(u);
        return out;
    }

    QList<int> selectedRows() const {
        QList<int> out;
        for (const QUrl& u : sel.urls()) out << model.rowOf(u);
        // Sorted, so the selection is compared regardless of the order the selection holds its
        // URLs in.
        std::sort(out.begin(), out.end());
        return out;
    }
};

using Rows = QList<int>;

}  // namespace

class TestCellMouse : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each row gives a script, the selection after it, the payload of the one expected drag, every
    // activated row in emission order, and the payload of the one expected menu.
    void gestures_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<Rows>("dragged");  // the one drag's rows; empty: no drag
        QTest::addColumn<Rows>("opened");
        QTest::addColumn<Rows>("menu");  // the menu's rows; empty: no menu

        QTest::newRow("press on unselected selects it alone")
            << "c0 d3" << Rows{3} << Rows{} << Rows{} << Rows{};
        QTest::newRow("press on one of several keeps them")
            << "c0 c2+ d1" << Rows{0, 1, 2} << Rows{} << Rows{} << Rows{};
        // A press on a selected cell only keeps the selection. The plain release that follows,
        // with no drag, reduces the selection to that cell.
        QTest::newRow("its release reduces them")
            << "c0 c2+ d1 u" << Rows{1} << Rows{} << Rows{} << Rows{};
        QTest::newRow("drag from one of several carries all")
            << "c0 c2+ d1 m4 u" << Rows{0, 1, 2} << Rows{0, 1, 2} << Rows{} << Rows{};
        QTest::newRow("drag from unselected carries it alone")
            << "c0 c2+ d5 m4 u" << Rows{5} << Rows{5} << Rows{} << Rows{};
        // The drag threshold is strict: a move of 3 points stays a click, and 3.01 starts a drag.
        QTest::newRow("exactly 3 points is no drag")
            << "d2 m3 u" << Rows{2} << Rows{} << Rows{} << Rows{};
        QTest::newRow("3.01 points is a drag")
            << "d2 m3.01" << Rows{2} << Rows{2} << Rows{} << Rows{};
        QTest::newRow("one press, one drag; its release keeps the selection")
            << "c0 c2+ d1 m4 m9 m20 u" << Rows{0, 1, 2} << Rows{0, 1, 2} << Rows{} << Rows{};
        QTest::newRow("control toggles off, release changes nothing")
            << "c0 c2+ d1^ u^" << Rows{0, 2} << Rows{} << Rows{} << Rows{};
        QTest::newRow("control-press on selected drags it alone")
            << "c0 c2+ d1^ m4" << Rows{0, 2} << Rows{1} << Rows{} << Rows{};
        // The click order is 6, 1, 3, but the payload lists 1, 3, 6, the order in which the rows
        // are displayed.
        QTest::newRow("control-press on unselected adds and drags all in display order")
            << "c6 c1^ d3^ m4" << Rows{1, 3, 6} << Rows{1, 3, 6} << Rows{} << Rows{};
        QTest::newRow("shift-press ranges, release changes nothing")
            << "c1 d3+ u+" << Rows{1, 2, 3} << Rows{} << Rows{} << Rows{};
        QTest::newRow("release with a modifier never reduces")
            << "c0 c2+ d1 u^" << Rows{0, 1, 2} << Rows{} << Rows{} << Rows{};
        QTest::newRow("double click opens and keeps the selection")
            << "c0 c2+ D1 u" << Rows{0, 1, 2} << Rows{} << Rows{1} << Rows{};
        QTest::newRow("plain double click on a file")
            << "c4 D4 u" << Rows{4} << Rows{} << Rows{4} << Rows{};
        QTest::newRow("press between cells does nothing, nor its drag")
            << "c3 dG m10 u" << Rows{3} << Rows{} << Rows{} << Rows{};
        QTest::newRow("a press between cells replaces an earlier press")
            << "c0 c2+ d1 dG m10 u" << Rows{0, 1, 2} << Rows{} << Rows{} << Rows{};
        QTest::newRow("right click on unselected selects it alone")
            << "c0 c2+ r5" << Rows{5} << Rows{} << Rows{} << Rows{5};
        QTest::newRow("right click on one of several acts on all")
            << "c0 c2+ r1" << Rows{0, 1, 2} << Rows{} << Rows{} << Rows{0, 1, 2};
    }

    void gestures() {
        QFETCH(QString, script);
        QFETCH(Rows, selected);
        QFETCH(Rows, dragged);
        QFETCH(Rows, opened);
        QFETCH(Rows, menu);
        Surface s;
        s.run(script);
        QCOMPARE(s.selectedRows(), selected);
        QCOMPARE(s.drags.count(), dragged.isEmpty() ? 0 : 1);
        // The first argument of the drag signal is a QList<QUrl>. It is mapped to rows, keeping
        // its order.
        if (!dragged.isEmpty()) QCOMPARE(s.rows(s.drags.at(0).at(0).value<QList<QUrl>>()), dragged);
        Rows openedRows;
        // Every activation is collected, so a second unexpected emission would fail the
        // comparison.
        for (const auto& call : s.opens) openedRows << s.model.rowOf(call.at(0).toUrl());
        QCOMPARE(openedRows, opened);
        QCOMPARE(s.menus.count(), menu.isEmpty() ? 0 : 1);
        if (!menu.isEmpty()) QCOMPARE(s.rows(s.menus.at(0).at(0).value<QList<QUrl>>()), menu);
    }

    // The second argument of the drag signal is the point where the drag starts. After "d2 m7"
    // that is the moved pointer, the centre of row 2 plus 7 points, not the press point.
    void dragLeavesFromThePointer() {
        Surface s;
        s.run(QStringLiteral("d2 m7"));
        QCOMPARE(s.drags.count(), 1);
        QCOMPARE(s.drags.at(0).at(1).toPoint(), (s.centre(2) + QPointF(7, 0)).toPoint());
    }
};

QTEST_MAIN(TestCellMouse)
#include "tst_cell_mouse.moc"

/*
 * Checks that ClosureMenuItem::add appends exactly one action with the given text, enabled and
 * with no shortcut, and that triggering it runs the closure once. It also checks that the item
 * holds whatever its closure captures until the menu frees it.
 */
#include <QMenu>
#include <QtTest>
#include <memory>

#include "ui/tray/closure_menu_item.h"

class TestClosureMenuItem : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void choosingRunsTheClosureOnce() {
        QMenu menu;
        int runs = 0;
        ClosureMenuItem* item = ClosureMenuItem::add(menu, QStringLiteral("열기"), [&] { ++runs; });
        QCOMPARE(menu.actions(), QList<QAction*>{item});
        QCOMPARE(item->text(), QStringLiteral("열기"));
        QVERIFY(item->isEnabled());
        QVERIFY(item->shortcut().isEmpty());
        item->trigger();
        QCOMPARE(runs, 1);
    }

    void itemOwnsWhatItsClosureCaptures() {
        auto captured = std::make_shared<int>(7);
        std::weak_ptr<int> watch = captured;
        {
            QMenu menu;
            ClosureMenuItem::add(menu, QStringLiteral("종료"), [captured] { (void)*captured; });
            // Once the local shared pointer is reset, only the closure's copy keeps the int alive.
            captured.reset();
            QVERIFY(!watch.expired());
            // A menu that is cleared for rebuilding frees its items and their captures.
            menu.clear();
            QVERIFY(watch.expired());
        }
    }
};

QTEST_MAIN(TestClosureMenuItem)
#include "tst_closure_menu_item.moc"

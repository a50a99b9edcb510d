/*
 * Drives the Selection model with scripted clicks over a fixed display order of file URLs, then
 * checks the selected set, the anchor, how often `urlsChanged` fires, and what `targets` returns
 * for a clicked URL. The helpers map small integers to local-file URLs, so expected results can be
 * written as lists of positions. `run` turns a script into click, clear and order-editing calls.
 * Every test calls `setOrder` before clicking, because shift ranges and targets are measured
 * against the display order.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/library/selection.h"

namespace {

// Each position maps to its own local-file URL, for example 3 becomes /shots/3.png. The same
// integer always builds an equal QUrl, which the set and list comparisons depend on.
QUrl u(int i) {
    return QUrl::fromLocalFile(QStringLiteral("/shots/%1.png").arg(i));
}

QList<QUrl> urlsOf(const QList<int>& positions) {
    QList<QUrl> out;
    for (int p : positions) out << u(p);
    return out;
}

// Only positions 0 to 19 are scanned, so a URL built from a larger number would be dropped from
// the result. Scanning in ascending order gives a sorted list whatever the QSet's iteration order,
// so it can be compared with a literal list.
QList<int> positionsOf(const QSet<QUrl>& urls) {
    QList<int> out;
    for (int i = 0; i < 20; ++i)
        if (urls.contains(u(i))) out << i;
    return out;
}

// Runs a script of space-separated steps: "3" plain click, "s3" shift, "c3" command,
// "sc3" both, "x" clear, "d3" drops position 3 from the order.
void run(Selection& sel, const QString& script) {
    // SkipEmptyParts turns an empty script into no calls at all, which the "nothing selected"
    // targets row relies on.
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"x") {
            sel.clear();
            continue;
        }
        // A "d" step rewrites only the display order, not the selection. It models a URL that is
        // filtered out of view while it may still be selected or be the anchor.
        if (step.startsWith(u'd')) {
            QList<QUrl> order = sel.order();
            order.removeAll(u(step.mid(1).toInt()));
            sel.setOrder(order);
            continue;
        }
        // Leading letters are modifiers and the rest is the position. For "sc6" the loop sets
        // Shift, then Command, and stops at i = 2, so the click goes to u(6). Letters other than s
        // and c are skipped.
        Selection::Flags flags;
        qsizetype i = 0;
        for (; i < step.size() && step.at(i).isLetter(); ++i) {
            if (step.at(i) == u's') flags |= Selection::Shift;
            if (step.at(i) == u'c') flags |= Selection::Command;
        }
        sel.click(u(step.mid(i).toInt()), flags);
    }
}

}  // namespace

class TestSelection : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void click_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("anchor");  // -1: none

        QTest::newRow("plain click") << "4" << QList<int>{4} << 4;
        QTest::newRow("plain click replaces a range") << "2 s6 8" << QList<int>{8} << 8;
        QTest::newRow("plain click after toggles") << "c1 c3 c5 3" << QList<int>{3} << 3;
        QTest::newRow("command adds") << "2 c5" << QList<int>{2, 5} << 5;
        QTest::newRow("command removes and anchors") << "2 c5 c2" << QList<int>{5} << 2;
        // Plain 2 selects {2}, c5 adds 5, c2 removes 2 but moves the anchor to it, and s4 then
        // replaces the selection with the run 2..4 measured from that unselected anchor.
        QTest::newRow("shift ranges from a removed anchor")
            << "2 c5 c2 s4" << QList<int>{2, 3, 4} << 2;
        QTest::newRow("shift without anchor is plain") << "s5" << QList<int>{5} << 5;
        QTest::newRow("shift after clear is plain") << "2 x s5" << QList<int>{5} << 5;
        QTest::newRow("shift with anchor filtered away is plain")
            << "2 d2 s5" << QList<int>{5} << 5;
        QTest::newRow("shift on a url not shown is plain") << "2 d5 s5" << QList<int>{5} << 5;
        QTest::newRow("shift below") << "2 s5" << QList<int>{2, 3, 4, 5} << 2;
        QTest::newRow("shift above") << "5 s2" << QList<int>{2, 3, 4, 5} << 5;
        QTest::newRow("second shift ranges from the same anchor")
            << "2 s5 s3" << QList<int>{2, 3} << 2;
        QTest::newRow("shift on the anchor itself") << "4 s7 s4" << QList<int>{4} << 4;
        // After 0, c9 and c3 the set is {0,3,9}, anchored at 3. Shift-command adds the run 3..6
        // and keeps 0 and 9, and the anchor stays at 3.
        QTest::newRow("shift-command adds the run")
            << "0 c9 c3 sc6" << QList<int>{0, 3, 4, 5, 6, 9} << 3;
        QTest::newRow("shift-command keeps what is outside the run")
            << "8 c1 sc3" << QList<int>{1, 2, 3, 8} << 1;
        QTest::newRow("shift-command without anchor toggles") << "sc4" << QList<int>{4} << 4;
        // After the clear, c4 and c6 give {4,6} anchored at 6. d6 takes the anchor out of the
        // order, so sc4 falls back to toggling 4 off, which leaves {6} and moves the anchor to 4.
        QTest::newRow("shift-command with the anchor filtered away toggles")
            << "4 x c4 c6 d6 sc4" << QList<int>{6} << 4;
        QTest::newRow("clear") << "1 s4 x" << QList<int>{} << -1;
    }

    void click() {
        QFETCH(QString, script);
        QFETCH(QList<int>, selected);
        QFETCH(int, anchor);

        Selection sel;
        // Ten positions in display order; every range in the rows above is a span of this order.
        sel.setOrder(urlsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        run(sel, script);
        QCOMPARE(positionsOf(sel.urls()), selected);
        if (anchor < 0)
            QVERIFY(!sel.anchor());
        else
            QCOMPARE(sel.anchor(), std::optional<QUrl>(u(anchor)));
    }

    void eachClickPublishesOnce_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("plain") << "3";
        QTest::newRow("plain on the selected url") << "3 3";
        QTest::newRow("command") << "3 c5";
        QTest::newRow("shift") << "3 s5";
        QTest::newRow("shift-command") << "3 sc5";
        QTest::newRow("clear") << "3 x";
        QTest::newRow("clear when empty") << "x";
    }

    // Every step but the last runs before the spy is attached, so only the final step is counted.
    // The rows "3 3" and "x" show that one signal fires even when the set does not change.
    void eachClickPublishesOnce() {
        QFETCH(QString, script);
        Selection sel;
        sel.setOrder(urlsOf({0, 1, 2, 3, 4, 5, 6}));
        // This split keeps empty parts, so a one-step script gives an empty prefix, which `run`
        // treats as nothing.
        const QStringList steps = script.split(u' ');
        run(sel, steps.mid(0, steps.size() - 1).join(u' '));
        QSignalSpy spy(&sel, &Selection::urlsChanged);
        run(sel, steps.last());
        QCOMPARE(spy.count(), 1);
    }

    // Setting the order emits nothing, while every setUrls call emits, even the same empty set
    // twice.
    void orderIsSilentUrlsAlwaysPublish() {
        Selection sel;
        QSignalSpy spy(&sel, &Selection::urlsChanged);
        sel.setOrder(urlsOf({0, 1, 2}));
        QCOMPARE(spy.count(), 0);
        sel.setUrls({});
        sel.setUrls({});
        QCOMPARE(spy.count(), 2);
    }

    void targets_data() {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<int>>("expected");

        const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("unselected url while ten others are selected")
            << all << "0 s9" << 11 << QList<int>{11};
        QTest::newRow("the only selected url") << all << "4" << 4 << QList<int>{4};
        // The script selects {9,1,6,3}. Clicking the selected 6 returns every shown selected URL
        // in this display order: 3, 1, 9, 6.
        QTest::newRow("one of several, in display order")
            << QList<int>{3, 1, 4, 0, 5, 9, 2, 6} << "9 c1 c6 c3" << 6 << QList<int>{3, 1, 9, 6};
        QTest::newRow("selected urls no longer shown are left out")
            << all << "2 c5 c7 d5" << 7 << QList<int>{2, 7};
        // Both selected URLs were removed from the order, so clicking 5 returns nothing, although
        // 5 is still selected.
        QTest::newRow("several selected, none shown") << all << "2 c5 d2 d5" << 5 << QList<int>{};
        QTest::newRow("nothing selected") << all << "" << 3 << QList<int>{3};
    }

    void targets() {
        QFETCH(QList<int>, order);
        QFETCH(QString, script);
        QFETCH(int, clicked);
        QFETCH(QList<int>, expected);

        Selection sel;
        sel.setOrder(urlsOf(order));
        run(sel, script);
        // Snapshots of the set and the anchor, plus the spy, check that `targets` is a pure query:
        // it changes neither and emits nothing.
        const QSet<QUrl> before = sel.urls();
        const std::optional<QUrl> anchor = sel.anchor();
        QSignalSpy spy(&sel, &Selection::urlsChanged);
        QCOMPARE(sel.targets(u(clicked)), urlsOf(expected));
        QCOMPARE(sel.urls(), before);
        QCOMPARE(sel.anchor(), anchor);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"

/*
 * Checks that HiddenRelease runs its callback once each time the watched widget is hidden and
 * stays hidden, and never while the widget is shown.
 */
#include <QTest>
#include <QWidget>

#include "ui/panel/hidden_release.h"

class TstHiddenRelease : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Released once per stay out of sight, not while shown.
    void releasedAfterStayingHidden() {
        QWidget panel;
        int released = 0;
        // The callback counts its runs, and the test then checks how many times it has run after
        // each show and hide.
        new HiddenRelease(&panel, 300, [&] { ++released; });
        panel.show();
        QCOMPARE(released, 0);
        panel.hide();
        // QTRY_COMPARE_WITH_TIMEOUT spins the event loop until the count matches, so the release
        // may come late but must come.
        QTRY_COMPARE_WITH_TIMEOUT(released, 1, 10000);
        panel.show();
        panel.hide();
        QTRY_COMPARE_WITH_TIMEOUT(released, 2, 10000);
    }
};

QTEST_MAIN(TstHiddenRelease)
#include "tst_hidden_release.moc"

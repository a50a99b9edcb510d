// The tray icon's drawing and the new-shot dot's animation, and how the launch
// wiring drives them from the library's flag.
#include <sys/stat.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "support/library_fixture.h"
#include "support/shot_files.h"
#include "ui/tray/app_delegate.h"
#include "ui/tray/fill_animation.h"
#include "ui/tray/status_icon.h"
#include "ui/tray/status_item.h"

namespace {

QImage render(double fill, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    StatusIcon::paint(p, QRectF(0, 0, side, side), fill, Qt::black);
    return image;
}

bool dark(const QImage& image, double x, double y) {
    return qGray(image.pixel(int(x), int(y))) < 128;
}

}  // namespace

class TstStatusItem : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void iconDrawing_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("dot");
        QTest::newRow("1x empty") << 18 << 0.0 << false;
        QTest::newRow("1x nearly empty") << 18 << 0.01 << false;
        QTest::newRow("1x full") << 18 << 1.0 << true;
        QTest::newRow("2x empty") << 36 << 0.0 << false;
        QTest::newRow("2x full") << 36 << 1.0 << true;
        QTest::newRow("3x half") << 54 << 0.5 << true;
    }

    void iconDrawing() {
        QFETCH(int, side);
        QFETCH(double, fill);
        QFETCH(bool, dot);
        const QImage image = render(fill, side);
        const double s = side / 18.0;
        const double c = side / 2.0;
        // The ring: 13 points across, so its stroke crosses 6.5 points from the centre.
        QVERIFY(dark(image, c + 6.5 * s - 0.5, c));
        QVERIFY(dark(image, c, c - 6.5 * s));
        // Outside the ring and between ring and dot stays clear.
        QVERIFY(!dark(image, 0.5, 0.5));
        QVERIFY(!dark(image, c + 5.4 * s, c));
        QCOMPARE(dark(image, c, c), dot);
        if (dot) {
            const double r = fill * 4.5 * s;
            QVERIFY(dark(image, c + r * 0.7, c));
            QVERIFY(!dark(image, c + r + 0.8 * s, c));
        }
    }

    // With an outline the ring and the dot show on a bar of either colour: the
    // outline on both sides of the ring's stroke and around the dot, the bar beyond.
    void outlineRingsRingAndDot_data() {
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<double>("fill");
        QTest::newRow("black bar, no dot") << QColor(Qt::black) << 0.0;
        QTest::newRow("black bar, dot") << QColor(Qt::black) << 1.0;
        QTest::newRow("white bar, no dot") << QColor(Qt::white) << 0.0;
        QTest::newRow("white bar, dot") << QColor(Qt::white) << 1.0;
    }
    void outlineRingsRingAndDot() {
        QFETCH(QColor, bar);
        QFETCH(double, fill);
        constexpr int side = 36;
        const double s = side / 18.0;
        const double c = side / 2.0;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(bar);
        QPainter p(&image);
        StatusIcon::paint(p, QRectF(0, 0, side, side), fill, Qt::white, Qt::black);
        p.end();
        const auto grey = [&](double x, double y) { return qGray(image.pixel(int(x), int(y))); };
        QVERIFY(grey(c + 6.5 * s - 0.5, c) > 200);          // the ring
        QVERIFY(grey(c + 7.8 * s, c) < 60);                 // its outline, outside
        QVERIFY(grey(c + 5.1 * s, c) < 60);                 // and inside
        QCOMPARE(image.pixelColor(0, 0).rgb(), bar.rgb());  // the bar around
        if (fill > 0) {
            QVERIFY(grey(c, c) > 200);                     // the dot
            QVERIFY(grey(c + 4.5 * s + 0.5 * s, c) < 60);  // its outline
        } else {
            QCOMPARE(QColor(image.pixel(int(c), int(c))).rgb(), bar.rgb());
        }
    }

    void animationEaseOutReachesTarget() {
        FillAnimation a;
        QList<double> seen;
        connect(&a, &FillAnimation::filled, this, [&](double f) { seen << f; });
        a.animateTo(1);
        QVERIFY(a.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!a.isRunning(), 3000);
        QCOMPARE(a.fill(), 1.0);
        QCOMPARE(seen.last(), 1.0);
        QVERIFY(seen.size() >= 2);
        for (qsizetype i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
    }

    void animationReversesFromWhereItIs() {
        // Turned round at its first step, wherever the clock put that step: a stalled
        // machine may reach 1 at once, and then there is no middle to turn from.
        FillAnimation a;
        double reversedAt = -1;
        QList<double> seen;
        connect(&a, &FillAnimation::filled, this, [&](double f) {
            if (reversedAt < 0) {
                reversedAt = f;
                a.animateTo(0);
            } else {
                seen << f;
            }
        });
        for (int attempt = 0; attempt < 10 && !(reversedAt > 0 && reversedAt < 1); ++attempt) {
            reversedAt = -1;
            seen.clear();
            a.animateTo(1);
            QTRY_VERIFY_WITH_TIMEOUT(reversedAt >= 0 && !a.isRunning(), 3000);
        }
        QVERIFY2(reversedAt > 0 && reversedAt < 1, qPrintable(QString::number(reversedAt)));
        QCOMPARE(a.fill(), 0.0);
        QVERIFY(!seen.isEmpty());
        QVERIFY(seen.first() <= reversedAt);
        for (qsizetype i = 1; i < seen.size(); ++i) QVERIFY(seen[i] <= seen[i - 1]);
    }

    void noAnimationToWhereItIs() {
        FillAnimation a;
        QSignalSpy spy(&a, &FillAnimation::filled);
        a.animateTo(0.0005);
        QVERIFY(!a.isRunning());
        QCOMPARE(spy.size(), 0);
    }

    // Launch: the flag's current value arrives once and leaves the ring empty; a
    // newer file raises the dot on a later turn of the loop; showing the panel
    // takes it away again.
    void launchWiringDrivesTheDot() {
        LibraryFixture f;
        Library& library = f.library;
        QVERIFY(ShotFiles::write(f.path(QStringLiteral("first.png"))));
        AppDelegate delegate(library, f.settings, f.store, nullptr);
        delegate.applicationDidFinishLaunching();
        // Offscreen has no tray, so the launch would show the panel soon; hidden
        // now, it stays hidden, and the dot is about a hidden panel.
        delegate.hidePanel();
        StatusItem* item = delegate.statusItem();
        QVERIFY(item);
        QSignalSpy published(&library, &Library::shotsChanged);
        QTRY_COMPARE(published.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!item->isAnimating());
        QCOMPARE(item->fill(), 0.0);

        // A file with a later birth time than the first.
        const double first = library.shots().first().date;
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() / 1000.0 > first + 0.01, 2000);
        QVERIFY(ShotFiles::write(f.path(QStringLiteral("second.png"))));
        // The icon does not move within the emission itself, only on a later turn.
        bool animatingAtEmission = true;
        connect(&library, &Library::hasNewChanged, this,
                [&] { animatingAtEmission = item->isAnimating(); });
        library.rescan(false);
        QSignalSpy flag(&library, &Library::hasNewChanged);
        QTRY_COMPARE(flag.size(), 1);
        QVERIFY(library.hasNew());
        QVERIFY(!animatingAtEmission);
        QTRY_COMPARE_WITH_TIMEOUT(item->fill(), 1.0, 3000);

        delegate.show();
        QVERIFY(!library.hasNew());
        QTRY_COMPARE_WITH_TIMEOUT(item->fill(), 0.0, 3000);
        QVERIFY(!item->isAnimating());

        // Arriving while the panel is shown, a file is seen: no dot, now or later.
        const auto newer = [&](const QString& name) {
            const double top = library.shots().first().date;
            QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() / 1000.0 > top + 0.01,
                                     2000);
            QVERIFY(ShotFiles::write(f.path(name)));
            const int before = int(published.size());
            library.rescan(false);
            QTRY_COMPARE(published.size(), before + 1);
            QCOMPARE(library.shots().first().name(), name.chopped(4));
            QCoreApplication::processEvents();
        };
        newer(QStringLiteral("third.png"));
        QVERIFY(!library.hasNew());
        QVERIFY(!item->isAnimating());
        QCOMPARE(item->fill(), 0.0);
        delegate.hidePanel();
        QVERIFY(!library.hasNew());
        QCOMPARE(item->fill(), 0.0);

        newer(QStringLiteral("fourth.png"));
        QVERIFY(library.hasNew());
        QTRY_COMPARE_WITH_TIMEOUT(item->fill(), 1.0, 3000);
    }
};

QTEST_MAIN(TstStatusItem)
#include "tst_status_item.moc"

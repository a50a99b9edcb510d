/*
 * Rendering tests for ShotCell, the delegate that paints one grid cell. The fixture holds a
 * temporary folder of generated PNGs, an undecodable file and a fake movie, a ShotListModel over
 * them, and the CellPictures and CellChrome the cell paints with. render() mimics the grid: it
 * prepares the cell's picture (and asks for a movie's duration), then paints into a transparent
 * image with a margin all round. Pixel probes then check the selection border, whole-picture
 * fitting, rounded corners, the play mark and the badge at 1x and 2x. Further tests cover failed
 * decodes being retried only after leaving the screen, and the tooltip text.
 */
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QtTest>

#include "core/previews/thumbs.h"
#include "ui/grid/cell_chrome.h"
#include "ui/grid/cell_pictures.h"
#include "ui/grid/shot_cell.h"
#include "ui/grid/shot_list_model.h"
#include "ui/grid/tip_text.h"

namespace {

// A 200 by 125 cell is 1.6:1, the same ratio as full.png, and the margin leaves room to prove that
// nothing is painted outside the cell.
constexpr int kMargin = 10;
constexpr int kW = 200;
constexpr int kH = 125;
// Set as the palette's Highlight, so the selection border is probed for this colour.
const QColor kAccent(0, 122, 255);
const QColor kRed(220, 20, 20);

QPalette testPalette() {
    QPalette pal;
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Highlight, kAccent);
    return pal;
}

// Requires alpha above 230 and each channel within tolerance, because anti-aliasing and blending
// rule out exact matches.
bool near(QRgb px, const QColor& c, int tolerance = 40) {
    return qAlpha(px) > 230 && qAbs(qRed(px) - c.red()) < tolerance &&
           qAbs(qGreen(px) - c.green()) < tolerance && qAbs(qBlue(px) - c.blue()) < tolerance;
}

// The faint background alone: mostly see-through, nothing of the picture.
bool faint(QRgb px) {
    // An alpha of 0 would mean nothing was painted, so a small positive alpha proves the
    // background alone is there.
    return qAlpha(px) > 0 && qAlpha(px) < 40;
}

}  // namespace

class TestShotCell : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declaration order matters: pictures_ and cell_ take references to members declared before
    // them, which C++ constructs first.
    ShotListModel model_;
    CellPictures pictures_{model_};
    CellChrome chrome_;
    ShotCell cell_{pictures_, chrome_};

    Shot shotOf(const QString& name) const {
        // Every shot gets the same date, so only the file name tells them apart.
        return Shot{QUrl::fromLocalFile(dir_.filePath(name)), 1.7e9};
    }

    void writePng(const QString& name, QSize size, const QColor& color) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        QVERIFY(img.save(dir_.filePath(name)));
    }

    int row(const QString& name) const { return model_.rowOf(shotOf(name).url); }

    // Paints the cell of `name` at (kMargin, kMargin) into a transparent image,
    // with what the grid makes ready for it first.
    QImage render(const QString& name, bool selected, qreal dpr = 1) {
        pictures_.prepare(row(name), QSize(kW, kH), dpr);
        // Only movies get a duration request, as in the grid; movieMarks relies on a screenshot
        // never having one.
        if (model_.shot(row(name)).isVideo()) model_.requestDuration(row(name));
        // The image is dpr times larger in pixels, but setDevicePixelRatio makes the painter work
        // in logical points, so one set of coordinates tests both 1x and 2x.
        QImage img(QSize(kW + 2 * kMargin, kH + 2 * kMargin) * dpr,
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QStyleOptionViewItem option;
        option.rect = QRect(kMargin, kMargin, kW, kH);
        option.palette = testPalette();
        option.state = QStyle::State_Enabled;
        if (selected) option.state |= QStyle::State_Selected;
        cell_.paint(&p, option, model_.index(row(name)));
        return img;
    }

    // The pixel at logical point (x, y) of the rendered image.
    static QRgb at(const QImage& img, qreal x, qreal y) {
        const qreal dpr = img.devicePixelRatio();
        // Converts logical points to device pixels by truncation: at 2x, (10.5, 72.5) reads pixel
        // (21, 145).
        return img.pixel(int(x * dpr), int(y * dpr));
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writePng("full.png", {320, 200}, kRed);  // 1.6 : 1, like the cell
        // The tall and wide pictures cannot fill a 1.6:1 cell, so each leaves background bands on
        // two sides.
        writePng("tall.png", {50, 400}, kRed);
        writePng("wide.png", {800, 50}, kRed);
        writePng("black.png", {320, 200}, Qt::black);
        // A .png name over plain text, which cannot decode, to test the failure path.
        QFile broken(dir_.filePath("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture here");
        broken.close();
        QFile movie(dir_.filePath("clip.mov"));
        QVERIFY(movie.open(QIODevice::WriteOnly));
        movie.write("no movie here");
        movie.close();

        QList<Shot> shots;
        for (const char* n :
             {"full.png", "tall.png", "wide.png", "black.png", "broken.png", "clip.mov"})
            shots << shotOf(n);
        model_.setShots(shots);
        // The first paint asks for each preview; wait until they are cached.
        for (const Shot& s : shots) render(s.fileName(), false);
        // Only the four decodable pictures are waited for.
        for (const char* n : {"full.png", "tall.png", "wide.png", "black.png"})
            QTRY_VERIFY(!Thumbs::cached(shotOf(n).url).isNull());
    }

    void selectedBorder_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void selectedBorder() {
        QFETCH(qreal, dpr);
        const QImage plain = render("full.png", false, dpr);
        const QImage marked = render("full.png", true, dpr);
        const qreal midY = kMargin + kH / 2.0;

        // An accent border 3 wide inside the cell's edge, on every side.
        for (qreal inset : {0.5, 2.5}) {
            QVERIFY(near(at(marked, kMargin + inset, midY), kAccent));
            QVERIFY(near(at(marked, kMargin + kW - inset, midY), kAccent));
            QVERIFY(near(at(marked, kMargin + kW / 2.0, kMargin + inset), kAccent));
            QVERIFY(near(at(marked, kMargin + kW / 2.0, kMargin + kH - inset), kAccent));
        }
        // Just inside the 3-wide border the picture shows through, and an unselected cell has no
        // border at its edge.
        QVERIFY(near(at(marked, kMargin + 3.5, midY), kRed));
        QVERIFY(near(at(plain, kMargin + 0.5, midY), kRed));

        // The same size either way: nothing outside the cell, same inside.
        for (const QImage* img : {&plain, &marked}) {
            // Half a point outside each edge stays fully transparent in both images, so the border
            // is drawn inward and never grows the cell.
            QCOMPARE(qAlpha(at(*img, kMargin - 0.5, midY)), 0);
            QCOMPARE(qAlpha(at(*img, kMargin + kW + 0.5, midY)), 0);
            QCOMPARE(qAlpha(at(*img, kMargin + kW / 2.0, kMargin - 0.5)), 0);
            QCOMPARE(qAlpha(at(*img, kMargin + kW / 2.0, kMargin + kH + 0.5)), 0);
        }
        QCOMPARE(at(marked, kMargin + kW / 2.0, midY), at(plain, kMargin + kW / 2.0, midY));

        // The corners are rounded off, picture and all.
        QVERIFY(qAlpha(at(plain, kMargin + 0.5, kMargin + 0.5)) < 60);
        QVERIFY(qAlpha(at(marked, kMargin + 0.5, kMargin + 0.5)) < 60);
    }

    void pictureIsFittedWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("background");
        QTest::addColumn<QPointF>("picture");
        const qreal cx = kMargin + kW / 2.0, cy = kMargin + kH / 2.0;
        // tall.png (50x400), fitted whole into 200x125, scales by 0.3125 to about 16 wide and is
        // centred, so 20 in from either side is background; 2 below the top shows that it reaches
        // the top edge.
        QTest::newRow("tall: background left")
            << "tall.png" << QPointF(kMargin + 20, cy) << QPointF(cx, cy);
        QTest::newRow("tall: background right")
            << "tall.png" << QPointF(kMargin + kW - 20, cy) << QPointF(cx, kMargin + 2);
        QTest::newRow("wide: background above")
            << "wide.png" << QPointF(cx, kMargin + 20) << QPointF(cx, cy);
        // wide.png (800x50) scales by 0.25 to 200x12.5, leaving bands above and below, and 2 in
        // from the left shows that it reaches the side.
        QTest::newRow("wide: background below")
            << "wide.png" << QPointF(cx, kMargin + kH - 20) << QPointF(kMargin + 2, cy);
    }

    void pictureIsFittedWhole() {
        QFETCH(QString, name);
        QFETCH(QPointF, background);
        QFETCH(QPointF, picture);
        // Both ratios must give the same result, since fitting works in logical points.
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(name, false, dpr);
            QVERIFY(faint(at(img, background.x(), background.y())));
            QVERIFY(near(at(img, picture.x(), picture.y()), kRed));
        }
    }

    void movieMarks() {
        const qreal cx = kMargin + kW / 2.0, cy = kMargin + kH / 2.0;
        // 8 points in from the cell's right and bottom edges, where the duration badge is drawn.
        const QPointF badge(kMargin + kW - 5 - 3, kMargin + kH - 5 - 3);

        // A screenshot: no play mark, no badge, and no duration ever asked for.
        const QImage shot = render("black.png", false);
        QVERIFY(near(at(shot, cx, cy), Qt::black));
        QVERIFY(near(at(shot, badge.x(), badge.y()), Qt::black));
        QVERIFY(model_.state(row("black.png")).duration.isEmpty());
        QVERIFY(!model_.state(row("black.png")).durationLoading);

        // A movie without a picture: the play mark at once, the badge once its
        // duration text has arrived (an unreadable movie gives 0:00).
        QSignalSpy changed(&model_, &ShotListModel::dataChanged);
        const QImage first = render("clip.mov", false);
        // One point left of centre lies on the white play mark.
        QVERIFY(near(at(first, cx - 1, cy), Qt::white));
        // The duration may already have come from the fixture's first render, so the wait for the
        // badge runs only while it is still empty.
        if (model_.state(row("clip.mov")).duration.isEmpty()) {
            QVERIFY(faint(at(first, badge.x(), badge.y())));
            QTRY_VERIFY(!model_.state(row("clip.mov")).duration.isEmpty());
            QVERIFY(!changed.isEmpty());
        }
        QCOMPARE(model_.state(row("clip.mov")).duration, QStringLiteral("0:00"));
        const QImage later = render("clip.mov", false);
        const QRgb px = at(later, badge.x(), badge.y());
        // Once the duration text has come, the badge is fairly opaque and dark.
        QVERIFY(qAlpha(px) > 120 && qRed(px) < 40);
        QVERIFY(near(at(later, cx - 1, cy), Qt::white));
        // The play mark casts a soft shadow just outside it.
        const QRgb shade = at(later, cx - 9, cy);
        // Nine points left of centre, just outside the mark, is more opaque than plain background
        // 20 in from the left edge.
        QVERIFY(qAlpha(shade) > qAlpha(at(later, kMargin + 20, cy)));
    }

    void undecodableFileShowsBackgroundAndIsNotAskedAgain() {
        const QImage img = render("broken.png", false);
        QVERIFY(faint(at(img, kMargin + kW / 2.0, kMargin + kH / 2.0)));
        QTRY_VERIFY(model_.state(row("broken.png")).thumbFailed);
        render("broken.png", false);
        // After a failure, painting again does not start another load.
        QVERIFY(!model_.state(row("broken.png")).thumbLoading);
        // Once off screen and back, it is asked for again.
        model_.onScreen({row("full.png")});
        QVERIFY(!model_.state(row("broken.png")).thumbFailed);
        render("broken.png", false);
        // The next paint asks again, and the bad file fails again.
        QVERIFY(model_.state(row("broken.png")).thumbLoading);
        QTRY_VERIFY(model_.state(row("broken.png")).thumbFailed);
    }

    void tip() {
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        // The date comes from a local QDateTime in whole seconds, so the tip shows that same local
        // time back.
        const Shot s{QUrl::fromLocalFile("/tmp/some dir/Shot 1.png"),
                     double(when.toSecsSinceEpoch())};
        QCOMPARE(TipText::of(s), QStringLiteral("Shot 1.png\n2024-03-05 14:07:09"));
        const QDateTime evening(QDate(2023, 12, 31), QTime(23, 59, 58));
        const Shot m{QUrl::fromLocalFile("/x/화면 기록.mov"),
                     double(evening.toSecsSinceEpoch()) + 0.75};
        QCOMPARE(TipText::of(m), QStringLiteral("화면 기록.mov\n2023-12-31 23:59:58"));
        // The model's tooltip role must give the same text as TipText.
        QCOMPARE(model_.data(model_.index(row("full.png")), Qt::ToolTipRole).toString(),
                 TipText::of(shotOf("full.png")));
    }
};

// A full QApplication, unlike the GUI-less tests, because the delegate and its style option belong
// to Qt Widgets.
QTEST_MAIN(TestShotCell)
#include "tst_shot_cell.moc"

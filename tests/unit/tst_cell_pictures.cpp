#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "ui/grid/cell_pictures.h"
#include "ui/grid/shot_list_model.h"

namespace {

QList<Shot> files(int n) {
    QList<Shot> out;
    for (int i = 0; i < n; ++i)
        out << Shot{QUrl::fromLocalFile(QStringLiteral("/nowhere/%1.png").arg(i)), 1.7e9 - i};
    return out;
}

QImage preview(const QColor& color) {
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace

class TestCellPictures : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // A picture follows what the model says of its file: a rewritten file's picture
    // is painted, stretched, until the new one is made; one that can no longer be
    // shown goes; one whose file left the list goes with it.
    void followsItsFile() {
        ShotListModel model;
        model.setShots(files(3));
        CellPictures pictures(model);
        QSignalSpy changed(&pictures, &CellPictures::changed);
        const QUrl url = model.shot(1).url;
        const QSize cell(160, 100);

        Q_EMIT model.previewArrived(url, preview(Qt::darkCyan));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toUrl(), url);
        QVERIFY(!pictures.find(url)->delivered.isNull());
        pictures.prepare(1, cell, 1);
        QVERIFY(pictures.hasPicture(url));
        QCOMPARE(pictures.find(url)->preparedFor, cell);
        QVERIFY(pictures.find(url)->delivered.isNull());

        Q_EMIT model.rewritten(url);
        QVERIFY(pictures.hasPicture(url));
        QCOMPARE(pictures.find(url)->preparedFor, QSize());
        // The new file's preview replaces it.
        Q_EMIT model.previewArrived(url, preview(Qt::darkMagenta));
        pictures.prepare(1, cell, 1);
        QCOMPARE(pictures.find(url)->preparedFor, cell);
        QCOMPARE(pictures.find(url)->pixmap.toImage().pixelColor(80, 50), QColor(Qt::darkMagenta));

        // Rewritten again, and no picture can be made of it now.
        Q_EMIT model.rewritten(url);
        changed.clear();
        Q_EMIT model.previewFailed(url);
        QVERIFY(!pictures.hasPicture(url));
        QCOMPARE(changed.count(), 1);
        // Nothing more to drop: nothing to paint again.
        Q_EMIT model.previewFailed(url);
        QCOMPARE(changed.count(), 1);

        Q_EMIT model.previewArrived(url, preview(Qt::darkCyan));
        pictures.prepare(1, cell, 1);
        QVERIFY(pictures.hasPicture(url));
        model.setShots({model.shot(0), model.shot(2)});
        QCOMPARE(pictures.find(url), nullptr);
    }

    // While the grid moves its cells, a cell that has a picture keeps it, stretched,
    // instead of having it made anew at every frame; one that has none gets one.
    void movingCellsKeepTheirPictures() {
        ShotListModel model;
        model.setShots(files(2));
        CellPictures pictures(model);
        const auto preparedFor = [&](int row) {
            const CellPictures::Picture* p = pictures.find(model.shot(row).url);
            return p && !p->pixmap.isNull() ? p->preparedFor : QSize();
        };
        for (int row = 0; row < 2; ++row)
            Q_EMIT model.previewArrived(model.shot(row).url, preview(Qt::darkCyan));
        pictures.prepare(0, QSize(160, 100), 1);

        pictures.setMoving(true);
        pictures.prepare(0, QSize(80, 50), 1);
        pictures.prepare(1, QSize(80, 50), 1);
        QCOMPARE(preparedFor(0), QSize(160, 100));
        QCOMPARE(preparedFor(1), QSize(80, 50));
        pictures.setMoving(false);
        // Made anew from the preview, which the preview memory holds in use.
        Q_EMIT model.previewArrived(model.shot(0).url, preview(Qt::darkCyan));
        pictures.prepare(0, QSize(80, 50), 1);
        QCOMPARE(preparedFor(0), QSize(80, 50));
    }

    // The cells' pictures stay within a budget: those of the least recently painted
    // cells go first, one painted in the current frame never, and a cell that lost its
    // picture keeps its row.
    void trimDropsLeastRecentlyPaintedPictures() {
        ShotListModel model;
        model.setShots(files(5));
        CellPictures pictures(model);
        const QSize cell(100, 50);
        // As the model hands on a preview it asked for.
        const auto deliver = [&](int row, const QImage& preview) {
            Q_EMIT model.previewArrived(model.shot(row).url, preview);
        };
        for (int row = 0; row < 5; ++row) {
            QImage preview(cell, QImage::Format_RGB32);
            preview.fill(Qt::darkCyan);
            deliver(row, preview);
            pictures.prepare(row, cell, 1);
            QVERIFY(pictures.hasPicture(model.shot(row).url));
        }
        const qint64 one = pictures.bytes() / 5;
        QVERIFY(one > 0);
        auto holding = [&] {
            QList<int> rows;
            for (int row = 0; row < 5; ++row) {
                const CellPictures::Picture* p = pictures.find(model.shot(row).url);
                if (p && (!p->pixmap.isNull() || !p->delivered.isNull())) rows << row;
            }
            return rows;
        };
        // Painted last: row 3 at frame 1, 0 at 2, 1 and 4 at 3, 2 at 4.
        pictures.onScreen({3}, 1);
        pictures.onScreen({0}, 2);
        pictures.onScreen({1, 4}, 3);
        pictures.onScreen({2}, 4);
        pictures.trim(5 * one, 4);
        QCOMPARE(holding(), (QList<int>{0, 1, 2, 3, 4}));
        pictures.trim(3 * one, 4);
        QCOMPARE(holding(), (QList<int>{1, 2, 4}));
        QCOMPARE(pictures.bytes(), 3 * one);
        // A fresh preview not yet made ready counts as much as a painted one.
        deliver(0, QImage(200, 200, QImage::Format_ARGB32));
        pictures.trim(3 * one, 4);
        QCOMPARE(holding(), (QList<int>{1, 2, 4}));
        deliver(3, QImage(200, 200, QImage::Format_ARGB32));
        pictures.onScreen({3}, 5);
        pictures.trim(0, 5);
        QCOMPARE(holding(), QList<int>{3});
        QCOMPARE(model.rowCount(), 5);
        // Released, as after the panel was hidden for a while: nothing is kept.
        pictures.release();
        QCOMPARE(holding(), QList<int>{});
        QCOMPARE(pictures.bytes(), 0);
    }
};

QTEST_MAIN(TestCellPictures)
#include "tst_cell_pictures.moc"

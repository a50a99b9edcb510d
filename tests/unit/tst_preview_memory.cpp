// The preview cache: bounded by pixel bytes, least recently used out first,
// usable from several threads at once.
#include <QTest>
#include <QThreadPool>
#include <atomic>

#include "core/previews/preview_memory.h"

namespace {

// The cache keys are local file URLs.
QUrl url(int n) {
    return QUrl::fromLocalFile(QString("/shots/%1.png").arg(n));
}

// 100 x 100 at 4 bytes a pixel: 40000 bytes.
QImage tile(QRgb colour = 0xff112233) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What one tile costs, equal to PreviewMemory::cost of a tile.
constexpr qint64 kTile = 100 * 100 * 4;

}  // namespace

class TstPreviewMemory : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // find returns the stored image itself, with the same cacheKey, and a null image for a key
    // that was never stored. Cost counts pixel bytes.
    void findGivesTheSameImage() {
        PreviewMemory cache(10 * kTile);
        const QImage image = tile();
        cache.insert(url(1), image);
        QCOMPARE(cache.find(url(1)).cacheKey(), image.cacheKey());
        QVERIFY(cache.find(url(2)).isNull());
        QCOMPARE(cache.totalCost(), kTile);
        QCOMPARE(PreviewMemory::cost(image), kTile);
    }

    // A second insert for the same URL replaces the first: the count and cost stay those of one
    // entry, and the newer image is returned.
    void keyIsTheFileAlone() {
        PreviewMemory cache(10 * kTile);
        cache.insert(url(1), tile(0xff0000ff));
        cache.insert(url(1), tile(0xffff0000));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.totalCost(), kTile);
        QCOMPARE(cache.find(url(1)).pixel(0, 0), 0xffff0000);
    }

    // The limit holds three tiles. Finding 1 makes it the most recent, so inserting 4 evicts 2.
    void leastRecentlyUsedLeavesFirst() {
        PreviewMemory cache(3 * kTile);
        for (int i = 1; i <= 3; ++i) cache.insert(url(i), tile());
        QVERIFY(!cache.find(url(1)).isNull());  // 1 is now the most recent
        cache.insert(url(4), tile());
        QVERIFY(cache.find(url(2)).isNull());
        for (int i : {1, 3, 4})
            QVERIFY2(!cache.find(url(i)).isNull(), qPrintable(QString::number(i)));
        QCOMPARE(cache.totalCost(), 3 * kTile);
    }

    // The limit is 2.5 tiles. The new 200 x 100 image costs two, and 1 + 2 = 3 is over the limit,
    // so the older tile leaves and the newer image stays.
    void costIsPixelBytes() {
        PreviewMemory cache(kTile * 5 / 2);
        QImage big(200, 100, QImage::Format_RGB32);  // two tiles' worth
        big.fill(0);
        cache.insert(url(1), tile());
        cache.insert(url(2), big);
        QVERIFY(!cache.find(url(2)).isNull());
        QVERIFY(cache.find(url(1)).isNull());
    }

    // An image costing more than the whole limit is not stored and evicts nothing, so the total
    // stays 0.
    void overLimitNotKept() {
        PreviewMemory cache(kTile / 2);
        cache.insert(url(1), tile());
        QVERIFY(cache.find(url(1)).isNull());
        QCOMPARE(cache.totalCost(), 0);
    }

    // A null image is not stored.
    void nullNotKept() {
        PreviewMemory cache(kTile);
        cache.insert(url(1), QImage());
        QCOMPARE(cache.count(), 0);
    }

    // Lowering the limit to two tiles evicts the two oldest entries, 1 and 2, leaving 3 and 4.
    // clear then empties the cache.
    void loweringTheLimitEvicts() {
        PreviewMemory cache(4 * kTile);
        for (int i = 1; i <= 4; ++i) cache.insert(url(i), tile());
        cache.setCostLimit(2 * kTile);
        QCOMPARE(cache.costLimit(), 2 * kTile);
        QCOMPARE(cache.count(), 2);
        QVERIFY(!cache.find(url(3)).isNull());
        QVERIFY(!cache.find(url(4)).isNull());
        cache.clear();
        QCOMPARE(cache.count(), 0);
    }

    void manyThreadsAtOnce() {
        // Writers and readers on the same keys; the limit holds throughout and
        // every image found is one that was stored (run under the sanitizers too).
        PreviewMemory cache(20 * kTile);
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        std::atomic<int> wrong{0};
        for (int t = 0; t < 8; ++t) {
            pool.start([&cache, &wrong, t] {
                for (int i = 0; i < 2000; ++i) {
                    // Forty keys shared across threads, with a third of the steps inserting. Each
                    // key's colour carries the key, so a reader can tell an image stored under the
                    // wrong key.
                    const int key = (i * 7 + t) % 40;
                    if ((i + t) % 3 == 0) {
                        cache.insert(url(key), tile(0xff000000 | key));
                    } else {
                        const QImage found = cache.find(url(key));
                        if (!found.isNull() && found.pixel(0, 0) != (0xff000000 | key)) ++wrong;
                    }
                    // The total is checked between operations from every thread, so the limit must
                    // hold whenever it is observed.
                    if (cache.totalCost() > 20 * kTile) ++wrong;
                }
            });
        }
        pool.waitForDone();
        QCOMPARE(wrong.load(), 0);
        // With a limit of twenty tiles, and every entry costing a tile, at most twenty entries can
        // remain.
        QVERIFY(cache.count() <= 20);
    }
};

QTEST_GUILESS_MAIN(TstPreviewMemory)
#include "tst_preview_memory.moc"

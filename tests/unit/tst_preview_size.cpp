// The size a preview is shrunk to.
#include <QTest>

#include "core/media/preview_size.h"

class TstPreviewSize : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // fitted keeps the aspect ratio, scales the longer side down to longest, never enlarges, and
    // rounds to the nearest pixel: 1080 × 600 / 1920 = 337.5 gives 338. The short side never drops
    // below 1, so 20000 × 1 gives 600 × 1. An empty source or a limit of 0 gives an invalid QSize.
    void fitted_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape") << QSize(3000, 2000) << 600 << QSize(600, 400);
        QTest::newRow("portrait") << QSize(2000, 3000) << 600 << QSize(400, 600);
        QTest::newRow("smaller kept") << QSize(300, 200) << 600 << QSize(300, 200);
        QTest::newRow("exactly the limit") << QSize(600, 10) << 600 << QSize(600, 10);
        QTest::newRow("rounded") << QSize(1920, 1080) << 600 << QSize(600, 338);
        QTest::newRow("thin line stays one pixel") << QSize(20000, 1) << 600 << QSize(600, 1);
        QTest::newRow("tall line") << QSize(3, 30000) << 600 << QSize(1, 600);
        QTest::newRow("square") << QSize(4000, 4000) << 600 << QSize(600, 600);
        QTest::newRow("empty") << QSize(0, 100) << 600 << QSize();
        QTest::newRow("no size asked") << QSize(300, 200) << 0 << QSize();
    }
    void fitted() {
        QFETCH(QSize, source);
        QFETCH(int, longest);
        QFETCH(QSize, expected);
        QCOMPARE(PreviewSize::fitted(source, longest), expected);
    }

    // The image overload must scale smoothly: neighbouring black and white columns average to
    // within 20 of grey 128, and the result has a device pixel ratio of 1.
    void imageShrunkSmoothly() {
        // Alternating black and white columns average to grey when shrunk.
        QImage stripes(1200, 800, QImage::Format_ARGB32);
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
        const QImage small = PreviewSize::fitted(stripes, 600);
        QCOMPARE(small.size(), QSize(600, 400));
        QVERIFY(qAbs(qGray(small.pixel(300, 200)) - 128) < 20);
        QCOMPARE(small.devicePixelRatio(), 1.0);
    }

    // An image that already fits comes back as the same image, with the same cacheKey and no copy.
    void fittingImageReturnedAsItIs() {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        QCOMPARE(PreviewSize::fitted(image, 600).cacheKey(), image.cacheKey());
    }
};

QTEST_GUILESS_MAIN(TstPreviewSize)
#include "tst_preview_size.moc"

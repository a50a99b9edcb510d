#include <QImage>
#include <QTest>

#include "core/previews/png_writer.h"

class TstPngWriter : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Stored PNGs read back pixel for pixel, whatever their size: a single
    // block, several, and a row count that ends exactly on a block's end.
    void readsBackTheSame_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("1 x 1") << QSize(1, 1) << false;
        QTest::newRow("600 x 375 RGB, many blocks") << QSize(600, 375) << false;
        QTest::newRow("301 x 17 RGBA") << QSize(301, 17) << true;
        // One row of 21845 RGB pixels and its filter byte: 65536 bytes, one more
        // than a block holds. 1542 rows of 28 RGB pixels: 85 bytes each, two full blocks.
        QTest::newRow("a row past one block") << QSize(21845, 1) << false;
        QTest::newRow("rows ending on a block") << QSize(28, 1542) << false;
    }
    void readsBackTheSame() {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y,
                               qRgba(x * 7, y * 13, (x ^ y) & 255, alpha ? (x + y) % 256 : 255));
        const QByteArray png = PngWriter::stored(image);
        QImage back;
        QVERIFY(back.loadFromData(png, "png"));
        QCOMPARE(back.size(), size);
        QCOMPARE(back.hasAlphaChannel(), alpha);
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32),
                 image.convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_GUILESS_MAIN(TstPngWriter)
#include "tst_png_writer.moc"

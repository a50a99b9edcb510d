// Previews of pictures stored in every pixel kind people meet, compared with a
// plain resize of the same picture decoded by another program (ImageMagick).
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "core/previews/thumbs.h"
#include "support/run_tool.h"

namespace {

// A photo-like picture: smooth gradients that a small palette can only
// approximate, with a few hard edges.
QImage scene(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(250, 120, 30));
    sky.setColorAt(0.5, QColor(40, 160, 220));
    sky.setColorAt(1, QColor(20, 30, 90));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(30, 200, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(
        QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2));
    return image;
}

// Peak signal to noise ratio over all four channels, premultiplied, in dB.
double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size() || x.isNull()) return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (int shift = 0; shift < 32; shift += 8) {
                const double d =
                    double((p[col] >> shift) & 0xff) - double((q[col] >> shift) & 0xff);
                sum += d * d;
            }
        }
    }
    const double mse = sum / (double(x.width()) * x.height() * 4);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

class TstPixelKinds : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Each row writes a picture of one pixel kind; the preview must match
    // ImageMagick's full decode of the same file, smoothly shrunk.
    void everyKindInFullColour_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        // As ImageMagick reads the file: PNG colour type, bit depth, colour space.
        QTest::addColumn<QString>("stored");
        // Optimisers such as pngquant write screenshots as 256-colour palettes.
        QTest::newRow("palette") << "palette" << QSize(2880, 1800) << "png"
                                 << "3 8 sRGB";
        // One colour of a two-colour palette: stored as 1 bit a pixel.
        QTest::newRow("1-bit solid red") << "mono" << QSize(2880, 1800) << "png"
                                         << "3 1 sRGB";
        QTest::newRow("grey") << "grey" << QSize(1600, 1000) << "png"
                              << "0 8 Gray";
        QTest::newRow("grey with alpha") << "grey-alpha" << QSize(1600, 1000) << "png"
                                         << "4 8 Gray";
        QTest::newRow("16-bit rgba") << "rgba64" << QSize(1600, 1000) << "png"
                                     << "6 16 sRGB";
        QTest::newRow("16-bit grey") << "grey16" << QSize(1600, 1000) << "png"
                                     << "0 16 Gray";
        QTest::newRow("cmyk jpeg") << "cmyk" << QSize(1600, 1000) << "jpg"
                                   << "CMYK";
        QTest::newRow("palette gif") << "gif" << QSize(1600, 1000) << "gif"
                                     << "sRGB";
    }
    void everyKindInFullColour() {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        QFETCH(QString, stored);
        const QString source = dir_.filePath(kind + ".src.png");
        const QString file = dir_.filePath(kind + '.' + suffix);
        const QImage picture = scene(size);
        if (kind == "palette") {
            QVERIFY(
                picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).save(file));
        } else if (kind == "mono") {
            QImage mono(size, QImage::Format_Mono);
            mono.setColorTable({qRgb(230, 20, 20), qRgb(255, 255, 255)});
            mono.fill(0);
            QVERIFY(mono.save(file));
        } else if (kind == "grey") {
            QVERIFY(picture.convertToFormat(QImage::Format_Grayscale8).save(file));
        } else if (kind == "rgba64") {
            QImage wide = picture.convertToFormat(QImage::Format_RGBA64);
            QPainter(&wide).fillRect(0, 0, size.width() / 3, size.height(), QColor(0, 0, 0, 0));
            QVERIFY(wide.save(file));
        } else if (kind == "grey16") {
            QVERIFY(picture.convertToFormat(QImage::Format_Grayscale16).save(file));
        } else {
            QVERIFY(picture.save(source));
            if (kind == "grey-alpha")
                runTool("convert", {source, "-colorspace", "Gray", "(", "+clone", "-fx", "i/w", ")",
                                    "-compose", "CopyOpacity", "-composite", "-define",
                                    "png:color-type=4", file});
            else if (kind == "cmyk")
                runTool("convert", {source, "-colorspace", "CMYK", "-quality", "95", file});
            else
                runTool("convert", {source, file});
            if (QTest::currentTestFailed()) return;
        }

        // What it really is on disk, so the row tests the kind it names.
        QProcess identify;
        identify.start("identify", {"-format",
                                    "%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] "
                                    "%[colorspace]",
                                    file});
        QVERIFY(identify.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), stored);
        const QString reference = dir_.filePath(kind + ".ref.png");
        runTool("convert", {file, "-colorspace", "sRGB", "PNG32:" + reference});
        if (QTest::currentTestFailed()) return;
        const QImage full(reference);
        QCOMPARE(full.size(), size);

        const QImage preview = Thumbs::make(QUrl::fromLocalFile(file));
        QVERIFY(!preview.isNull());
        const QImage expected =
            full.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(preview.size(), expected.size());
        const double db = psnr(preview, expected);
        QVERIFY2(db > 40, qPrintable(QString("%1 dB").arg(db, 0, 'f', 1)));
    }
};

QTEST_MAIN(TstPixelKinds)
#include "tst_pixel_kinds.moc"

// Buffers kept between decodes: reused only where that is safe, and given back.
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "core/media/decode_buffers.h"
#include "core/media/image_preview.h"
#include "core/previews/thumbs.h"

namespace {

QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage big() {
    return filled(QSize(1600, 1000), 0xff336699);
}

}  // namespace

class TstDecodeBuffers : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before each test, so kept bytes start at zero and no buffer carries over from an
    // earlier test.
    void init() { DecodeBuffers::release(); }

    void decodesIntoAKeptBufferWithoutTouchingPicturesHandedOut() {
        QTemporaryDir dir;
        const QString red = dir.filePath("red.png"), blue = dir.filePath("blue.png");
        QVERIFY(filled({300, 200}, 0xffff0000).save(red));
        QVERIFY(filled({300, 200}, 0xff0000ff).save(blue));
        QImage scratch;
        // Small enough to need no shrinking: the picture handed out is the buffer.
        const QImage first = ImagePreview::read(red, 600, &scratch);
        QCOMPARE(first.pixel(10, 10), 0xffff0000);
        const QImage second = ImagePreview::read(blue, 600, &scratch);
        QCOMPARE(second.pixel(10, 10), 0xff0000ff);
        // Decoding into the same scratch image must leave the first picture still red: the picture
        // handed out is not overwritten.
        QCOMPARE(first.pixel(10, 10), 0xffff0000);
        // A buffer shared with a picture handed out is not kept.
        DecodeBuffers::Buffer b = DecodeBuffers::take();
        // scratch still shares its pixels with second, which is held by the test, so give discards
        // the buffer instead of keeping it.
        b.image = scratch;
        DecodeBuffers::give(std::move(b));
        QCOMPARE(DecodeBuffers::keptBytes(), 0);
    }

    void reusesTheBufferOfTheSameSize() {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
        QVERIFY(big().save(a));
        QVERIFY(filled({1600, 1000}, 0xff00ff00).save(b));
        QImage scratch;
        const QImage one = ImagePreview::read(a, 600, &scratch);
        const uchar* pixels = scratch.constBits();
        const QImage two = ImagePreview::read(b, 600, &scratch);
        // Same pixel pointer: a decode of the same size writes into the existing buffer instead of
        // allocating a new one.
        QCOMPARE(scratch.constBits(), pixels);
        // A 1600 x 1000 source limited to 600 becomes 600 x 375, because 1000 * 600 / 1600 = 375.
        QCOMPARE(one.size(), QSize(600, 375));
        QCOMPARE(one.pixel(5, 5), 0xff336699);
        QCOMPARE(two.pixel(5, 5), 0xff00ff00);
    }

    void keepsAFewUntilReleased() {
        // As many workers as that and two more, each with its buffer.
        std::vector<DecodeBuffers::Buffer> taken(DecodeBuffers::kKept + 2);
        for (DecodeBuffers::Buffer& b : taken) b = DecodeBuffers::take();
        for (DecodeBuffers::Buffer& b : taken) {
            b.image = big();
            DecodeBuffers::give(std::move(b));
        }
        // Of kKept + 2 buffers given back, only kKept are kept.
        QCOMPARE(DecodeBuffers::keptBytes(), DecodeBuffers::kKept * big().sizeInBytes());
        DecodeBuffers::Buffer out = DecodeBuffers::take();
        // take hands back one of the kept buffers, still at big's size.
        QCOMPARE(out.image.size(), big().size());
        DecodeBuffers::release();
        QCOMPARE(DecodeBuffers::keptBytes(), 0);
        // Taken before the release: not kept when it comes back.
        DecodeBuffers::give(std::move(out));
        QCOMPARE(DecodeBuffers::keptBytes(), 0);
        DecodeBuffers::give(DecodeBuffers::take());  // empty: nothing kept
        QCOMPARE(DecodeBuffers::keptBytes(), 0);
    }

    void previewsLeaveABufferThatHidingGivesBack() {
        QTemporaryDir dir;
        const QString file = dir.filePath("shot.png");
        QVERIFY(big().save(file));
        QImage delivered;
        Thumbs::load(QUrl::fromLocalFile(file), nullptr,
                     [&](const QImage& image) { delivered = image; });
        // Loading is asynchronous. The test waits up to 20000 ms for the preview to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.isNull(), 20000);
        QCOMPARE(delivered.pixel(5, 5), 0xff336699);
        // After the preview is delivered, exactly one buffer of big's size remains kept.
        QCOMPARE(DecodeBuffers::keptBytes(), big().sizeInBytes());
        Thumbs::releaseMemory();
        QCOMPARE(DecodeBuffers::keptBytes(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDecodeBuffers)
#include "tst_decode_buffers.moc"

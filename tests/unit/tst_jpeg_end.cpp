// Telling a finished JPEG from one cut off while being written.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "core/media/jpeg_end.h"

namespace {

QByteArray jpeg(int quality = 90) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter(&image).fillRect(40, 40, 100, 80, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg", quality);
    return bytes;
}

QByteArray segment(uchar marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF") + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

// The same picture with an EXIF-like header segment holding a small JPEG, end
// marker and all, as cameras store thumbnails.
QByteArray withHeaderThumbnail(const QByteArray& picture) {
    const QByteArray thumbnail = jpeg(30);
    return picture.left(2) + segment(0xE1, "Exif\0\0" + thumbnail) + picture.mid(2);
}

bool present(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return JpegEnd::present(buffer);
}

}  // namespace

class TstJpegEnd : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void cases_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        const QByteArray whole = jpeg();
        QVERIFY(whole.endsWith("\xFF\xD9"));
        QTest::newRow("finished") << whole << true;
        QTest::newRow("cut in the scan") << whole.left(whole.size() / 2) << false;
        QTest::newRow("last byte missing") << whole.chopped(1) << false;
        QTest::newRow("cut in the header") << whole.left(40) << false;
        QTest::newRow("thumbnail in header, finished") << withHeaderThumbnail(whole) << true;
        // The thumbnail's end marker is not the picture's.
        const QByteArray thumbed = withHeaderThumbnail(whole);
        QTest::newRow("thumbnail in header, cut") << thumbed.left(thumbed.size() - 200) << false;
        QTest::newRow("short trailer") << whole + QByteArray(300, 'x') << true;
        QTest::newRow("zero padding") << whole + QByteArray(16, '\0') << true;
        // Longer than the tail that is looked at first (a motion photo's movie).
        QTest::newRow("long trailer") << whole + QByteArray(200 * 1024, 'm') << true;
        QTest::newRow("not a jpeg: left to the decoder") << QByteArray("GIF89a....") << true;
        QTest::newRow("bad segment length: left to the decoder")
            << QByteArray("\xFF\xD8\xFF\xE0\x00\x01", 6) + QByteArray(100, 'x') << true;
    }
    void cases() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(present(bytes), complete);
    }

    void thumbnailHeaderStillDecodes() {
        // The crafted header is a real one: Qt reads the picture behind it.
        QImage image;
        QVERIFY(image.loadFromData(withHeaderThumbnail(jpeg()), "jpg"));
        QCOMPARE(image.size(), QSize(320, 240));
    }
};

QTEST_GUILESS_MAIN(TstJpegEnd)
#include "tst_jpeg_end.moc"

// The drag's pictures and payload, and the context menu's titles.
#include <QMenu>
#include <QMimeData>
#include <QtTest>
#include <memory>

#include "core/library/selection.h"
#include "core/previews/thumbs.h"
#include "support/library_fixture.h"
#include "ui/files/context_menu.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_drag.h"

using Sizes = QList<QSizeF>;
using Rects = QList<QRectF>;

class TestFileDrag : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each frame is 120 wide, with its height following the picture's aspect and a square used
    // when there is no usable size. Frames are centred on the pointer. Example: 1200 x 600 becomes
    // 120 x 60, placed at (200 - 60, 100 - 30) = (140, 70).
    void frames_data() {
        QTest::addColumn<Sizes>("images");
        QTest::addColumn<Rects>("expected");
        // The pointer is at (200, 100) throughout.
        QTest::newRow("one landscape picture centred on the pointer")
            << Sizes{{1200, 600}} << Rects{{140, 70, 120, 60}};
        QTest::newRow("zero width gets a square") << Sizes{{0, 50}} << Rects{{140, 40, 120, 120}};
        QTest::newRow("empty size gets a square") << Sizes{{}} << Rects{{140, 40, 120, 120}};
        Sizes seven(7, QSizeF(240, 240));
        Rects stacked;
        for (int i = 0; i < 7; ++i) {
            // Frames 0 to 4 step by 6 points; from frame 4 on, the offset stays at 24.
            const qreal k = 6.0 * std::min(i, 4);
            stacked << QRectF(140 + k, 40 + k, 120, 120);
        }
        QTest::newRow("sixth and seventh lie on the fifth") << seven << stacked;
        // A 100 x 200 picture becomes 120 x 240, placed at y = 100 - 120 = -20. A 300 x 100
        // picture becomes 120 x 40, centred and then offset by 6 to (146, 86).
        QTest::newRow("each frame keeps its own aspect")
            << Sizes{{100, 200}, {300, 100}} << Rects{{140, -20, 120, 240}, {146, 86, 120, 40}};
    }

    void frames() {
        QFETCH(Sizes, images);
        QFETCH(Rects, expected);
        QCOMPARE(FileDrag::frames(images, QPointF(200, 100)), expected);
    }

    // Counts below, at, just over and far over the limit of fifty.
    void dragCarriesAtMostFiftyUrisInOrder_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("1") << 1;
        QTest::newRow("50") << 50;
        QTest::newRow("51") << 51;
        QTest::newRow("600") << 600;
    }

    void dragCarriesAtMostFiftyUrisInOrder() {
        QFETCH(int, count);
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls << QUrl::fromLocalFile(QStringLiteral("/shots/%1.png").arg(i));
        std::unique_ptr<QMimeData> data(FileDrag::dragData(urls));
        // mid(0, 50) returns the whole list when there are fewer than fifty.
        QCOMPARE(data->urls(), urls.mid(0, 50));
    }

    void awkwardNamesArriveEncoded() {
        const QList<QUrl> urls{
            QUrl::fromLocalFile(QStringLiteral("/shots/a b#1%2.png")),
            QUrl::fromLocalFile(QStringLiteral("/shots/스크린샷\n둘.png")),
        };
        std::unique_ptr<QMimeData> data(FileDrag::dragData(urls));
        // Entries are separated by CRLF. Space, '#' and '%' are percent-encoded, non-ASCII
        // characters appear as percent-encoded UTF-8 bytes, and the newline appears as %0A.
        QCOMPARE(
            data->data(QStringLiteral("text/uri-list")),
            QByteArray("file:///shots/a%20b%231%252.png\r\n"
                       "file:///shots/%EC%8A%A4%ED%81%AC%EB%A6%B0%EC%83%B7%0A%EB%91%98.png\r\n"));
    }

    void pictureFromCacheOrIconNeverLoading() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.png"));
        QImage big(400, 200, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(path));
        const QUrl url = QUrl::fromLocalFile(path);
        QPoint hot;
        const QPixmap icon = FileDrag::stackImage({url}, 1.0, &hot);
        // Not cached: the file type's icon, square, and the drag loaded nothing.
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(120, 120));
        QCOMPARE(hot, QPoint(60, 60));
        // The cache is still empty, which shows that stackImage did not load the file to draw the
        // drag picture.
        QVERIFY(Thumbs::cached(url).isNull());

        bool loaded = false;
        Thumbs::load(url, this, [&](const QImage&) { loaded = true; });
        // QTRY_VERIFY keeps the event loop running until the asynchronous load calls back, or its
        // default timeout fails the test.
        QTRY_VERIFY(loaded);
        const QPixmap picture = FileDrag::stackImage({url, url}, 1.0, &hot);
        // Two frames of 120 x 60, the second 6 right and 6 down.
        QCOMPARE(picture.size(), QSize(126, 66));
        QCOMPARE(hot, QPoint(60, 30));
        QCOMPARE(picture.toImage().pixelColor(10, 10), QColor(Qt::red));
    }

    // A "-" marks a separator. One file gets its own first and third titles, while several files
    // get the count appended. The second title never carries a count.
    void menuTitles_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one file") << 1
                                  << QStringList{"열기", "파일 관리자에서 보기", "이미지 복사", "-",
                                                 "휴지통으로 이동"};
        QTest::newRow("three files")
            << 3
            << QStringList{"열기 (3장)", "파일 관리자에서 보기", "파일 복사 (3장)", "-",
                           "휴지통으로 이동 (3장)"};
        QTest::newRow("twelve files")
            << 12
            << QStringList{"열기 (12장)", "파일 관리자에서 보기", "파일 복사 (12장)", "-",
                           "휴지통으로 이동 (12장)"};
    }

    void menuTitles() {
        QFETCH(int, count);
        QFETCH(QStringList, titles);
        // The fixture's library lets FileActions be built. The URLs given to the menu never have
        // to exist.
        LibraryFixture f;
        Selection sel;
        FileActions actions(f.library, sel);
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls << QUrl::fromLocalFile(QStringLiteral("/shots/%1.png").arg(i));
        std::unique_ptr<QMenu> menu(FileDrag::menu(urls, actions));
        QStringList shown;
        for (QAction* a : menu->actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            // No item in the menu may have a shortcut.
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(shown, titles);
    }
};

QTEST_MAIN(TestFileDrag)
#include "tst_file_drag.moc"

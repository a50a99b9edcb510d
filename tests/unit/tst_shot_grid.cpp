#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>
#include <cmath>

#include "core/library/selection.h"
#include "core/library/shot_library.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "support/fixed_prefs.h"
#include "ui/grid/cell_pictures.h"
#include "ui/grid/cell_shape.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"
#include "ui/grid/tip_text.h"

namespace {

// Shots of files that do not exist: their cells stay on the background.
Shot shot(QChar name, double date = 1.7e9) {
    return Shot{QUrl::fromLocalFile(QStringLiteral("/nowhere/%1.png").arg(name)), date};
}

QList<Shot> shots(const QString& names) {
    QList<Shot> out;
    for (QChar c : names) out << shot(c);
    return out;
}

QList<Shot> many(int n) {
    QList<Shot> out;
    for (int i = 0; i < n; ++i)
        out << Shot{QUrl::fromLocalFile(QStringLiteral("/nowhere/%1.png").arg(i)), 1.7e9 - i};
    return out;
}

// WCAG's contrast ratio of two opaque colours: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor meanColour(const QImage& image, const QRect& area) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF(), g += c.greenF(), b += c.blueF();
        }
    return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : QColor();
}

// The tooltip as the user reads it: the label takes its text as markup exactly
// when Qt guesses it is markup.
QString tipAsRead() {
    QString text = QToolTip::text();
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

QString namesOf(const ShotListModel& m) {
    QString out;
    for (const Shot& s : m.shots()) out += s.name();
    return out;
}

// A light and a dark palette's window and text colours, as rows of a test table.
void lightAndDark() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(0x2a, 0x2a, 0x2a) << QColor(Qt::white);
}

// A grid in a window of its own, laid out and painted.
struct Shown {
    ShotListModel model;
    Selection sel;
    ShotGrid grid{model, sel};

    Shown(const QList<Shot>& list, QSize size = {620, 640}, int columns = 3) {
        model.setShots(list);
        // What the browser does when its grid comes on screen.
        QList<QUrl> order;
        for (const Shot& s : list) order << s.url;
        sel.setOrder(order);
        grid.setColumns(columns);
        grid.resize(size);
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid)) qFatal("grid not shown");
        QCoreApplication::processEvents();
    }

    QPoint centre(int row) const { return grid.visualRect(model.index(row)).center(); }
    // Whether the cell of `row` has a picture ready to paint, at some size.
    bool pictured(int row) const { return grid.pictures().hasPicture(model.shot(row).url); }
    void click(int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, centre(row));
    }
    // Asks the grid for the tooltip of a cell, as a pointer resting on it does.
    bool showTip(int row) {
        const QPoint at = centre(row);
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid.viewport(), &help);
        return QTest::qWaitFor([] { return QToolTip::isVisible(); });
    }
    QList<int> selectedRows() const {
        QList<int> out;
        for (int i = 0; i < model.rowCount(); ++i)
            if (sel.urls().contains(model.shot(i).url)) out << i;
        return out;
    }
};

}  // namespace

class TestShotGrid : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void minimalRowChanges_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");

        QTest::newRow("first list") << ""
                                    << "abc" << 3 << 0;
        QTest::newRow("all gone") << "abc"
                                  << "" << 0 << 3;
        QTest::newRow("a new one on top") << "abcd"
                                          << "xabcd" << 1 << 0;
        QTest::newRow("one deleted") << "abcd"
                                     << "acd" << 0 << 1;
        QTest::newRow("mixed") << "abcdef"
                               << "xbydf" << 2 << 3;
        QTest::newRow("moved to the top") << "abcd"
                                          << "dabc" << 0 << 0;
        QTest::newRow("reversed") << "abcd"
                                  << "dcba" << 0 << 0;
        QTest::newRow("unchanged") << "abc"
                                   << "abc" << 0 << 0;
        QTest::newRow("another tab") << "abc"
                                     << "xyz" << 3 << 3;
    }

    void minimalRowChanges() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);

        ShotListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        CellPictures pictures(model);
        model.setShots(shots(before));
        // Every row that has been on screen holds something loaded, and a picture.
        const auto load = [&] {
            for (int row = 0; row < model.rowCount(); ++row) {
                model.state(row).duration = model.shot(row).name();
                QImage preview(16, 10, QImage::Format_RGB32);
                preview.fill(Qt::darkCyan);
                // As the model hands on a preview it asked for.
                Q_EMIT model.previewArrived(model.shot(row).url, preview);
                pictures.prepare(row, QSize(16, 10), 1);
            }
        };
        load();

        int ins = 0, rem = 0;
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { ins += last - first + 1; });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first, int last) { rem += last - first + 1; });
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setShots(shots(after));

        QCOMPARE(namesOf(model), after);
        QCOMPARE(ins, inserted);
        QCOMPARE(rem, removed);
        QCOMPARE(reset.count(), 0);
        // Cells whose URL stayed kept what they had; new ones start empty.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString name = model.shot(row).name();
            QCOMPARE(model.rowOf(model.shot(row).url), row);
            QCOMPARE(model.state(row).duration, before.contains(name) ? name : QString());
            QCOMPARE(pictures.hasPicture(model.shot(row).url), before.contains(name));
        }
        // A URL that left and comes back starts afresh.
        model.setShots(shots(before));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString name = model.shot(row).name();
            QCOMPARE(model.state(row).duration, after.contains(name) ? name : QString());
            QCOMPARE(pictures.hasPicture(model.shot(row).url), after.contains(name));
        }
    }

    void newDateKeepsTheCell() {
        ShotListModel model;
        model.setShots(shots("ab"));
        model.state(1).duration = QStringLiteral("0:05");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setShots({shot('a'), shot('b', 1.8e9)});
        QCOMPARE(model.shot(1).date, 1.8e9);
        QCOMPARE(model.state(1).duration, QStringLiteral("0:05"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(removed.count(), 0);
    }

    void duplicateUrlsShowOnce() {
        ShotListModel model;
        model.setShots(shots("abac"));
        QCOMPARE(namesOf(model), QStringLiteral("abc"));
    }

    void layout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("laidOut");
        QTest::addColumn<int>("cellWidth");

        QTest::newRow("three in 620") << 620 << 3 << 3 << 192;
        QTest::newRow("one in 620") << 620 << 1 << 1 << 596;
        QTest::newRow("eight in 620") << 620 << 8 << 8 << 65;
        QTest::newRow("twelve in 620") << 620 << 12 << 12 << 40;
        QTest::newRow("three in an odd width") << 621 << 3 << 3 << 192;
        QTest::newRow("more than fit at the smallest width") << 620 << 1000 << 30 << 10;
    }

    void layout() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, laidOut);
        QFETCH(int, cellWidth);

        Shown s(shots("abcdefg"), {width, 4000}, columns);
        QCOMPARE(s.grid.laidOutColumns(), laidOut);
        const int height = qRound(cellWidth / CellShape::kRatio);
        QCOMPARE(s.grid.cellSize(), QSize(cellWidth, height));
        QVERIFY(!s.grid.verticalScrollBar()->isVisible());
        QVERIFY(!s.grid.horizontalScrollBar()->isVisible());

        const QRect first = s.grid.visualRect(s.model.index(0));
        QCOMPARE(first.top(), 12);
        QVERIFY(first.left() >= 12);
        if (laidOut > 1)
            QCOMPARE(s.grid.visualRect(s.model.index(1)).left(), first.right() + 1 + 10);
        if (laidOut < 7)
            QCOMPARE(s.grid.visualRect(s.model.index(laidOut)).top(), first.bottom() + 1 + 10);
        // Centred: what whole pixels leave over is shared by both sides.
        const QRect last = s.grid.visualRect(s.model.index(qMin(laidOut, 7) - 1));
        const int right = s.grid.viewport()->width() - 1 - last.right();
        if (laidOut <= 7) QVERIFY(qAbs(right - first.left()) <= 1);
    }

    void scrollsOnlyWhenNeeded() {
        Shown s(many(600));
        QScrollBar* bar = s.grid.verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(!s.grid.horizontalScrollBar()->isVisible());
        // The bar takes its width from the cells, not from the padding.
        const QRect first = s.grid.visualRect(s.model.index(0));
        const QRect third = s.grid.visualRect(s.model.index(2));
        QVERIFY(first.left() >= 12);
        QVERIFY(qAbs(s.grid.viewport()->width() - 1 - third.right() - first.left()) <= 1);
        const int rows = 200;
        const QSize cell = s.grid.cellSize();
        QCOMPARE(bar->maximum(),
                 24 + rows * cell.height() + (rows - 1) * 10 - s.grid.viewport()->height());

        bar->setValue(333);
        QCOMPARE(s.grid.visualRect(s.model.index(0)).top(), 12 - 333);
        // New files arriving on top do not scroll the grid.
        QList<Shot> more = many(600);
        more.prepend(shot('x'));
        s.model.setShots(more);
        QCOMPARE(bar->value(), 333);
    }

    void onlyCellsOnScreenAreBuilt() {
        Shown s(many(600));
        QTRY_VERIFY(s.model.stateCount() > 0);
        const int visible = s.model.stateCount();
        // Five rows of three fit 640 points; a sixth may peek in.
        QVERIFY2(visible <= 18, qPrintable(QString::number(visible)));
        s.grid.verticalScrollBar()->setValue(s.grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QTRY_VERIFY(s.model.stateCount() > visible);
        QVERIFY(s.model.stateCount() <= 2 * 18);
        QVERIFY(s.model.stateCount() < 600);
    }

    void clicksDriveTheSelection() {
        Shown s(shots("abcdefgh"));
        s.click(1);
        QCOMPARE(s.selectedRows(), QList<int>{1});
        s.click(4, Qt::ShiftModifier);
        QCOMPARE(s.selectedRows(), (QList<int>{1, 2, 3, 4}));
        s.click(2, Qt::ControlModifier);
        QCOMPARE(s.selectedRows(), (QList<int>{1, 3, 4}));
        // Keys other than Shift and Control change nothing.
        s.click(6, Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        QCOMPARE(s.selectedRows(), (QList<int>{2, 3, 4, 5, 6}));
        s.click(7, Qt::AltModifier);
        QCOMPARE(s.selectedRows(), QList<int>{7});

        // The gap between two cells is no cell.
        const QRect r0 = s.grid.visualRect(s.model.index(0));
        QTest::mouseClick(s.grid.viewport(), Qt::LeftButton, {},
                          QPoint(r0.right() + 5, r0.center().y()));
        QCOMPARE(s.selectedRows(), QList<int>{7});
    }

    void doubleClickAndMenuAreHandedOn() {
        Shown s(shots("abc"));
        s.click(0);
        QSignalSpy activated(&s.grid, &ShotGrid::activated);
        QSignalSpy menu(&s.grid, &ShotGrid::contextMenuRequested);
        // The platform sends a press, then a double click in place of the second press.
        s.click(2);
        s.sel.click(s.model.shot(0).url, Selection::Command);
        QTest::mouseDClick(s.grid.viewport(), Qt::LeftButton, {}, s.centre(2));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toUrl(), s.model.shot(2).url);
        // The double click selects nothing more.
        QCOMPARE(s.selectedRows(), (QList<int>{0, 2}));

        QContextMenuEvent event(QContextMenuEvent::Mouse, s.centre(1),
                                s.grid.viewport()->mapToGlobal(s.centre(1)));
        QCoreApplication::sendEvent(s.grid.viewport(), &event);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{s.model.shot(1).url});
    }

    void selectionMarksCells() {
        Shown s(shots("abc"));
        QPalette pal = s.grid.palette();
        pal.setColor(QPalette::Highlight, QColor(0, 122, 255));
        s.grid.setPalette(pal);
        const QRect r = s.grid.visualRect(s.model.index(1));
        const QPoint edge(r.left() + 1, r.center().y());
        QCOMPARE(s.grid.viewport()->grab().toImage().pixelColor(edge) == QColor(0, 122, 255),
                 false);
        s.sel.setUrls({s.model.shot(1).url});
        QTRY_COMPARE(s.grid.viewport()->grab().toImage().pixelColor(edge), QColor(0, 122, 255));
    }

    // The grid paints every pixel of its viewport itself: the panel's colour in
    // the gaps, the padding, past the last row and in the rounded-off corners, the
    // cells over it, whatever their pictures (opaque, letter-boxed, see-through,
    // none yet).
    void paintsEveryPixel_data() { lightAndDark(); }
    void paintsEveryPixel() {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QTemporaryDir dir;
        QList<Shot> list;
        const QSize sizes[] = {{640, 400}, {300, 600}, {900, 200}, {640, 400}};
        for (int i = 0; i < 4; ++i) {
            QImage img(sizes[i], i == 3 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            img.fill(i == 3 ? QColor(200, 40, 40, 120) : QColor::fromHsv(i * 90, 200, 200));
            const QString path = dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(img.save(path));
            list << Shot{QUrl::fromLocalFile(path), 1.7e9 - i};
        }
        list << shot('x', 1.6e9);  // no picture
        Shown s(list);
        QPalette palette = s.grid.palette();
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Text, text);
        s.grid.setPalette(palette);
        QTRY_VERIFY(s.pictured(0) && s.pictured(3));
        QTRY_VERIFY(!s.grid.pictures().deferred());

        const QColor unpainted(1, 254, 3);
        QImage image(s.grid.viewport()->size(), QImage::Format_RGB32);
        image.fill(unpainted);
        s.grid.viewport()->render(&image);
        int left = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) left += image.pixelColor(x, y) == unpainted;
        QCOMPARE(left, 0);

        const QRect first = s.grid.visualRect(s.model.index(0));
        const QRect second = s.grid.visualRect(s.model.index(1));
        const QRect last = s.grid.visualRect(s.model.index(4));
        const QPoint gap(first.right() + ShotGrid::kGap / 2, first.center().y());
        for (const QPoint& at : {gap, QPoint(first.center().x(), 2), first.topLeft(),
                                 QPoint(last.right() + 5, last.center().y()),
                                 QPoint(second.center().x(), last.bottom() + 5)})
            QCOMPARE(image.pixelColor(at), window);
        // An opaque picture that fills its cell is painted as it is.
        QCOMPARE(image.pixel(first.center()), QColor::fromHsv(0, 200, 200).rgb());
    }

    void everyCellIsRedrawnSharpAfterAResize() {
        QTemporaryDir dir;
        QList<Shot> list;
        for (int i = 0; i < 40; ++i) {
            QImage img(600, 375, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 9, 200, 200));
            const QString path = dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(img.save(path));
            list << Shot{QUrl::fromLocalFile(path), 1.7e9 - i};
        }
        Shown s(list, {900, 900}, 2);
        auto sharp = [&] {
            const QSize dev = s.grid.cellSize() * s.grid.viewport()->devicePixelRatioF();
            int count = 0;
            for (int row = 0; row < s.model.rowCount(); ++row) {
                if (!s.grid.visualRect(s.model.index(row)).intersects(s.grid.viewport()->rect()))
                    continue;
                const CellPictures::Picture* c = s.grid.pictures().find(s.model.shot(row).url);
                if (!c || c->preparedFor != dev || c->pixmap.isNull()) return -1;
                ++count;
            }
            return count;
        };
        QTRY_VERIFY(sharp() > 0);
        // Many cells at once: they are made anew over several frames, but all of them.
        s.grid.setColumns(5);
        QTRY_VERIFY(sharp() >= 5 * 5);
        s.grid.setColumns(3, true);
        QTRY_VERIFY(!s.grid.isAnimating());
        QTRY_VERIFY(sharp() >= 9);
    }

    // A picture still being written when its cell is shown: once the library sees
    // the finished file, the cell shows it, without scrolling away and back.
    void pictureWrittenInTwoHalvesWhileShown() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.png"));
        QImage picture(800, 500, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(picture.save(&buffer, "png"));
        }
        const auto writeOut = [&](qsizetype size) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes.left(size)), size);
        };
        writeOut(bytes.size() / 2);

        UserDefaults d(dir.filePath(QStringLiteral("d.json")));
        FixedPrefs prefs(dir.path());
        Settings settings(d, prefs);
        Library library(settings, nullptr);
        Shown s({});
        connect(&library, &Library::shotsChanged, &s.model,
                [&] { s.model.setShots(library.shots()); });
        library.rescan(true);
        QTRY_COMPARE(s.model.rowCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(s.model.state(0).thumbFailed, 10000);

        writeOut(bytes.size());
        library.rescan(false);
        QTRY_VERIFY_WITH_TIMEOUT(s.pictured(0), 10000);
        QVERIFY(!s.model.state(0).thumbFailed);
    }

    // A file rewritten while its cell shows: the old picture stays until the new
    // one comes, so that a recording growing on screen does not blink at each
    // rescan, and goes when the new file cannot be shown at all.
    void rewrittenFileKeepsItsPictureUntilTheNewOne_data() {
        QTest::addColumn<bool>("readable");
        QTest::newRow("another picture") << true;
        QTest::newRow("no picture any more") << false;
    }
    void rewrittenFileKeepsItsPictureUntilTheNewOne() {
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.png"));
        QImage picture(800, 500, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
        const QUrl url = QUrl::fromLocalFile(file);
        Shown s({Shot{url, 1.7e9, FileStamp::of(file)}});
        const auto centre = [&s] {
            return s.grid.viewport()->grab().toImage().pixelColor(s.centre(0));
        };
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QColor(Qt::darkCyan), 10000);

        if (readable) {
            picture.fill(Qt::darkMagenta);
            QVERIFY(picture.save(file));
        } else {
            QFile junk(file);
            QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        }
        // A later time for certain, as a coarse clock may give the same one.
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite) &&
                touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
        touched.close();
        // What the library does with a rewritten file before it publishes.
        Thumbs::forget(url);
        s.model.setShots({Shot{url, 1.7e9, FileStamp::of(file)}});
        // Painted before the new picture can have come.
        QCOMPARE(centre(), QColor(Qt::darkCyan));
        if (readable) {
            QTRY_COMPARE_WITH_TIMEOUT(centre(), QColor(Qt::darkMagenta), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(s.model.state(0).thumbFailed, 10000);
            QVERIFY(centre() != QColor(Qt::darkCyan));
        }
    }

    // Cells new to the view get their pictures made within the frame's budget
    // too: a jump at 8 columns spreads them over frames instead of one long one.
    void newPicturesSpreadOverFrames() {
        QTemporaryDir dir;
        QList<Shot> list;
        QImage picture(1200, 750, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        int made = 0;
        for (int i = 0; i < 96; ++i) {
            const QString file = dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(picture.save(file));
            list << Shot{QUrl::fromLocalFile(file), 1.7e9 - i};
            Thumbs::load(list.last().url, this, [&](const QImage&) { ++made; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(made, 96, 60000);
        Shown s({}, {1200, 800}, 8);
        QVERIFY(QTest::qWaitForWindowExposed(&s.grid));
        // All at once, as after a jump; painted once before any event is handled.
        s.model.setShots(list);
        s.grid.viewport()->repaint();
        QVERIFY(s.grid.pictures().deferred());
        int ready = 0;
        for (int row = 0; row < 48; ++row) ready += s.pictured(row) ? 1 : 0;
        QVERIFY2(ready > 0 && ready < 48, qPrintable(QString::number(ready)));
        QTRY_VERIFY_WITH_TIMEOUT(s.pictured(47), 10000);
    }

    // A jump from the top to the end: the cells left behind take back what they
    // asked for, so only pictures already being made there are made at all.
    void jumpToTheEndTakesBackTheTop() {
        QTemporaryDir dir;
        QList<Shot> list;
        QImage picture(1600, 1000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int i = 0; i < 90; ++i) {
            const QString file = dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(picture.save(file));
            list << Shot{QUrl::fromLocalFile(file), 1.7e9 - i};
        }
        Shown s(list);
        QVERIFY(QTest::qWaitForWindowExposed(&s.grid));
        s.grid.viewport()->repaint();
        const int top = Thumbs::pending();
        QVERIFY(top > 6);
        s.grid.verticalScrollBar()->setValue(s.grid.verticalScrollBar()->maximum());
        s.grid.viewport()->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(s.pictured(89), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(Thumbs::pending(), 0, 60000);
        int made = 0;
        for (int row = 0; row < top; ++row)
            if (!Thumbs::cached(list.at(row).url).isNull()) ++made;
        QVERIFY2(made <= std::max(2, QThread::idealThreadCount()),
                 qPrintable(QString::number(made)));
    }

    // What the tooltip label shows, as the user reads it: the name as written, even
    // when it looks like markup, over the local date.
    void tooltip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Shot 1.png"
                               << "Shot 1.png\n2024-03-05 14:07:09";
        QTest::newRow("korean") << "화면 기록.mov"
                                << "화면 기록.mov\n2024-03-05 14:07:09";
        QTest::newRow("markup") << "<b>bold & <i>x.png"
                                << "<b>bold & <i>x.png\n2024-03-05 14:07:09";
        QTest::newRow("line break tag") << "a<br>b.png"
                                        << "a<br>b.png\n2024-03-05 14:07:09";
        QTest::newRow("entity") << "<p>&amp;  two  spaces.png"
                                << "<p>&amp;  two  spaces.png\n2024-03-05 14:07:09";
    }
    void tooltip() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        Shown s({shot('a'), Shot{QUrl::fromLocalFile("/nowhere/" + name),
                                 double(when.toSecsSinceEpoch()) + 0.5}});
        QVERIFY(s.showTip(1));
        QString text = tipAsRead();
        QCOMPARE(text, shown);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A long name makes a tall tooltip of readable lines, not one as wide as the
    // screen, and every character of it is still there.
    void longNamesWrap_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("one long word") << QString(200, u'x') + ".png";
        QTest::newRow("words") << QStringLiteral("word ").repeated(40) + ".png";
        QTest::newRow("korean") << QStringLiteral("화면").repeated(60) + ".png";
        QTest::newRow("markup") << "<b>" + QString(200, u'&') + ".png";
    }
    void longNamesWrap() {
        QFETCH(QString, name);
        Shown s({Shot{QUrl::fromLocalFile("/nowhere/" + name), 1.7e9}});
        QVERIFY(s.showTip(0));
        QWidget* label = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) label = w;
        QVERIFY(label);
        QVERIFY2(label->width() <= TipText::kWidth + 40,
                 qPrintable(QString::number(label->width())));
        QString text = tipAsRead();
        QVERIFY(text.count(u'\n') >= 2);
        const QString date = TipText::of(s.model.shot(0)).section(u'\n', 1);
        QCOMPARE(text.remove(u'\n'), name + date);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The list changes under a shown tooltip: it goes when another file has come
    // under it, and stays while the same file is there.
    void tipGoesWithItsFile_data() {
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("stays");
        // The tooltip is over the second cell, "b", of "abc".
        QTest::newRow("new file first") << "nabc" << false;
        QTest::newRow("file before it gone") << "bc" << false;
        QTest::newRow("its file gone") << "ac" << false;
        QTest::newRow("new file last") << "abcn" << true;
        QTest::newRow("file after it gone") << "ab" << true;
        QTest::newRow("its file replaced") << "aBc" << false;
    }
    void tipGoesWithItsFile() {
        QFETCH(QString, after);
        QFETCH(bool, stays);
        Shown s(shots(QStringLiteral("abc")));
        QVERIFY(s.showTip(1));
        QList<Shot> next = shots(after);
        // "B" is "b" written again: the same name, a later date.
        for (Shot& shot : next)
            if (shot.name() == u"B") shot = ::shot('b', 1.8e9);
        s.model.setShots(next);
        QCoreApplication::processEvents();
        if (stays) {
            QVERIFY(QToolTip::isVisible());
            QVERIFY(QToolTip::text().startsWith(QStringLiteral("b.png")));
        } else {
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The scroll bar's handle stands out from what lies around it (the bar's own
    // track and the panel's background) by at least WCAG's 3:1 for controls, in a
    // light and a dark palette, as the grid draws it over the panel.
    void scrollBarShows_data() { lightAndDark(); }
    void scrollBarShows() {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QPalette palette = QApplication::palette();
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, window);
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, text);
        Shown s(many(60));
        s.grid.setPalette(palette);
        QScrollBar* bar = s.grid.verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        QImage image(s.grid.size(), QImage::Format_RGB32);
        image.fill(window);
        s.grid.render(&image);

        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const auto part = [&](QStyle::SubControl sub) {
            const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, bar);
            return r.translated(bar->mapTo(&s.grid, QPoint(0, 0)));
        };
        const QRect handle = part(QStyle::SC_ScrollBarSlider);
        const QRect track = part(QStyle::SC_ScrollBarAddPage);
        QVERIFY(handle.height() > 20 && track.height() > 20);
        // The middle of each, away from rounded ends and edges.
        const auto middle = [](const QRect& r) {
            return QRect(r.center().x() - 1, r.center().y() - r.height() / 4, 3, r.height() / 2);
        };
        const QColor handleColour = meanColour(image, middle(handle));
        const double onTrack = contrast(handleColour, meanColour(image, middle(track)));
        const double onPanel = contrast(handleColour, window);
        QVERIFY2(onTrack >= 3.0 && onPanel >= 3.0,
                 qPrintable(QStringLiteral("handle %1: %2:1 on its track, %3:1 on the panel")
                                .arg(handleColour.name())
                                .arg(onTrack, 0, 'f', 2)
                                .arg(onPanel, 0, 'f', 2)));
    }

    // Scrolling moves other files under a tooltip that stays where it was.
    void tipGoesWhenScrolled() {
        Shown s(many(60));
        QVERIFY(s.showTip(0));
        s.grid.verticalScrollBar()->setValue(s.grid.cellSize().height() + ShotGrid::kGap);
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(TestShotGrid)
#include "tst_shot_grid.moc"

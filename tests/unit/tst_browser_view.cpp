/*
 * Drives a BrowserView over a real library in a temporary folder, with a shared Selection,
 * settings and store that each test sets up through Env before it builds the view. The tests check
 * the gear menu, the empty-state texts, the rules for matching searches, the tab choice persisted
 * in the store, the column count changed by pinch, wheel and keys, keyboard navigation, trashing
 * and undoing with its notice, how the selection's order follows the shown list, and a thumbnail
 * that reaches its cell once its file is finished. Store values such as videoTab are written
 * before view() is called, since a view built later reads them back.
 */
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "core/library/selection.h"
#include "support/library_fixture.h"
#include "support/shot_files.h"
#include "ui/files/file_actions.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"
#include "ui/panel/browser_view.h"
#include "ui/panel/preview_window.h"
#include "ui/panel/undo_notice.h"
#include "ui/widgets/segmented_control.h"

namespace {

// A real library over a temporary folder, and the shared models a browser needs.
struct Env : LibraryFixture {
    // The Selection handed to every view this Env builds; tests drive it directly with click and
    // read back urls, anchor and order.
    Selection sel;

    // Files are written before any rescan; with no names the library starts empty.
    explicit Env(const QStringList& files = {}) {
        for (const QString& name : files) add(name);
    }

    // Pictures as pictures; any other name holds bytes that are no movie.
    void add(const QString& name) {
        // QVERIFY fails the test and returns only from add, so the calling test carries on to its
        // next check.
        if (name.endsWith(QStringLiteral(".png")))
            QVERIFY(writePicture(name));
        else
            QVERIFY(ShotFiles::write(path(name), "not really a movie"));
    }

    // Fails the test if the file is not there to remove.
    void remove(const QString& name) { QVERIFY(QFile::remove(path(name))); }

    // The settings callback is a no-op here; gearMenuItemsAndSettings builds its own view to count
    // calls. The fixed 620x640 size gives every layout-dependent check the same geometry.
    std::unique_ptr<BrowserView> view() {
        auto v = std::make_unique<BrowserView>(library, settings, sel, store, [] {});
        v->resize(620, 640);
        return v;
    }
};

// Sorted, so comparisons ignore the order the view lists files in.
QStringList names(const QList<Shot>& list) {
    QStringList out;
    for (const Shot& s : list) out << s.fileName();
    out.sort();
    return out;
}

// Keeps the list's order, for comparing with Selection::order.
QList<QUrl> urls(const QList<Shot>& list) {
    QList<QUrl> out;
    for (const Shot& s : list) out << s.url;
    return out;
}

// Types as an input method commits text, which is how Hangul arrives.
void commit(QLineEdit* field, const QString& text) {
    // Used for text keyClicks cannot type: tabs, wide and no-break spaces, line breaks, full-width
    // letters and decomposed Hangul.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// Index 0 is the screenshots tab and 1 the recordings tab, as the tests use them; QVERIFY only
// returns from this helper if no SegmentedControl exists.
void switchTab(BrowserView& view, int index) {
    auto* tabs = view.findChild<SegmentedControl*>();
    QVERIFY(tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center());
}

// In form D the Hangul syllables are split into separate jamo code points, so a match against a
// composed search shows that names and queries are compared after normalisation.
const QString kDecomposed = QStringLiteral("한글 메모").normalized(QString::NormalizationForm_D);

}  // namespace

class TestBrowserView : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The last tool button with a menu found is taken as the gear; the check expects settings,
    // open folder, a separator shown as "-" and quit, none of them with a shortcut, and the first
    // entry must call the callback once.
    void gearMenuItemsAndSettings() {
        Env env;
        int settingsAsked = 0;
        BrowserView view(env.library, env.settings, env.sel, env.store, [&] { ++settingsAsked; });
        QMenu* menu = nullptr;
        for (auto* b : view.findChildren<QToolButton*>())
            if (b->menu()) menu = b->menu();
        QVERIFY(menu);
        QStringList titles;
        for (QAction* a : menu->actions()) {
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("설정…"), QStringLiteral("폴더 열기"),
                                      QStringLiteral("-"), QStringLiteral("종료")}));
        menu->actions().at(0)->trigger();
        QCOMPARE(settingsAsked, 1);
    }

    // An empty expected text means the grid is shown instead of an empty-state line.
    void emptyStates_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("videoTab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");

        const QStringList none;
        const QStringList both{"Shot 1.png", "clip.mov"};
        QTest::newRow("empty library, screenshots") << none << false << ""
                                                    << "스크린샷이 없어요";
        QTest::newRow("empty library, recordings") << none << true << ""
                                                   << "화면 기록이 없어요";
        QTest::newRow("empty library, typing changes nothing") << none << false << "abc"
                                                               << "스크린샷이 없어요";
        QTest::newRow("no recordings among shots") << QStringList{"Shot 1.png"} << true << ""
                                                   << "화면 기록이 없어요";
        QTest::newRow("search finds no screenshot") << both << false << "zzz"
                                                    << "찾는 스크린샷이 없어요";
        QTest::newRow("search finds no recording") << both << true << "zzz"
                                                   << "찾는 화면 기록이 없어요";
        // A query of only blanks counts as no search, so the whole tab shows.
        QTest::newRow("spaces only show the whole tab") << both << false << "   "
                                                        << "";
        // Blanks over an empty tab show the empty-library text, not the no-match text.
        QTest::newRow("spaces only over an empty tab") << QStringList{"clip.mov"} << false << "   "
                                                       << "스크린샷이 없어요";
        QTest::newRow("a match shows the grid") << both << true << "cli"
                                                << "";
    }

    // The tab is stored before the view is built, so the view opens on it.
    void emptyStates() {
        QFETCH(QStringList, files);
        QFETCH(bool, videoTab);
        QFETCH(QString, query);
        QFETCH(QString, text);

        Env env(files);
        env.store.setBool(QStringLiteral("videoTab"), videoTab);
        QVERIFY(env.rescanned(files.size()));
        auto view = env.view();
        QTest::keyClicks(view->searchField(), query);
        // The field keeps exactly what was typed; trimming applies only to the filter.
        QCOMPARE(view->searchField()->text(), query);
        QCOMPARE(view->emptyText(), text);
        // The grid is visible exactly when there is no empty text, and the list is empty exactly
        // when there is one.
        QCOMPARE(view->grid()->isVisibleTo(view.get()), text.isEmpty());
        QCOMPARE(view->list().isEmpty(), !text.isEmpty());
    }

    void search_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed");  // through the input method
        QTest::addColumn<QStringList>("shown");

        const QStringList files{"Shot 1.png", "ABC 2024.png", "café.png", "other.png",
                                "Shot 2.mov"};
        // Leading and trailing spaces are dropped, so "shot" matches "Shot 1.png" but not "Shot
        // 2.mov", which sits on the other tab.
        QTest::newRow("blank ends are trimmed") << files << "  shot  "
                                                << "" << QStringList{"Shot 1.png"};
        // A tab, an ideographic space and a no-break space all count as blanks at the ends.
        QTest::newRow("tabs and wide spaces are trimmed")
            << files << ""
            << "\t\u3000shot\u00a0" << QStringList{"Shot 1.png"};
        // Only blanks go: a line break at an end stays and matches no name.
        QTest::newRow("line breaks are not trimmed") << files << ""
                                                     << "shot\n"
                                                     << QStringList{};
        // Inner runs of spaces are not collapsed, so "shot  1" misses "Shot 1".
        QTest::newRow("inner spaces stay") << files << "shot  1"
                                           << "" << QStringList{};
        // Every picture ends in .png, yet "png" matches none: only the name without its extension
        // is searched.
        QTest::newRow("the extension is not searched") << files << "png"
                                                       << "" << QStringList{};
        QTest::newRow("case is ignored") << files << "abc"
                                         << "" << QStringList{"ABC 2024.png"};
        QTest::newRow("the folder is not searched") << files << "shots"
                                                    << "" << QStringList{};
        QTest::newRow("diacritics are not folded") << files << "cafe"
                                                   << "" << QStringList{};
        QTest::newRow("widths are not folded") << files << ""
                                               << "ＡＢＣ" << QStringList{};
        // "2" is in both "ABC 2024.png" and "Shot 2.mov", but only the picture shows on the
        // default screenshots tab.
        QTest::newRow("only the active tab") << files << "2"
                                             << "" << QStringList{"ABC 2024.png"};
        QTest::newRow("decomposed name, composed search")
            << QStringList{kDecomposed + ".png", "other.png"} << ""
            << "한글" << QStringList{kDecomposed + ".png"};
        QTest::newRow("composed name, decomposed search")
            << QStringList{"한글 메모.png", "other.png"} << ""
            << QStringLiteral("메모").normalized(QString::NormalizationForm_D)
            << QStringList{"한글 메모.png"};
    }

    // Typed and committed text are joined in the field in that order.
    void search() {
        QFETCH(QStringList, files);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QStringList, shown);

        Env env(files);
        QVERIFY(env.rescanned(files.size()));
        auto view = env.view();
        QTest::keyClicks(view->searchField(), typed);
        if (!committed.isEmpty()) commit(view->searchField(), committed);
        QCOMPARE(view->searchField()->text(), typed + committed);
        QCOMPARE(names(view->list()), shown);
    }

    // The store is checked both in memory and, after a flush, through a separate UserDefaults on
    // the same path, and a view built again restores the tab.
    void tabSwitchClearsSelectionAndPersists() {
        Env env({"a.png", "b.png", "clip.mov"});
        QVERIFY(env.rescanned(3));
        auto view = env.view();
        view->show();
        // Two spaces make a blank query, so both pictures show while the text stays in the field.
        QTest::keyClicks(view->searchField(), "  ");
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("스크린샷에서 찾기"));
        QCOMPARE(view->list().size(), 2);
        env.sel.click(view->list().at(0).url, {});
        env.sel.click(view->list().at(1).url, Selection::Command);
        // The spy is made after the two clicks, so it counts only what the tab switch publishes.
        QSignalSpy cleared(&env.sel, &Selection::urlsChanged);

        switchTab(*view, 1);
        QVERIFY(view->videoTab());
        QVERIFY(env.sel.urls().isEmpty());
        QVERIFY(!env.sel.anchor());
        QVERIFY(cleared.count() >= 1);
        QCOMPARE(env.store.boolean(QStringLiteral("videoTab")), std::optional<bool>(true));
        // The search text stays and filters the other tab at once.
        QCOMPARE(view->searchField()->text(), QStringLiteral("  "));
        QCOMPARE(names(view->list()), QStringList{"clip.mov"});
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("화면 기록에서 찾기"));
        // After the switch the selection's order is the new tab's list.
        QCOMPARE(env.sel.order(), urls(view->list()));

        // Written: another reader of the file sees it.
        env.store.flush();
        QCOMPARE(UserDefaults(env.store.path()).boolean(QStringLiteral("videoTab")),
                 std::optional<bool>(true));
        // The first view is destroyed before the second is built, so nothing of it is left to
        // share state with.
        view.reset();
        auto again = env.view();
        QVERIFY(again->videoTab());
        QCOMPARE(again->searchField()->placeholderText(), QStringLiteral("화면 기록에서 찾기"));
        QCOMPARE(names(again->list()), QStringList{"clip.mov"});

        // Back on screenshots the store reads false and both pictures show again.
        switchTab(*again, 0);
        QCOMPARE(env.store.boolean(QStringLiteral("videoTab")), std::optional<bool>(false));
        QCOMPARE(again->list().size(), 2);
    }

    // The events column is a small script: b begins a gesture, c followed by a delta is a change,
    // e ends it and x cancels it. The rows show that a gesture's sum past +0.18 drops a column and
    // past -0.15 adds one, that the sum restarts after each step and at any b, e or x, and that
    // steps are clamped to 1..8. For example, from 3, changes of 0.10 and then 0.09 sum to 0.19
    // and give 2, while from 12 either direction writes 8.
    void pinch_data() {
        QTest::addColumn<bool>("videoTab");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("events");  // b, c<delta>, e, x (cancelled)
        QTest::addColumn<qint64>("after");

        QTest::newRow("spread at one column")
            << false << qint64(1) << 1 << "b c0.19 e" << qint64(1);
        QTest::newRow("pinch at eight columns")
            << false << qint64(8) << 8 << "b c-0.16 e" << qint64(8);
        QTest::newRow("spread") << false << qint64(3) << 3 << "b c0.19 e" << qint64(2);
        QTest::newRow("pinch") << false << qint64(3) << 3 << "b c-0.16 e" << qint64(4);
        QTest::newRow("thresholds are strict")
            << false << qint64(3) << 3 << "b c0.18 e b c-0.15 e" << qint64(3);
        QTest::newRow("stored 0 shows 1, spreading writes 1")
            << false << qint64(0) << 1 << "b c0.2 e" << qint64(1);
        QTest::newRow("stored 0 shows 1, pinching writes 1")
            << false << qint64(0) << 1 << "b c-0.2 e" << qint64(1);
        QTest::newRow("stored 12 shows 12, spreading writes 8")
            << false << qint64(12) << 12 << "b c0.2" << qint64(8);
        QTest::newRow("stored 12 shows 12, pinching writes 8")
            << false << qint64(12) << 12 << "b c-0.2" << qint64(8);
        QTest::newRow("an ended gesture starts again from 0")
            << false << qint64(3) << 3 << "b c0.10 e b c0.10 e" << qint64(3);
        QTest::newRow("a cancelled gesture starts again from 0")
            << false << qint64(3) << 3 << "b c0.10 x c0.10" << qint64(3);
        QTest::newRow("a new gesture starts again from 0")
            << false << qint64(3) << 3 << "b c0.10 b c0.10" << qint64(3);
        QTest::newRow("a gesture sums its changes")
            << false << qint64(3) << 3 << "b c0.10 c0.09" << qint64(2);
        // Four changes of -0.16 each cross the threshold on their own, so 2 becomes 6.
        QTest::newRow("one long pinch steps again after each step")
            << false << qint64(2) << 2 << "b c-0.16 c-0.16 c-0.16 c-0.16" << qint64(6);
        QTest::newRow("recordings tab") << true << qint64(5) << 5 << "b c0.19 e" << qint64(4);
        // The lowest qint64 shows as 1 and steps to 1.
        QTest::newRow("the extreme stored count")
            << false << std::numeric_limits<qint64>::min() << 1 << "b c0.19 e" << qint64(1);
    }

    // The setting for the tab not under test holds 3 and must still be 3 at the end.
    void pinch() {
        QFETCH(bool, videoTab);
        QFETCH(qint64, stored);
        QFETCH(int, shown);
        QFETCH(QString, events);
        QFETCH(qint64, after);

        Env env({"a.png", "clip.mov"});
        env.store.setBool(QStringLiteral("videoTab"), videoTab);
        const qint64 other = 3;
        env.settings.setColumns(videoTab ? other : stored);
        env.settings.setVideoColumns(videoTab ? stored : other);
        QVERIFY(env.rescanned(2));
        auto view = env.view();
        view->show();
        QCOMPARE(view->grid()->columns(), shown);
        QCOMPARE(view->grid()->laidOutColumns(), shown);

        for (const QString& e : events.split(u' ')) {
            // Any token other than b, e or x is a change whose delta follows its first letter.
            const Pinch::Phase phase = e == u"b"   ? Pinch::Phase::Began
                                       : e == u"e" ? Pinch::Phase::Ended
                                       : e == u"x" ? Pinch::Phase::Cancelled
                                                   : Pinch::Phase::Changed;
            view->magnify(phase, phase == Pinch::Phase::Changed ? e.mid(1).toDouble() : 0);
        }
        QCOMPARE(view->storedColumns(), after);
        QCOMPARE(videoTab ? env.settings.columns() : env.settings.videoColumns(), other);
        // Only a change of the shown count moves the cells.
        const int nowShown = int(qMax<qint64>(1, after));
        QCOMPARE(view->grid()->columns(), nowShown);
        // Animation starts only when the shown count changes; the test then waits for it to
        // finish.
        QCOMPARE(view->grid()->isAnimating(), nowShown != shown);
        QTRY_VERIFY(!view->grid()->isAnimating());
    }

    // The starting count is 3, so setCols(3) writes nothing; 40 clamps to 8 and -4 to 1, making
    // two writes that reach the store, while the recordings count is left alone.
    void setColsClampsAndWritesOnlyChanges() {
        Env env({"a.png"});
        QVERIFY(env.rescanned(1));
        auto view = env.view();
        QSignalSpy written(&env.settings, &Settings::columnsChanged);
        view->setCols(3);
        QCOMPARE(written.count(), 0);
        view->setCols(40);
        QCOMPARE(env.settings.columns(), 8);
        view->setCols(-4);
        QCOMPARE(env.settings.columns(), 1);
        QCOMPARE(written.count(), 2);
        QCOMPARE(env.store.integer(QStringLiteral("columns")), std::optional<qint64>(1));
        QCOMPARE(env.settings.videoColumns(), 3);
    }

    // Columns start at 3. A wheel delta of 120 is one notch, and two notches of -60 add up to one
    // step back. The native pinch goes to the search field rather than the viewport: -0.1 twice
    // sums to -0.2, past -0.15, so one column is added; the following +0.1 starts from zero and
    // stays short, and End clears the sum.
    void otherMagnifySources() {
        Env env({"a.png"});
        QVERIFY(env.rescanned(1));
        auto view = env.view();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QWidget* viewport = view->grid()->viewport();
        const QPointF at = viewport->rect().center();

        // Control with a wheel notch up: zoom in, one column fewer.
        QWheelEvent up(at, viewport->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &up);
        QCOMPARE(env.settings.columns(), 2);
        // Half notches add up to one.
        QWheelEvent half(at, viewport->mapToGlobal(at), {}, {0, -60}, Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &half);
        QCOMPARE(env.settings.columns(), 2);
        QCoreApplication::sendEvent(viewport, &half);
        QCOMPARE(env.settings.columns(), 3);
        // Without Control the wheel scrolls and never zooms.
        QWheelEvent plain(at, viewport->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &plain);
        QCOMPARE(env.settings.columns(), 3);

        // A touchpad pinch, delivered to whatever widget it aims at.
        auto gesture = [&](Qt::NativeGestureType type, qreal value) {
            QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  viewport->mapToGlobal(at), value, {});
            QCoreApplication::sendEvent(view->searchField(), &e);
        };
        gesture(Qt::BeginNativeGesture, 0);
        gesture(Qt::ZoomNativeGesture, -0.1);
        gesture(Qt::ZoomNativeGesture, -0.1);
        QCOMPARE(env.settings.columns(), 4);
        gesture(Qt::ZoomNativeGesture, 0.1);
        gesture(Qt::EndNativeGesture, 0);
        QCOMPARE(env.settings.columns(), 4);
        QCOMPARE(view->pinch().sum(), 0.0);

        // Control with plus or minus, in the search field.
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->searchField()->setFocus();
        // Control with minus adds a column, and Control with equal or plus removes one; none of
        // the keys leave text in the field.
        QTest::keyClick(view->searchField(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(env.settings.columns(), 5);
        QTest::keyClick(view->searchField(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(env.settings.columns(), 4);
        QTest::keyClick(view->searchField(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(env.settings.columns(), 3);
        QCOMPARE(view->searchField()->text(), QString());
    }

    void keyboard() {
        Env env({"a.png", "b.png", "c.png", "d.png", "e.png"});
        // Pointing XDG_DATA_HOME into the temporary home keeps the trash the tests use inside it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.home + QStringLiteral("/data")));
        QVERIFY(env.rescanned(5));
        auto view = env.view();
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const QList<QUrl> shown = urls(view->list());
        ShotGrid* grid = view->grid();
        auto selected = [&] {
            QList<int> rows;
            // Maps the selected urls to their rows in the shown order, sorted, so sets can be
            // compared as lists.
            for (const QUrl& u : env.sel.urls()) rows << int(shown.indexOf(u));
            std::sort(rows.begin(), rows.end());
            return rows;
        };

        // Down from the search field enters the grid at the first cell.
        view->searchField()->setFocus();
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QTRY_VERIFY(grid->hasFocus());
        QCOMPARE(selected(), QList<int>{0});
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(selected(), QList<int>{1});
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        // Two Shift+Right presses from row 1 extend the selection to rows 1 through 3.
        QCOMPARE(selected(), (QList<int>{1, 2, 3}));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selected(), (QList<int>{0, 1, 2, 3, 4}));
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(selected(), QList<int>{4});

        // Delete sends the selected file to the trash; Ctrl+Z brings it back.
        const QString path = shown.at(4).toLocalFile();
        // The file disappears at once, but the list shrinks only when the library notices, hence
        // the retried checks.
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(!QFile::exists(path));
        QTRY_COMPARE(view->list().size(), 4);
        QVERIFY(env.sel.urls().isEmpty());
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(QFile::exists(path));
        QTRY_COMPARE(view->list().size(), 5);

        // Typing in the grid goes on to the search field.
        grid->setFocus();
        // The key goes to the search field as text, and the focus moves there along with it.
        QTest::keyClick(grid, Qt::Key_B);
        QCOMPARE(view->searchField()->text(), QStringLiteral("b"));
        QVERIFY(view->searchField()->hasFocus());

        // Space shows the file large; arrows step it; Escape closes it first.
        view->searchField()->clear();
        // With the search cleared all five return, which Space and End need to reach the last
        // file.
        QTRY_COMPARE(view->list().size(), 5);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End);
        QTest::keyClick(grid, Qt::Key_Space);
        auto* preview = view->findChild<PreviewWindow*>();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->file(), shown.at(4));
        // While the preview shows, arrows still go to the grid and move the previewed file with
        // them.
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(preview->file(), shown.at(3));
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!preview->isVisible());
    }

    // Control+Z puts the last trash back wherever the focus is in the panel, also
    // once the grid went with the folder's last file; only the search field with
    // text in it keeps Control+Z for its text.
    void undoTrashWhereverTheFocusIs_data() {
        // An empty focus sets nothing, leaving the focus wherever trashing left it; "text" also
        // types a letter into the field.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("all");  // every file of the folder went
        QTest::addColumn<bool>("restored");
        QTest::newRow("grid") << "grid" << false << true;
        QTest::newRow("empty grid, focus where it went") << "" << true << true;
        QTest::newRow("tabs") << "tabs" << true << true;
        QTest::newRow("empty search field") << "search" << true << true;
        QTest::newRow("search field with text") << "text" << false << false;
    }
    void undoTrashWhereverTheFocusIs() {
        QFETCH(QString, focus);
        QFETCH(bool, all);
        QFETCH(bool, restored);
        Env env({"a.png", "b.png", "c.png"});
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.home + QStringLiteral("/data")));
        QVERIFY(env.rescanned(3));
        auto view = env.view();
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const auto files = [&] { return QDir(env.folder).entryList(QDir::Files); };
        const QStringList before = files();

        ShotGrid* grid = view->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home);
        if (all) QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Delete);
        // Home selects only the first file, so one goes and two remain; with Control+A all three
        // go.
        const int left = all ? 0 : 2;
        QCOMPARE(files().size(), left);
        QTRY_COMPARE(view->list().size(), left);
        if (all) QCOMPARE(view->emptyText(), QStringLiteral("스크린샷이 없어요"));

        if (focus == u"grid") grid->setFocus();
        if (focus == u"tabs") view->findChild<SegmentedControl*>()->setFocus();
        if (focus == u"search" || focus == u"text") view->searchField()->setFocus();
        if (focus == u"text") QTest::keyClicks(view->searchField(), "b");
        // With no focus widget the key goes to the view itself, which must be the panel or within
        // it.
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QVERIFY(at == view.get() || view->isAncestorOf(at));
        QTest::keyClick(at, Qt::Key_Z, Qt::ControlModifier);
        if (restored) {
            QCOMPARE(files(), before);
            QTRY_COMPARE(view->list().size(), 3);
        } else {
            // With text in the field, Control+Z undoes the typed "b" and the trash stays.
            QCOMPARE(view->searchField()->text(), QString());
            QCOMPARE(files().size(), left);
        }
    }

    // After a trash a notice tells how many went; its button, reached with Tab too,
    // puts them back. The next action on files takes it away, and a trash that
    // moved nothing has none.
    void undoNotice() {
        // Home and two Shift+Right presses select three of the four files, which the notice
        // counts.
        Env env({"a.png", "b.png", "c.png", "d.png"});
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.home + QStringLiteral("/data")));
        QVERIFY(env.rescanned(4));
        auto view = env.view();
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        UndoNotice* notice = view->undoNotice();
        QVERIFY(!notice->isVisible());
        ShotGrid* grid = view->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Delete);
        QTRY_COMPARE(view->list().size(), 1);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("3개를 휴지통으로 옮겼어요"));
        QCOMPARE(notice->button()->text(), QStringLiteral("되돌리기"));

        // Tab is pressed at most ten times to reach the notice's button, so a focus chain that
        // never reaches it fails instead of looping.
        for (int i = 0; i < 10 && !notice->button()->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(notice->button()->hasFocus());
        QTest::keyClick(notice->button(), Qt::Key_Space);
        QCOMPARE(QDir(env.folder).entryList(QDir::Files).size(), 4);
        QTRY_COMPARE(view->list().size(), 4);
        QVERIFY(!notice->isVisible());
        // After the undo the focus goes back to the grid.
        QVERIFY(grid->hasFocus());

        QTest::keyClick(grid, Qt::Key_Home);
        QTest::keyClick(grid, Qt::Key_Delete);
        QTRY_COMPARE(view->list().size(), 3);
        QCOMPARE(notice->text(), QStringLiteral("1개를 휴지통으로 옮겼어요"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home);
        // Copying counts as the next action on files and takes the notice away.
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!notice->isVisible());

        // A file that does not exist moves nothing, so no notice appears.
        view->fileActions().trash({QUrl::fromLocalFile(env.folder + QStringLiteral("/gone.png"))});
        QVERIFY(!notice->isVisible());
    }

    void orderAndPruning() {
        Env env({"a.png", "b.png", "c.png", "d.png"});
        QVERIFY(env.rescanned(4));
        auto view = env.view();
        // From the start, the selection's order is the view's list.
        QCOMPARE(env.sel.order(), urls(view->list()));

        const QUrl b = QUrl::fromLocalFile(env.folder + "/b.png");
        const QUrl c = QUrl::fromLocalFile(env.folder + "/c.png");
        env.sel.click(b, {});
        env.sel.click(c, Selection::Command);

        // A new file keeps the selection and joins the order.
        env.add("e.png");
        QVERIFY(env.rescanned(5));
        QCOMPARE(env.sel.urls(), (QSet<QUrl>{b, c}));
        QCOMPARE(env.sel.order(), urls(view->list()));
        QCOMPARE(env.sel.order().size(), 5);

        // A selected file that goes leaves the selection.
        env.remove("c.png");
        QVERIFY(env.rescanned(4));
        QCOMPARE(env.sel.urls(), QSet<QUrl>{b});
        QCOMPARE(env.sel.order(), urls(view->list()));

        // Narrowing the list by the search prunes too, in one assignment.
        QSignalSpy published(&env.sel, &Selection::urlsChanged);
        // Typing "a" leaves only a.png, so b drops out of the selection in a single urlsChanged.
        QTest::keyClicks(view->searchField(), "a");
        QCOMPARE(names(view->list()), QStringList{"a.png"});
        QCOMPARE(env.sel.order(), urls(view->list()));
        QVERIFY(env.sel.urls().isEmpty());
        QCOMPARE(published.count(), 1);

        // While the empty line shows, the order stays as it was.
        env.sel.click(view->list().at(0).url, {});
        const QList<QUrl> before = env.sel.order();
        // The no-match line shows, but the order and the one selected file stay as they were.
        QTest::keyClicks(view->searchField(), "zzz");
        QVERIFY(!view->emptyText().isEmpty());
        QCOMPARE(env.sel.order(), before);
        QCOMPARE(env.sel.urls().size(), 1);

        // The grid coming back sets the order again.
        view->searchField()->clear();
        QCOMPARE(view->list().size(), 4);
        QCOMPARE(env.sel.order(), urls(view->list()));
    }

    // A picture written on after the scan that listed it keeps its name and date
    // (its birth time dates it): the finished picture still reaches its cell, with
    // the panel showing throughout or hidden while the file was finished.
    void fileWrittenOnReachesItsCell_data() {
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden meanwhile") << true;
    }
    void fileWrittenOnReachesItsCell() {
        QFETCH(bool, hiddenMeanwhile);
        Env env;
        QImage picture(800, 500, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "png"));
        QFile file(env.folder + "/a.png");
        // Unbuffered, so each half written is on disk before the next step reads it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(file.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
        // The scan sees half a PNG, whose thumbnail fails; the date it records is compared after
        // the file is finished.
        QVERIFY(env.rescanned(1));
        const double date = env.library.shots().first().date;

        auto view = env.view();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* grid = view->findChild<ShotGrid*>();
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->shots().state(0).thumbFailed, 10000);
        const auto centre = [grid] {
            const QRect cell = grid->visualRect(grid->shots().index(0));
            return grid->viewport()->grab().toImage().pixelColor(cell.center());
        };
        // The failed cell does not show the picture's colour.
        QVERIFY(centre() != QColor(Qt::darkCyan));

        if (hiddenMeanwhile) view->hide();
        QCOMPARE(file.write(bytes.mid(bytes.size() / 2)), bytes.size() - bytes.size() / 2);
        file.close();
        QSignalSpy published(&env.library, &Library::shotsChanged);
        env.library.rescan(false);
        QTRY_COMPARE(published.count(), 1);
        // Only a note in the log, not a failure: the cell must refresh either way.
        if (env.library.shots().first().date != date)
            qInfo("no birth times here: the date moved, which any view notices");
        if (hiddenMeanwhile) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
        // The finished picture's colour at the cell's centre shows the new thumbnail arrived.
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QColor(Qt::darkCyan), 10000);
    }

    // A rescan with no change on disk still emits shotsChanged once, but the selection publishes
    // nothing.
    void unchangedLibraryLeavesSelectionAlone() {
        Env env({"a.png", "b.png"});
        QVERIFY(env.rescanned(2));
        auto view = env.view();
        env.sel.click(view->list().at(0).url, {});
        QSignalSpy published(&env.sel, &Selection::urlsChanged);
        QSignalSpy scanned(&env.library, &Library::shotsChanged);
        env.library.rescan(false);
        QTRY_COMPARE(scanned.count(), 1);
        QCOMPARE(published.count(), 0);
    }
};

QTEST_MAIN(TestBrowserView)
#include "tst_browser_view.moc"

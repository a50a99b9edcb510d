// "다른 곳의 캡처" in the real settings window: the found sources with their
// switches, folders added and removed, all stored in the settings file; a long
// list scrolls and a long folder gives way in its middle. Offscreen.
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/hot_key.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "platform/linux/freedesktop/xdg_autostart.h"
#include "support/fixed_prefs.h"
#include "ui/settings/capture_sources_section.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/settings_window.h"
#include "ui/widgets/elided_label.h"

namespace {

// Drives the capture-sources section of the real settings window offscreen, through a Fixture that
// builds settings over a temporary directory, a list of found sources and a stubbed folder
// chooser. Tests click the section's switches and its add and remove buttons. They then compare
// the live Settings, the row texts and what a fresh UserDefaults reads back from the same file
// after a flush. Other tests check shownPath's home abbreviation, that up to kVisibleRows rows lie
// whole inside the scroll viewport, and that a long list scrolls while a deep folder keeps both
// ends. Changes to found or to the settings reach a rebuilt section only after makeWindow runs
// again.
CaptureSource source(const QString& id, const QString& tool, const QString& folder) {
    CaptureSource s;
    s.id = id;
    s.tool = tool;
    s.folder = folder;
    return s;
}

// A settings window over a scratch home whose screenshot folder is
// ~/사진/스크린샷, with the sources a desktop's tools would have given.
struct Fixture {
    // Members initialize in declaration order, not initializer order: dir comes first, so its path
    // exists before home, d and login use it, and prefs and settings follow what they depend on.
    explicit Fixture(QList<CaptureSource> extra = {})
        : home(dir.path()),
          d(dir.filePath(QStringLiteral("defaults.json"))),
          prefs(home + QStringLiteral("/사진/스크린샷")),
          settings(d, prefs),
          login(QStringLiteral("zivozorid"), dir.filePath(QStringLiteral("autostart"))) {
        // Three sources. The first shares prefs.folder, so the section shows no row for it. The
        // second lies under home, so it is shown with ~. The third lies outside home. Any extra
        // sources come after them.
        found = {source(QStringLiteral("gnome-screenshots"), QStringLiteral("GNOME 스크린샷"),
                        prefs.folder),
                 source(QStringLiteral("gnome-screencasts"), QStringLiteral("GNOME 화면 녹화"),
                        home + QStringLiteral("/비디오/스크린캐스트")),
                 source(QStringLiteral("obs"), QStringLiteral("OBS"), QStringLiteral("/srv/obs"))};
        found += extra;
        makeWindow();
    }
    void makeWindow() {
        // Drops any earlier window before building a new view and section, so a test can change
        // settings or found and see a freshly built section.
        window.reset();
        view = new SettingsView(settings, hotKey, login, {});
        section = new CaptureSourcesSection(settings, found, home);
        // Stub chooser: it records the folder it was opened at and hands out the queued answers in
        // order. An empty queue is a cancel.
        section->chooseFolder = [this](QWidget*, const QString& start) -> std::optional<QString> {
            startedAt = start;
            if (chosen.isEmpty()) return std::nullopt;
            return chosen.takeFirst();
        };
        view->addSection(section);
        window = std::make_unique<SettingsWindow>(view);
        window->bringToFront();
    }
    // Row texts in display order, as the tests compare them.
    QStringList texts() const {
        QStringList out;
        for (const CaptureSourceRow* row : section->rows()) out << row->text();
        return out;
    }
    // Looks a row up by source id and gives nullptr when no row has that id.
    CaptureSourceRow* row(const QString& id) const {
        for (CaptureSourceRow* row : section->rows())
            if (row->id() == id) return row;
        return nullptr;
    }
    // What the next launch reads.
    QStringList stored(const QString& key) const {
        // A second UserDefaults on the same file sees only what d has flushed. An absent key
        // becomes the "<absent>" marker, which keeps it apart from a stored empty list.
        UserDefaults again(dir.filePath(QStringLiteral("defaults.json")));
        return again.stringList(key).value_or(QStringList{QStringLiteral("<absent>")});
    }

    QTemporaryDir dir;
    QString home;
    UserDefaults d;
    FixedPrefs prefs;
    Settings settings;
    HotKey hotKey;
    XdgAutostart login;
    QList<CaptureSource> found;
    QStringList chosen;  // what the chooser answers, one per opening; none: cancelled
    // The start folder of the latest chooser opening.
    QString startedAt;
    SettingsView* view = nullptr;
    CaptureSourcesSection* section = nullptr;
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

class TstCaptureSourcesSection : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void listsFoundSourcesWithSwitches() {
        Fixture f;
        // The settings' folder is listed whatever a switch says: no row for it.
        QCOMPARE(f.texts(), (QStringList{QStringLiteral("GNOME 화면 녹화 — ~/비디오/스크린캐스트"),
                                         QStringLiteral("OBS — /srv/obs")}));
        // With nothing stored, every shown switch starts on, and no sourcesOff key is written
        // until a click.
        QVERIFY(f.row("gnome-screencasts")->toggle()->isChecked());
        QVERIFY(f.row("obs")->toggle()->isChecked());
        QCOMPARE(f.stored("sourcesOff"), QStringList{"<absent>"});

        f.row("gnome-screencasts")->toggle()->click();
        f.row("obs")->toggle()->click();
        // Ids are kept in the order the switches were turned off.
        QCOMPARE(f.settings.sourcesOff(), (QStringList{"gnome-screencasts", "obs"}));
        // Without this flush, stored() would still read the file without the new list.
        f.d.flush();
        QCOMPARE(f.stored("sourcesOff"), (QStringList{"gnome-screencasts", "obs"}));
        // Turning a switch back on takes only its own id out of the list.
        f.row("gnome-screencasts")->toggle()->click();
        QCOMPARE(f.settings.sourcesOff(), QStringList{"obs"});

        // Reopened on the stored settings, the switch shows what was stored.
        f.makeWindow();
        QVERIFY(f.row("gnome-screencasts")->toggle()->isChecked());
        QVERIFY(!f.row("obs")->toggle()->isChecked());

        // A new settings folder that is a found source's: that row goes, another
        // comes back.
        f.settings.setFolder(f.found[1].folder);
        QCOMPARE(f.texts(), (QStringList{QStringLiteral("GNOME 스크린샷 — ~/사진/스크린샷"),
                                         QStringLiteral("OBS — /srv/obs")}));
    }

    void addsAndRemovesFolders() {
        Fixture f;
        const QString a = f.home + QStringLiteral("/내 캡처"),
                      b = QStringLiteral("/mnt/share/shots/");
        // The first opening starts at home because nothing has been added yet.
        f.chosen = {a};
        f.section->addButton()->click();
        QCOMPARE(f.startedAt, f.home);
        // Of b, a and the settings folder, only b is new, and it is stored without its trailing
        // slash. a is a duplicate and the settings folder is refused. So the third opening starts
        // at "/mnt/share/shots".
        f.chosen = {b, a, f.prefs.folder};
        for (int i = 0; i < 3; ++i) f.section->addButton()->click();
        QCOMPARE(f.startedAt,
                 QStringLiteral("/mnt/share/shots"));  // the last one added
        // Listed once each, clean; the settings' folder is not added.
        QCOMPARE(f.settings.addedFolders(), (QStringList{a, "/mnt/share/shots"}));
        f.d.flush();
        QCOMPARE(f.stored("addedFolders"), (QStringList{a, "/mnt/share/shots"}));
        QStringList texts = f.texts();
        // Two found rows (screencasts and OBS) plus the two added folders.
        QCOMPARE(texts.size(), 4);
        QVERIFY2(texts[2].endsWith(QStringLiteral("~/내 캡처")), qPrintable(texts[2]));
        QVERIFY2(texts[3].endsWith(QStringLiteral("/mnt/share/shots")), qPrintable(texts[3]));
        // Added-folder rows have no switch; toggle() is null for them.
        QVERIFY(!f.section->rows()[2]->toggle());

        // Cancelled: nothing changes.
        f.section->addButton()->click();
        QCOMPARE(f.settings.addedFolders().size(), 2);

        // Row 2 is folder a, the first one added.
        f.section->rows()[2]->removeButton()->click();
        QCOMPARE(f.settings.addedFolders(), QStringList{"/mnt/share/shots"});
        // Polled with QTRY_COMPARE, so the row list may settle after the event loop runs.
        QTRY_COMPARE(f.section->rows().size(), 3);
        QVERIFY(f.texts()[2].endsWith(QStringLiteral("/mnt/share/shots")));
        f.section->rows()[2]->removeButton()->click();
        f.d.flush();
        // Removing the last folder stores an empty list, not an absent key.
        QCOMPARE(f.stored("addedFolders"), QStringList());
        QCOMPARE(f.section->rows().size(), 2);
    }

    void shownPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("home itself") << "/home/mina"
                                     << "~";
        QTest::newRow("inside") << "/home/mina/비디오/스크린캐스트"
                                << "~/비디오/스크린캐스트";
        QTest::newRow("trailing slash") << "/home/mina/a/"
                                        << "~/a";
        // A path that only shares a text prefix with home stays in full; the match must end on a
        // path boundary.
        QTest::newRow("a neighbour, not inside") << "/home/minako/a"
                                                 << "/home/minako/a";
        QTest::newRow("elsewhere") << "/srv/obs"
                                   << "/srv/obs";
    }
    void shownPath() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(CaptureSourcesSection::shownPath(path, QStringLiteral("/home/mina")), shown);
        // Every case must give the same result whether or not home ends in a slash.
        QCOMPARE(CaptureSourcesSection::shownPath(path, QStringLiteral("/home/mina/")), shown);
    }

    // The rows are on screen, not only in the list: built with the window or
    // added while it is open, one row to more than fit.
    void rowsAreDrawn_data() {
        // foundKept counts found sources kept from the front of the list. The first of them is the
        // settings folder and never gets a row.
        QTest::addColumn<int>("foundKept");
        QTest::addColumn<int>("addedBefore");
        QTest::addColumn<int>("addedAfter");
        QTest::newRow("one found row") << 2 << 0 << 0;
        QTest::newRow("first folder added while open") << 1 << 0 << 1;
        QTest::newRow("found and added") << 3 << 1 << 0;
        QTest::newRow("a folder added under found rows while open") << 3 << 0 << 1;
        QTest::newRow("ten, built with the window") << 3 << 8 << 0;
        QTest::newRow("ten, added while open") << 3 << 0 << 8;
    }
    void rowsAreDrawn() {
        QFETCH(int, foundKept);
        QFETCH(int, addedBefore);
        QFETCH(int, addedAfter);
        Fixture f;
        // The list is trimmed before makeWindow so the rebuilt section sees only the kept sources.
        f.found = f.found.mid(0, foundKept);
        QStringList before;
        for (int i = 0; i < addedBefore; ++i)
            before << f.home + QStringLiteral("/before %1").arg(i);
        // These folders are in settings before the window is built. The ones added after come
        // through clicks while it is shown.
        f.settings.setAddedFolders(before);
        f.makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        for (int i = 0; i < addedAfter; ++i)
            f.chosen << f.home + QStringLiteral("/after %1").arg(i);
        for (int i = 0; i < addedAfter; ++i) f.section->addButton()->click();

        // For example, "ten, built with the window" gives 3 - 1 + 8 + 0 = 10 rows.
        const int total = foundKept - 1 + addedBefore + addedAfter;
        QTRY_COMPARE(f.section->rows().size(), total);
        auto* scroll = f.section->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        // Only the first kVisibleRows rows must fit whole in the viewport; any later ones may
        // scroll.
        const int whole = qMin(total, int(CaptureSourcesSection::kVisibleRows));
        for (int i = 0; i < whole; ++i) {
            CaptureSourceRow* row = f.section->rows()[i];
            QTRY_VERIFY2(row->isVisible(), qPrintable(row->text()));
            const auto inViewport = [&] {
                return QRect(row->mapTo(viewport, QPoint(0, 0)), row->size());
            };
            // Laid out: as wide as the list, below the row before, whole in view.
            const int above = i == 0 ? 0 : f.section->rows()[i - 1]->geometry().bottom() + 1;
            // The row must be at least its hinted height, exactly as wide as the viewport, not
            // overlapping the row above, and wholly inside the viewport. The message prints the
            // geometry when it fails.
            QTRY_VERIFY2(row->height() >= row->minimumSizeHint().height() &&
                             row->width() == viewport->width() && row->y() >= above &&
                             viewport->rect().contains(inViewport()),
                         qPrintable(QStringLiteral("%1: row at %2,%3 %4×%5 (at least %6 high) in "
                                                   "%7 high; list %8 high, at least %9")
                                        .arg(row->text())
                                        .arg(inViewport().x())
                                        .arg(inViewport().y())
                                        .arg(inViewport().width())
                                        .arg(inViewport().height())
                                        .arg(row->minimumSizeHint().height())
                                        .arg(viewport->height())
                                        .arg(scroll->widget()->height())
                                        .arg(scroll->widget()->minimumSizeHint().height())));
            // The folder label must take up real width, not collapse to zero beside the row's
            // other widgets.
            QVERIFY(row->folderLabel()->isVisible() && row->folderLabel()->width() > 0);
            // The section's box reaches down past the row, and the window past it.
            QTRY_VERIFY(f.window->rect().contains(
                QRect(row->mapTo(f.window.get(), QPoint(0, 0)), row->size())));
        }
        // Row number kVisibleRows is the first beyond the visible count: it must be partly shown,
        // and the scroll bar must have a range.
        if (total > CaptureSourcesSection::kVisibleRows) {
            // The next row is cut, and the rest is a scroll away.
            CaptureSourceRow* next = f.section->rows()[CaptureSourcesSection::kVisibleRows];
            QTRY_VERIFY(next->visibleRegion().boundingRect().height() > 0 &&
                        next->visibleRegion().boundingRect().height() < next->height());
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        }
    }

    // Ten entries and a deep folder: the window stays on a small screen, the list
    // scrolls to its last row, and the folder keeps both its ends.
    void longListStaysUsable() {
        Fixture f;
        // A path far too long for the label, used to check that the shown text is cut in its
        // middle.
        const QString deep = f.home + QStringLiteral(
                                          "/프로젝트/2026/고객사/아주 긴 이름의 폴더/"
                                          "디자인 검토/최종/정말 최종/캡처");
        // Seven plain folders plus the deep one make 8 added rows. With the 2 found rows, that
        // gives the 10 expected below.
        for (int i = 0; i < 7; ++i) f.chosen << f.home + QStringLiteral("/added %1").arg(i);
        f.chosen << deep;
        for (int i = 0; i < 8; ++i) f.section->addButton()->click();
        QTRY_COMPARE(f.section->rows().size(), 10);
        // The window must not grow with the list; the rows scroll instead.
        QTRY_VERIFY(f.window->height() < 700);
        auto* scroll = f.section->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        CaptureSourceRow* last = f.section->rows().last();
        // Laid out, the folder keeps both its ends.
        const auto shown = [last] { return last->folderLabel()->shownText(); };
        // The shown text must hold an ellipsis yet still begin with the home-relative start and
        // end with the last folder.
        QTRY_VERIFY2(shown().contains(u'…') && shown().startsWith(QStringLiteral("~/프로젝트")) &&
                         shown().endsWith(QStringLiteral("/캡처")),
                     qPrintable(last->folderLabel()->shownText()));
        // After scrolling to the last row, it must be fully visible, with its remove button shown
        // and inside the row's width.
        scroll->ensureWidgetVisible(last);
        QTRY_VERIFY(last->visibleRegion().boundingRect().height() == last->height());
        QVERIFY(last->removeButton()->isVisible());
        QVERIFY(last->removeButton()->geometry().right() <= last->width());
    }
};

// Gives the test its own application and main, so the offscreen widgets can be built and shown.
QTEST_MAIN(TstCaptureSourcesSection)
#include "tst_capture_sources_section.moc"

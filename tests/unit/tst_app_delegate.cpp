// The tray shell: placing, showing, hiding and toggling the panel, its remembered
// frame, and the status menu. Runs on the offscreen platform with a 1440x900 screen
// and, to its left, a small one of 800x480.
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/settings/user_defaults.h"
#include "core/update/bundle_info.h"
#include "core/update/updater.h"
#include "platform/platform.h"
#include "support/library_fixture.h"
#include "support/offscreen_screen.h"
#include "ui/panel/browser_panel.h"
#include "ui/settings/settings_window.h"
#include "ui/tray/app_delegate.h"
#include "ui/tray/status_item.h"

namespace {

// The program's shell over a library whose store stays in `dir`, for the next shell.
struct Shell : LibraryFixture {
    explicit Shell(const QString& dir)
        : LibraryFixture(nullptr, dir),
          delegate(library, settings, store, [](AppDelegate&) -> QWidget* {
              auto* content = new QLabel(QStringLiteral("content"));
              content->setFocusPolicy(Qt::StrongFocus);
              return content;
          }) {
        delegate.iconGeometry = [this] { return icon; };
    }
    AppDelegate delegate;
    QRect icon{1200, 0, 24, 24};
};

// Takes the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

// A session that must be asked to put windows in place and tells where its tray is.
struct AskedPlacer : WindowPlacer {
    void place(QWindow* window, const QRect& frame) override { asked << qMakePair(window, frame); }
    QRect trayArea() override { return tray; }
    bool windowsKnowTheirFrame() const override { return knows; }
    QRect tray;
    bool knows = true;
    QList<QPair<QWindow*, QRect>> asked;
};

QAction* action(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    qFatal("no menu item %s", qPrintable(title));
}

}  // namespace

class TstAppDelegate : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        QFile::remove(dir_.filePath(QStringLiteral("defaults.json")));
    }

    void screenIsTheConfiguredOne() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1440, 900));
    }

    void placement_data() {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QPoint>("expected");
        // Centred under the icon, top edge 6 below it.
        QTest::newRow("centred") << QRect(700, 0, 20, 24) << QSize(620, 640) << QPoint(400, 30);
        // Near the right edge: pushed left to keep 8 to the edge.
        QTest::newRow("right edge") << QRect(1410, 0, 24, 24) << QSize(620, 640) << QPoint(812, 30);
        QTest::newRow("left edge") << QRect(4, 0, 24, 24) << QSize(620, 640) << QPoint(8, 30);
        // Wider than the screen less 16: shrunk to fit within the margins.
        QTest::newRow("too wide") << QRect(700, 0, 20, 24) << QSize(1430, 400) << QPoint(8, 30);
        // A tray at the bottom of the screen: the panel hangs above the icon.
        QTest::newRow("bottom tray")
            << QRect(700, 876, 20, 24) << QSize(620, 640) << QPoint(400, 230);
    }

    void placement() {
        QFETCH(QRect, icon);
        QFETCH(QSize, panel);
        QFETCH(QPoint, expected);
        Shell shell(dir_.path());
        shell.icon = icon;
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        p->setMinimumSize(1, 1);
        p->resize(panel);
        shell.delegate.placeUnderIcon();
        QCOMPARE(p->pos(), expected);
    }

    // On a screen smaller than the panel it shrinks to the screen's available area
    // within the 8-point margin, hanging under the icon; a remembered larger frame too.
    void smallScreen_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("expected");
        // The small screen: 800x480 at -800,0; the icon on it, at -400.
        QTest::newRow("first show") << "" << QRect(-698, 30, 620, 472 - 30);
        QTest::newRow("remembered taller") << "-790 0 700 900" << QRect(-790, 8, 700, 464);
        QTest::newRow("remembered wider") << "-800 100 1000 300" << QRect(-792, 100, 784, 300);
    }
    void smallScreen() {
        QFETCH(QString, stored);
        QFETCH(QRect, expected);
        if (!stored.isEmpty()) {
            UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
            d.setString(BrowserPanel::kFrameKey, stored);
        }
        Shell shell(dir_.path());
        shell.icon = QRect(-400, 0, 24, 24);
        shell.delegate.show();
        QCOMPARE(shell.delegate.panel()->geometry(), expected);
    }

    void noIconGeometryFallsBackToPointer() {
        Shell shell(dir_.path());
        shell.icon = QRect();
        QCursor::setPos(300, 20);
        shell.delegate.show();
        const QRect g = shell.delegate.panel()->geometry();
        QCOMPARE(g.left(), 8);  // 300 - 310, kept 8 inside the screen
        QVERIFY(g.top() > 20);
    }

    // Where the tray does not say where the icon is, the session's tray side stands in;
    // every showing asks the session to put the panel where it belongs.
    void sessionPlacesPanel_data() {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("tray");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("bar at the top") << QRect() << QRect(1439, 27, 1, 1) << QPoint(812, 34);
        QTest::newRow("bar at the bottom")
            << QRect() << QRect(1439, 872, 1, 1) << QPoint(812, 872 - 6 - 640);
        QTest::newRow("the icon's own place wins")
            << QRect(1000, 0, 24, 24) << QRect(1439, 872, 1, 1) << QPoint(702, 30);
    }
    void sessionPlacesPanel() {
        QFETCH(QRect, icon);
        QFETCH(QRect, tray);
        QFETCH(QPoint, expected);
        Shell shell(dir_.path());
        AskedPlacer placer;
        placer.tray = tray;
        shell.delegate.setWindowPlacer(&placer);
        shell.icon = icon;
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        QCOMPARE(p->geometry(), QRect(expected, QSize(620, 640)));
        QCOMPARE(placer.asked.size(), 1);
        QCOMPARE(placer.asked.at(0).first, p->windowHandle());
        QCOMPARE(placer.asked.at(0).second, p->geometry());
        shell.delegate.hidePanel();
        shell.delegate.show();
        QCOMPARE(placer.asked.size(), 2);
        QCOMPARE(placer.asked.at(1).second, p->geometry());
    }

    // A Wayland window is told the size of a tile and then 0,0 as its place: the panel
    // is asked back where it was put, and what it was told is not kept.
    void sessionKeepsThePlacedFrame() {
        Shell shell(dir_.path());
        AskedPlacer placer;
        placer.knows = false;
        shell.delegate.setWindowPlacer(&placer);
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        const QRect placed = p->geometry();
        QCOMPARE(placer.asked.value(0).second, placed);
        p->setGeometry(0, 0, 636, 750);
        shell.delegate.hidePanel();
        shell.delegate.show();
        QCOMPARE(placer.asked.size(), 2);
        QCOMPARE(placer.asked.at(1).second, placed);
        QCOMPARE(p->geometry(), placed);
        shell.delegate.hidePanel();
        QVERIFY(!shell.store.string(BrowserPanel::kFrameKey).has_value());
    }

    void firstShowPlacesAndFocuses() {
        Shell shell(dir_.path());
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(p->isVisible());
        QCOMPARE(p->size(), QSize(620, 640));
        // Under the icon at 1200..1224, pushed left to keep 8 to the screen's edge.
        QCOMPARE(p->geometry().topLeft(), QPoint(812, 30));
        QTRY_VERIFY(p->content()->hasFocus());
        QVERIFY(p->windowFlags().testFlag(Qt::Tool));
        QVERIFY(p->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(p->minimumSize(), QSize(360, 300));
    }

    void showClearsNewShotFlagEveryTime() {
        Shell shell(dir_.path());
        QSignalSpy seen(&shell.library, &Library::hasNewChanged);
        shell.delegate.show();
        shell.delegate.show();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().first().toBool(), false);
    }

    // Every way the panel hides, then a click on the icon soon after and later on.
    // Only a hide that a press caused holds back a click in the next 0.4 s (it
    // was that click, or a double click); after the others the icon answers at once.
    void clickOnIconAfterHide_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("shows");
        for (const int ms : {100, 1500}) {
            const QByteArray at = " at " + QByteArray::number(ms) + " ms";
            QTest::newRow("Escape" + at) << "escape" << ms << true;
            // The hot key and --toggle both toggle.
            QTest::newRow("hot key, --toggle" + at) << "toggle" << ms << true;
            QTest::newRow("status menu" + at) << "menu" << ms << true;
            QTest::newRow("recording" + at) << "record" << ms << true;
            QTest::newRow("press outside" + at) << "outside" << ms << (ms > 400);
            QTest::newRow("icon" + at) << "icon" << ms << (ms > 400);
        }
        // Late in the guard it still holds.
        QTest::newRow("icon at 330 ms") << "icon" << 330 << false;
    }
    void clickOnIconAfterHide() {
        QFETCH(QString, how);
        QFETCH(int, afterMs);
        QFETCH(bool, shows);
        Shell shell(dir_.path());
        shell.delegate.makeSettings = [] { return new QLabel(QStringLiteral("settings")); };
        QWidget other;
        // A machine that stalls past the guard proves nothing for a held-back
        // click; such a try is made again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            shell.delegate.iconClicked();
            BrowserPanel* p = shell.delegate.panel();
            QTRY_VERIFY(p->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(p));
            QElapsedTimer sinceHide;
            if (how == u"escape") {
                QTest::keyClick(p, Qt::Key_Escape);
            } else if (how == u"toggle") {
                shell.delegate.toggle();
            } else if (how == u"menu" || how == u"record") {
                QMenu menu;
                shell.delegate.statusMenu(menu);
                // Without a recorder the settings item stands in for the recording
                // items: both hide through the same door.
                if (how == u"menu")
                    action(menu, QStringLiteral("설정…"))->trigger();
                else
                    shell.delegate.hidePanel();
            } else if (how == u"outside") {
                QCursor::setPos(100, 500);
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
            } else {
                shell.delegate.iconClicked();
            }
            sinceHide.start();
            QVERIFY2(!p->isVisible(), "did not hide");
            if (how == u"outside") {
                other.hide();
                QCursor::setPos(1210, 10);
            }
            while (sinceHide.elapsed() < afterMs) QTest::qWait(10);
            shell.delegate.iconClicked();
            if (!shows && sinceHide.elapsed() >= 400) {
                shell.delegate.hidePanel();
                QTest::qWait(1);
                continue;
            }
            QCOMPARE(p->isVisible(), shows);
            if (!shows) {
                // Held back only for a while: a later click shows it.
                QTRY_VERIFY_WITH_TIMEOUT(sinceHide.elapsed() > 410, 2000);
                shell.delegate.iconClicked();
                QVERIFY(p->isVisible());
            }
            return;
        }
        QFAIL("the machine never clicked within the guard");
    }

    // A panel shown another way within the guard is hidden by the next click.
    void guardEndsWhenShownAgain() {
        Shell shell(dir_.path());
        shell.delegate.iconClicked();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(p->isVisible());
        shell.delegate.iconClicked();
        QVERIFY(!p->isVisible());
        shell.delegate.toggle();
        QVERIFY(p->isVisible());
        shell.delegate.iconClicked();
        QVERIFY(!p->isVisible());
    }

    void escapeHidesWithoutGuard() {
        Shell shell(dir_.path());
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(QTest::qWaitForWindowActive(p));
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        // The hide time was not recorded: an immediate click shows it again.
        shell.delegate.iconClicked();
        QVERIFY(p->isVisible());
    }

    void outsideActivationHides_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("hides");
        QTest::newRow("elsewhere") << QPoint(100, 500) << true;
        QTest::newRow("on the icon") << QPoint(1210, 10) << false;
        // The icon covers 1200..1223 x 0..23; 4 around it still counts as the icon.
        QTest::newRow("4 right, 4 below") << QPoint(1227, 27) << false;
        QTest::newRow("5 right") << QPoint(1228, 10) << true;
        QTest::newRow("4 left") << QPoint(1196, 10) << false;
        QTest::newRow("5 left") << QPoint(1195, 10) << true;
        QTest::newRow("5 below") << QPoint(1210, 28) << true;
    }

    void outsideActivationHides() {
        QFETCH(QPoint, pointer);
        QFETCH(bool, hides);
        Shell shell(dir_.path());
        shell.delegate.show();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(QTest::qWaitForWindowActive(p));
        QCursor::setPos(pointer);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(!p->isVisible(), hides);
        if (hides) {
            // The hide time was recorded: a click on the icon right after does nothing.
            shell.delegate.iconClicked();
            QVERIFY(!p->isVisible());
        }
    }

    void storedFrameIsRestoredAndKept() {
        {
            Shell shell(dir_.path());
            shell.delegate.show();
            shell.delegate.panel()->setGeometry(100, 200, 700, 500);
            shell.delegate.hidePanel();
        }
        Shell shell(dir_.path());
        shell.icon = QRect(10, 0, 24, 24);
        shell.delegate.show();
        QCOMPARE(shell.delegate.panel()->geometry(), QRect(100, 200, 700, 500));
    }

    // Built at launch, hidden and with no window yet; placed only at the first
    // click, under the icon where it is then (or where the stored frame says), and
    // a reset before any click ignores the stored frame.
    void builtAheadPlacedAtTheClick_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("under the icon") << "" << false << QRect(400, 30, 620, 640);
        QTest::newRow("stored frame") << "100 200 700 500" << false << QRect(100, 200, 700, 500);
        QTest::newRow("reset first") << "100 200 700 500" << true << QRect(400, 30, 620, 640);
    }
    void builtAheadPlacedAtTheClick() {
        QFETCH(QString, stored);
        QFETCH(bool, reset);
        QFETCH(QRect, expected);
        if (!stored.isEmpty()) {
            UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
            d.setString(BrowserPanel::kFrameKey, stored);
        }
        Shell shell(dir_.path());
        // What launching does once the tray has the icon (here, with no tray, the
        // launch shows the panel at once).
        shell.delegate.preparePanel();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(p);
        QVERIFY(!p->isVisible());
        QVERIFY(!p->windowHandle());
        QVERIFY(p->content());
        shell.icon = QRect(700, 0, 20, 24);  // the tray moved meanwhile
        if (reset)
            shell.delegate.resetPanel();
        else
            shell.delegate.toggle();
        QVERIFY(p->isVisible());
        QCOMPARE(shell.delegate.panel(), p);
        QCOMPARE(p->geometry(), expected);
    }

    // A stored frame comes back on the screen it was on, fitted to it; one off every
    // screen, or stored on a screen that is gone, hangs under the icon again.
    void offScreenFrameComesBack_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("expected");
        const QRect underIcon(812, 30, 620, 640);
        QTest::newRow("far right") << "5000 100 620 640" << underIcon;
        QTest::newRow("above") << "100 -2000 620 640" << underIcon;
        QTest::newRow("larger than screen") << "0 0 3000 3000" << QRect(8, 8, 1424, 884);
        QTest::newRow("below minimum") << "100 100 10 10" << QRect(100, 100, 360, 300);
        QTest::newRow("partly off its screen")
            << "1000 300 620 640 0 0 1440 900" << QRect(812, 252, 620, 640);
        QTest::newRow("on the small screen")
            << "-700 50 620 400 -800 0 800 480" << QRect(-700, 50, 620, 400);
        // A screen to the right of the main one, unplugged since.
        QTest::newRow("half off a screen that is gone")
            << "1300 100 620 640 1440 0 1920 1080" << underIcon;
        // The main screen, at another resolution then.
        QTest::newRow("its screen resized")
            << "100 100 620 640 0 0 1920 1080" << QRect(100, 100, 620, 640);
    }

    void offScreenFrameComesBack() {
        QFETCH(QString, stored);
        QFETCH(QRect, expected);
        {
            UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
            d.setString(BrowserPanel::kFrameKey, stored);
        }
        Shell shell(dir_.path());
        shell.delegate.show();
        QCOMPARE(shell.delegate.panel()->geometry(), expected);
    }

    // The screen under a shown panel is unplugged: the panel, left where that screen
    // was, hangs under the icon again when the screens are looked at anew.
    void panelOfAGoneScreenHangsUnderTheIcon() {
        Shell shell(dir_.path());
        shell.delegate.show();
        BrowserPanel* panel = shell.delegate.panel();
        panel->setGeometry(1600, 200, 620, 640);
        panel->keepOnScreen();
        QCOMPARE(panel->geometry(), QRect(812, 30, 620, 640));
    }

    void garbageFrameIsIgnored_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("words") << "left top wide high";
        QTest::newRow("short") << "1 2 3";
        QTest::newRow("empty") << "";
        QTest::newRow("zero size") << "10 10 0 0";
    }

    void garbageFrameIsIgnored() {
        QFETCH(QString, stored);
        {
            UserDefaults d(dir_.filePath(QStringLiteral("defaults.json")));
            d.setString(BrowserPanel::kFrameKey, stored);
        }
        Shell shell(dir_.path());
        shell.delegate.show();
        QCOMPARE(shell.delegate.panel()->geometry(), QRect(902, 30, 620, 640).translated(-90, 0));
    }

    // No tray at launch (offscreen has none): the panel shows once the moment a tray
    // gets to come up has passed, unless it was shown or hidden meanwhile.
    void launchWithoutTray_data() {
        QTest::addColumn<bool>("hideMeanwhile");
        QTest::newRow("left alone") << false;
        QTest::newRow("hidden meanwhile") << true;
    }
    void launchWithoutTray() {
        QFETCH(bool, hideMeanwhile);
        Shell shell(dir_.path());
        shell.delegate.applicationDidFinishLaunching();
        QVERIFY(!shell.delegate.statusItem()->hasTray());
        // Queued after the launch's own wait, with the same delay: it fires after it.
        bool waited = false;
        QTimer::singleShot(AppDelegate::kNoTrayShowMs, this, [&waited] { waited = true; });
        QVERIFY(!shell.delegate.panel() || !shell.delegate.panel()->isVisible());
        if (hideMeanwhile) shell.delegate.hidePanel();
        QTRY_VERIFY_WITH_TIMEOUT(waited, AppDelegate::kNoTrayShowMs + 10000);
        QCOMPARE(shell.delegate.panel() && shell.delegate.panel()->isVisible(), !hideMeanwhile);
    }

    void statusMenuItemsInOrder() {
        Shell shell(dir_.path());
        QMenu menu;
        shell.delegate.statusMenu(menu);
        QStringList titles;
        for (QAction* a : menu.actions())
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("열기"), QStringLiteral("설정…"),
                              QStringLiteral("폴더 열기"), QStringLiteral("창 위치 처음으로"),
                              QStringLiteral("-"), QStringLiteral("종료")}));
        for (QAction* a : menu.actions()) QVERIFY(a->shortcut().isEmpty());
    }

    // From the status menu: the panel hides, and one window is made and reused.
    void openSettingsHidesPanelAndReusesWindow() {
        Shell shell(dir_.path());
        int made = 0;
        shell.delegate.makeSettings = [&made] {
            ++made;
            return new QLabel(QStringLiteral("settings"));
        };
        shell.delegate.show();
        QMenu menu;
        shell.delegate.statusMenu(menu);
        QAction* item = menu.actions().at(1);
        QCOMPARE(item->text(), QStringLiteral("설정…"));
        item->trigger();
        QVERIFY(!shell.delegate.panel()->isVisible());
        QWidget* window = shell.delegate.settingsWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("KWB Derivi 설정"));
        window->close();
        QVERIFY(!window->isVisible());
        shell.delegate.openSettings();
        QCOMPARE(shell.delegate.settingsWindow(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(made, 1);
    }

    // The update item names the running version and starts a check the user asked for.
    void statusMenuOffersUpdateCheck() {
        Shell shell(dir_.path());
        const QString bundle = dir_.filePath(QStringLiteral("bundle"));
        QDir().mkpath(bundle + QStringLiteral("/share/zivozorid"));
        QFile info(bundle + QStringLiteral("/share/zivozorid/info.json"));
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(
            "{\"version\": \"2.5\", \"build\": \"9\", \"updateBaseURL\": \"http://u.example/\"}");
        info.close();
        Updater updater(BundleInfo(bundle), shell.store, nullptr);
        QStringList alerts;
        updater.alert = [&](const QString& m) { alerts << m; };
        shell.delegate.setUpdater(&updater);
        QMenu menu;
        shell.delegate.statusMenu(menu);
        const QList<QAction*> actions = menu.actions();
        QVERIFY(actions.size() >= 2);
        QAction* item = actions.at(actions.size() - 2);
        QCOMPARE(item->text(), QStringLiteral("업데이트 확인 (버전 2.5)"));
        QCOMPARE(actions.last()->text(), QStringLiteral("종료"));
        item->trigger();
        // A manual check: its failure (no usable server here) is told.
        QTRY_COMPARE(alerts, QStringList{QStringLiteral("업데이트 정보를 못 받았어요")});
    }

    void resetBringsPanelBack() {
        Shell shell(dir_.path());
        // Before the panel ever existed: creates and shows it under the icon.
        shell.delegate.resetPanel();
        BrowserPanel* p = shell.delegate.panel();
        QVERIFY(p && p->isVisible());
        p->setGeometry(50, 300, 900, 580);
        shell.delegate.resetPanel();
        QCOMPARE(p->geometry(), QRect(902, 30, 620, 640).translated(-90, 0));
    }

    void reopenShowsPanel() {
        Shell shell(dir_.path());
        QVERIFY(shell.delegate.applicationShouldHandleReopen());
        QVERIFY(shell.delegate.panel()->isVisible());
    }

    // "폴더 열기" hands the shots folder to the desktop to open.
    void openFolderOpensTheShotsFolder() {
        Shell shell(dir_.path());
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QMenu menu;
        shell.delegate.statusMenu(menu);
        action(menu, QStringLiteral("폴더 열기"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(shell.settings.folder())});
        QCOMPARE(shell.settings.folder(), dir_.filePath(QStringLiteral("shots")));
    }

    // "종료" ends the program's main loop. Last: the application is done after it.
    void quitEndsTheProgram() {
        Shell shell(dir_.path());
        QMenu menu;
        shell.delegate.statusMenu(menu);
        bool timedOut = false;
        QTimer::singleShot(0, &menu, [&] { action(menu, QStringLiteral("종료"))->trigger(); });
        QTimer::singleShot(20000, &menu, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!timedOut);
    }

  private:
    QTemporaryDir dir_;
};

int main(int argc, char** argv) {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(
        R"({"screens":[{"name":"main","x":0,"y":0,"width":1440,"height":900,"logicalDpi":96,"dpr":1},)"
        R"({"name":"small","x":-800,"y":0,"width":800,"height":480,"logicalDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    QApplication app(argc, argv);
    TstAppDelegate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_delegate.moc"

// The settings window's content: what it shows first, and that each change runs its
// handlers once, in order, and only on a change. Real autostart files, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/hot_key.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "platform/linux/freedesktop/xdg_autostart.h"
#include "support/fake_hot_key_backend.h"
#include "support/fixed_prefs.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/settings_window.h"
#include "ui/widgets/elided_label.h"

namespace {

using Log = QStringList;
using Keys = QList<QPair<int, int>>;  // key, modifiers

// A desktop tool that follows the settings and a global grab, both writing down what
// they were told into `log`.
struct Fixture {
    // The default arguments give a png system type, a working grab (an empty reason) and an
    // autostart folder inside the temporary directory. Members are initialized in declaration
    // order, so `dir` exists before `d`, `prefs` and `login` take paths from it, and `log` exists
    // before the grab's callback can write to it.
    explicit Fixture(const QString& type = QStringLiteral("png"), QString reason = {},
                     QString autostart = {})
        : d(dir.filePath(QStringLiteral("defaults.json"))),
          prefs(dir.filePath(QStringLiteral("shots")), type),
          settings(d, prefs),
          hotKey(grabLogged(std::move(reason))),
          login(QStringLiteral("/opt/zz/zivozorid"),
                autostart.isEmpty() ? dir.filePath(QStringLiteral("autostart")) : autostart) {
        prefs.steerable = true;
        prefs.told = logged();
        // Registers the stored hot key before the view is built, so the view starts from a grabbed
        // key. The setup entries this logs are dropped at the `log.clear()` below.
        hotKey.registerKey(settings.hotKey());
        // The restart callback logs "restart", so the tests can see where a restart falls relative
        // to storing and steering.
        view =
            new SettingsView(settings, hotKey, login, [this] { log << QStringLiteral("restart"); });
        window = std::make_unique<SettingsWindow>(view);
        // Logging the changed signals with their new values shows their order relative to the
        // system calls and restarts.
        QObject::connect(&settings, &Settings::folderChanged,
                         [this] { log << QStringLiteral("folder ") + settings.folder(); });
        QObject::connect(&settings, &Settings::includeSubfoldersChanged, [this] {
            log << QStringLiteral("includeSubfolders %1").arg(settings.includeSubfolders());
        });
        QObject::connect(&settings, &Settings::hotKeyChanged,
                         [this] { log << QStringLiteral("hotKey ") + settings.hotKey(); });
        window->bringToFront();
        log.clear();
    }
    std::function<void(const QString&)> logged() {
        return [this](const QString& what) { log << what; };
    }
    // A non-empty `reason` is what withoutAGrabTheCommandIsShown passes to get a view with no
    // hot-key button.
    std::unique_ptr<FakeHotKeyBackend> grabLogged(QString reason) {
        auto grab = std::make_unique<FakeHotKeyBackend>(std::move(reason));
        grab->told = logged();
        return grab;
    }

    QTemporaryDir dir;
    Log log;
    UserDefaults d;
    FixedPrefs prefs;
    Settings settings;
    HotKey hotKey;
    XdgAutostart login;
    SettingsView* view = nullptr;
    std::unique_ptr<SettingsWindow> window;
};

void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Keys are kept as ints in the data tables and cast back to Qt::Key here.
    QTest::keyClick(target, Qt::Key(key), mods);
}

}  // namespace

class TstSettingsView : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Showing the window changes nothing: the log stays empty. The button shows the default hot
    // key in its symbol form.
    void firstShowing() {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("KWB Derivi 설정"));
        QCOMPARE(f.view->width(), SettingsView::kWidth);
        QCOMPARE(f.window->size(), f.view->size());
        QCOMPARE(f.view->pathLabel()->text(), f.dir.filePath(QStringLiteral("shots")));
        QCOMPARE(f.view->hotKeyButton()->text(), QStringLiteral("⌥⌘S"));
        QVERIFY(!f.view->loginToggle()->isChecked());
        QVERIFY(f.view->subfoldersToggle()->isChecked());
        QCOMPARE(f.log, Log());
    }

    void picker_data() {
        QTest::addColumn<QString>("systemType");
        QTest::addColumn<QString>("shown");
        QTest::newRow("png") << "png" << QStringLiteral("PNG · 원본 (큼)");
        QTest::newRow("jpg") << "jpg" << QStringLiteral("JPG · 작음");
        // A system type the picker does not list leaves the picker with no current text.
        QTest::newRow("heic matches neither") << "heic" << QString();
    }
    void picker() {
        QFETCH(QString, systemType);
        QFETCH(QString, shown);
        Fixture f(systemType);
        QComboBox* picker = f.view->typePicker();
        QCOMPARE(picker->currentText(), shown);
        QCOMPARE(f.log, Log());
        // Picking the same index twice logs at most once. When the system type is already jpg,
        // nothing is logged at all.
        picker->setCurrentIndex(1);
        picker->setCurrentIndex(1);
        const Log once = systemType == u"jpg" ? Log() : Log{QStringLiteral("setSystemType jpg")};
        QCOMPARE(f.log, once);
        // Going back to index 0 always tells the system png, whichever row ran.
        picker->setCurrentIndex(0);
        QCOMPARE(f.log, once + Log{QStringLiteral("setSystemType png")});
    }

    // The footer and the picker only where the desktop's tool follows them.
    void unsteerableToolHidesFormat() {
        QTemporaryDir dir;
        UserDefaults d(dir.filePath(QStringLiteral("defaults.json")));
        // Unlike Fixture, `steerable` is not set here, and the restart callback is empty.
        FixedPrefs prefs(dir.path());
        Settings settings(d, prefs);
        HotKey hotKey;
        XdgAutostart login(QStringLiteral("zivozorid"), dir.filePath(QStringLiteral("a")));
        SettingsView view(settings, hotKey, login, {});
        QVERIFY(!view.typePicker());
        // No label may carry the footer text when the system tool does not follow the settings.
        for (const QLabel* label : view.findChildren<QLabel*>())
            QVERIFY(!label->text().contains(QStringLiteral("바뀌어요")));
    }

    void subfoldersRestartAfterStoring() {
        Fixture f;
        f.view->subfoldersToggle()->click();
        f.view->subfoldersToggle()->click();
        // Each click stores the value and emits it before the restart, and two clicks bring the
        // stored value back to true.
        QCOMPARE(f.log, (Log{"includeSubfolders 0", "restart", "includeSubfolders 1", "restart"}));
        QCOMPARE(f.d.boolean(QStringLiteral("includeSubfolders")), true);
    }

    void pickFolder_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("other folder") << true << false;
        QTest::newRow("same folder still rewrites") << true << true;
        QTest::newRow("cancelled") << false << false;
    }
    void pickFolder() {
        QFETCH(bool, confirm);
        QFETCH(bool, sameFolder);
        Fixture f;
        const QString old = f.settings.folder();
        const QString other = f.dir.filePath(QStringLiteral("새 폴더"));
        const QString chosen = sameFolder ? old : other;
        QString startedAt;
        // Replaces the folder dialog with a stub that records where it would start and answers for
        // the row.
        f.view->chooseFolder = [&](QWidget*, const QString& start) -> std::optional<QString> {
            startedAt = start;
            if (!confirm) return std::nullopt;
            return chosen;
        };
        f.view->changeFolderButton()->click();
        QCOMPARE(startedAt, old);
        if (!confirm) {
            QCOMPARE(f.log, Log());
            QCOMPARE(f.settings.folder(), old);
            return;
        }
        // The order is: store and notify, then steer the system, then restart. Picking the same
        // folder runs every step too.
        QCOMPARE(f.log, (Log{"folder " + chosen, "setSystemFolder " + chosen, "restart"}));
        QCOMPARE(f.view->pathLabel()->text(), chosen);
        QCOMPARE(f.d.string(QStringLiteral("folder")), chosen);
    }

    // Keys pressed one after another while capturing; what is stored and registered.
    void capture_data() {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("stored");  // empty: nothing stored
        QTest::addColumn<bool>("stillCapturing");
        using K = Keys;
        const int alt = Qt::AltModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier,
                  ctrl = Qt::ControlModifier;
        QTest::newRow("alt super s") << K{{Qt::Key_S, alt | meta}} << "opt+cmd+s" << false;
        QTest::newRow("ctrl shift f5") << K{{Qt::Key_F5, ctrl | shift}} << "ctrl+shift+f5" << false;
        // A key without a modifier is not taken, and capture goes on.
        QTest::newRow("plain s is ignored") << K{{Qt::Key_S, 0}} << "" << true;
        QTest::newRow("then a modifier")
            << K{{Qt::Key_S, 0}, {Qt::Key_Left, shift}} << "shift+left" << false;
        // Escape ends the capture, so the ctrl+F5 that follows stores nothing and the default
        // stays.
        QTest::newRow("escape cancels")
            << K{{Qt::Key_Escape, 0}, {Qt::Key_F5, ctrl}} << "" << false;
        QTest::newRow("ctrl w is a candidate") << K{{Qt::Key_W, ctrl}} << "ctrl+w" << false;
        QTest::newRow("keypad is ignored")
            << K{{Qt::Key_1, ctrl | int(Qt::KeypadModifier)}} << "" << true;
    }
    void capture() {
        QFETCH(Keys, keys);
        QFETCH(QString, stored);
        QFETCH(bool, stillCapturing);
        Fixture f;
        // Nothing the window would do with a key acts while capturing.
        auto* field = new QLineEdit(f.window.get());
        field->show();
        int shortcuts = 0;
        auto* close = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), f.window.get());
        connect(close, &QShortcut::activated, this, [&shortcuts] { ++shortcuts; });
        field->setFocus();

        f.view->hotKeyButton()->click();
        QVERIFY(f.view->recording());
        QCOMPARE(f.view->hotKeyButton()->text(), SettingsView::kCapturing);
        // Starting a capture releases the global grab first, so the keys being recorded are not
        // consumed by it.
        QCOMPARE(f.log, Log{"ungrab"});
        for (const auto& [key, mods] : keys) press(field, key, Qt::KeyboardModifiers(mods));

        QCOMPARE(f.view->recording(), stillCapturing);
        const QString now = stored.isEmpty() ? Settings::kDefaultHotKey : stored;
        QCOMPARE(f.settings.hotKey(), now);
        QCOMPARE(field->text(), QString());
        QCOMPARE(shortcuts, 0);
        if (stillCapturing) {
            QCOMPARE(f.log, Log{"ungrab"});
            return;
        }
        // Builds the grab line in the backend's format from the parsed key, with the modifiers in
        // hex. The dereference assumes that every stored or default string parses.
        const auto parsed = HotKey::parse(now);
        const QString grab =
            QStringLiteral("grab %1 %2").arg(parsed->first).arg(parsed->second, 0, 16);
        // When nothing is stored, no hotKey change is logged, but the unchanged default is grabbed
        // again.
        const Log expected =
            stored.isEmpty() ? Log{"ungrab", grab} : Log{"ungrab", "hotKey " + stored, grab};
        QCOMPARE(f.log, expected);
        QCOMPARE(f.view->hotKeyButton()->text(), HotKey::pretty(now));
        // Keys act again once capture is over.
        press(field, Qt::Key_X);
        QCOMPARE(field->text(), QStringLiteral("x"));
    }

    void captureEnds_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("button again") << false;
        QTest::newRow("window closed") << true;
    }
    void captureEnds() {
        QFETCH(bool, closeWindow);
        Fixture f;
        f.view->hotKeyButton()->click();
        if (closeWindow)
            f.window->close();
        else
            f.view->hotKeyButton()->click();
        QVERIFY(!f.view->recording());
        // Ending the capture either way grabs the unchanged default again, with the same line the
        // capture test builds from HotKey::parse.
        QCOMPARE(f.log, (Log{"ungrab", "grab 1 900"}));
        QCOMPARE(f.view->hotKeyButton()->text(), QStringLiteral("⌥⌘S"));
        // Closing only hides the window, so the same SettingsView is shown again afterwards.
        QCOMPARE(f.window->isHidden(), closeWindow);
        // The window is kept: showing it again shows the same view.
        f.window->bringToFront();
        QCOMPARE(f.window->content(), f.view);
    }

    void loginItemWritesTheAutostartEntry() {
        Fixture f;
        // A real desktop entry is written into, and removed from, the fixture's autostart folder.
        const QString entry = f.dir.filePath(QStringLiteral("autostart/zivozorid.desktop"));
        f.view->loginToggle()->click();
        QVERIFY(f.view->loginToggle()->isChecked());
        QVERIFY(QFile::exists(entry));
        QVERIFY(f.login.isEnabled());
        f.view->loginToggle()->click();
        QVERIFY(!f.view->loginToggle()->isChecked());
        QVERIFY(!QFile::exists(entry));
    }

    // A file where the autostart folder should be: no entry can be written, even by root.
    void loginItemSpringsBackWhenRefused() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QFile(blocker).open(QIODevice::WriteOnly);
        // The autostart folder's parent is a regular file, so creating the folder fails.
        Fixture f(QStringLiteral("png"), {}, blocker + QStringLiteral("/autostart"));
        f.view->loginToggle()->click();
        // The toggle springs back to unchecked, and the entry is not reported as enabled.
        QVERIFY(!f.view->loginToggle()->isChecked());
        QVERIFY(!f.login.isEnabled());
    }

    void withoutAGrabTheCommandIsShown() {
        Fixture f(QStringLiteral("png"),
                  QStringLiteral("이 화면에서는 전역 단축키를 쓸 수 없어요."));
        QVERIFY(!f.view->hotKeyButton());
        QStringList texts;
        for (const QLabel* label : f.view->findChildren<QLabel*>()) texts << label->text();
        // On failure, every label's text is printed, joined by '|'.
        QVERIFY2(texts.contains(SettingsView::kToggleCommand), qPrintable(texts.join(u'|')));
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TstSettingsView)
#include "tst_settings_view.moc"

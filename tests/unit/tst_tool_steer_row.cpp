// "Spectacle도 이 폴더에 저장" in the real settings window, over a real spectaclerc in
// a scratch folder: written when the user asks, and only then; a failed write says so.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings/hot_key.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "platform/linux/freedesktop/ini_key_edit.h"
#include "platform/linux/freedesktop/spectacle_folder.h"
#include "platform/linux/freedesktop/xdg_autostart.h"
#include "support/file_bytes.h"
#include "support/fixed_prefs.h"
#include "ui/settings/form_section.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/tool_steer_row.h"

namespace {

const QByteArray kBefore = "# mine\n[ImageSave]\nimageSaveLocation=file:///old\n";

struct Fixture {
    explicit Fixture(const QString& desktop)
        : d(dir.filePath(QStringLiteral("defaults.json"))),
          prefs(dir.filePath(QStringLiteral("shots"))),
          settings(d, prefs),
          login(QStringLiteral("zivozorid"), dir.filePath(QStringLiteral("autostart"))),
          // KDE's writer is run in the steering's own test; here the file is rewritten.
          spectacle(dir.filePath(QStringLiteral("config")), desktop,
                    {dir.filePath(QStringLiteral("no-tools"))}) {
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QFile file(spectacle.configPath());
        if (file.open(QIODevice::WriteOnly)) file.write(kBefore);
        view = new SettingsView(settings, hotKey, login, {});
        row = new ToolSteerRow(settings, spectacle);
        view->folderSection()->addRow(row);
        window = std::make_unique<SettingsWindow>(view);
        window->bringToFront();
    }
    void pick(const QString& folder) {
        view->chooseFolder = [folder](QWidget*, const QString&) { return folder; };
        view->changeFolderButton()->click();
    }
    QByteArray saved() const {
        return IniKeyEdit::value(fileBytes(spectacle.configPath()), "ImageSave",
                                 "imageSaveLocation")
            .value_or("<none>");
    }

    QTemporaryDir dir;
    UserDefaults d;
    FixedPrefs prefs;
    Settings settings;
    HotKey hotKey;
    XdgAutostart login;
    SpectacleFolder spectacle;
    SettingsView* view = nullptr;
    ToolSteerRow* row = nullptr;
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

class TstToolSteerRow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // On at first on KDE, off elsewhere; showing the window writes nothing.
    void pickingFollowsTheSwitch_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("on");
        QTest::newRow("KDE session") << "KDE" << true;
        QTest::newRow("GNOME session") << "GNOME" << false;
    }
    void pickingFollowsTheSwitch() {
        QFETCH(QString, desktop);
        QFETCH(bool, on);
        Fixture f(desktop);
        QCOMPARE(f.row->toggle()->text(), QStringLiteral("Spectacle도 이 폴더에 저장"));
        QCOMPARE(f.row->toggle()->isChecked(), on);
        QCOMPARE(fileBytes(f.spectacle.configPath()), kBefore);

        const QString picked = f.dir.filePath(QStringLiteral("새 폴더"));
        f.pick(picked);
        QCOMPARE(f.settings.folder(), picked);
        if (on) {
            QCOMPARE(f.saved(), SpectacleFolder::urlOf(picked));
            QVERIFY(fileBytes(f.spectacle.configPath()).startsWith("# mine\n"));
        } else {
            QCOMPARE(fileBytes(f.spectacle.configPath()), kBefore);
        }
        QCOMPARE(f.row->problemText(), QString());
    }

    // Switched on, it writes the folder already set at once; off, nothing more.
    void switchingOnWritesAtOnce() {
        Fixture f(QStringLiteral("GNOME"));
        f.row->toggle()->click();
        QCOMPARE(f.saved(), SpectacleFolder::urlOf(f.settings.folder()));
        f.row->toggle()->click();
        const QByteArray after = fileBytes(f.spectacle.configPath());
        f.pick(f.dir.filePath(QStringLiteral("other")));
        QCOMPARE(fileBytes(f.spectacle.configPath()), after);
    }

    void failureIsShown() {
        Fixture f(QStringLiteral("KDE"));
        // A folder where the file should be: no writer, however privileged, gets through.
        QVERIFY(QFile::remove(f.spectacle.configPath()));
        QVERIFY(QDir().mkpath(f.spectacle.configPath()));
        f.pick(f.dir.filePath(QStringLiteral("new")));
        QVERIFY2(
            f.row->problemText().startsWith(QStringLiteral("Spectacle 설정을 바꾸지 못했어요")),
            qPrintable(f.row->problemText()));
        QVERIFY(QFileInfo(f.spectacle.configPath()).isDir());
        // The folder is still taken for the program itself.
        QCOMPARE(f.settings.folder(), f.dir.filePath(QStringLiteral("new")));
    }
};

QTEST_MAIN(TstToolSteerRow)
#include "tst_tool_steer_row.moc"

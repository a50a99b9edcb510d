#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#include "app/list_commands.h"
#include "app/media_commands.h"
#include "app/single_instance.h"
#include "app/version_command.h"
#include "core/bundle_info.h"
#include "core/folder_watch.h"
#include "core/hot_key.h"
#include "core/login_item.h"
#include "core/media/decode_limit.h"
#include "core/screenshot_prefs.h"
#include "core/selection.h"
#include "core/settings_store.h"
#include "core/shot_library.h"
#include "core/updater.h"
#include "core/user_defaults.h"
#include "platform/platform.h"
#include "ui/app_delegate.h"
#include "ui/browser_view.h"
#include "ui/settings_view.h"
#include "ui/update_alert.h"

namespace {

using Command = int (*)(const QStringList&);

Command commandFor(const char* option) {
    static const QHash<QString, Command> commands{
        {QStringLiteral("--list"), runListCommand},
        {QStringLiteral("--latest"), runLatestCommand},
        {QStringLiteral("--thumbnail"), runThumbnailCommand},
        {QStringLiteral("--duration"), runDurationCommand},
        {QStringLiteral("--version"), runVersionCommand},
    };
    return commands.value(QString::fromLocal8Bit(option));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication::setDesktopFileName(QStringLiteral("zivozorid"));
    QApplication::setApplicationName(QStringLiteral("zivozorid"));
    QApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));
    DecodeLimit::install();

    // Command-line uses print and exit without starting the tray.
    if (argc > 1) {
        if (const Command command = commandFor(argv[1])) {
            QCoreApplication app(argc, argv);
            return command(QCoreApplication::arguments().mid(2));
        }
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // --toggle and --settings act in the running program, which starts first if need be.
    const std::optional<SingleInstance::Request> request =
        SingleInstance::requestOf(QCoreApplication::arguments().mid(1));
    if (!request) {
        std::fputs("usage: zivozorid [--toggle | --settings]\n", stderr);
        return 2;
    }
    SingleInstance single;
    if (single.notifyRunning(*request)) return 0;
    single.listen();

    UserDefaults defaults(UserDefaults::standardPath());
    const std::unique_ptr<ScreenshotPrefs> system = Platform::makeScreenshotPrefs();
    Settings settings(defaults, *system);
    Settings::setShared(&settings);
    const std::unique_ptr<FolderWatch> watch = Platform::makeFolderWatch();
    Library library(settings, watch.get());
    library.setPackageTest(Platform::packageTest());
    Library::setShared(&library);
    Selection selection;
    Selection::setShared(&selection);
    HotKey hotKey(Platform::makeHotKeyBackend());
    HotKey::setShared(&hotKey);
    const std::unique_ptr<LoginItem> loginItem =
        Platform::makeLoginItem(QCoreApplication::applicationFilePath());
    const BundleInfo bundle = BundleInfo::running();
    Updater updater(bundle, defaults, Platform::makeUpdateInstaller(bundle));
    updater.alert = showUpdateAlert;
    Updater::setShared(&updater);

    AppDelegate delegate(library, settings, defaults, [&](AppDelegate& owner) -> QWidget* {
        QPointer<AppDelegate> weak(&owner);
        auto* view = new BrowserView(
            library, settings, selection, defaults,
            [weak] {
                if (weak) weak->openSettings();
            },
            [weak] {
                if (weak) weak->hidePanel();
            });
        view->setFocusProxy(view->searchField());
        return view;
    });
    delegate.hotKey = &hotKey;
    delegate.makeSettings = [&] {
        return new SettingsView(settings, hotKey, *loginItem, [&library] { library.restart(); });
    };
    delegate.setUpdater(&updater);
    QObject::connect(&single, &SingleInstance::reopened, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&single, &SingleInstance::toggleRequested, &delegate, &AppDelegate::toggle);
    QObject::connect(&single, &SingleInstance::settingsRequested, &delegate,
                     &AppDelegate::openSettings);
    // Launch wiring runs once the event loop is up.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    if (*request == SingleInstance::Request::Toggle)
        QTimer::singleShot(0, &delegate, &AppDelegate::toggle);
    else if (*request == SingleInstance::Request::Settings)
        QTimer::singleShot(0, &delegate, &AppDelegate::openSettings);
    return app.exec();
}

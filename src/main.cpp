#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "app/list_commands.h"
#include "app/media_commands.h"
#include "app/single_instance.h"
#include "core/folder_watch.h"
#include "core/media/decode_limit.h"
#include "core/screenshot_prefs.h"
#include "core/selection.h"
#include "core/settings_store.h"
#include "core/shot_library.h"
#include "core/user_defaults.h"
#include "platform/platform.h"
#include "ui/app_delegate.h"
#include "ui/browser_view.h"

namespace {

using Command = int (*)(const QStringList&);

Command commandFor(const char* option) {
    static const QHash<QString, Command> commands{
        {QStringLiteral("--list"), runListCommand},
        {QStringLiteral("--latest"), runLatestCommand},
        {QStringLiteral("--thumbnail"), runThumbnailCommand},
        {QStringLiteral("--duration"), runDurationCommand},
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

    SingleInstance single;
    if (single.notifyRunning()) return 0;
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
    QObject::connect(&single, &SingleInstance::reopened, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    // Launch wiring runs once the event loop is up.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}

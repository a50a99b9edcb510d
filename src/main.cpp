/*
 * Starts the tray program. It names the application, lets the command line answer and exit, and
 * refuses to start without a display. It then passes --toggle or --settings to an instance already
 * running, or becomes that instance and builds its objects as locals of main. Several of those
 * objects are shared through setShared. The delegate gets two factories that build the browser and
 * settings views when it needs them. Many lambdas hold references to these locals, so they stay
 * valid only while main has not returned, which covers the loop run by QuitAtOnce::exec().
 */
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

#include "app/command_line.h"
#include "app/quit_at_once.h"
#include "app/quit_on_signal.h"
#include "app/single_instance.h"
#include "app/usage.h"
#include "core/library/folder_watch.h"
#include "core/library/selection.h"
#include "core/library/shot_library.h"
#include "core/media/decode_limit.h"
#include "core/previews/thumbnail_store.h"
#include "core/previews/thumbs.h"
#include "core/recording/capture_tool.h"
#include "core/recording/derivi_recorder.h"
#include "core/settings/hot_key.h"
#include "core/settings/login_item.h"
#include "core/settings/screenshot_prefs.h"
#include "core/settings/settings_store.h"
#include "core/settings/steerable_tool.h"
#include "core/settings/user_defaults.h"
#include "core/sources/desktop_sources.h"
#include "core/text/text_index.h"
#include "core/text/text_indexer.h"
#include "core/text/text_recognizer.h"
#include "core/update/bundle_info.h"
#include "core/update/updater.h"
#include "platform/platform.h"
#include "ui/grid/shot_grid.h"
#include "ui/panel/browser_view.h"
#include "ui/recording/area_picker.h"
#include "ui/recording/record_buttons.h"
#include "ui/settings/capture_sources_section.h"
#include "ui/settings/form_section.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/text_search_row.h"
#include "ui/settings/tool_steer_row.h"
#include "ui/tray/app_delegate.h"
#include "ui/tray/update_alert.h"

int main(int argc, char** argv) {
    // Set before any application object exists; the desktop file name lets Wayland compositors
    // match the program's windows to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("zivozorid"));
    QApplication::setApplicationName(QStringLiteral("zivozorid"));
    QApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));
    DecodeLimit::install();

    // Command-line uses print and exit without starting the tray.
    if (const std::optional<int> status = CommandLine::run(argc, argv)) return *status;
    // The window system is chosen before the check, which reads QT_QPA_PLATFORM to decide which
    // servers to try.
    Platform::chooseWindowSystem();
    if (!Platform::hasDisplay()) {
        std::fputs("zivozorid: needs a graphical session (no X11 or Wayland display found)\n",
                   stderr);
        return 1;
    }

    // Built only after the display check, since constructing it without a reachable server aborts
    // the process.
    QApplication app(argc, argv);
    // Closing the last window does not end the program.
    app.setQuitOnLastWindowClosed(false);
    // Previews made once are kept for the next launch and for the file manager.
    Thumbs::setDiskCache(ThumbnailStore::standardRoot());

    // --toggle and --settings act in the running program, which starts first if need be.
    const std::optional<SingleInstance::Request> request =
        CommandLine::trayRequest(QCoreApplication::arguments().mid(1));
    // No request means the arguments asked for something other than a toggle or settings;
    // Usage::error names the accepted flags.
    if (!request) return Usage::error({Usage::kToggle, Usage::kSettings});
    SingleInstance single;
    // True when the request went to an instance already running; this process then ends with
    // status 0.
    if (single.handOverOrListen(*request)) return 0;
    QuitOnSignal::install();

    UserDefaults defaults(UserDefaults::standardPath());
    // Whoever reads the file next (a command line, the next launch) sees every change.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&defaults] { defaults.flush(); });
    // These connections are made before the delegate's handlers below, and Qt runs slots in
    // connection order, so defaults are flushed before the delegate acts on each request.
    for (const auto request : {&SingleInstance::reopened, &SingleInstance::toggleRequested,
                               &SingleInstance::settingsRequested})
        QObject::connect(&single, request, &app, [&defaults] { defaults.flush(); });
    const std::unique_ptr<ScreenshotPrefs> system = Platform::makeScreenshotPrefs();
    Settings settings(defaults, *system);
    Settings::setShared(&settings);
    const std::unique_ptr<FolderWatch> watch = Platform::makeFolderWatch();
    Library library(settings, watch.get());
    library.setPackageTest(Platform::packageTest());
    library.setWatchMaker(&Platform::makeFolderWatch);
    // DesktopEnvironment::current() is read once, when the lambda is made, and every call of the
    // finder reuses that value.
    library.setSourceFinder(
        [env = DesktopEnvironment::current()] { return DesktopSources::find(env); });
    Library::setShared(&library);
    Selection selection;
    Selection::setShared(&selection);
    HotKey hotKey(Platform::makeHotKeyBackend());
    HotKey::setShared(&hotKey);
    const std::unique_ptr<LoginItem> loginItem =
        Platform::makeLoginItem(QCoreApplication::applicationFilePath());
    const std::unique_ptr<CaptureTool> captureTool = Platform::makeCaptureTool();
    // The recorder is given its area picker as a function, so choosing an area goes through
    // AreaPicker::pick with the completion passed along.
    Recorder recorder(settings, library, *captureTool,
                      [](AreaPicker::Completion done) { AreaPicker::pick(std::move(done)); });
    Recorder::setShared(&recorder);
    // A recording running at quit is finished and named before the program ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &recorder,
                     [&recorder] { recorder.finishNow(); });
    // Reads nothing until "searchText" is first on.
    TextIndexer texts(library, settings,
                      {TextIndex::standardPath(), TextRecognizer::dataDirectory(),
                       &Platform::lowerThreadPriority, &Platform::threadPriorityRaiser});
    // The indexer learns of each start and stop of a recording.
    QObject::connect(&recorder, &Recorder::isRecordingChanged, &texts, &TextIndexer::setRecording);
    const BundleInfo bundle = BundleInfo::running();
    Updater updater(bundle, defaults, Platform::makeUpdateInstaller(bundle));
    updater.alert = showUpdateAlert;
    Updater::setShared(&updater);
    // An update may install only while nothing is being recorded.
    updater.canInstall = [&recorder] { return !recorder.isRecording(); };

    const std::unique_ptr<WindowPlacer> placer = Platform::makeWindowPlacer();
    // The delegate calls this to build its browser view. Since the delegate may be gone before the
    // view's closures fire, they hold a QPointer and do nothing once it is null.
    AppDelegate delegate(library, settings, defaults, [&](AppDelegate& owner) -> QWidget* {
        QPointer<AppDelegate> weak(&owner);
        const auto hide = [weak] {
            if (weak) weak->hidePanel();
        };
        auto* view = new BrowserView(
            library, settings, selection, defaults,
            [weak] {
                if (weak) weak->openSettings();
            },
            hide);
        // The buttons are parented to the view and are deleted with it.
        view->setRecordControls(new RecordButtons(recorder, hide, view));
        view->setTexts(&texts);
        // Scrolling has the CPU to itself.
        QObject::connect(view->grid()->verticalScrollBar(), &QScrollBar::valueChanged, &texts,
                         [&texts] { texts.noteScrolling(); });
        // Focus given to the view goes on to the search field.
        view->setFocusProxy(view->searchField());
        // The header moves into the panel only when the delegate already has one.
        if (BrowserPanel* panel = owner.panel()) panel->setHeader(view->header());
        return view;
    });
    delegate.hotKey = &hotKey;
    delegate.setWindowPlacer(placer.get());
    // Found once: whether a tool is there does not change while the program runs.
    const std::vector<std::unique_ptr<SteerableTool>> steerable = Platform::makeSteerableTools();
    // Each call builds a new settings view; the steerable tools, login item and indexer are shared
    // with every view it makes.
    delegate.makeSettings = [&] {
        auto* view =
            new SettingsView(settings, hotKey, *loginItem, [&library] { library.restart(); });
        view->folderSection()->addRow(new TextSearchRow(settings, texts));
        for (const auto& tool : steerable)
            view->folderSection()->addRow(new ToolSteerRow(settings, *tool));
        if (const QString note = Platform::unsteerableToolNote(); !note.isEmpty())
            view->folderSection()->setFooter(note);
        auto* sources =
            new CaptureSourcesSection(settings, library.foundSources(), QDir::homePath());
        // With `sources` as context, the connection ends when the section is destroyed, so a
        // closed settings view is never updated.
        QObject::connect(&library, &Library::foundSourcesChanged, sources,
                         [&library, sources] { sources->setFound(library.foundSources()); });
        view->addSection(sources);
        return view;
    };
    delegate.setRecorder(&recorder);
    delegate.setUpdater(&updater);
    QObject::connect(&single, &SingleInstance::reopened, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&single, &SingleInstance::toggleRequested, &delegate, &AppDelegate::toggle);
    QObject::connect(&single, &SingleInstance::settingsRequested, &delegate,
                     &AppDelegate::openSettings);
    // Launch wiring runs once the event loop is up.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    // Queued behind the launch call, so the first request acts on a finished launch.
    if (*request == SingleInstance::Request::Toggle)
        QTimer::singleShot(0, &delegate, &AppDelegate::toggle);
    else if (*request == SingleInstance::Request::Settings)
        QTimer::singleShot(0, &delegate, &AppDelegate::openSettings);
    QuitAtOnce::exec();
}

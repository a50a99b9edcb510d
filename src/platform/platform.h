#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/library/scan.h"

class BundleInfo;
class CaptureTool;
class FolderWatch;
class HotKeyBackend;
class LoginItem;
class QObject;
class UpdateInstaller;
class QWindow;
class ScreenshotPrefs;
class SteerableTool;
class Workspace;

// Puts the program's top-level windows where it wants them, as far as the session
// lets a program choose.
class WindowPlacer {
  public:
    virtual ~WindowPlacer() = default;
    // `window`, just shown, goes to `frame` (screen coordinates, logical points).
    virtual void place(QWindow* window, const QRect& frame) = 0;
    // What stands in for the tray icon where the tray does not say where it is: a
    // rectangle on the tray's side of the screen; empty where the session does not
    // tell either (the pointer stands in then).
    virtual QRect trayArea() = 0;
    // Whether a shown window learns where it is and how big the session made it. Where
    // it does not, its position and size say nothing once shown (Wayland gives it the
    // size of a tile, then 0,0): the frame the program asked for is the one to keep.
    virtual bool windowsKnowTheirFrame() const { return true; }
};

// The operating system's services, one implementation file per system.
namespace Platform {
// Picks the window system before the application object exists: where a session
// offers more than one, the one in which the panel can be placed and dragged from.
void chooseWindowSystem();
// Answers for the window system in use.
std::unique_ptr<WindowPlacer> makeWindowPlacer();
std::unique_ptr<ScreenshotPrefs> makeScreenshotPrefs();
// The desktop's screenshot tools that are there and whose save folder can be set.
std::vector<std::unique_ptr<SteerableTool>> makeSteerableTools();
// What the settings window says where the session's own screenshot tool keeps a
// folder no program may change; empty elsewhere.
QString unsteerableToolNote();
// Null where no watch can be made; the list then follows rescans only.
std::unique_ptr<FolderWatch> makeFolderWatch();
Scan::PackageTest packageTest();
// Opening, revealing and trashing files through the desktop.
std::unique_ptr<Workspace> makeWorkspace();
// The title of the menu item that shows files in the system's file browser.
QString revealTitle();
// Whether a graphical session can be reached, asked before any window system is touched.
bool hasDisplay();
// Runs `onPress` (from the event loop) for every left or right button press
// anywhere on the screen, in any program, while the returned object lives; the
// pointer's position is QCursor::pos(). Null where the window system has no such watch.
QObject* watchPresses(std::function<void()> onPress, QObject* parent);
// The colour the tray asks its icons to be drawn in, where it says.
std::optional<QColor> trayForeground();
// Whether an XEmbed tray (the X11 system tray) runs on the display; false off X11.
bool xembedTrayPresent();
// The desktop's light or dark preference, as the desktop portal tells it.
enum class ColourScheme { NoPreference, Dark, Light };
// Runs `onChange` (from the event loop) with the preference once it is known and
// on every change, while the returned object lives. Null where no session bus is.
QObject* watchColourScheme(std::function<void(ColourScheme)> onChange, QObject* parent);
// The screen-recording tool's command lines.
std::unique_ptr<CaptureTool> makeCaptureTool();
// Installs updates over the bundle of the running program.
std::shared_ptr<UpdateInstaller> makeUpdateInstaller(const BundleInfo& bundle);
// Keeps a shown window out of the taskbar and the pager.
void keepOffTaskbar(QWindow* window);
// The global key grab; a backend that says why where the display offers none.
std::unique_ptr<HotKeyBackend> makeHotKeyBackend();
// Starting `program` at login.
std::unique_ptr<LoginItem> makeLoginItem(const QString& program);
// Makes the calling thread take CPU and disk time only when nobody else wants it.
void lowerThreadPriority();
// A call that, made from any thread while the calling thread lives, gives that
// thread its ordinary share of CPU and disk time back.
std::function<void()> threadPriorityRaiser();
// Whether a window's transparent pixels show what lies beneath it.
bool translucentWindows();
}  // namespace Platform

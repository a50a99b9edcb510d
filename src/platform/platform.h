#pragma once

#include <QString>
#include <memory>

#include "core/scan.h"

class CaptureTool;
class FolderWatch;
class HotKeyBackend;
class LoginItem;
class QWindow;
class ScreenshotPrefs;
class Workspace;

// The operating system's services, one implementation file per system.
namespace Platform {
std::unique_ptr<ScreenshotPrefs> makeScreenshotPrefs();
// Null where no watch can be made; the list then follows rescans only.
std::unique_ptr<FolderWatch> makeFolderWatch();
Scan::PackageTest packageTest();
// Opening, revealing and trashing files through the desktop.
std::unique_ptr<Workspace> makeWorkspace();
// The title of the menu item that shows files in the system's file browser.
QString revealTitle();
// The screen-recording tool's command lines.
std::unique_ptr<CaptureTool> makeCaptureTool();
// Keeps a shown window out of the taskbar and the pager.
void keepOffTaskbar(QWindow* window);
// The global key grab; a backend that says why where the display offers none.
std::unique_ptr<HotKeyBackend> makeHotKeyBackend();
// Starting `program` at login.
std::unique_ptr<LoginItem> makeLoginItem(const QString& program);
// Whether a window's transparent pixels show what lies beneath it.
bool translucentWindows();
}  // namespace Platform

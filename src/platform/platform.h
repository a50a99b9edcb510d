#pragma once

#include <QString>
#include <memory>

#include "core/scan.h"

class BundleInfo;
class FolderWatch;
class HotKeyBackend;
class LoginItem;
class UpdateInstaller;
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
// Installs updates over the bundle of the running program.
std::shared_ptr<UpdateInstaller> makeUpdateInstaller(const BundleInfo& bundle);
// Keeps a shown window out of the taskbar and the pager.
void keepOffTaskbar(QWindow* window);
// The global key grab; a backend that says why where the display offers none.
std::unique_ptr<HotKeyBackend> makeHotKeyBackend();
// Starting `program` at login.
std::unique_ptr<LoginItem> makeLoginItem(const QString& program);
}  // namespace Platform

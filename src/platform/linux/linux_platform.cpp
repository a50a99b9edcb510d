/*
 * Supplies the Linux answers for the Platform factory functions: most return one fixed Linux
 * implementation, and only a few look at the session's environment. The steerable screenshot tools
 * are built from the user's config folder and kept only when present. Screen capture picks
 * GstPipewireTool in a Wayland session and X11GrabTool otherwise. Folder watching uses
 * InotifyWatch, and no folder counts as a package.
 */
#include <QStandardPaths>

#include "core/update/bundle_info.h"
#include "platform/linux/freedesktop/flameshot_folder.h"
#include "platform/linux/freedesktop/linux_screenshot_prefs.h"
#include "platform/linux/freedesktop/linux_workspace.h"
#include "platform/linux/freedesktop/spectacle_folder.h"
#include "platform/linux/gstreamer/gst_pipewire_tool.h"
#include "platform/linux/inotify/inotify_watch.h"
#include "platform/linux/update/linux_update_installer.h"
#include "platform/linux/x11/x11grab_tool.h"
#include "platform/platform.h"

std::unique_ptr<ScreenshotPrefs> Platform::makeScreenshotPrefs() {
    return std::make_unique<LinuxScreenshotPrefs>();
}

std::vector<std::unique_ptr<SteerableTool>> Platform::makeSteerableTools() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    std::vector<std::unique_ptr<SteerableTool>> tools;
    tools.push_back(
        std::make_unique<SpectacleFolder>(config, qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
    tools.push_back(std::make_unique<FlameshotFolder>(config));
    // Tools whose present() is false are dropped, so the list can come back empty when neither
    // tool is installed.
    std::erase_if(tools, [](const auto& tool) { return !tool->present(); });
    return tools;
}

// GNOME Shell's folders are fixed: no setting, file or command moves them.
QString Platform::unsteerableToolNote() {
    // XDG_CURRENT_DESKTOP may hold several names split by colons, such as "foo:GNOME", which
    // matches here because the whole-name comparison ignores case; an unset variable gives one
    // empty name and so no note.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    if (!desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)) return {};
    return QStringLiteral("GNOME의 스크린샷 · 화면 녹화 저장 위치는 여기서 바꿀 수 없어요");
}

std::unique_ptr<FolderWatch> Platform::makeFolderWatch() {
    return std::make_unique<InotifyWatch>();
}

// No directory is a bundle here.
Scan::PackageTest Platform::packageTest() {
    // A null test means the scan never treats a directory as a single package.
    return nullptr;
}

std::unique_ptr<Workspace> Platform::makeWorkspace() {
    return std::make_unique<LinuxWorkspace>();
}

QString Platform::revealTitle() {
    return QStringLiteral("파일 관리자에서 보기");
}

// In a Wayland session the X server, if any, is XWayland, whose root window is
// empty: only the compositor, through the portal, can show the screen.
std::unique_ptr<CaptureTool> Platform::makeCaptureTool() {
    // Either the session type or a set WAYLAND_DISPLAY counts as Wayland, so an X session that
    // also exports WAYLAND_DISPLAY picks the PipeWire tool too.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::make_unique<GstPipewireTool>();
    return std::make_unique<X11GrabTool>();
}

std::shared_ptr<UpdateInstaller> Platform::makeUpdateInstaller(const BundleInfo& bundle) {
    // The installer receives only the bundle's key path, not the bundle itself.
    return std::make_shared<LinuxUpdateInstaller>(bundle.keyPath());
}

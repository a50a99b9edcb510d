#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/platform.h"

// KWin and mutter put XWayland windows where the program asks and pass drags from
// them on to native Wayland windows, while they give native ones no way to be
// placed: there the program runs on XWayland. sway can be asked to place native
// windows but drops drags from XWayland ones, so it, and every other session, keeps
// what Qt chooses. A platform the user or a caller names stands.
void Platform::chooseWindowSystem() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    if (desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive) ||
        desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

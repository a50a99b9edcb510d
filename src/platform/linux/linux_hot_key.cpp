#include <xcb/xcb.h>

#include <QGuiApplication>

#include "core/settings/hot_key_backend.h"
#include "platform/linux/freedesktop/xdg_autostart.h"
#include "platform/linux/portal/portal_backends.h"
#include "platform/linux/portal/portal_hot_key.h"
#include "platform/linux/x11/x11_hot_key.h"
#include "platform/platform.h"

std::unique_ptr<HotKeyBackend> Platform::makeHotKeyBackend() {
    // On XWayland a grab sees keys only while an X11 window has the focus: a Wayland
    // session asks its portal whichever window system the program runs on.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Under offscreen the X11 interface exists, but its connection is null.
    if (!wayland && QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
            return std::make_unique<X11HotKey>(c);
    }
    if (wayland) {
        if (PortalHotKey::isOffered(QDBusConnection::sessionBus()) &&
            PortalBackends::desktopOwnOffers(
                QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts")))
            return std::make_unique<PortalHotKey>();
        return std::make_unique<NullHotKeyBackend>(
            QStringLiteral("이 데스크톱에서는 앱이 전역 단축키를 잡을 수 없어요."));
    }
    return std::make_unique<NullHotKeyBackend>(
        QStringLiteral("이 화면에서는 전역 단축키를 쓸 수 없어요."));
}

std::unique_ptr<LoginItem> Platform::makeLoginItem(const QString& program) {
    return std::make_unique<XdgAutostart>(program);
}

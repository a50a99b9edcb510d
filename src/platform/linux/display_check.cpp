#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <cstring>

#include "platform/platform.h"

namespace {

bool waylandReachable() {
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) return false;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        name = runtime + '/' + name;
    }
    sockaddr_un addr{};
    if (size_t(name.size()) >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool x11Reachable() {
    if (qgetenv("DISPLAY").isEmpty()) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return ok;
}

}  // namespace

// Qt ends the process with abort() when its platform cannot connect; asked first,
// the program can say so in one line instead.
bool Platform::hasDisplay() {
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    const bool wantsX11 = qpa.isEmpty() || qpa.contains("xcb");
    const bool wantsWayland = qpa.isEmpty() || qpa.contains("wayland");
    // Platforms that need no server (offscreen, minimal, vnc) always start.
    if (!wantsX11 && !wantsWayland) return true;
    return (wantsWayland && waylandReachable()) || (wantsX11 && x11Reachable());
}

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>

#include "platform/linux/x11/x11_atom.h"
#include "platform/platform.h"

// X11 shows a window's transparency only while a compositing manager runs, which
// owns the selection _NET_WM_CM_S<screen>. Other platforms composite always.
bool Platform::translucentWindows() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_atom_t selection = x11Atom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

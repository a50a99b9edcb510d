/*
 * Reports whether an XEmbed tray runs on screen 0 by asking the X server which window owns the
 * tray selection. Off X, without a connection, or when the atom cannot be interned, it answers
 * false.
 */
#include <QGuiApplication>

#include "platform/linux/x11/x11_atom.h"
#include "platform/platform.h"

// An XEmbed tray owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs.
bool Platform::xembedTrayPresent() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_atom_t selection = x11Atom(c, "_NET_SYSTEM_TRAY_S0");
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool present = owner && owner->owner != XCB_NONE;
    free(owner);
    return present;
}

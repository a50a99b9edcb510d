/*
 * Reads the foreground colour an XEmbed tray asks icons to use. It interns two atoms, finds the
 * window that owns the screen-0 tray selection and reads up to twelve CARDINALs from it, using the
 * first three. Off X, with no tray, or with a missing or malformed property, it returns nothing.
 */
#include <xcb/xcb.h>

#include <QGuiApplication>

#include "platform/platform.h"

namespace {

// Gives XCB_ATOM_NONE when no reply comes; only_if_exists is 0, so the server creates a missing
// atom.
xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

}  // namespace

// XEmbed trays that care (GNOME's, Xfce's, MATE's) publish the colour symbolic
// icons should take in _NET_SYSTEM_TRAY_COLORS on their manager window: four
// 16-bit RGB triples, the first for ordinary icons.
std::optional<QColor> Platform::trayForeground() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    const xcb_atom_t selection = internAtom(c, "_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t colours = internAtom(c, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == XCB_ATOM_NONE || colours == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t tray = owner ? owner->owner : xcb_window_t(XCB_NONE);
    free(owner);
    if (tray == XCB_NONE) return std::nullopt;
    // Twelve 32-bit values from offset 0 cover all four triples; a tray that publishes at least
    // three values still passes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, tray, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr);
    std::optional<QColor> result;
    if (reply && reply->format == 32 && reply->value_len >= 3) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // Each value holds one 16-bit channel, taken as is with full alpha, e.g. 0xffff, 0, 0 is
        // red.
        result = QColor::fromRgba64(quint16(v[0]), quint16(v[1]), quint16(v[2]));
    }
    free(reply);
    return result;
}

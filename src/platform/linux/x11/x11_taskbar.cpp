#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>

#include "platform/linux/x11/x11_atom.h"
#include "platform/platform.h"

// Qt gives tool windows no way to stay out of taskbars and pagers; ask the window
// manager the way the window-manager hints describe for a mapped window.
void Platform::keepOffTaskbar(QWindow* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = x11Atom(c, "_NET_WM_STATE");
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = x11Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[2] = x11Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    event.data.data32[3] = 1;  // from a normal application
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

#pragma once

#include <xcb/xcb.h>
#include <xcb/xinput.h>

// The XInput part of libxcb, opened when presses are first watched (the panel's
// first showing): nothing before the tray icon needs it.
struct XInputLibrary {
    xcb_extension_t* id = nullptr;
    decltype(&::xcb_input_xi_query_version) queryVersion = nullptr;
    decltype(&::xcb_input_xi_query_version_reply) queryVersionReply = nullptr;
    decltype(&::xcb_input_xi_select_events_checked) selectEventsChecked = nullptr;

    // The functions, or null when the library or one of them is missing. Loads on
    // the first call.
    static const XInputLibrary* get();
};

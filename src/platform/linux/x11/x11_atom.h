#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// The atom named `name`, or XCB_ATOM_NONE when the server gives none.
inline xcb_atom_t x11Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

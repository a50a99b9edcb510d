/*
 * Registers one global hot key with the Carbon event manager and forwards its presses to the
 * `pressed` callback. grab() installs the application-wide handler once and keeps it in handler_
 * across regrabs, then registers the key into ref_. ungrab() releases only the key; the destructor
 * releases both.
 */
#include "platform/macos/native/carbon_hot_key.h"

#include <Carbon/Carbon.h>

namespace {

OSStatus onHotKey(EventHandlerCallRef, EventRef, void* data) {
    // Only one hot key exists: neither the event nor its identifier is looked at.
    auto* self = static_cast<CarbonHotKey*>(data);
    if (self->pressed) self->pressed();
    return noErr;
}

}  // namespace

CarbonHotKey::~CarbonHotKey() {
    ungrab();
    // The handler would outlive the object it calls.
    if (handler_) RemoveEventHandler(static_cast<EventHandlerRef>(handler_));
}

bool CarbonHotKey::grab(quint32 keyCode, quint32 modifiers) {
    // Any earlier key is released first, so a second grab replaces it rather than adding one.
    ungrab();
    if (!handler_) {
        const EventTypeSpec hotKeyEvent{kEventClassKeyboard, kEventHotKeyPressed};
        EventHandlerRef handler = nullptr;
        InstallEventHandler(GetApplicationEventTarget(), &onHotKey, 1, &hotKeyEvent, this,
                            &handler);
        handler_ = handler;
    }
    const EventHotKeyID id{'KWBS', 1};
    EventHotKeyRef ref = nullptr;
    const OSStatus status =
        RegisterEventHotKey(keyCode, modifiers, id, GetApplicationEventTarget(), 0, &ref);
    ref_ = ref;
    // A failed registration leaves ref_ null, so the next ungrab() does nothing.
    return status == noErr && ref_;
}

void CarbonHotKey::ungrab() {
    if (!ref_) return;
    UnregisterEventHotKey(static_cast<EventHotKeyRef>(ref_));
    ref_ = nullptr;
}

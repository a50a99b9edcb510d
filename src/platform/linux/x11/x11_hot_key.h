#pragma once

#include <QAbstractNativeEventFilter>

#include <vector>

#include "core/settings/hot_key_backend.h"

struct xcb_connection_t;
struct _XCBKeySymbols;  // xcb_key_symbols_t

// A key grab on the X root window. The table's key names become keysyms and the
// keycodes that carry them; the masks become X modifiers (ctrl: Control, opt: Alt,
// shift: Shift, cmd: Super), grabbed with every CapsLock/NumLock variant.
class X11HotKey : public HotKeyBackend, private QAbstractNativeEventFilter {
  public:
    // `connection` must outlive this object (Qt's own, in the program).
    explicit X11HotKey(xcb_connection_t* connection);
    ~X11HotKey() override;

    QString unavailableReason() const override { return {}; }
    bool grab(quint32 keyCode, quint32 modifiers) override;
    void ungrab() override;
    bool knowsScanCodes() const override { return true; }
    std::optional<quint32> keyCodeOfScanCode(quint32 scanCode) const override;

  private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    quint16 modifierOf(quint32 keysym, quint16 fallback) const;

    xcb_connection_t* c_;
    unsigned root_ = 0;
    _XCBKeySymbols* syms_ = nullptr;
    bool filterInstalled_ = false;
    std::vector<unsigned char> keycodes_;
    quint16 modifiers_ = 0;
    quint16 lockMask_ = 0;
};

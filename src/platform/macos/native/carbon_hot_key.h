#pragma once

#include "core/settings/hot_key_backend.h"

// The Carbon event manager's hot key: it takes the table's key codes and masks as
// they are. Built on macOS only.
class CarbonHotKey : public HotKeyBackend {
  public:
    CarbonHotKey() = default;
    ~CarbonHotKey() override;

    QString unavailableReason() const override { return {}; }
    bool grab(quint32 keyCode, quint32 modifiers) override;
    void ungrab() override;

  private:
    // Opaque Carbon references (EventHotKeyRef, EventHandlerRef).
    void* ref_ = nullptr;
    void* handler_ = nullptr;
};

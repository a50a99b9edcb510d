#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "core/settings/hot_key_backend.h"

// A global grab that the system always grants. It keeps the key it holds, and a test
// presses it by calling `pressed`. Every grab and release is reported to `told`
// ("grab 1 900" with the mask in hexadecimal, "ungrab"). With a `reason` it says
// that hot keys are unavailable, as a backend without a global grab does.
class FakeHotKeyBackend : public HotKeyBackend {
  public:
    explicit FakeHotKeyBackend(QString reason = {}) : reason(std::move(reason)) {}

    QString unavailableReason() const override { return reason; }
    bool grab(quint32 code, quint32 mods) override {
        grabbed = std::pair{code, mods};
        if (told) told(QStringLiteral("grab %1 %2").arg(code).arg(mods, 0, 16));
        return true;
    }
    void ungrab() override {
        grabbed.reset();
        if (told) told(QStringLiteral("ungrab"));
    }

    QString reason;
    std::optional<std::pair<quint32, quint32>> grabbed;
    std::function<void(const QString&)> told;
};

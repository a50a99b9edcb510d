#pragma once

#include <QString>

#include <functional>
#include <optional>

// The system's global key grab behind HotKey. Key codes and modifier masks are the
// hot-key table's own (the Carbon values); each backend translates them.
class HotKeyBackend {
  public:
    virtual ~HotKeyBackend() = default;

    // Empty where a global grab works; otherwise one short line saying why not.
    virtual QString unavailableReason() const = 0;
    // Grabs one key; false when the system refused it (then nothing is grabbed).
    virtual bool grab(quint32 keyCode, quint32 modifiers) = 0;
    virtual void ungrab() = 0;
    // Whether key events' native scan codes mean something to this backend; capture
    // then names the key's position (keyCodeOfScanCode), not the letter it typed.
    virtual bool knowsScanCodes() const { return false; }
    // The table's code of the key at a native scan code; nothing for keys outside it.
    virtual std::optional<quint32> keyCodeOfScanCode(quint32 scanCode) const {
        Q_UNUSED(scanCode);
        return std::nullopt;
    }

    // Called on the main thread for every press of the grabbed key.
    std::function<void()> pressed;
};

// Where no global grab exists: grabs nothing and says why.
class NullHotKeyBackend : public HotKeyBackend {
  public:
    explicit NullHotKeyBackend(QString reason) : reason_(std::move(reason)) {}
    QString unavailableReason() const override { return reason_; }
    bool grab(quint32, quint32) override { return false; }
    void ungrab() override {}

  private:
    QString reason_;
};

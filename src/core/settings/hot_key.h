#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/settings/hot_key_backend.h"

// The program's one system-wide shortcut: its text form ("opt+cmd+s"), the key-name
// table, and its registration through a backend. A press runs `action` on a later
// turn of the main loop.
class HotKey {
  public:
    // System hot-key modifier masks (Carbon).
    static constexpr quint32 kCmdKey = 0x0100;
    static constexpr quint32 kShiftKey = 0x0200;
    static constexpr quint32 kOptionKey = 0x0800;
    static constexpr quint32 kControlKey = 0x1000;
    // Key-event modifier flags (NSEventModifierFlags).
    static constexpr quint64 kFlagShift = 0x20000;
    static constexpr quint64 kFlagControl = 0x40000;
    static constexpr quint64 kFlagOption = 0x80000;
    static constexpr quint64 kFlagCommand = 0x100000;

    // Registers nothing, anywhere.
    HotKey();
    explicit HotKey(std::unique_ptr<HotKeyBackend> backend);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // The process-wide instance, set once by the composition root.
    static HotKey& shared();
    static void setShared(HotKey* hotKey);

    // Replaces the registered hot key by the one `text` describes; a text that does
    // not parse, or a key the system refuses, leaves none.
    void registerKey(const QString& text);
    void unregister();
    bool isRegistered() const { return registered_; }
    // Empty where hot keys work; otherwise why they cannot (Wayland, no display).
    QString unavailableReason() const { return backend_->unavailableReason(); }

    // Runs on a later turn of the main loop after a press; nothing when unset.
    std::function<void()> action;

    static const QHash<QString, quint32>& keyCodes();
    static QString keyName(quint32 keyCode);
    // (key code, Carbon modifier mask), or nothing when no key is named.
    static std::optional<std::pair<quint32, quint32>> parse(const QString& text);
    // The text of a captured key press; nothing without a modifier or outside the table.
    static std::optional<QString> string(quint16 keyCode, quint64 flags);
    static QString pretty(const QString& text);

    // Capture from Qt key events: the event's modifiers as key-event flags, and its
    // key as a table code (the backend's physical position first, else Qt's key).
    static quint64 eventFlags(Qt::KeyboardModifiers modifiers);
    static std::optional<quint32> keyCodeOfQtKey(int key);
    std::optional<quint32> keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers,
                                     quint32 nativeScanCode) const;

  private:
    std::unique_ptr<HotKeyBackend> backend_;
    // Context of the queued action, so a press after destruction runs nothing.
    QObject context_;
    bool registered_ = false;
};

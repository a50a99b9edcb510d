#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>

#include "core/settings/hot_key_backend.h"

#include <optional>

class QDBusObjectPath;

// The desktop portal's GlobalShortcuts interface, for Wayland sessions that offer
// it: the key is proposed to the desktop as a preferred trigger, and the desktop
// (which may ask the user) decides. Binding is asynchronous, so a grab is taken as
// given; a refusal leaves a session with no working key, as a held key does on X11.
class PortalHotKey : public QObject, public HotKeyBackend {
    Q_OBJECT
  public:
    static inline const QString kShortcutId = QStringLiteral("toggle");

    explicit PortalHotKey(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKey() override;

    // Whether the session has a desktop portal, running or startable; whether it offers
    // the interface is for the backends' files to say (PortalBackends).
    static bool isOffered(const QDBusConnection& bus);
    // The table's key and mask as a trigger of the XDG shortcuts form ("ALT+LOGO+s").
    static QString trigger(quint32 keyCode, quint32 modifiers);
    // The session's token for a trigger: the same key, the same token, every launch.
    static QString sessionToken(const QString& trigger);

    QString unavailableReason() const override { return {}; }
    bool grab(quint32 keyCode, quint32 modifiers) override;
    void ungrab() override;

  private Q_SLOTS:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);

  private:
    using Done = std::function<void(uint response, const QVariantMap& results)>;
    void request(const QString& method, QList<QVariant> args, QVariantMap options, Done done);
    void createSession(quint64 generation, const QString& trigger);
    void bind(const QString& trigger);
    void close(const QString& session);
    static QVariant shortcuts(const QString& trigger);

    QDBusConnection bus_;
    QString session_;
    // Answers to an earlier grab arrive late; only the latest grab's count.
    quint64 generation_ = 0;
    // The latest Close asked for, until the portal answers it.
    std::optional<QDBusPendingCall> closing_;
};

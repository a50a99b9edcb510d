#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>

#include "platform/platform.h"

class QDBusPendingCallWatcher;

// The portal's org.freedesktop.appearance color-scheme: read once, then followed
// through SettingChanged.
class PortalColourScheme : public QObject {
    Q_OBJECT
  public:
    PortalColourScheme(QDBusConnection bus, std::function<void(Platform::ColourScheme)> onChange,
                       QObject* parent = nullptr);
    // False where the bus cannot be reached.
    bool start();

    // The setting's value as the portal sends it (a uint, maybe wrapped in variants).
    static Platform::ColourScheme fromValue(const QVariant& value);

  public Q_SLOTS:
    // SettingChanged(namespace, key, value); QtDBus delivers only to public slots.
    void settingChanged(const QDBusMessage& signal);

  private:
    void read(const QString& method);
    void readDone(QDBusPendingCallWatcher* call, const QString& method);

    QDBusConnection bus_;
    std::function<void(Platform::ColourScheme)> onChange_;
};

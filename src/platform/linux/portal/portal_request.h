#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QObject;

namespace PortalRequest {

using Done = std::function<void(uint response, const QVariantMap& results)>;

// Calls `method` of the portal's `interface` with `args` and `options` (given a fresh
// handle_token), and answers `done` once: with the Request's Response, or with 2 (ended
// otherwise) when the call itself fails. An unanswered request goes with `owner`.
void send(QDBusConnection bus, QObject* owner, const QString& interface, const QString& method,
          QList<QVariant> args, QVariantMap options, Done done);

}  // namespace PortalRequest

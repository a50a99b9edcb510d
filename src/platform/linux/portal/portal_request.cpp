#include "platform/linux/portal/portal_request.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <atomic>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One counter for every caller: the request's path is derived from the bus name and the
// token alone, so two portal users of one connection must never hand out the same token.
std::atomic<int> lastToken{0};

class Response : public QObject {
    Q_OBJECT
  public:
    Response(PortalRequest::Done done, QObject* parent) : QObject(parent), done_(std::move(done)) {}

  public Q_SLOTS:
    void response(uint code, const QVariantMap& results) {
        // Once: a failed call answers too, and a late Response must not follow it.
        if (auto done = std::exchange(done_, nullptr)) done(code, results);
        deleteLater();
    }

  private:
    PortalRequest::Done done_;
};

}  // namespace

void PortalRequest::send(QDBusConnection bus, QObject* owner, const QString& interface,
                         const QString& method, QList<QVariant> args, QVariantMap options,
                         Done done) {
    const QString token = QStringLiteral("zivozorid%1").arg(++lastToken);
    options.insert(QStringLiteral("handle_token"), token);
    // The portal answers on a request object whose path it derives from our name
    // and the token: listen there before asking, so a quick answer is not missed.
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto* response = new Response(std::move(done), owner);
    bus.connect(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), response, SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    args << options;
    call.setArguments(args);
    // No timeout: the desktop may wait for the user before it even replies.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, -1), response);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, response, [response, watcher] {
        watcher->deleteLater();
        if (watcher->isError()) response->response(2, {});
    });
}

#include "portal_request.moc"

/*
 * Follows the desktop's colour scheme preference through the portal Settings interface on the
 * session bus. start() subscribes to SettingChanged, then asks once for the current value with
 * ReadOne, falling back to Read when ReadOne is unknown. Each reply and each matching signal goes
 * through fromValue and then to onChange_. watchColourScheme returns an instance only when the bus
 * is connected.
 */
#include "platform/linux/portal/portal_colour_scheme.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

}  // namespace

PortalColourScheme::PortalColourScheme(QDBusConnection bus,
                                       std::function<void(Platform::ColourScheme)> onChange,
                                       QObject* parent)
    : QObject(parent), bus_(std::move(bus)), onChange_(std::move(onChange)) {}

bool PortalColourScheme::start() {
    // Without a connected bus nothing is subscribed, and watchColourScheme deletes the object.
    if (!bus_.isConnected()) return false;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
    return true;
}

Platform::ColourScheme PortalColourScheme::fromValue(const QVariant& value) {
    QVariant v = value;
    // Read's reply wraps the value in one more QDBusVariant than ReadOne's, so the loop strips
    // every layer: a variant holding a variant holding 1 ends as 1, giving Dark.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // 1 means Dark and 2 Light; 0, any other number or a non-number means NoPreference.
    if (!ok) return Platform::ColourScheme::NoPreference;
    if (scheme == 1) return Platform::ColourScheme::Dark;
    if (scheme == 2) return Platform::ColourScheme::Light;
    return Platform::ColourScheme::NoPreference;
}

void PortalColourScheme::settingChanged(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    // The signal carries namespace, key and value; every other setting is ignored.
    if (args.size() == 3 && args[0].toString() == kNamespace && args[1].toString() == kKey)
        onChange_(fromValue(args[2]));
}

void PortalColourScheme::read(const QString& method) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    m << kNamespace << kKey;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* c) { readDone(c, method); });
}

void PortalColourScheme::readDone(QDBusPendingCallWatcher* call, const QString& method) {
    // Runs inside the watcher's own finished signal, so the watcher is deleted later rather than
    // now.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        // Portals before 1.15 have only Read, which wraps the value once more.
        if (method == u"ReadOne" && reply.error().type() == QDBusError::UnknownMethod)
            read(QStringLiteral("Read"));
        // Any other error, or a failing Read, is dropped and onChange_ is never called for it.
        return;
    }
    onChange_(fromValue(QVariant::fromValue(reply.value())));
}

QObject* Platform::watchColourScheme(std::function<void(ColourScheme)> onChange, QObject* parent) {
    auto* watch =
        new PortalColourScheme(QDBusConnection::sessionBus(), std::move(onChange), parent);
    // The returned object belongs to parent, or to the caller when parent is null; nullptr means
    // no watch.
    if (watch->start()) return watch;
    delete watch;
    return nullptr;
}

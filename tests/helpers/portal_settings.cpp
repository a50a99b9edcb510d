// A stand-in for the desktop portal's Settings interface on the session bus: it
// answers org.freedesktop.appearance color-scheme with the number last read from
// its standard input ("color-scheme N", one a line) and tells every change with
// SettingChanged, as the portal does when the user switches between light and dark.
// Usage: zz_portal_settings < FIFO
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <iostream>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

class Settings : public QDBusVirtualObject {
  public:
    uint scheme = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.interface() != kInterface) return false;
        const QVariantList args = m.arguments();
        const bool ours =
            args.size() == 2 && args[0].toString() == kNamespace && args[1].toString() == kKey;
        if (m.member() == u"ReadOne" || m.member() == u"Read") {
            if (!ours) {
                bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                            QStringLiteral("Requested setting not found")));
                return true;
            }
            // Read, the older call, wraps the value in one more variant.
            const QVariant value = QVariant::fromValue(QDBusVariant(scheme));
            bus.send(m.createReply(m.member() == u"Read" ? QVariant::fromValue(QDBusVariant(value))
                                                         : value));
            return true;
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Settings settings;
    if (!bus.registerVirtualObject(kPath, &settings) || !bus.registerService(kService)) {
        std::cerr << "cannot serve " << kService.toStdString() << " on the session bus\n";
        return 1;
    }
    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!line.startsWith("color-scheme ")) continue;
            settings.scheme = line.mid(13).toUInt();
            QDBusMessage changed =
                QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
            changed << kNamespace << kKey << QVariant::fromValue(QDBusVariant(settings.scheme));
            bus.send(changed);
            std::cout << "color-scheme " << settings.scheme << std::endl;
        }
    });
    return app.exec();
}

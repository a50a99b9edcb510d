// The desktop's light or dark preference read from the portal's Settings over a
// private D-Bus bus: a small stand-in answers Read or ReadOne as the portal does
// and announces changes with SettingChanged.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

#include "platform/linux/portal/portal_colour_scheme.h"
#include "support/private_bus.h"

// ColourScheme needs a metatype to be a test data column and to pass through QFETCH.
Q_DECLARE_METATYPE(Platform::ColourScheme)

namespace {

// The well-known name, object path and interface the watcher reads from, and that changed() emits
// its signal with.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Answers every call to kPath on the connection it is registered on, records each method asked
// for, and behaves as set by its public flags.
class StandInSettings : public QDBusVirtualObject {
  public:
    // The raw value sent back. The rows map 0, 1 and 2 to NoPreference, Dark and Light, and 7 also
    // to NoPreference.
    uint scheme = 0;
    // Portals before 1.15 know only Read, which wraps the value once more.
    bool readOne = true;
    // A portal without the setting (xdg-desktop-portal-wlr's has no Settings).
    bool known = true;
    // Lets a test wait until a call has actually arrived before it checks that nothing was
    // reported.
    QStringList asked;

    QString introspect(const QString&) const override { return {}; }
    // The checks run in order. With readOne off, ReadOne is refused first, so the client must fall
    // back to Read. With known off, both calls get NotFound. Otherwise the value goes back wrapped
    // in a variant, and Read wraps that variant once more. Any other member returns false.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        asked << m.member();
        if (m.member() == u"ReadOne" && !readOne) {
            bus.send(m.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne")));
        } else if (!known) {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                        QStringLiteral("Requested setting not found")));
        } else if (m.member() == u"ReadOne" || m.member() == u"Read") {
            const QVariant value = QVariant::fromValue(QDBusVariant(scheme));
            bus.send(m.createReply(m.member() == u"Read" ? QVariant::fromValue(QDBusVariant(value))
                                                         : value));
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

class TstPortalColourScheme : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { bus_.start(); }

    // The value as read at start, through either call, then every change.
    void readThenFollowed_data() {
        QTest::addColumn<bool>("readOne");
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<Platform::ColourScheme>("expected");
        QTest::newRow("ReadOne, dark") << true << 1u << Platform::ColourScheme::Dark;
        QTest::newRow("ReadOne, light") << true << 2u << Platform::ColourScheme::Light;
        QTest::newRow("ReadOne, none") << true << 0u << Platform::ColourScheme::NoPreference;
        QTest::newRow("Read, dark") << false << 1u << Platform::ColourScheme::Dark;
        QTest::newRow("Read, light") << false << 2u << Platform::ColourScheme::Light;
        // A value from a later version of the interface counts as none.
        QTest::newRow("unknown value") << true << 7u << Platform::ColourScheme::NoPreference;
    }
    void readThenFollowed() {
        QFETCH(bool, readOne);
        QFETCH(uint, scheme);
        QFETCH(Platform::ColourScheme, expected);
        StandInSettings portal;
        portal.readOne = readOne;
        portal.scheme = scheme;
        // The service is registered before the watcher starts, so the first read finds it.
        QDBusConnection server = serve(portal);
        QList<Platform::ColourScheme> seen;
        PortalColourScheme watch(client(), [&](Platform::ColourScheme s) { seen << s; });
        QVERIFY(watch.start());
        // The read is asynchronous, so QTRY waits for the one report start() leads to.
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.first(), expected);

        // This flips 1 and 2. Scheme 1 sends 2 and expects Light; every other row sends 1 and
        // expects Dark.
        changed(server, QStringLiteral("org.freedesktop.appearance"),
                QStringLiteral("color-scheme"), scheme == 1 ? 2u : 1u);
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last(),
                 scheme == 1 ? Platform::ColourScheme::Light : Platform::ColourScheme::Dark);
        // Other settings pass by.
        changed(server, QStringLiteral("org.freedesktop.appearance"),
                QStringLiteral("accent-color"), 1u);
        // The accent change and this key under another namespace must be ignored. Since signals
        // from one connection arrive in order, reaching exactly three reports after the next
        // change proves these two were dropped.
        changed(server, QStringLiteral("org.gnome.desktop.interface"),
                QStringLiteral("color-scheme"), 1u);
        changed(server, QStringLiteral("org.freedesktop.appearance"),
                QStringLiteral("color-scheme"), 0u);
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen.last(), Platform::ColourScheme::NoPreference);
        unserve(server);
    }

    // No setting, or no portal at all: nothing is reported, and a change announced
    // later still is.
    void noSettingReportsNothing() {
        StandInSettings portal;
        portal.known = false;
        QDBusConnection server = serve(portal);
        QList<Platform::ColourScheme> seen;
        PortalColourScheme watch(client(), [&](Platform::ColourScheme s) { seen << s; });
        QVERIFY(watch.start());
        QTRY_VERIFY(portal.asked.contains(QStringLiteral("ReadOne")));
        QTest::qWait(200);
        QVERIFY(seen.isEmpty());
        changed(server, QStringLiteral("org.freedesktop.appearance"),
                QStringLiteral("color-scheme"), 1u);
        QTRY_COMPARE(seen, QList<Platform::ColourScheme>{Platform::ColourScheme::Dark});
        unserve(server);

        // The service is gone, so nothing answers the read. start() still succeeds, and seen,
        // shared with the first watcher, stays at one entry.
        PortalColourScheme alone(client(), [&](Platform::ColourScheme s) { seen << s; });
        QVERIFY(alone.start());
        QTest::qWait(200);
        QCOMPARE(seen.size(), 1);
    }

  private:
    QDBusConnection client() {
        return QDBusConnection::connectToBus(bus_.address(),
                                             QStringLiteral("client%1").arg(++connections_));
    }
    // The object is registered before the name is taken, so the service never appears without
    // something to answer at kPath.
    QDBusConnection serve(StandInSettings& portal) {
        QDBusConnection b = QDBusConnection::connectToBus(
            bus_.address(), QStringLiteral("portal%1").arg(++connections_));
        b.registerVirtualObject(kPath, &portal);
        b.registerService(kService);
        return b;
    }
    static void unserve(QDBusConnection& b) {
        b.unregisterService(kService);
        b.unregisterObject(kPath);
    }
    static void changed(QDBusConnection& b, const QString& ns, const QString& key, uint value) {
        QDBusMessage m =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        // The signal carries the namespace, the key and the value wrapped in a variant, the layout
        // the watcher reads.
        m << ns << key << QVariant::fromValue(QDBusVariant(value));
        b.send(m);
    }

    PrivateBus bus_;
    int connections_ = 0;
};

QTEST_GUILESS_MAIN(TstPortalColourScheme)
#include "tst_portal_colour_scheme.moc"

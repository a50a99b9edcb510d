// The GlobalShortcuts portal backend over a private D-Bus bus. Debian 12's portal
// has no GlobalShortcuts, so a small portal stands in: it answers requests the way
// the interface describes and records what it was asked.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/settings/hot_key.h"
#include "platform/linux/portal/portal_hot_key.h"
#include "support/private_bus.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Lives on its own thread: the program asks it with a blocking call.
class StandInPortal : public QDBusVirtualObject {
  public:
    explicit StandInPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QString sender = m.service().mid(1).replace(u'.', u'_');
        if (m.member() == u"Get") {
            bus_.send(m.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
        } else if (m.member() == u"Close") {
            const QMutexLocker lock(&mutex_);
            closed_ << m.path();
            bus_.send(m.createReply());
        } else if (m.member() == u"CreateSession") {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().at(0));
            const QString session =
                kPath + QStringLiteral("/session/%1/%2")
                            .arg(sender, options.value("session_handle_token").toString());
            respond(m, sender, options, {{QStringLiteral("session_handle"), session}});
        } else if (m.member() == u"BindShortcuts") {
            const QString session = qdbus_cast<QDBusObjectPath>(m.arguments().at(0)).path();
            const QDBusArgument list = m.arguments().at(1).value<QDBusArgument>();
            list.beginArray();
            const QMutexLocker lock(&mutex_);
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                bound_ << session + u' ' + id + u' ' +
                              properties.value(QStringLiteral("preferred_trigger")).toString();
            }
            list.endArray();
            respond(m, sender, qdbus_cast<QVariantMap>(m.arguments().at(3)), {});
        } else {
            return false;
        }
        return true;
    }

    void activate(const QString& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }

    // "session id trigger", one for each binding asked for.
    QStringList bound() const {
        const QMutexLocker lock(&mutex_);
        return bound_;
    }
    QStringList closed() const {
        const QMutexLocker lock(&mutex_);
        return closed_;
    }

  private:
    // The request object's answer comes after the call's reply, as a real portal's does.
    void respond(const QDBusMessage& m, const QString& sender, const QVariantMap& options,
                 const QVariantMap& results) {
        const QString request =
            kPath +
            QStringLiteral("/request/%1/%2").arg(sender, options.value("handle_token").toString());
        bus_.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QTimer::singleShot(0, [bus = bus_, request, results]() mutable {
            QDBusMessage signal = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            signal << uint(0) << results;
            bus.send(signal);
        });
    }

    QDBusConnection bus_;
    mutable QMutex mutex_;
    QStringList bound_;
    QStringList closed_;
};

}  // namespace

class TstPortalHotKey : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The bus has no service folders: where a desktop portal is installed, asking
    // for the portal's name would otherwise start the real one.
    void initTestCase() { bus_.start(); }
    void cleanupTestCase() {
        thread_.quit();
        thread_.wait();
    }

    void trigger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << "opt+cmd+s"
                                 << "ALT+LOGO+s";
        QTest::newRow("function key") << "ctrl+shift+f5"
                                      << "CTRL+SHIFT+F5";
        QTest::newRow("grave") << "cmd+`"
                               << "LOGO+grave";
        QTest::newRow("return") << "ctrl+opt+return"
                                << "CTRL+ALT+Return";
        QTest::newRow("digit") << "shift+7"
                               << "SHIFT+7";
    }
    void trigger() {
        QFETCH(QString, text);
        QFETCH(QString, trigger);
        const auto parsed = HotKey::parse(text);
        QCOMPARE(PortalHotKey::trigger(parsed->first, parsed->second), trigger);
    }

    // Declared first among the bus cases: the portal is not there yet.
    void notOfferedWithoutThePortal() {
        QVERIFY(!PortalHotKey::isOffered(bus(QStringLiteral("probe"))));
    }

    void bindsThenRunsOnActivation() {
        StandInPortal& p = portal();
        QVERIFY(PortalHotKey::isOffered(bus(QStringLiteral("app"))));
        HotKey hotKey(std::make_unique<PortalHotKey>(bus(QStringLiteral("app"))));
        int presses = 0;
        hotKey.action = [&presses] { ++presses; };
        hotKey.registerKey(QStringLiteral("opt+cmd+s"));
        QTRY_COMPARE_WITH_TIMEOUT(p.bound().size(), 1, 10000);
        const QStringList first = p.bound().first().split(u' ');
        QCOMPARE(first.mid(1), (QStringList{"toggle", "ALT+LOGO+s"}));

        // Another session's or shortcut's activation is not ours.
        p.activate(first.at(0) + QStringLiteral("x"), QStringLiteral("toggle"));
        p.activate(first.at(0), QStringLiteral("other"));
        p.activate(first.at(0), QStringLiteral("toggle"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 10000);

        // A new key: the old session is closed and its activations ignored.
        hotKey.registerKey(QStringLiteral("ctrl+shift+f5"));
        QTRY_COMPARE_WITH_TIMEOUT(p.bound().size(), 2, 10000);
        const QStringList second = p.bound().at(1).split(u' ');
        QCOMPARE(second.mid(1), (QStringList{"toggle", "CTRL+SHIFT+F5"}));
        QCOMPARE(p.closed(), QStringList{first.at(0)});
        p.activate(first.at(0), QStringLiteral("toggle"));
        p.activate(second.at(0), QStringLiteral("toggle"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 2, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(presses, 2);

        hotKey.unregister();
        QTRY_COMPARE_WITH_TIMEOUT(p.closed().size(), 2, 10000);
        QCOMPARE(p.closed().last(), second.at(0));
    }

  private:
    QDBusConnection bus(const QString& name) {
        return QDBusConnection::connectToBus(bus_.address(), name);
    }
    StandInPortal& portal() {
        if (!portal_) {
            QDBusConnection b = bus(QStringLiteral("portal"));
            portal_ = std::make_unique<StandInPortal>(b);
            b.registerVirtualObject(kPath, portal_.get(), QDBusConnection::SubPath);
            portal_->moveToThread(&thread_);
            thread_.start();
            b.registerService(kService);
        }
        return *portal_;
    }

    PrivateBus bus_;
    QThread thread_;
    std::unique_ptr<StandInPortal> portal_;
};

QTEST_GUILESS_MAIN(TstPortalHotKey)
#include "tst_portal_hot_key.moc"

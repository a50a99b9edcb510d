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
            const QString token = options.value("session_handle_token").toString();
            const QString session = kPath + QStringLiteral("/session/%1/%2").arg(sender, token);
            QVariantMap results{{QStringLiteral("session_handle"), session}};
            const QMutexLocker lock(&mutex_);
            created_ << token + u' ' + triggers(options.value("shortcuts")).join(u',');
            // KDE's backend binds what the session brings and answers with the list.
            if (bindsOnCreate_) results.insert(QStringLiteral("shortcuts"), QStringList{"toggle"});
            respond(m, sender, options, results);
        } else if (m.member() == u"BindShortcuts") {
            const QString session = qdbus_cast<QDBusObjectPath>(m.arguments().at(0)).path();
            const QMutexLocker lock(&mutex_);
            for (const QString& t : triggers(m.arguments().at(1))) bound_ << session + u' ' + t;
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

    void setBindsOnCreate(bool on) {
        const QMutexLocker lock(&mutex_);
        bindsOnCreate_ = on;
    }
    void setResponseDelay(int ms) {
        const QMutexLocker lock(&mutex_);
        delay_ = ms;
    }
    // "token id trigger,…", one for each session asked for.
    QStringList created() const {
        const QMutexLocker lock(&mutex_);
        return created_;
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
    // "id trigger" of each shortcut in an a(sa{sv}) argument.
    static QStringList triggers(const QVariant& value) {
        QStringList out;
        const QDBusArgument list = value.value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            out << id + u' ' + properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        list.endArray();
        return out;
    }

    // The request object's answer comes after the call's reply, as a real portal's does.
    void respond(const QDBusMessage& m, const QString& sender, const QVariantMap& options,
                 const QVariantMap& results) {
        const QString request =
            kPath +
            QStringLiteral("/request/%1/%2").arg(sender, options.value("handle_token").toString());
        bus_.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QTimer::singleShot(delay_, [bus = bus_, request, results]() mutable {
            QDBusMessage signal = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            signal << uint(0) << results;
            bus.send(signal);
        });
    }

    QDBusConnection bus_;
    mutable QMutex mutex_;
    QStringList created_;
    QStringList bound_;
    QStringList closed_;
    bool bindsOnCreate_ = false;
    int delay_ = 0;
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

    // The session brings the shortcut, under a token of the key's own, so the desktop keeps
    // one binding per key across launches; a backend that binds it from there (KDE's of
    // this era) is not asked again, which would open its settings at every launch.
    void sessionBringsTheShortcut_data() {
        QTest::addColumn<bool>("bindsOnCreate");
        QTest::newRow("binds on request") << false;
        QTest::newRow("binds with the session") << true;
    }
    void sessionBringsTheShortcut() {
        QFETCH(bool, bindsOnCreate);
        StandInPortal& p = portal();
        p.setBindsOnCreate(bindsOnCreate);
        const qsizetype created = p.created().size(), bound = p.bound().size();
        HotKey hotKey(std::make_unique<PortalHotKey>(bus(QStringLiteral("app"))));
        int presses = 0;
        hotKey.action = [&presses] { ++presses; };
        hotKey.registerKey(QStringLiteral("ctrl+opt+return"));
        QTRY_COMPARE_WITH_TIMEOUT(p.created().size(), created + 1, 10000);
        QCOMPARE(p.created().last(),
                 QStringLiteral("zivozorid_CTRL_ALT_Return toggle CTRL+ALT+Return"));
        const QString session = sessionPath(QStringLiteral("zivozorid_CTRL_ALT_Return"));
        p.activate(session, QStringLiteral("toggle"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 10000);
        // A call on the same connection reaches the portal after any binding asked for before.
        QDBusMessage get = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << kInterface << QStringLiteral("version");
        QCOMPARE(bus(QStringLiteral("app")).call(get).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(p.bound().size(), bound + (bindsOnCreate ? 0 : 1));
        hotKey.unregister();
        QTRY_VERIFY_WITH_TIMEOUT(p.closed().contains(session), 10000);
        p.setBindsOnCreate(false);
    }

    // Let go while the portal is still creating the session: the session it then makes is
    // closed, or it would keep the key from every other program.
    void ungrabWhileAsking() {
        StandInPortal& p = portal();
        p.setResponseDelay(1000);
        const qsizetype created = p.created().size();
        HotKey hotKey(std::make_unique<PortalHotKey>(bus(QStringLiteral("app"))));
        hotKey.registerKey(QStringLiteral("shift+7"));
        QTRY_COMPARE_WITH_TIMEOUT(p.created().size(), created + 1, 10000);
        hotKey.unregister();
        p.setResponseDelay(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            p.closed().contains(sessionPath(QStringLiteral("zivozorid_SHIFT_7"))), 10000);
    }

  private:
    QString sessionPath(const QString& token) {
        const QString sender = bus(QStringLiteral("app")).baseService().mid(1).replace(u'.', u'_');
        return kPath + QStringLiteral("/session/%1/%2").arg(sender, token);
    }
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

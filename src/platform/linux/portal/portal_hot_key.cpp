#include "platform/linux/portal/portal_hot_key.h"
#include "platform/linux/portal/portal_request.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>

#include "core/settings/hot_key.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

// xkb keysym names of the table's keys that are not their own name.
QString keysymName(const QString& name) {
    static const QHash<QString, QString> names{
        {QStringLiteral("="), QStringLiteral("equal")},
        {QStringLiteral("-"), QStringLiteral("minus")},
        {QStringLiteral("]"), QStringLiteral("bracketright")},
        {QStringLiteral("["), QStringLiteral("bracketleft")},
        {QStringLiteral("'"), QStringLiteral("apostrophe")},
        {QStringLiteral(";"), QStringLiteral("semicolon")},
        {QStringLiteral("\\"), QStringLiteral("backslash")},
        {QStringLiteral(","), QStringLiteral("comma")},
        {QStringLiteral("/"), QStringLiteral("slash")},
        {QStringLiteral("."), QStringLiteral("period")},
        {QStringLiteral("`"), QStringLiteral("grave")},
        {QStringLiteral("return"), QStringLiteral("Return")},
        {QStringLiteral("tab"), QStringLiteral("Tab")},
        {QStringLiteral("left"), QStringLiteral("Left")},
        {QStringLiteral("right"), QStringLiteral("Right")},
        {QStringLiteral("up"), QStringLiteral("Up")},
        {QStringLiteral("down"), QStringLiteral("Down")},
    };
    if (const auto it = names.constFind(name); it != names.cend()) return *it;
    if (name.size() > 1 && name.startsWith(u'f')) return name.toUpper();
    return name;
}

}  // namespace

Q_DECLARE_METATYPE(Shortcut)

PortalHotKey::PortalHotKey(QDBusConnection bus) : bus_(std::move(bus)) {
    // The slot's argument types must be known before connecting, or the connection fails.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalHotKey::~PortalHotKey() {
    ungrab();
}

bool PortalHotKey::isOffered(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    // Not asked for the interface itself: at login the bus is still starting the portal,
    // which took longer than any wait the launch can afford, and left the session without
    // a key. Which interfaces it will have, its backends' files tell.
    const QDBusConnectionInterface* names = bus.interface();
    if (!names) return false;
    if (names->isServiceRegistered(kService)) return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

QString PortalHotKey::trigger(quint32 keyCode, quint32 modifiers) {
    QStringList parts;
    if (modifiers & HotKey::kControlKey) parts << QStringLiteral("CTRL");
    if (modifiers & HotKey::kOptionKey) parts << QStringLiteral("ALT");
    if (modifiers & HotKey::kShiftKey) parts << QStringLiteral("SHIFT");
    if (modifiers & HotKey::kCmdKey) parts << QStringLiteral("LOGO");
    parts << keysymName(HotKey::keyName(keyCode));
    return parts.join(u'+');
}

void PortalHotKey::request(const QString& method, QList<QVariant> args, QVariantMap options,
                           Done done) {
    PortalRequest::send(bus_, this, kInterface, method, std::move(args), std::move(options),
                        std::move(done));
}

QString PortalHotKey::sessionToken(const QString& trigger) {
    QString token = QStringLiteral("zivozorid_");
    for (const QChar c : trigger)
        token += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : QChar(u'_');
    return token;
}

bool PortalHotKey::grab(quint32 keyCode, quint32 modifiers) {
    ungrab();
    const quint64 generation = ++generation_;
    const QString wanted = trigger(keyCode, modifiers);
    // The same key reuses the same session path: ask only once the portal has closed
    // the previous session, or it may still hold that path.
    if (closing_) {
        auto* watcher = new QDBusPendingCallWatcher(*closing_, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, watcher, generation, wanted] {
                    watcher->deleteLater();
                    if (generation == generation_) createSession(generation, wanted);
                });
        return true;
    }
    createSession(generation, wanted);
    return true;
}

void PortalHotKey::createSession(quint64 generation, const QString& wanted) {
    // KDE's backend of this era binds only the shortcuts handed over with the session and
    // names its key-binding component after the session token: a token of the key's own
    // keeps that binding (and the user's edits of it) from one launch to the next.
    QVariantMap options{{QStringLiteral("session_handle_token"), sessionToken(wanted)},
                        {QStringLiteral("shortcuts"), shortcuts(wanted)}};
    request(QStringLiteral("CreateSession"), {}, options,
            [this, generation, wanted](uint code, const QVariantMap& results) {
                if (code != 0) return;
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                const QString session = handle.canConvert<QDBusObjectPath>()
                                            ? handle.value<QDBusObjectPath>().path()
                                            : handle.toString();
                if (session.isEmpty()) return;
                if (generation != generation_) {
                    // Ungrabbed while asking: a session left open would keep the key taken.
                    close(session);
                    return;
                }
                session_ = session;
                // Binding again would send a KDE user to the system settings at every launch.
                if (!results.contains(QStringLiteral("shortcuts"))) bind(wanted);
            });
}

QVariant PortalHotKey::shortcuts(const QString& wanted) {
    const QList<Shortcut> list{{kShortcutId,
                                {{QStringLiteral("description"), QStringLiteral("창 열기")},
                                 {QStringLiteral("preferred_trigger"), wanted}}}};
    return QVariant::fromValue(list);
}

void PortalHotKey::bind(const QString& wanted) {
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), shortcuts(wanted), QString()}, {},
            nullptr);
}

void PortalHotKey::ungrab() {
    ++generation_;
    if (session_.isEmpty()) return;
    close(session_);
    session_.clear();
}

void PortalHotKey::close(const QString& session) {
    closing_ = bus_.asyncCall(QDBusMessage::createMethodCall(
        kService, session, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close")));
}

void PortalHotKey::activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                             const QVariantMap&) {
    if (session.path() == session_ && id == kShortcutId && pressed) pressed();
}

/*
 * Drives the portal's screen-cast handshake as a chain of asynchronous requests: start opens a
 * session, its answer leads to selectSources, whose answer leads to startSession, whose answer
 * leads to openRemote. Each step captures generation_ and returns early if it has changed, so a
 * newer start or a closed session turns older answers into no-ops. session_ holds the portal's
 * session path from CreateSession until close or the Closed signal clears it. done_ holds the
 * caller's callback until finish hands it the one Result. checkOffered fills version_ and
 * cursorModes_, which selectSources reads; if start runs without it, both stay 0 and neither
 * cursor nor persist options are sent.
 */
#include "platform/linux/portal/portal_screencast.h"
#include "platform/linux/portal/portal_request.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// Bits of the portal's source-type and cursor-mode masks; kMonitor is also the value sent as types
// in SelectSources.
constexpr uint kMonitor = 1;
constexpr uint kCursorEmbedded = 2;
// Kept until the user takes the permission back.
constexpr uint kPersistUntilRevoked = 2;
// The first version that keeps a permission.
constexpr uint kPersistVersion = 4;
// The response code for a dismissed dialog; every other non-zero code is reported as Refused.
constexpr uint kCancelled = 1;

// Reads a D-Bus (ii) structure. It serves both position and size, so a size comes back as a point
// with the width in x and the height in y.
QPoint readPoint(const QVariant& v) {
    int x = 0, y = 0;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginStructure();
    arg >> x >> y;
    arg.endStructure();
    return {x, y};
}

// The first stream of Start's answer, a(ua{sv}); false when there is none.
bool readStream(const QVariant& streams, PortalScreenCast::Stream& out) {
    // Only the first element is copied into out; later elements are read and dropped, and a
    // non-structured value or an empty array gives false.
    if (!streams.canConvert<QDBusArgument>()) return false;
    const QDBusArgument arg = streams.value<QDBusArgument>();
    bool found = false;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        arg.beginStructure();
        arg >> node >> properties;
        arg.endStructure();
        if (found) continue;
        found = true;
        out.node = node;
        // position stays unset when the portal leaves it out, matching Stream's optional; size
        // then stays a default QSize.
        if (properties.contains(QStringLiteral("position")))
            out.position = readPoint(properties.value(QStringLiteral("position")));
        if (properties.contains(QStringLiteral("size"))) {
            const QPoint size = readPoint(properties.value(QStringLiteral("size")));
            out.size = QSize(size.x(), size.y());
        }
    }
    arg.endArray();
    return found;
}

}  // namespace

PortalScreenCast::PortalScreenCast(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

PortalScreenCast::~PortalScreenCast() {
    close();
}

void PortalScreenCast::checkOffered(std::function<void(const QString&)> done) {
    if (!bus_.isConnected()) {
        done(kNoPortal);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    get << kInterface;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, 5000), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, done = std::move(done)] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            // An error reply or a reply with no argument gives an empty map, so version_ and
            // cursorModes_ become 0 and offered is false.
            const QVariantMap properties = reply.arguments().isEmpty()
                                               ? QVariantMap()
                                               : qdbus_cast<QVariantMap>(reply.arguments()[0]);
            version_ = properties.value(QStringLiteral("version")).toUInt();
            cursorModes_ = properties.value(QStringLiteral("AvailableCursorModes")).toUInt();
            const uint sources = properties.value(QStringLiteral("AvailableSourceTypes")).toUInt();
            // Offered only for a real reply whose source types include the monitor bit; e.g.
            // sources 3 passes, sources 2 does not.
            const bool offered = reply.type() == QDBusMessage::ReplyMessage && (sources & kMonitor);
            done(offered ? QString() : kNoPortal);
        });
}

void PortalScreenCast::request(const QString& method, QList<QVariant> args, QVariantMap options,
                               Done done) {
    PortalRequest::send(bus_, this, kInterface, method, std::move(args), std::move(options),
                        std::move(done));
}

void PortalScreenCast::start(const QString& restoreToken, std::function<void(Result)> done) {
    // Closing first and bumping generation_ makes every callback of an earlier start return early,
    // so only this start's done_ is ever answered.
    close();
    const quint64 generation = ++generation_;
    done_ = std::move(done);
    const QVariantMap options{
        {QStringLiteral("session_handle_token"), QStringLiteral("zivozorid%1").arg(generation)}};
    request(
        QStringLiteral("CreateSession"), {}, options,
        [this, generation, restoreToken](uint code, const QVariantMap& results) {
            if (generation != generation_) return;
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            // session_ is set before the code check, so a handle that arrives with a failure code
            // is still closed by finish.
            session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                            : handle.toString();
            if (code != 0 || session_.isEmpty()) {
                finish({code == kCancelled ? Outcome::Cancelled : Outcome::Refused, {}, {}, {}});
                return;
            }
            // Listening for Closed lets sessionClosed report a desktop-ended session, as a refusal
            // during the handshake or as ended() afterwards.
            bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this,
                         SLOT(sessionClosed()));
            selectSources(restoreToken);
        });
}

void PortalScreenCast::selectSources(const QString& restoreToken) {
    const quint64 generation = generation_;
    // multiple set to false asks for a single monitor; cursor_mode is added only when checkOffered
    // found the embedded mode in the portal's mask.
    QVariantMap options{{QStringLiteral("types"), kMonitor}, {QStringLiteral("multiple"), false}};
    if (cursorModes_ & kCursorEmbedded)
        options.insert(QStringLiteral("cursor_mode"), kCursorEmbedded);
    // Persistence options are sent only from version 4 on, and an empty restoreToken is left out
    // rather than sent as an empty string.
    if (version_ >= kPersistVersion) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!restoreToken.isEmpty()) options.insert(QStringLiteral("restore_token"), restoreToken);
    }
    request(
        QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session_))}, options,
        [this, generation](uint code, const QVariantMap&) {
            if (generation != generation_) return;
            if (code != 0) {
                finish({code == kCancelled ? Outcome::Cancelled : Outcome::Refused, {}, {}, {}});
                return;
            }
            startSession();
        });
}

void PortalScreenCast::startSession() {
    const quint64 generation = generation_;
    request(
        QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {},
        [this, generation](uint code, const QVariantMap& results) {
            if (generation != generation_) return;
            if (code != 0) {
                finish({code == kCancelled ? Outcome::Cancelled : Outcome::Refused, {}, {}, {}});
                return;
            }
            openRemote(results);
        });
}

void PortalScreenCast::openRemote(const QVariantMap& started) {
    Result result{
        Outcome::Granted, {}, started.value(QStringLiteral("restore_token")).toString(), {}};
    // A Start answer with no stream is a refusal, but the restore token is still passed back.
    if (!readStream(started.value(QStringLiteral("streams")), result.stream)) {
        finish({Outcome::Refused, {}, result.restoreToken, {}});
        return;
    }
    const quint64 generation = generation_;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
    // This call answers directly rather than through a Request, so it uses the bus's default
    // timeout.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation, result]() mutable {
                watcher->deleteLater();
                if (generation != generation_) return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    result.stream.remote =
                        reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
                // An error reply or a missing descriptor leaves remote invalid, which turns the
                // result into Refused and so closes the session in finish.
                if (!result.stream.remote.isValid()) result.outcome = Outcome::Refused;
                finish(std::move(result));
            });
}

void PortalScreenCast::finish(Result result) {
    // Any outcome but Granted closes the session; a Refused result without its own reason gets
    // kRefused, while Cancelled keeps an empty reason.
    if (result.outcome != Outcome::Granted) {
        if (result.outcome == Outcome::Refused && result.reason.isEmpty()) result.reason = kRefused;
        close();
    }
    // done_ is cleared before the call, so a callback that re-enters start or finish cannot run
    // the same callback twice.
    if (auto done = std::exchange(done_, nullptr)) done(std::move(result));
}

void PortalScreenCast::close() {
    // An empty session_ makes this a no-op, so close may be called repeatedly. Disconnecting first
    // means no Closed signal for this path reaches sessionClosed, and no reply to Close is
    // awaited.
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(sessionClosed()));
    bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
    session_.clear();
}

void PortalScreenCast::sessionClosed() {
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(sessionClosed()));
    session_.clear();
    // Closed while still asking counts as a refusal; once granted, the stream ended.
    if (done_) {
        // Bumping generation_ makes any answer still in flight for this handshake return early, so
        // finish runs once, with Refused.
        ++generation_;
        finish({Outcome::Refused, {}, {}, {}});
        return;
    }
    // With done_ already answered, the session belonged to a granted stream.
    Q_EMIT ended();
}

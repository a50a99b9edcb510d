/*
 * Runs the update cycle. check() fetches the feed, feedArrived() compares its build with the
 * running one, download() streams the archive to a temporary file, and a worker runs prepare() to
 * unpack it, verify it and compare signers. install() then hands the new bundle to a detached
 * shell script and quits. busy_ allows one cycle at a time, and each way out of it ends in
 * finish(), which clears busy_ and shows any message given.
 */
#include "core/update/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include "core/settings/user_defaults.h"
#include "core/update/update_feed.h"
#include "core/update/update_installer.h"

// Off by default; QT_LOGGING_RULES="zivozorid.update=true" follows an update attempt.
Q_LOGGING_CATEGORY(lcUpdate, "zivozorid.update", QtWarningMsg)

namespace {
// Set by setShared(); the destructor clears it only while it still points at the object being
// destroyed.
Updater* sharedUpdater = nullptr;

// The system's store is trusted; SSL_CERT_FILE adds to it, as it does for other
// programs that use OpenSSL, which Qt does not do by itself.
void trustCertFile() {
    // The lambda runs once per process. Without SSL_CERT_FILE the default configuration is left
    // untouched.
    static const bool done = [] {
        const QString path = qEnvironmentVariable("SSL_CERT_FILE");
        if (path.isEmpty()) return true;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(path);
        QSslConfiguration::setDefaultConfiguration(config);
        return true;
    }();
    Q_UNUSED(done);
}

QNetworkRequest request(const QUrl& url, int timeoutMs) {
    QNetworkRequest r(url);
    r.setTransferTimeout(timeoutMs);
    // Loading is never satisfied from Qt's network cache, so each check sees the server's current
    // feed.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return r;
}

// Runs on a worker: the archive's new bundle when it is verified and signed by the
// running program's signer, else none. The work folder is left in place.
std::optional<QString> prepare(UpdateInstaller& installer, const QString& download,
                               const QString& installed) {
    const QString work =
        QDir::temp().filePath(QStringLiteral("KWBUpdate-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QDir().mkpath(work);
    const QString archive = work + QStringLiteral("/u.zip");
    QFile::rename(download, archive);
    if (!installer.unpack(archive, work)) return std::nullopt;
    // The archive must hold a bundle with the installed bundle's own file name at its top; for an
    // installed /opt/zivozorid it expects <work>/zivozorid.
    const QString app = work + u'/' + QFileInfo(installed).fileName();
    if (!QFileInfo::exists(app)) return std::nullopt;
    qCDebug(lcUpdate) << "unpacked" << app;
    if (!installer.verify(app)) return std::nullopt;
    qCDebug(lcUpdate) << "verified" << app;
    const std::optional<QString> ours = installer.team(installed);
    const std::optional<QString> theirs = installer.team(app);
    // Both signers must be known and equal, so a running program with no signer accepts no update.
    if (!ours || !theirs || *ours != *theirs) return std::nullopt;
    return app;
}
}  // namespace

Updater::Updater(BundleInfo bundle, UserDefaults& d, std::shared_ptr<UpdateInstaller> installer,
                 QObject* parent)
    : QObject(parent),
      quit([] { QCoreApplication::quit(); }),
      bundle_(std::move(bundle)),
      d_(d),
      installer_(std::move(installer)) {}

Updater::~Updater() {
    if (sharedUpdater == this) sharedUpdater = nullptr;
}

Updater& Updater::shared() {
    Q_ASSERT(sharedUpdater);
    return *sharedUpdater;
}

void Updater::setShared(Updater* updater) {
    sharedUpdater = updater;
}

// A string stored under updateBaseURL overrides the address that info.json was built with.
std::optional<QUrl> Updater::feed() const {
    const QString base =
        d_.string(QStringLiteral("updateBaseURL")).value_or(bundle_.defaultBaseURL());
    return updateFeedUrl(base, slug());
}

// Made on the first check, a minute after launch: the manager loads the TLS
// backend, which has no business delaying the tray icon.
QNetworkAccessManager& Updater::network() {
    if (!net_) {
        trustCertFile();
        net_ = new QNetworkAccessManager(this);
    }
    return *net_;
}

// The repeating timer counts its interval from start(), not from the first check.
void Updater::start() {
    // The package manager keeps a packaged program current.
    if (bundle_.packaged()) return;
    QTimer::singleShot(timing.firstCheckMs, this, [this] { check(false); });
    timer_ = new QTimer(this);
    timer_->setInterval(timing.intervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { check(false); });
    timer_->start();
}

// busy_ is cleared only in finish(), so a timer check or a manual check arriving during a cycle is
// dropped.
void Updater::check(bool manual) {
    if (busy_) return;
    busy_ = true;
    if (bundle_.packaged()) {
        // Messages are a constant plus the version and a closing parenthesis, such as kUpToDate +
        // "1.2" + ")".
        finish(manual ? std::optional(kPackaged + version() + u')') : std::nullopt);
        return;
    }
    const std::optional<QUrl> url = feed();
    qCDebug(lcUpdate) << "check" << (url ? url->toString() : QStringLiteral("(no address)"));
    if (!url) {
        finish(manual ? std::optional(kNoInfo) : std::nullopt);
        return;
    }
    QNetworkReply* reply = network().get(request(*url, timing.timeoutMs));
    connect(reply, &QNetworkReply::finished, this, [this, reply, manual] {
        reply->deleteLater();
        feedArrived(reply, manual);
    });
}

void Updater::feedArrived(QNetworkReply* reply, bool manual) {
    // Any answer of the server counts as a body, error pages included; only a failed
    // exchange has none.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const std::optional<UpdateOffer> offer =
        answered ? UpdateOffer::parse(reply->readAll()) : std::nullopt;
    if (!offer) {
        qCDebug(lcUpdate) << "no usable feed" << reply->errorString();
        finish(manual ? std::optional(kNoInfo) : std::nullopt);
        return;
    }
    qCDebug(lcUpdate) << "offered build" << offer->build << "running" << build();
    // Only a strictly newer build is downloaded; a running build that cannot be read counts as 0,
    // so any positive offer is taken.
    if (build() < offer->build) {
        download(offer->url);
        return;
    }
    finish(manual ? std::optional(kUpToDate + version() + u')') : std::nullopt);
}

void Updater::download(const QUrl& url) {
    auto file = std::make_shared<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("zivozorid-download-XXXXXX")));
    if (!file->open()) {
        finish();
        return;
    }
    QNetworkReply* reply = network().get(request(url, timing.timeoutMs));
    // readyRead may fire many times, so a short write in any chunk is recorded and checked once at
    // the end.
    auto written = std::make_shared<bool>(true);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, written] {
        const QByteArray chunk = reply->readAll();
        if (file->write(chunk) != chunk.size()) *written = false;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, written] {
        reply->deleteLater();
        // Data that arrived after the last readyRead is drained before the checks.
        const QByteArray rest = reply->readAll();
        if (file->write(rest) != rest.size()) *written = false;
        // A network error, a short write or a failed flush ends the cycle without a message, and
        // the temporary file is still removed automatically.
        if (reply->error() != QNetworkReply::NoError || !*written || !file->flush()) {
            qCDebug(lcUpdate) << "download failed" << reply->errorString();
            finish();
            return;
        }
        // The worker moves the file into the work folder; it must outlive this object.
        file->setAutoRemove(false);
        const QString path = file->fileName();
        file->close();
        // Parented to the updater, it delivers the worker's result on the main thread and then
        // deletes itself.
        auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            const std::optional<QString> app = watcher->result();
            if (app)
                install(*app);
            else
                finish();
        });
        watcher->setFuture(
            QtConcurrent::run([installer = installer_, path, installed = bundle_.path()] {
                return installer ? prepare(*installer, path, installed) : std::nullopt;
            }));
    });
}

void Updater::install(const QString& app) {
    // While canInstall says no, the same bundle is retried every retryMs; busy_ stays set, so no
    // check runs in the meantime.
    if (canInstall && !canInstall()) {
        QTimer::singleShot(timing.retryMs, this, [this, app] { install(app); });
        return;
    }
    qCDebug(lcUpdate) << "installing" << app << "over" << bundle_.path();
    // Without the script nothing would start the program again: keep running instead.
    if (!launch || !launch(installer_->replacementScript(), QCoreApplication::applicationPid(),
                           bundle_.path(), app)) {
        finish();
        return;
    }
    Q_EMIT installing(app);
    if (quit) quit();
}

// With sh -c, the word after the script becomes $0 and the next three become $1 to $3: the process
// id, the installed bundle and the new bundle.
bool Updater::launchReplacement(const QString& script, qint64 pid, const QString& installed,
                                const QString& app) {
    // The values travel as positional parameters only, never inside the script text.
    return QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), script, QStringLiteral("zivozorid-update"), QString::number(pid),
         installed, app});
}

void Updater::finish(const std::optional<QString>& message) {
    // Queued, so busy_ is cleared and the alert shown from the event loop even when check() calls
    // finish() directly.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            busy_ = false;
            if (!message) return;
            qCDebug(lcUpdate).noquote() << "alert:" << *message;
            if (alert) alert(*message);
        },
        Qt::QueuedConnection);
}

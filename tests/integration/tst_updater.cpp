// The update check and the download-to-install path against a web server on the
// loopback interface, with real signed bundles and the Linux installer; only the
// replacement script's launch and the quit are caught.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "core/settings/user_defaults.h"
#include "core/update/bundle_info.h"
#include "core/update/updater.h"
#include "platform/linux/update/linux_update_installer.h"
#include "support/file_bytes.h"
#include "support/run_tool.h"
#include "support/update_bundles.h"

using namespace UpdateBundles;

namespace {
// Answers GET requests from a table of paths; counts what was asked.
class WebServer : public QObject {
  public:
    // One canned answer: the body is served with a Content-Length of its full size, and when
    // cutHalfway is set only the first half goes out before the connection is dropped, so the
    // client sees a short body.
    struct Page {
        QByteArray body;
        bool cutHalfway = false;  // promises the whole body, sends half, hangs up
    };
    // Keyed by the path exactly as it appears in the request line, such as
    // "/update/zivozorid.json"; any other path gets a 404.
    QHash<QString, Page> pages;
    // Counts every complete request per path, including those answered with 404, so tests can
    // prove a feed was fetched exactly once.
    QHash<QString, int> asked;

    // Listens on the loopback address with no port given, so the system picks a free port, which
    // base() reports. Each accepted socket answers through serve() on readyRead and is deleted
    // once it disconnects.
    WebServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Ends in a slash so page paths like "z.zip" append directly.
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
    }

  private:
    // Bytes build up per socket in buffers_ until the blank line ending the headers arrives; any
    // request body is ignored. The path is the second space-separated token, so "GET /z.zip
    // HTTP/1.1" gives "/z.zip". The buffer is dropped before answering, since every reply closes
    // the connection.
    void serve(QTcpSocket* s) {
        QByteArray& request = buffers_[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        buffers_.remove(s);
        ++asked[path];
        // The counter has already been raised, so a missing page still shows up in asked; the body
        // "not found" is the 9 bytes the header promises.
        if (!pages.contains(path)) {
            s->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot "
                "found");
            s->disconnectFromHost();
            return;
        }
        const Page& page = pages[path];
        // The length is the full body size even for a cut page, so half a body is a broken
        // response rather than a short file.
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                 "\r\nConnection: close\r\n\r\n");
        // A body of 1001 bytes sends 500 when cut.
        s->write(page.cutHalfway ? page.body.left(page.body.size() / 2) : page.body);
        // abort() closes the socket at once, while disconnectFromHost() first writes out what is
        // still pending; the cut page therefore ends abruptly.
        if (page.cutHalfway)
            s->abort();
        else
            s->disconnectFromHost();
    }
    QTcpServer server_;
    // Partial requests per socket, waiting for the end of their headers.
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// One recorded call to updater.launch; the fields follow a different order than the call's
// arguments (script, pid, installed, app).
struct Launch {
    QString script, installed, app;
    qint64 pid = 0;
};
}  // namespace

// Each test builds real bundles under dir_, serves them from a WebServer, and drives an Updater
// whose alert, quit and launch hooks only record calls.
class TstUpdater : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Base path of the signing key from makeKey: ".pub" appended gives the public key the
    // installer trusts, while sign() takes the base path itself.
    QString key_;
    QString otherKey_;
    int serial_ = 0;

    // Hands out numbered subfolders 1, 2, 3 and so on, so repeated names such as "zivozorid" and
    // "u.zip" never collide.
    QString fresh() {
        const QString path = dir_.filePath(QString::number(++serial_));
        QDir().mkpath(path);
        return path;
    }

    // A program installed as <fresh>/zivozorid with this info.json, trusting key_.
    QString installed(const QByteArray& info) {
        // Built as build 1 and signed; info.json is written afterwards, so the version and build
        // the updater reads come from the test's bytes, not from makeBundle.
        const QString bundle = fresh() + QStringLiteral("/zivozorid");
        makeBundle(bundle, 1, key_ + QStringLiteral(".pub"));
        sign(bundle, key_);
        QFile file(bundle + QStringLiteral("/share/zivozorid/info.json"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(info);
        return bundle;
    }

    // Zips from the bundle's parent folder using the bundle's folder name, so every entry in the
    // archive starts with "zivozorid/"; the archive's bytes are returned.
    QByteArray zipOf(const QString& bundle) {
        const QString zipPath = fresh() + QStringLiteral("/u.zip");
        zip(QFileInfo(bundle).absolutePath(), QFileInfo(bundle).fileName(), zipPath);
        return fileBytes(zipPath);
    }

    // A feed on `server` offering build 2, signed with key_, as <base>/z.zip.
    void offerSignedBuild(WebServer& server) {
        // The feed's url points back at this same server, so the download also stays on the
        // loopback.
        const QString offered = fresh() + QStringLiteral("/zivozorid");
        makeBundle(offered, 2, key_ + QStringLiteral(".pub"));
        sign(offered, key_);
        server.pages[QStringLiteral("/update/zivozorid.json")] = {
            QByteArray("{\"build\": 2, \"url\": \"") + server.base().toUtf8() + "z.zip\"}"};
        server.pages[QStringLiteral("/z.zip")] = {zipOf(offered)};
    }

    // Everything a test run of one updater needs.
    struct Rig {
        // Settings live in defaults.json beside the bundle, so each rig has its own. d is declared
        // before updater, and members are built in declaration order, so d exists when it is
        // passed to the Updater.
        Rig(const QString& bundle, const QString& base, const QString& key)
            : d(QFileInfo(bundle).absolutePath() + QStringLiteral("/defaults.json")),
              updater(BundleInfo(bundle), d, std::make_shared<LinuxUpdateInstaller>(key)) {
            d.setString(QStringLiteral("updateBaseURL"), base);
            // Alerts, quits and launches are recorded instead of shown or run; launch returns true
            // to report success.
            updater.alert = [this](const QString& m) { alerts << m; };
            updater.quit = [this] { ++quits; };
            updater.launch = [this](const QString& script, qint64 pid, const QString& inst,
                                    const QString& app) {
                launches << Launch{script, inst, app, pid};
                return true;
            };
        }
        UserDefaults d;
        Updater updater;
        QStringList alerts;
        QList<Launch> launches;
        int quits = 0;
    };

  private Q_SLOTS:
    // TMPDIR points into dir_, so QDir::temp() and the kept work folders land under dir_/tmp,
    // beside where an escaping archive entry would appear.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Work folders, which are kept, go in here; an escape would land beside them.
        QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("tmp"))));
        qputenv("TMPDIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
        key_ = makeKey(dir_.path(), QStringLiteral("k"));
        otherKey_ = makeKey(dir_.path(), QStringLiteral("other"));
        // Fails the setup if any failure was recorded while it ran, such as by the key helpers.
        QVERIFY(!QTest::currentTestFailed());
    }

    // Manual checks alert about their outcome and automatic ones stay silent. With "older offer",
    // local build 9 is above the offered 7, so it is still up to date. With no version, "?" stands
    // in the message. HTML, a feed without url, and no feed at all give the no-info alert.
    void checkOutcome_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QStringList>("alerts");
        const QByteArray v17 = "{\"version\": \"1.7\", \"build\": \"7\"}";
        const QByteArray offer7 = "{\"build\": 7, \"url\": \"https://u.example/z.zip\"}";
        const QString upToDate = QStringLiteral("최신 버전이에요 (1.7)");
        const QString noInfo = QStringLiteral("업데이트 정보를 못 받았어요");
        QTest::newRow("same build, manual") << v17 << offer7 << true << QStringList{upToDate};
        QTest::newRow("same build, automatic") << v17 << offer7 << false << QStringList{};
        QTest::newRow("older offer, manual")
            << QByteArray("{\"version\": \"1.7\", \"build\": \"9\"}") << offer7 << true
            << QStringList{upToDate};
        QTest::newRow("no version") << QByteArray("{\"build\": \"7\"}") << offer7 << true
                                    << QStringList{QStringLiteral("최신 버전이에요 (?)")};
        QTest::newRow("html, manual")
            << v17 << QByteArray("<html>oops</html>") << true << QStringList{noInfo};
        QTest::newRow("html, automatic")
            << v17 << QByteArray("<html>oops</html>") << false << QStringList{};
        QTest::newRow("no url, manual")
            << v17 << QByteArray("{\"build\": 8}") << true << QStringList{noInfo};
        QTest::newRow("no feed, manual") << v17 << QByteArray() << true << QStringList{noInfo};
    }
    void checkOutcome() {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, feed);
        QFETCH(bool, manual);
        QFETCH(QStringList, alerts);
        WebServer server;
        // QByteArray() is null, so the "no feed" row adds no page and the server answers 404.
        if (!feed.isNull()) server.pages[QStringLiteral("/update/zivozorid.json")] = {feed};
        Rig rig(installed(info), server.base(), key_ + QStringLiteral(".pub"));
        rig.updater.check(manual);
        // The check runs asynchronously: the updater is busy right after check() returns.
        QVERIFY(rig.updater.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 20000);
        QCOMPARE(server.asked.value(QStringLiteral("/update/zivozorid.json")), 1);
        QCOMPARE(rig.alerts, alerts);
        QVERIFY(rig.launches.isEmpty());
    }

    // The port comes from a listener closed again at once, so connecting there is refused rather
    // than answered.
    void unreachableServer() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        Rig rig(installed("{\"version\": \"1\", \"build\": \"1\"}"), base,
                key_ + QStringLiteral(".pub"));
        rig.updater.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 20000);
        QCOMPARE(rig.alerts, QStringList{QStringLiteral("업데이트 정보를 못 받았어요")});
    }

    void plainHttpElsewhereIsNotAsked() {
        Rig rig(installed("{\"version\": \"1\", \"build\": \"1\"}"),
                QStringLiteral("http://u.example/"), key_ + QStringLiteral(".pub"));
        QCOMPARE(rig.updater.feed(), std::nullopt);
        rig.updater.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 20000);
        QCOMPARE(rig.alerts, QStringList{QStringLiteral("업데이트 정보를 못 받았어요")});
    }

    // The feed offers build 1, the same as the local build, so the first check ends with one
    // up-to-date alert; the second call, made while busy, neither fetches again nor alerts.
    void secondCheckWhileBusyIsIgnored() {
        WebServer server;
        server.pages[QStringLiteral("/update/zivozorid.json")] = {
            "{\"build\": 1, \"url\": \"https://u.example/z.zip\"}"};
        Rig rig(installed("{\"version\": \"1\", \"build\": \"1\"}"), server.base(),
                key_ + QStringLiteral(".pub"));
        rig.updater.check(true);
        rig.updater.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 20000);
        QCOMPARE(server.asked.value(QStringLiteral("/update/zivozorid.json")), 1);
        QCOMPARE(rig.alerts.size(), 1);
    }

    // A local build of "1.2" reads as 0, which is below the offered 2, so it installs. Every
    // failing row must stay silent and leave the program running.
    void install_data() {
        QTest::addColumn<QByteArray>("localBuild");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("installs");
        QTest::newRow("newer build") << QByteArray("1") << "good" << true;
        QTest::newRow("dotted local build counts as 0") << QByteArray("1.2") << "good" << true;
        QTest::newRow("tampered file") << QByteArray("1") << "tampered" << false;
        QTest::newRow("signed by another key") << QByteArray("1") << "other key" << false;
        QTest::newRow("bundle of another name") << QByteArray("1") << "other name" << false;
        QTest::newRow("zip slip") << QByteArray("1") << "slip" << false;
        QTest::newRow("download breaks halfway") << QByteArray("1") << "cut" << false;
        QTest::newRow("archive missing") << QByteArray("1") << "missing" << false;
    }
    void install() {
        QFETCH(QByteArray, localBuild);
        QFETCH(QString, archive);
        QFETCH(bool, installs);
        const QString bundle = installed("{\"version\": \"1\", \"build\": \"" + localBuild + "\"}");
        // A bundle folder named "other" makes the archive's top entry "other/" instead of
        // "zivozorid/".
        const QString offered = fresh() + (archive == u"other name" ? QStringLiteral("/other")
                                                                    : QStringLiteral("/zivozorid"));
        makeBundle(offered, 2, key_ + QStringLiteral(".pub"));
        sign(offered, archive == u"other key" ? otherKey_ : key_);
        // The line is appended after signing, so the bundle no longer matches its signature.
        if (archive == u"tampered") {
            QFile file(offered + QStringLiteral("/bin/zivozorid"));
            QVERIFY(file.open(QIODevice::Append));
            file.write("rm -rf ~\n");
        }
        QByteArray zipped = zipOf(offered);
        // Appending with Python's zipfile keeps every good entry first and adds the climbing entry
        // last.
        if (archive == u"slip") {
            // The good archive with one more entry, last, that climbs out.
            const QString path = fresh() + QStringLiteral("/slip.zip");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(zipped);
            file.close();
            runTool(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral(
                         "import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'a') as z:\n"
                         "    z.writestr(zipfile.ZipInfo('zivozorid/../../../escaped'), 'x')\n"),
                     path});
            QVERIFY(file.open(QIODevice::ReadOnly));
            zipped = file.readAll();
        }
        // Stops here if any helper above recorded a failure.
        QVERIFY(!QTest::currentTestFailed());

        WebServer server;
        server.pages[QStringLiteral("/update/zivozorid.json")] = {
            QByteArray("{\"build\": \"2\", \"url\": \"") + server.base().toUtf8() + "u/z-2.zip\"}"};
        // Without the page, the download gets a 404.
        if (archive != u"missing")
            server.pages[QStringLiteral("/u/z-2.zip")] = {zipped, archive == u"cut"};
        Rig rig(bundle, server.base(), key_ + QStringLiteral(".pub"));
        rig.updater.check(true);
        // The launch gets this process's own pid to wait on. Its script equals that of an
        // installer built with an empty key, so the script does not depend on the key.
        if (installs) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.quits, 1, 30000);
            QCOMPARE(rig.launches.size(), 1);
            const Launch& l = rig.launches.first();
            QCOMPARE(l.installed, bundle);
            QCOMPARE(l.pid, QCoreApplication::applicationPid());
            QCOMPARE(l.script, LinuxUpdateInstaller({}).replacementScript());
            // The new bundle waits, verified, in a work folder that is kept.
            const QFileInfo app(l.app);
            QCOMPARE(app.fileName(), QStringLiteral("zivozorid"));
            // The work folder is named "KWBUpdate-" followed by an uppercase UUID in 8-4-4-4-12
            // form.
            QVERIFY(QRegularExpression(
                        QStringLiteral("^KWBUpdate-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                        .match(app.dir().dirName())
                        .hasMatch());
            // The folder sits directly in QDir::temp(), which initTestCase redirected under
            // dir_/tmp.
            QCOMPARE(app.dir().absolutePath(), QDir::temp().filePath(app.dir().dirName()));
            QVERIFY(QFile::exists(app.dir().filePath(QStringLiteral("u.zip"))));
            QVERIFY(LinuxUpdateInstaller(key_ + QStringLiteral(".pub")).verify(l.app));
            // After the quit the updater stays busy, so no other check can start.
            QVERIFY(rig.updater.busy());
            QVERIFY(rig.alerts.isEmpty());
            // The work folder is kept by the updater, so the test removes it.
            QDir(app.absolutePath()).removeRecursively();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 30000);
            QVERIFY(rig.launches.isEmpty());
            QCOMPARE(rig.quits, 0);
            // Silent, also for a manual check.
            QVERIFY(rig.alerts.isEmpty());
            // Were the slip entry unpacked inside a work folder dir_/tmp/KWBUpdate-…,
            // "zivozorid/../../../escaped" would resolve to dir_/escaped, the path checked here.
            QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("escaped"))));
            // (Qt asks once more when a connection drops mid-body.)
            if (archive != u"missing")
                QVERIFY(server.asked.value(QStringLiteral("/u/z-2.zip")) >= 1);
        }
    }

    // With retryMs at 50, canInstall is asked again and again while it returns false; three asks
    // mean at least two retries. A manual check during the wait fetches nothing new.
    void installWaitsUntilAllowed() {
        const QString bundle = installed("{\"version\": \"1\", \"build\": \"1\"}");
        WebServer server;
        offerSignedBuild(server);
        Rig rig(bundle, server.base(), key_ + QStringLiteral(".pub"));
        rig.updater.timing.retryMs = 50;
        bool recording = true;
        int asked = 0;
        rig.updater.canInstall = [&] {
            ++asked;
            return !recording;
        };
        rig.updater.check(false);
        QTRY_VERIFY_WITH_TIMEOUT(asked >= 3, 30000);
        QVERIFY(rig.launches.isEmpty());
        QVERIFY(rig.updater.busy());
        // Meanwhile no other check begins.
        rig.updater.check(true);
        // Still one fetch: the wait for permission counts as busy.
        QCOMPARE(server.asked.value(QStringLiteral("/update/zivozorid.json")), 1);
        recording = false;
        QTRY_COMPARE_WITH_TIMEOUT(rig.launches.size(), 1, 10000);
        QCOMPARE(rig.quits, 1);
        QDir(QFileInfo(rig.launches.first().app).absolutePath()).removeRecursively();
    }

    // When launch reports failure, the updater neither quits nor stays busy, so the program keeps
    // running.
    void failedLaunchKeepsRunning() {
        const QString bundle = installed("{\"version\": \"1\", \"build\": \"1\"}");
        WebServer server;
        offerSignedBuild(server);
        Rig rig(bundle, server.base(), key_ + QStringLiteral(".pub"));
        int launches = 0;
        rig.updater.launch = [&](const QString&, qint64, const QString&, const QString&) {
            ++launches;
            return false;
        };
        rig.updater.check(false);
        QTRY_COMPARE_WITH_TIMEOUT(launches, 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.updater.busy(), 10000);
        QCOMPARE(rig.quits, 0);
    }
};

QTEST_GUILESS_MAIN(TstUpdater)
#include "tst_updater.moc"

// Reading the bundle's build facts and the update feed document.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/update/bundle_info.h"
#include "core/update/update_feed.h"

// Registers std::optional<qint64> for use as a QTest data column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TstUpdateFeed : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes info under <name>/share/zivozorid/info.json in the temporary folder and reads the
    // bundle from that root; Truncate makes a later call with the same name replace the earlier
    // content.
    BundleInfo bundleWith(const QByteArray& info, const QString& name = QStringLiteral("zz")) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(path + QStringLiteral("/share/zivozorid"));
        QFile file(path + QStringLiteral("/share/zivozorid/info.json"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(info);
        return BundleInfo(path);
    }

  private Q_SLOTS:
    // Only a single optional sign followed by ASCII digits is accepted, across the full qint64
    // range; blanks, fractions, extra signs and other characters all yield nothing.
    void parseBuild_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("build");
        const std::optional<qint64> none;
        QTest::newRow("digits") << "42" << std::optional<qint64>(42);
        QTest::newRow("plus") << "+7" << std::optional<qint64>(7);
        QTest::newRow("minus") << "-3" << std::optional<qint64>(-3);
        QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7);
        // The exact limits are accepted, and one past the maximum is rejected rather than wrapped.
        QTest::newRow("largest") << "9223372036854775807"
                                 << std::optional<qint64>(9223372036854775807LL);
        QTest::newRow("smallest") << "-9223372036854775808"
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("overflow") << "9223372036854775808" << none;
        QTest::newRow("far overflow") << "99999999999999999999999" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign only") << "+" << none;
        QTest::newRow("letters after") << "42a" << none;
        QTest::newRow("dotted") << "1.2" << none;
        QTest::newRow("blank before") << " 42" << none;
        QTest::newRow("blank after") << "42 " << none;
        QTest::newRow("two signs") << "+-1" << none;
        // Digits outside ASCII are not accepted.
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0664\u0662") << none;
    }
    void parseBuild() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, build);
        QCOMPARE(BundleInfo::parseBuild(text), build);
    }

    // build must be a JSON string that parseBuild accepts, otherwise it is 0; version must be a
    // JSON string, otherwise it is "?".
    void bundleFacts_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::newRow("both") << QByteArray("{\"version\": \"1.4\", \"build\": \"12\"}") << "1.4"
                              << qint64(12);
        // "1.2" fails parseBuild, so build falls back to 0 while the version is still read.
        QTest::newRow("dotted build")
            << QByteArray("{\"version\": \"1.4\", \"build\": \"1.2\"}") << "1.4" << qint64(0);
        // A numeric build is refused in the bundle info, unlike the update feed, which accepts
        // numbers.
        QTest::newRow("build as number")
            << QByteArray("{\"version\": \"1\", \"build\": 12}") << "1" << qint64(0);
        QTest::newRow("version as number")
            << QByteArray("{\"version\": 2, \"build\": \"3\"}") << "?" << qint64(3);
        QTest::newRow("missing") << QByteArray("{}") << "?" << qint64(0);
        QTest::newRow("not json") << QByteArray("<html>") << "?" << qint64(0);
    }
    void bundleFacts() {
        QFETCH(QByteArray, info);
        QFETCH(QString, version);
        QFETCH(qint64, build);
        const BundleInfo bundle = bundleWith(info);
        QCOMPARE(bundle.version(), version);
        QCOMPARE(bundle.build(), build);
    }

    // The slug is the last path component with a trailing ".app" removed and each blank turned
    // into a dash; two blanks give two dashes, and inner dots stay.
    void slugFromBundleName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("plain") << "zivozorid"
                               << "zivozorid";
        QTest::newRow("blank") << "A B.app"
                               << "A-B";
        QTest::newRow("blanks and dots") << "my  tool.v2.app"
                                         << "my--tool.v2";
    }
    void slugFromBundleName() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(BundleInfo(QStringLiteral("/opt/") + name).slug(), slug);
    }

    // build may be a JSON integer or a string of digits; url must be an absolute, well-formed
    // string.
    void offer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("build");
        const std::optional<qint64> none;
        const QByteArray url = "\"url\": \"https://u.example/zivozorid-42.zip\"";
        QTest::newRow("number") << ("{\"build\": 42, " + url + "}") << std::optional<qint64>(42);
        QTest::newRow("text") << ("{\"build\": \"42\", " + url + "}") << std::optional<qint64>(42);
        QTest::newRow("other members")
            << ("{\"notes\": [1], \"build\": 8, " + url + "}") << std::optional<qint64>(8);
        // 4.5 is a number but not a whole one, so it is rejected.
        QTest::newRow("fraction") << ("{\"build\": 4.5, " + url + "}") << none;
        QTest::newRow("text with letters") << ("{\"build\": \"42a\", " + url + "}") << none;
        QTest::newRow("empty text") << ("{\"build\": \"\", " + url + "}") << none;
        QTest::newRow("boolean") << ("{\"build\": true, " + url + "}") << none;
        QTest::newRow("no build") << ("{" + url + "}") << none;
        QTest::newRow("no url") << QByteArray("{\"build\": 42}") << none;
        QTest::newRow("url not text") << QByteArray("{\"build\": 42, \"url\": 5}") << none;
        // A relative address is rejected even though it is text.
        QTest::newRow("url relative")
            << QByteArray("{\"build\": 42, \"url\": \"z-42.zip\"}") << none;
        QTest::newRow("url malformed")
            << QByteArray("{\"build\": 42, \"url\": \"https://exa mple/%zz\"}") << none;
        // A body that is not one JSON object yields nothing: HTML, truncated JSON, a top-level
        // array or an empty body.
        QTest::newRow("html") << QByteArray("<!doctype html><title>502</title>") << none;
        QTest::newRow("truncated") << ("{\"build\": 42, " + url.left(20)) << none;
        QTest::newRow("array") << ("[{\"build\": 42, " + url + "}]") << none;
        QTest::newRow("empty body") << QByteArray() << none;
    }
    void offer() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, build);
        const std::optional<UpdateOffer> offer = UpdateOffer::parse(body);
        QCOMPARE(offer.has_value(), build.has_value());
        if (offer) {
            // Every accepted row uses the same address, so one fixed URL serves for all of them.
            QCOMPARE(offer->build, *build);
            QCOMPARE(offer->url, QUrl(QStringLiteral("https://u.example/zivozorid-42.zip")));
        }
    }

    // The feed is the base with "update/<slug>.json" appended; https is allowed anywhere, plain
    // http only for loopback hosts, and any other scheme is rejected.
    void feedAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("feed");
        QTest::newRow("https") << "https://u.example/zz/"
                               << "zivozorid"
                               << "https://u.example/zz/update/zivozorid.json";
        QTest::newRow("slug with dash") << "https://u.example/"
                                        << "A-B"
                                        << "https://u.example/update/A-B.json";
        QTest::newRow("loopback http") << "http://127.0.0.1:8443/"
                                       << "z"
                                       << "http://127.0.0.1:8443/update/z.json";
        QTest::newRow("localhost http") << "http://localhost/"
                                        << "z"
                                        << "http://localhost/update/z.json";
        QTest::newRow("ipv6 loopback") << "http://[::1]:9/"
                                       << "z"
                                       << "http://[::1]:9/update/z.json";
        // Plain http to a host that is not loopback is rejected.
        QTest::newRow("plain http elsewhere") << "http://u.example/"
                                              << "z"
                                              << "";
        // A base without a trailing slash is rejected rather than having its last segment
        // replaced.
        QTest::newRow("no trailing slash") << "https://u.example/zz"
                                           << "z"
                                           << "";
        QTest::newRow("other scheme") << "ftp://u.example/"
                                      << "z"
                                      << "";
        QTest::newRow("file") << "file:///tmp/"
                              << "z"
                              << "";
        QTest::newRow("empty") << ""
                               << "z"
                               << "";
    }
    void feedAddress() {
        QFETCH(QString, base);
        QFETCH(QString, slug);
        QFETCH(QString, feed);
        const std::optional<QUrl> url = updateFeedUrl(base, slug);
        // A missing URL is compared as an empty string, which is what the rejecting rows expect.
        QCOMPARE(url ? url->toString() : QString(), feed);
    }
};

// No GUI is needed, since only files, JSON and URLs are handled.
QTEST_GUILESS_MAIN(TstUpdateFeed)
#include "tst_update_feed.moc"

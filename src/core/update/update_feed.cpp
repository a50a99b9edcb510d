/*
 * Validates the update server's feed and builds the feed's address. parse() requires a JSON object
 * whose build is a number or decimal text and whose url is absolute with a host. updateFeedUrl()
 * accepts only an https base, or http to a loopback host, whose path ends in '/', and appends
 * update/<slug>.json to it.
 */
#include "core/update/update_feed.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/update/bundle_info.h"

namespace {
std::optional<qint64> buildOf(const QJsonValue& v) {
    if (v.isString()) return BundleInfo::parseBuild(v.toString());
    if (!v.isDouble()) return std::nullopt;
    // JSON has one number type: only whole values in range count as integers.
    const double d = v.toDouble();
    // Only whole doubles below 9.2e18 in magnitude pass, so the cast stays within qint64: 42.0
    // gives 42, while 42.5 and 1e19 are refused.
    if (std::trunc(d) != d || std::fabs(d) >= 9.2e18) return std::nullopt;
    return qint64(d);
}

bool isLoopback(const QString& host) {
    // Any other name must be a literal address; a hostname that merely resolves to loopback does
    // not count.
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}  // namespace

std::optional<UpdateOffer> UpdateOffer::parse(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const std::optional<qint64> build = buildOf(object.value(QStringLiteral("build")));
    if (!build) return std::nullopt;
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (!url.isString()) return std::nullopt;
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) return std::nullopt;
    return UpdateOffer{*build, parsed};
}

std::optional<QUrl> updateFeedUrl(const QString& base, const QString& slug) {
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || !url.path().endsWith(u'/') || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && isLoopback(url.host()))) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    QUrl feed = url;
    feed.setPath(url.path() + QStringLiteral("update/") + slug + QStringLiteral(".json"));
    return feed;
}

/*
 * Describes the program's bundle and reads the facts written at build time into
 * share/zivozorid/info.json beneath it. running() derives the bundle folder from the executable's
 * folder. Each accessor reads and parses info.json afresh, so nothing is cached, and a missing or
 * bad file yields the defaults. parseBuild() is the strict integer parser the update feed also
 * uses.
 */
#include "core/update/bundle_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// At most 1 MiB is read; a missing file, unreadable text, invalid JSON or a non-object all give an
// empty object.
QJsonObject readInfo(const QString& dataDir) {
    QFile file(dataDir + QStringLiteral("/info.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.read(1 << 20)).object();
}
}  // namespace

BundleInfo BundleInfo::running() {
    QDir dir(QCoreApplication::applicationDirPath());
    // An executable in a bin folder belongs to the folder above: /opt/z/bin/zivozorid gives
    // /opt/z.
    if (dir.dirName() == u"bin") dir.cdUp();
    const QString canonical = dir.canonicalPath();
    // canonicalPath resolves symlinks but is empty for a folder that does not exist, hence the
    // fallback.
    return BundleInfo(canonical.isEmpty() ? dir.absolutePath() : canonical);
}

QString BundleInfo::dataDir() const {
    return path_ + QStringLiteral("/share/zivozorid");
}

QString BundleInfo::version() const {
    const QJsonValue v = readInfo(dataDir()).value(QStringLiteral("version"));
    return v.isString() ? v.toString() : QStringLiteral("?");
}

qint64 BundleInfo::build() const {
    const QJsonValue v = readInfo(dataDir()).value(QStringLiteral("build"));
    if (!v.isString()) return 0;
    return parseBuild(v.toString()).value_or(0);
}

QString BundleInfo::slug() const {
    return QFileInfo(path_).completeBaseName().replace(u' ', u'-');
}

QString BundleInfo::defaultBaseURL() const {
    return readInfo(dataDir()).value(QStringLiteral("updateBaseURL")).toString();
}

bool BundleInfo::packaged() const {
    return readInfo(dataDir()).value(QStringLiteral("packaged")).toBool();
}

QString BundleInfo::keyPath() const {
    return dataDir() + QStringLiteral("/update.pub");
}

std::optional<qint64> BundleInfo::parseBuild(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Empty text or a lone sign has no digits and is refused.
    if (i == text.size()) return std::nullopt;
    // Magnitudes up to 2^63 so that the most negative value fits too.
    quint64 magnitude = 0;
    const quint64 limit = quint64(1) << 63;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const unsigned digit = c - u'0';
        // Checked before multiplying, so magnitude*10+digit never exceeds 2^63.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 is valid only when negated: "-9223372036854775808" is qint64's minimum, while the same
    // digits without the sign overflow.
    if (!negative && magnitude == limit) return std::nullopt;
    // Negation is done in unsigned arithmetic, so 2^63 wraps to the minimum without signed
    // overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

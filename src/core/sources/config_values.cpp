/*
 * Turns folder values read from desktop configuration into clean absolute local paths, parsing
 * user-dirs.dirs lines and local file URLs, and shortens home paths for display. Each rejection
 * can report its reason through the optional why string.
 */
#include "core/sources/config_values.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

void say(QString* why, const QString& text) {
    if (why) *why = text;
}

// The shell-quoted value of one line of user-dirs.dirs: "$HOME/…" or "/…".
QString userDir(QByteArray value, const QString& home) {
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return {};
    const QByteArray quoted = value.mid(1, value.size() - 2);
    QByteArray raw;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        // A backslash is dropped and the next byte is kept as is; a trailing lone backslash stays.
        if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
        raw += quoted[i];
    }
    QString path = QString::fromUtf8(raw);
    // Only "$HOME" alone or followed by a slash expands: "$HOME/Shots" with home "/home/u" gives
    // "/home/u/Shots". Any other variable, or a relative value, gives empty.
    if (path == u"$HOME" || path.startsWith(u"$HOME/"))
        path = home + path.mid(5);
    else if (!path.startsWith(u'/'))
        return {};
    return QDir::cleanPath(path);
}

}  // namespace

std::optional<QString> ConfigValues::localFolder(const QString& value, bool urls, QString* why) {
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        say(why, QStringLiteral("empty"));
        return std::nullopt;
    }
    if (text.startsWith(u'~')) {
        say(why, QStringLiteral("starts with ~, which the tool does not expand"));
        return std::nullopt;
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QString path = text;
    if (scheme.match(text).hasMatch()) {
        const QUrl url(text);
        if (!urls || !url.isValid() || !url.isLocalFile() ||
            !(url.host().isEmpty() || url.host() == u"localhost")) {
            say(why, QStringLiteral("not a local folder (%1)").arg(text.section(u':', 0, 0)));
            return std::nullopt;
        }
        path = url.toLocalFile();
    }
    if (!QDir::isAbsolutePath(path)) {
        say(why, QStringLiteral("a relative path"));
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

ConfigValues::UserDirs ConfigValues::readUserDirs(const QString& configHome, const QString& home) {
    UserDirs dirs;
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly)) return dirs;
    const std::pair<const char*, QString*> keys[] = {
        {"XDG_DESKTOP_DIR", &dirs.desktop},         {"XDG_PICTURES_DIR", &dirs.pictures},
        {"XDG_VIDEOS_DIR", &dirs.videos},           {"XDG_DOCUMENTS_DIR", &dirs.documents},
        {"XDG_DOWNLOAD_DIR", &dirs.download},       {"XDG_MUSIC_DIR", &dirs.music},
        {"XDG_PUBLICSHARE_DIR", &dirs.publicShare}, {"XDG_TEMPLATES_DIR", &dirs.templates},
    };
    // Reads at most 65536 bytes; a missing or unreadable file leaves every field empty.
    const QList<QByteArray> lines = file.read(1 << 16).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('#')) continue;
        const qsizetype eq = trimmed.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray name = trimmed.left(eq).trimmed();
        // A later line with the same key overwrites an earlier one, and a value that userDir
        // rejects overwrites it with empty.
        for (const auto& [key, field] : keys)
            if (name == key) *field = userDir(trimmed.mid(eq + 1), home);
    }
    return dirs;
}

QString ConfigValues::shortPath(const QString& path, const QString& home) {
    // Home "/" is left out because it prefixes every path. The slash check keeps "/home/u2" from
    // being shortened under home "/home/u", while "/home/u/x" becomes "~/x".
    if (!home.isEmpty() && home != u"/" && (path == home || path.startsWith(home + u'/')))
        return u'~' + path.mid(home.size());
    return path;
}

/*
 * Reads and writes the system screenshot tool's folder and file type. Reads go through the
 * injected domain reader, with a leading tilde expanded against this object's home or another
 * user's. Writes run the defaults tool for each key, then end the processes named SystemUIServer
 * and screencaptureui with killall. Each tool runs to completion on the program's terminal, and
 * one that cannot start only logs a warning.
 */
#include "platform/macos/macos_screenshot_prefs.h"

#include <pwd.h>

#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <vector>

// Off by default: a tool that cannot be started is skipped without a word.
Q_LOGGING_CATEGORY(lcMacPrefs, "zivozorid.screencapture", QtCriticalMsg)

namespace {
const QString kDomain = QStringLiteral("com.apple.screencapture");

// The home directory of another user, or nothing when there is no such user.
std::optional<QString> homeOf(const QString& user) {
    const QByteArray name = user.toLocal8Bit();
    passwd entry{};
    passwd* found = nullptr;
    // A fixed 16384-byte buffer holds the entry's strings; any error counts as no such user.
    std::vector<char> buffer(16384);
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}
}  // namespace

// home_ is fixed at construction; expandTilde uses it for a bare "~".
MacScreenshotPrefs::MacScreenshotPrefs(DomainReader reader, QString home, Tools tools)
    : reader_(std::move(reader)),
      home_(home.isEmpty() ? QDir::homePath() : std::move(home)),
      tools_(std::move(tools)) {}

std::optional<QString> MacScreenshotPrefs::read(const QString& key) const {
    if (!reader_) return std::nullopt;
    return reader_(key);
}

QString MacScreenshotPrefs::expandTilde(const QString& path) const {
    if (!path.startsWith(u'~')) return path;
    const qsizetype slash = path.indexOf(u'/');
    // For example, "~u/Pictures" gives user "u" and rest "/Pictures", while "~" alone gives an
    // empty user and an empty rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    const std::optional<QString> home = user.isEmpty() ? home_ : homeOf(user);
    // An unknown user leaves the path untouched.
    if (!home) return path;
    // A home of "/" must not turn "~/x" into "//x".
    return home->endsWith(u'/') && !rest.isEmpty() ? home->chopped(1) + rest : *home + rest;
}

// Tries location-screenshot, then location. An empty string counts as unset, and with neither set
// the result is Desktop in this object's home.
QString MacScreenshotPrefs::systemDerivishotFolder() {
    for (const QString& key : {QStringLiteral("location-screenshot"), QStringLiteral("location")}) {
        const std::optional<QString> value = read(key);
        if (value && !value->isEmpty()) return expandTilde(*value);
    }
    return expandTilde(QStringLiteral("~/Desktop"));
}

QString MacScreenshotPrefs::systemType() {
    // A missing type means png, and "jpeg" in any case becomes "jpg"; other values are only
    // lower-cased, e.g. "PNG" gives "png".
    const QString type = read(QStringLiteral("type")).value_or(QStringLiteral("png")).toLower();
    return type == u"jpeg" ? QStringLiteral("jpg") : type;
}

// Three location keys are written directly and the fourth through screencapture, so the caching
// processes are ended only once, after all four writes.
void MacScreenshotPrefs::setSystemFolder(const QString& path) {
    for (const QString& key :
         {QStringLiteral("location-last"), QStringLiteral("location-screenshot"),
          QStringLiteral("location-screenrecording")})
        run(tools_.defaults,
            {QStringLiteral("write"), kDomain, key, QStringLiteral("-string"), path});
    screencapture({QStringLiteral("location"), QStringLiteral("-string"), path});
}

void MacScreenshotPrefs::setSystemType(const QString& type) {
    screencapture({QStringLiteral("type"), QStringLiteral("-string"), type});
}

// The processes are ended after the write, so that when they start again they read the new value.
void MacScreenshotPrefs::screencapture(const QStringList& args) {
    run(tools_.defaults, QStringList{QStringLiteral("write"), kDomain} + args);
    run(tools_.killall, {QStringLiteral("SystemUIServer")});
    run(tools_.killall, {QStringLiteral("screencaptureui")});
}

// Blocks with no timeout until the tool exits; a tool that never starts is logged and skipped.
void MacScreenshotPrefs::run(const QString& path, const QStringList& args) {
    QProcess process;
    // The tools share the program's terminal and input; nothing of theirs is captured.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(path, args);
    if (!process.waitForStarted(-1)) {
        qCWarning(lcMacPrefs) << "cannot start" << path << process.errorString();
        return;
    }
    process.waitForFinished(-1);
}

#include "app/list_commands.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/scan.h"
#include "core/screenshot_prefs.h"
#include "core/settings_store.h"
#include "core/shot_library.h"
#include "core/user_defaults.h"
#include "platform/platform.h"

namespace {

constexpr int kUsageError = 2;

const char* const kListUsage =
    "usage: zivozorid --list [--json] [--subfolders|--no-subfolders] [FOLDER]\n";
const char* const kLatestUsage = "usage: zivozorid --latest [FOLDER]\n";

struct Request {
    bool json = false;
    std::optional<bool> sub;
    QString folder;
};

int usage(const char* line) {
    std::fputs(line, stderr);
    return kUsageError;
}

void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Scans as the library does, with the stored settings filling in what the
// command line left open.
QList<Shot> shotsFor(const Request& request) {
    UserDefaults store(UserDefaults::standardPath());
    const std::unique_ptr<ScreenshotPrefs> system = Platform::makeScreenshotPrefs();
    Settings settings(store, *system);
    const QString folder = request.folder.isEmpty() ? settings.folder() : request.folder;
    const Scan::Options options{request.sub.value_or(settings.includeSubfolders()), Library::kLimit,
                                Platform::packageTest()};
    return Scan::scan(folder, options);
}

QString absoluteFolder(const QString& arg) {
    return QDir::isAbsolutePath(arg) ? arg : QDir::current().absoluteFilePath(arg);
}

QByteArray pathBytes(const Shot& shot) {
    return QFile::encodeName(shot.url.toLocalFile());
}

}  // namespace

int runListCommand(const QStringList& args) {
    Request request;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            if (arg == u"--json")
                request.json = true;
            else if (arg == u"--subfolders")
                request.sub = true;
            else if (arg == u"--no-subfolders")
                request.sub = false;
            else if (arg == u"--")
                optionsEnded = true;
            else
                return usage(kListUsage);
        } else if (request.folder.isEmpty() && !arg.isEmpty()) {
            request.folder = absoluteFolder(arg);
        } else {
            return usage(kListUsage);
        }
    }

    const QList<Shot> shots = shotsFor(request);
    if (request.json) {
        QJsonArray array;
        for (const Shot& shot : shots) {
            const QDateTime local = shot.dateTime().toLocalTime();
            array.append(QJsonObject{
                {QStringLiteral("path"), shot.url.toLocalFile()},
                {QStringLiteral("date"),
                 local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs)},
                {QStringLiteral("kind"),
                 shot.isVideo() ? QStringLiteral("movie") : QStringLiteral("image")},
            });
        }
        write(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n');
    } else {
        QByteArray out;
        for (const Shot& shot : shots) {
            out += pathBytes(shot) + '\t' +
                   shot.dateTime()
                       .toLocalTime()
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       .toUtf8() +
                   '\t' + (shot.isVideo() ? "movie" : "image") + '\n';
        }
        write(out);
    }
    std::fflush(stdout);
    return 0;
}

int runLatestCommand(const QStringList& args) {
    Request request;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            return usage(kLatestUsage);
        } else if (request.folder.isEmpty() && !arg.isEmpty()) {
            request.folder = absoluteFolder(arg);
        } else {
            return usage(kLatestUsage);
        }
    }
    const QList<Shot> shots = shotsFor(request);
    if (shots.isEmpty()) return 1;
    write(pathBytes(shots.first()) + '\n');
    std::fflush(stdout);
    return 0;
}

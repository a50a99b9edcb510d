#include "app/list_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/usage.h"
#include "core/library/scan.h"
#include "core/library/shot_library.h"
#include "core/settings/screenshot_prefs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "platform/platform.h"

namespace {

struct Request {
    bool json = false;
    std::optional<bool> sub;
    QString folder;
};

void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Scans as the library does, with the stored settings filling in what the
// command line left open. Reading only: the store is never written or moved
// aside, and the system's screenshot tool is left alone.
QList<Shot> shotsFor(const Request& request) {
    const UserDefaults store(UserDefaults::standardPath(), UserDefaults::Access::ReadOnly);
    const std::unique_ptr<ScreenshotPrefs> system = Platform::makeScreenshotPrefs();
    const Settings::StoredFolder stored = Settings::storedFolder(store, *system);
    const QString folder = request.folder.isEmpty() ? stored.folder : request.folder;
    const Scan::Options options{request.sub.value_or(stored.includeSubfolders), Library::kLimit,
                                Platform::packageTest()};
    return Scan::scan(folder, options);
}

QString absoluteFolder(const QString& arg) {
    return QDir::isAbsolutePath(arg) ? arg : QDir::current().absoluteFilePath(arg);
}

QByteArray pathBytes(const Shot& shot) {
    return QFile::encodeName(shot.url.toLocalFile());
}

// Reads the options both commands share; --json only where `allowJson`.
// Returns the exit status when the arguments are wrong.
std::optional<int> parse(const QStringList& args, bool allowJson, const Usage::Form& form,
                         Request& request) {
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            if (allowJson && arg == u"--json")
                request.json = true;
            else if (arg == u"--subfolders")
                request.sub = true;
            else if (arg == u"--no-subfolders")
                request.sub = false;
            else if (arg == u"--")
                optionsEnded = true;
            else
                return Usage::error({form});
        } else if (request.folder.isEmpty() && !arg.isEmpty()) {
            request.folder = absoluteFolder(arg);
        } else {
            return Usage::error({form});
        }
    }
    // A folder named on the command line that is not there is a mistake worth
    // telling apart from an empty folder.
    if (!request.folder.isEmpty()) {
        const QFileInfo info(request.folder);
        if (!info.exists() || !info.isDir()) {
            std::fprintf(stderr, "zivozorid: %s: %s\n",
                         info.exists() ? "not a folder" : "no such folder",
                         QFile::encodeName(request.folder).constData());
            return Usage::kError;
        }
    }
    return std::nullopt;
}

}  // namespace

int runListCommand(const QStringList& args) {
    Request request;
    if (const std::optional<int> status = parse(args, true, Usage::kList, request)) return *status;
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
    if (const std::optional<int> status = parse(args, false, Usage::kLatest, request))
        return *status;
    const QList<Shot> shots = shotsFor(request);
    if (shots.isEmpty()) return 1;
    write(pathBytes(shots.first()) + '\n');
    std::fflush(stdout);
    return 0;
}

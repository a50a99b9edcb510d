/*
 * Prints the screenshots and movies found by the list and latest commands, or, with --sources, the
 * capture sources themselves, to stdout. Each command first runs parse to fill a Request and check
 * the folders it names. sourcesFor then builds the sources, either from the named folders or from
 * the stored settings (opened read-only) combined with the desktop's found sources. shotsFor plans
 * walks over the sources in effect and scans them. Output is tab-separated text or one line of
 * compact JSON, written as raw bytes and flushed before the exit status is returned.
 */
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
#include "core/library/source_plan.h"
#include "core/settings/screenshot_prefs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "core/sources/config_values.h"
#include "core/sources/desktop_sources.h"
#include "core/sources/source_list.h"
#include "platform/platform.h"

namespace {

struct Request {
    bool json = false;
    bool sources = false;
    // Left empty when neither --subfolders nor --no-subfolders is given, so the stored
    // includeSubfolders setting decides.
    std::optional<bool> sub;
    QStringList folders;
};

// Writes the bytes unchanged, so paths made by QFile::encodeName reach stdout in the file system's
// own encoding.
void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// The sources as the library makes them, with the stored settings filling in what
// the command line left open; or the folders it named, each with all its pictures
// and movies. Reading only: the store is never written or moved aside, and the
// system's screenshot tool is left alone.
struct Listed {
    QList<CaptureSource> sources;  // in effect
    QList<CaptureSource> off;      // found, but switched off
};
Listed sourcesFor(const Request& request) {
    const UserDefaults store(UserDefaults::standardPath(), UserDefaults::Access::ReadOnly);
    const std::unique_ptr<ScreenshotPrefs> system = Platform::makeScreenshotPrefs();
    Settings::StoredFolder stored = Settings::storedFolder(store, *system);
    // A choice on the command line overrides the stored one for both the named folders and the
    // found sources.
    const bool sub = request.sub.value_or(stored.includeSubfolders);
    Listed listed;
    // Named folders replace the found sources entirely, and off stays empty, so --sources with
    // folders lists only those folders, each marked on.
    if (!request.folders.isEmpty()) {
        for (const QString& folder : request.folders) {
            CaptureSource source = SourceList::addedSource(folder);
            source.subfolders = sub;
            source.origin = QStringLiteral("the command line");
            listed.sources.append(source);
        }
        return listed;
    }
    // Changing this copy is what lets SourceList::inEffect follow the command line's choice;
    // nothing is saved.
    stored.includeSubfolders = sub;
    const QList<CaptureSource> found = DesktopSources::find(DesktopEnvironment::current());
    listed.sources = SourceList::inEffect(stored, found);
    // Only sources that were actually found can be listed as off; ids in sourcesOff with no
    // matching found source are not shown.
    for (const CaptureSource& source : found)
        if (stored.sourcesOff.contains(source.id)) listed.off.append(source);
    return listed;
}

QList<Shot> shotsFor(const Request& request) {
    // Only the sources in effect are planned; the switched-off ones are dropped.
    const SourcePlan::Plan plan = SourcePlan::plan(sourcesFor(request).sources);
    return Scan::scan(plan.walks, Library::kLimit, Platform::packageTest());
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
        // A lone "-" is not treated as an option, so it becomes a folder. After "--", every
        // argument is a folder, so "-x" becomes the folder "-x" under the current directory.
        if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            if (allowJson && arg == u"--json")
                request.json = true;
            else if (allowJson && arg == u"--sources")
                request.sources = true;
            else if (arg == u"--subfolders")
                request.sub = true;
            else if (arg == u"--no-subfolders")
                request.sub = false;
            else if (arg == u"--")
                optionsEnded = true;
            else
                return Usage::error({form});
        } else if (!arg.isEmpty()) {
            // Relative names are resolved against the current directory and then cleaned, so
            // "a/../b" run from /tmp becomes "/tmp/b".
            request.folders.append(QDir::cleanPath(absoluteFolder(arg)));
        } else {
            // An empty argument cannot name a folder, so it is rejected with the usage error.
            return Usage::error({form});
        }
    }
    // A folder named on the command line that is not there is a mistake worth
    // telling apart from an empty folder.
    for (const QString& folder : std::as_const(request.folders)) {
        const QFileInfo info(folder);
        // This check runs only after every argument is read, so a bad option anywhere is reported
        // before a missing folder.
        if (!info.exists() || !info.isDir()) {
            std::fprintf(stderr, "zivozorid: %s: %s\n",
                         info.exists() ? "not a folder" : "no such folder",
                         QFile::encodeName(folder).constData());
            return Usage::kError;
        }
    }
    return std::nullopt;
}

}  // namespace

// One line per source: id, on or off, whether its folder is there, the folder, where
// it was found; tab-separated.
int listSources(const Request& request) {
    const Listed listed = sourcesFor(request);
    QJsonArray array;
    QByteArray out;
    // Shared by sources that are on and off. In JSON mode it fills array; otherwise it appends a
    // text line to out.
    const auto add = [&](const CaptureSource& source, bool on) {
        const char* state = SourcePlan::describe(SourcePlan::stateOf(source.folder));
        if (request.json) {
            array.append(QJsonObject{
                {QStringLiteral("id"), source.id},
                {QStringLiteral("tool"), source.tool},
                {QStringLiteral("folder"), source.folder},
                {QStringLiteral("names"), QJsonArray::fromStringList(source.names)},
                {QStringLiteral("subfolders"), source.subfolders},
                {QStringLiteral("on"), on},
                {QStringLiteral("state"), QString::fromLatin1(state)},
                {QStringLiteral("origin"), source.origin},
            });
            return;
        }
        // The folder is encoded for the file system, while the id and origin are UTF-8.
        out += source.id.toUtf8() + '\t' + (on ? "on" : "off") + '\t' + state + '\t' +
               QFile::encodeName(source.folder) + '\t' + source.origin.toUtf8() + '\n';
    };
    for (const CaptureSource& source : listed.sources) add(source, true);
    for (const CaptureSource& source : listed.off) add(source, false);
    // The JSON goes out as one compact line ending in a newline; an empty result still prints
    // "[]".
    write(request.json ? QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n' : out);
    std::fflush(stdout);
    return 0;
}

int runListCommand(const QStringList& args) {
    Request request;
    if (const std::optional<int> status = parse(args, true, Usage::kList, request)) return *status;
    if (request.sources) return listSources(request);
    const QList<Shot> shots = shotsFor(request);
    if (request.json) {
        QJsonArray array;
        for (const Shot& shot : shots) {
            // The local time is re-expressed with its fixed UTC offset, so the ISO string carries
            // that numeric offset along with milliseconds.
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
            // Each text line holds the path, the local time to the second and "movie" or "image",
            // separated by tabs.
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
    // When nothing is found, the command prints nothing and exits with status 1.
    if (shots.isEmpty()) return 1;
    // Prints only the first shot in the order Scan::scan returned.
    write(pathBytes(shots.first()) + '\n');
    std::fflush(stdout);
    return 0;
}

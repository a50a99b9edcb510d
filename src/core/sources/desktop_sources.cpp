/*
 * Finds the folders the desktop's capture tools save into by reading each tool's configuration
 * files, its GSettings value and its gettext catalogues for one DesktopEnvironment. Finder reads
 * user-dirs.dirs once when it is built. run() then calls one method per tool in a fixed order, and
 * each method appends zero to two CaptureSource entries through add(). add() cleans the folder and
 * keeps name wildcards only for general folders. A tool is probed only when its program is on PATH
 * or its configuration exists. Unreadable files fall back to the tool's defaults with a warning,
 * and settings that name no usable folder drop that entry with a warning.
 */
#include "core/sources/desktop_sources.h"

#include <QDir>
#include <QFileInfo>

#include "core/sources/catalogue.h"
#include "core/sources/config_values.h"
#include "core/sources/gsettings.h"
#include "core/sources/ini_file.h"
#include "core/sources/name_patterns.h"
#include "core/sources/sources_log.h"

namespace {

using NamePatterns::Style;

// The gettext domain whose catalogue names the shell's capture folders and file names.
const char* const kShell = "gnome-shell";

// The search, over one environment.
class Finder {
  public:
    // env_ is held by reference, so env must outlive the Finder; user-dirs.dirs is read once here
    // for every tool.
    explicit Finder(const DesktopEnvironment& env)
        : env_(env), dirs_(ConfigValues::readUserDirs(env.configHome, env.home)) {}

    // Each tool appends to found_, so results come in this order; found_ is never cleared, so a
    // second call would return every entry twice.
    QList<CaptureSource> run() {
        gnomeShell();
        gnomeScreenshot();
        spectacle();
        flameshot();
        ksnip();
        obs();
        return found_;
    }

  private:
    // Qt's folders (Spectacle, Flameshot) fall back to ~/Pictures and ~/Videos,
    // GLib's (GNOME) to the home folder.
    QString picturesQt() const {
        return orElse(dirs_.pictures, env_.home + QStringLiteral("/Pictures"));
    }
    QString videosQt() const { return orElse(dirs_.videos, env_.home + QStringLiteral("/Videos")); }
    QString picturesGlib() const { return orElse(dirs_.pictures, env_.home); }
    QString videosGlib() const { return orElse(dirs_.videos, env_.home); }
    // An empty a means that user-dirs.dirs lacked the key or that userDir refused its value.
    static QString orElse(const QString& a, const QString& b) { return a.isEmpty() ? b : a; }

    QString shown(const QString& path) const { return ConfigValues::shortPath(path, env_.home); }

    // True when any PATH folder holds a regular, executable file of that name; an empty PATH gives
    // false.
    bool installed(const QString& program) const {
        for (const QString& dir : env_.path) {
            const QFileInfo info(dir + u'/' + program);
            if (info.isFile() && info.isExecutable()) return true;
        }
        return false;
    }

    // A folder that holds more than captures: the home folder (or above it) and the
    // user's folders; a tool's captures there are told apart by their names.
    bool isGeneral(const QString& folder) const {
        // "/", home itself and every folder above home count as general: with home "/home/u",
        // "/home" matches because "/home/u" starts with "/home/".
        if (folder == u"/" || folder == env_.home || env_.home.startsWith(folder + u'/'))
            return true;
        // In the loop below, empty entries are skipped so that an unnamed user folder never
        // matches.
        const QString& h = env_.home;
        // Each as user-dirs.dirs names it, and where Qt looks without it.
        for (const QString& dir : {dirs_.desktop, dirs_.pictures, dirs_.videos, dirs_.documents,
                                   dirs_.download, dirs_.music, dirs_.publicShare, dirs_.templates,
                                   h + QStringLiteral("/Desktop"), h + QStringLiteral("/Pictures"),
                                   h + QStringLiteral("/Videos"), h + QStringLiteral("/Documents"),
                                   h + QStringLiteral("/Downloads"), h + QStringLiteral("/Music")})
            if (!dir.isEmpty() && dir == folder) return true;
        return false;
    }

    void add(const QString& id, const QString& tool, const QString& folder, QStringList names,
             bool subfolders, const QString& origin) {
        const QString clean = QDir::cleanPath(folder);
        // In a dedicated folder every picture and movie is listed, so the names are dropped; in a
        // general folder they pick the tool's files out from the rest.
        if (!isGeneral(clean)) names.clear();
        // Empty wildcards are removed, as are repeats such as an English name that its translation
        // leaves unchanged. A general folder left with no names lists everything.
        names.removeAll(QString());
        names.removeDuplicates();
        found_.append({id, tool, clean, names, subfolders, origin});
    }

    // The first of `paths` that exists, or empty.
    static QString firstExisting(const QStringList& paths) {
        for (const QString& path : paths)
            if (QFileInfo::exists(path)) return path;
        return {};
    }

    // A file that cannot be read gives nullopt after one warning, so the caller keeps the tool's
    // defaults; a file that is read is given the home folder.
    std::optional<IniFile> config(const QString& path, IniFile::Dialect dialect) const {
        QString why;
        std::optional<IniFile> ini = IniFile::read(path, dialect, &why);
        if (!ini)
            qCWarning(lcSources).noquote()
                << shown(path) << "cannot be read (" + why + "): the tool's defaults stand";
        else
            ini->setHome(env_.home);
        return ini;
    }

    // The folder a setting names; nullopt (logged) when it names none.
    std::optional<QString> folderFrom(const IniFile& ini, const QString& group, const QString& key,
                                      bool urls, const QString& origin) const {
        // Fails, with one warning naming origin, when the key cannot be read or its value is not a
        // local absolute folder. Callers then add nothing rather than a default.
        QString why;
        const std::optional<QString> value = ini.value(group, key, &why);
        std::optional<QString> folder =
            value ? ConfigValues::localFolder(*value, urls, &why) : std::nullopt;
        if (!folder) qCWarning(lcSources).noquote() << origin << "skipped:" << why;
        return folder;
    }

    void gnomeShell() {
        // The shell names its folders in the user's language, so the Pictures subfolder may be a
        // translation of "Screenshots"; folderName keeps slashes and dot names out.
        const QString shots = Catalogue::folderName(kShell, "Screenshots", env_.localeDir);
        const QString casts = Catalogue::folderName(kShell, "Screencasts", env_.localeDir);
        // The shell counts as present when its program is on PATH or its catalogue translates
        // either folder name. Otherwise a folder is added only if it already exists.
        const bool shell = installed(QStringLiteral("gnome-shell")) || shots != u"Screenshots" ||
                           casts != u"Screencasts";
        const QStringList shotNames =
            translatedNames(kShell, {"Screenshot from %s", "Screenshot From %s"});
        const QStringList castNames =
            translatedNames(kShell, {"Screencast from %d %t", "Screencast From %d %t"});
        // Under GLib's fallback, with no Pictures entry in user-dirs.dirs and home "/home/u", this
        // is "/home/u/Screenshots" in English.
        const QString shotFolder = picturesGlib() + u'/' + shots;
        const QString castFolder = videosGlib() + u'/' + casts;
        if (shell || QFileInfo(shotFolder).isDir())
            add(QStringLiteral("gnome-screenshots"), QStringLiteral("GNOME 스크린샷"), shotFolder,
                shotNames, false,
                QStringLiteral("GNOME Shell: the Pictures folder's \"%1\"").arg(shots));
        if (shell || QFileInfo(castFolder).isDir())
            add(QStringLiteral("gnome-screencasts"), QStringLiteral("GNOME 화면 녹화"), castFolder,
                castNames, false,
                QStringLiteral("GNOME Shell: the Videos folder's \"%1\"").arg(casts));
    }

    // A tool's names in English and as its catalogue translates them ("Screenshot
    // from %s" before GNOME 47, "Screenshot From %s" since).
    QStringList translatedNames(const char* domain,
                                std::initializer_list<const char*> msgids) const {
        // Two names per msgid, the English one and the translated one, so two msgids give four;
        // add() removes the repeats later.
        QStringList names;
        for (const char* msgid : msgids)
            names << NamePatterns::fromTemplate(QString::fromUtf8(msgid), Style::Printf).name
                  << NamePatterns::fromTemplate(Catalogue::translate(domain, msgid, env_.localeDir),
                                                Style::Printf)
                         .name;
        return names;
    }

    void gnomeScreenshot() {
        // Probed only when its program is on PATH; no configuration file is looked for.
        if (!installed(QStringLiteral("gnome-screenshot"))) return;
        QString folder = picturesGlib();
        QString origin = QStringLiteral("gnome-screenshot: the Pictures folder");
        const QString setting =
            GSettings::stringValue(env_.path, QStringLiteral("org.gnome.gnome-screenshot"),
                                   QStringLiteral("auto-save-directory"));
        // An empty setting keeps the Pictures folder. A set value that is not a local folder, such
        // as a relative path, drops the tool's entry instead of falling back.
        if (!setting.isEmpty()) {
            QString why;
            const QString where = QStringLiteral("gnome-screenshot auto-save-directory");
            if (const std::optional<QString> set = ConfigValues::localFolder(setting, true, &why)) {
                folder = *set;
                origin = where;
            } else {
                qCWarning(lcSources).noquote() << where << "skipped:" << why;
                return;
            }
        }
        add(QStringLiteral("gnome-screenshot-tool"), QStringLiteral("gnome-screenshot"), folder,
            translatedNames("gnome-screenshot", {"Screenshot from %s", "Screenshot From %s"}),
            false, origin);
    }

    void spectacle() {
        const QString rc = env_.configHome + QStringLiteral("/spectaclerc");
        // Probed when the rc file exists or the program is installed; without the file, ini stays
        // empty and every default below applies.
        const bool hasRc = QFileInfo::exists(rc);
        if (!hasRc && !installed(QStringLiteral("spectacle"))) return;
        const std::optional<IniFile> ini =
            hasRc ? config(rc, IniFile::Dialect::KConfig) : std::nullopt;
        const QString file = shown(rc);
        const auto at = [&file](const char* group, const char* key) {
            return QStringLiteral("%1 [%2] %3").arg(file, QLatin1String(group), QLatin1String(key));
        };
        // has() reports whether the key is present at all, while text() also treats an empty value
        // as absent and returns the fallback.
        const auto has = [&ini](const char* group, const char* key) {
            return ini && ini->contains(QLatin1String(group), QLatin1String(key));
        };
        const auto text = [&ini](const char* group, const char* key, const QString& fallback) {
            const std::optional<QString> v =
                ini ? ini->value(QLatin1String(group), QLatin1String(key)) : std::nullopt;
            return v && !v->isEmpty() ? *v : fallback;
        };
        const auto names = [](const QString& pattern, Style style) {
            return NamePatterns::fromTemplate(pattern, style);
        };
        const QString images = QStringLiteral("spectacle-images");
        const QString videos = QStringLiteral("spectacle-videos");
        const QString imageTool = QStringLiteral("Spectacle 스크린샷");
        const QString videoTool = QStringLiteral("Spectacle 화면 녹화");

        // 24.02 and later keep [ImageSave] and [VideoSave]; 22.12 and 23.08 [Save]; the
        // oldest [General]. A file without any of them (or none at all) is a Spectacle
        // that never saved: its defaults are the Pictures and Videos folders.
        const bool current = ini && (ini->hasGroup(QStringLiteral("ImageSave")) ||
                                     ini->hasGroup(QStringLiteral("VideoSave")));
        // A file with either newer group takes this branch even if the other group is missing; the
        // missing group's keys then give their defaults.
        if (current) {
            // The image name comes from the template key, else from the older format key with its
            // own syntax, else from the default template.
            NamePatterns::Wildcard image =
                has("ImageSave", "imageFilenameTemplate")
                    ? names(text("ImageSave", "imageFilenameTemplate", {}),
                            Style::SpectacleTemplate)
                : has("ImageSave", "imageFilenameFormat")
                    ? names(text("ImageSave", "imageFilenameFormat", {}), Style::SpectacleFormat)
                    : names(QStringLiteral("Screenshot_<yyyy><MM><dd>_<hh><mm><ss>"),
                            Style::SpectacleTemplate);
            NamePatterns::Wildcard video =
                names(text("VideoSave", "videoFilenameTemplate",
                           QStringLiteral("Screencast_<yyyy><MM><dd>_<hh><mm><ss>")),
                      Style::SpectacleTemplate);
            // A location key that is present decides alone: if it names no usable folder, the
            // entry is skipped rather than replaced by the Pictures default.
            if (has("ImageSave", "imageSaveLocation")) {
                if (const auto folder = folderFrom(*ini, QStringLiteral("ImageSave"),
                                                   QStringLiteral("imageSaveLocation"), true,
                                                   at("ImageSave", "imageSaveLocation")))
                    add(images, imageTool, *folder, {image.name}, image.subfolders,
                        at("ImageSave", "imageSaveLocation"));
            } else {
                // Without a location, the folder is the Pictures folder plus a configured
                // subfolder name, which is "Screenshots" if unset or empty.
                const QString name =
                    text("ImageSave", "translatedScreenshotsFolder", QStringLiteral("Screenshots"));
                add(images, imageTool, picturesQt() + u'/' + name, {image.name}, image.subfolders,
                    QStringLiteral("Spectacle: the Pictures folder's \"%1\"").arg(name));
            }
            if (has("VideoSave", "videoSaveLocation")) {
                if (const auto folder = folderFrom(*ini, QStringLiteral("VideoSave"),
                                                   QStringLiteral("videoSaveLocation"), true,
                                                   at("VideoSave", "videoSaveLocation")))
                    add(videos, videoTool, *folder, {video.name}, video.subfolders,
                        at("VideoSave", "videoSaveLocation"));
            } else {
                const QString name =
                    text("VideoSave", "translatedScreencastsFolder", QStringLiteral("Screencasts"));
                add(videos, videoTool, videosQt() + u'/' + name, {video.name}, video.subfolders,
                    QStringLiteral("Spectacle: the Videos folder's \"%1\"").arg(name));
            }
            return;
        }

        // The [General] keys are used only when [Save] has no location but [General] has one. A
        // file with neither, or no file at all, reads the [Save] names and gets the defaults.
        const bool oldest =
            !has("Save", "defaultSaveLocation") && has("General", "default-save-location");
        const char* group = oldest ? "General" : "Save";
        const char* key = oldest ? "default-save-location" : "defaultSaveLocation";
        const NamePatterns::Wildcard image =
            names(text(group, oldest ? "save-filename-format" : "saveFilenameFormat",
                       QStringLiteral("Screenshot_%Y%M%D_%H%m%S")),
                  Style::SpectacleFormat);
        // has() is true only when ini holds a file, so *ini is dereferenced only in that case.
        if (has(group, key)) {
            if (const auto folder = folderFrom(*ini, QLatin1String(group), QLatin1String(key), true,
                                               at(group, key)))
                add(images, imageTool, *folder, {image.name}, image.subfolders, at(group, key));
        } else {
            add(images, imageTool, picturesQt(), {image.name}, image.subfolders,
                QStringLiteral("Spectacle: the Pictures folder"));
        }
        // In the older layouts, videos always match this fixed wildcard and are never searched in
        // subfolders.
        const QStringList videoNames{QStringLiteral("Screencast_*")};
        // The video location is read from [Save] even for the oldest layout, so such a file gets
        // the Videos folder.
        if (has("Save", "defaultVideoSaveLocation")) {
            if (const auto folder = folderFrom(*ini, QStringLiteral("Save"),
                                               QStringLiteral("defaultVideoSaveLocation"), true,
                                               at("Save", "defaultVideoSaveLocation")))
                add(videos, videoTool, *folder, videoNames, false,
                    at("Save", "defaultVideoSaveLocation"));
        } else {
            add(videos, videoTool, videosQt(), videoNames, false,
                QStringLiteral("Spectacle: the Videos folder"));
        }
    }

    void flameshot() {
        // The configuration is looked for under the config home, then under its Dharkael folder,
        // then in the flatpak sandbox's config; the first file that exists is used.
        const QString flatpak =
            env_.home + QStringLiteral("/.var/app/org.flameshot.Flameshot/config");
        const QString ini =
            firstExisting({env_.configHome + QStringLiteral("/flameshot/flameshot.ini"),
                           env_.configHome + QStringLiteral("/Dharkael/flameshot.ini"),
                           flatpak + QStringLiteral("/flameshot/flameshot.ini")});
        if (ini.isEmpty() && !installed(QStringLiteral("flameshot"))) return;
        const std::optional<IniFile> file =
            ini.isEmpty() ? std::nullopt : config(ini, IniFile::Dialect::QSettings);
        const QString general = QStringLiteral("General");
        const std::optional<QString> pattern =
            file ? file->value(general, QStringLiteral("filenamePattern")) : std::nullopt;
        // The default pattern is used when the file, the key or its value is missing or empty.
        const NamePatterns::Wildcard names = NamePatterns::fromTemplate(
            pattern && !pattern->isEmpty() ? *pattern : QStringLiteral("%F_%H-%M"),
            Style::Strftime);
        const QString tool = QStringLiteral("Flameshot");
        const QString origin = shown(ini) + QStringLiteral(" [General] savePath");
        // In the check below, value_or("-") keeps a value that cannot be read from counting as
        // blank, so it goes on to folderFrom, which logs why. A blank or absent savePath means the
        // Pictures folder.
        const QString key = QStringLiteral("savePath");
        // Empty is Flameshot's own word for the Pictures folder.
        if (!file || !file->contains(general, key) ||
            file->value(general, key).value_or(QStringLiteral("-")).trimmed().isEmpty()) {
            add(QStringLiteral("flameshot"), tool, picturesQt(), {names.name}, names.subfolders,
                QStringLiteral("Flameshot: the Pictures folder"));
            return;
        }
        if (const auto folder =
                folderFrom(*file, general, QStringLiteral("savePath"), false, origin))
            add(QStringLiteral("flameshot"), tool, *folder, {names.name}, names.subfolders, origin);
    }

    void ksnip() {
        const QString ini = firstExisting(
            {env_.configHome + QStringLiteral("/ksnip/ksnip.conf"),
             env_.home + QStringLiteral("/.var/app/org.ksnip.ksnip/config/ksnip/ksnip.conf")});
        if (ini.isEmpty() && !installed(QStringLiteral("ksnip"))) return;
        const std::optional<IniFile> file =
            ini.isEmpty() ? std::nullopt : config(ini, IniFile::Dialect::QSettings);
        const QString group = QStringLiteral("Application");
        const std::optional<QString> pattern =
            file ? file->value(group, QStringLiteral("SaveFilename")) : std::nullopt;
        const NamePatterns::Wildcard names = NamePatterns::fromTemplate(
            pattern && !pattern->isEmpty() ? *pattern : QStringLiteral("ksnip_$Y$M$D-$T"),
            Style::Ksnip);
        const QString origin = shown(ini) + QStringLiteral(" [Application] SaveDirectory");
        // A missing SaveDirectory means the home folder; one that is present but empty fails in
        // localFolder as "empty" and adds nothing.
        if (!file || !file->contains(group, QStringLiteral("SaveDirectory"))) {
            add(QStringLiteral("ksnip"), QStringLiteral("ksnip"), env_.home, {names.name},
                names.subfolders, QStringLiteral("ksnip: the home folder"));
            return;
        }
        if (const auto folder =
                folderFrom(*file, group, QStringLiteral("SaveDirectory"), false, origin))
            add(QStringLiteral("ksnip"), QStringLiteral("ksnip"), *folder, {names.name},
                names.subfolders, origin);
    }

    void obs() {
        QString dir = env_.configHome + QStringLiteral("/obs-studio");
        const QString flatpak =
            env_.home + QStringLiteral("/.var/app/com.obsproject.Studio/config/obs-studio");
        // The native config folder wins; the flatpak one is used only when the native one is
        // absent.
        if (!QFileInfo(dir).isDir() && QFileInfo(flatpak).isDir()) dir = flatpak;
        const bool configured = QFileInfo(dir).isDir();
        if (!configured && !installed(QStringLiteral("obs"))) return;
        const QString tool = QStringLiteral("OBS Studio");
        const QString id = QStringLiteral("obs");

        // OBS 31 keeps the profile in user.ini, earlier ones in global.ini.
        QString profile = QStringLiteral("Untitled");
        QString profileOrigin;
        // user.ini is tried before global.ini. A file without a non-empty ProfileDir passes on to
        // the next, and if neither has one, the profile stays "Untitled".
        for (const QString& name : {QStringLiteral("user.ini"), QStringLiteral("global.ini")}) {
            const QString path = dir + u'/' + name;
            if (!QFileInfo::exists(path)) continue;
            const std::optional<IniFile> global = config(path, IniFile::Dialect::Plain);
            const std::optional<QString> set =
                global ? global->value(QStringLiteral("Basic"), QStringLiteral("ProfileDir"))
                       : std::nullopt;
            if (!set || set->isEmpty()) continue;
            // A ProfileDir that could leave the profiles folder ends the search with no entry for
            // the tool.
            if (set->contains(u'/') || *set == u"." || *set == u"..") {
                qCWarning(lcSources).noquote()
                    << shown(path) << "[Basic] ProfileDir skipped: not a folder name";
                return;
            }
            profile = *set;
            profileOrigin = shown(path);
            break;
        }
        // For profile "Untitled" this is dir + "/basic/profiles/Untitled/basic.ini"; a missing
        // file leaves ini empty, which leads to the home folder below.
        const QString basic =
            dir + QStringLiteral("/basic/profiles/") + profile + QStringLiteral("/basic.ini");
        const std::optional<IniFile> ini =
            QFileInfo::exists(basic) ? config(basic, IniFile::Dialect::Plain) : std::nullopt;
        const auto text = [&ini](const char* group, const char* key) {
            const std::optional<QString> v =
                ini ? ini->value(QLatin1String(group), QLatin1String(key)) : std::nullopt;
            return v ? *v : QString();
        };
        const QString format = text("Output", "FilenameFormatting");
        const QString pattern =
            format.isEmpty() ? QStringLiteral("%CCYY-%MM-%DD %hh-%mm-%ss") : format;
        // Recordings use the pattern as is, and screenshots use the same pattern after "Screenshot
        // ". Both are passed, though add() keeps them only for a general folder.
        const QStringList names{
            NamePatterns::fromTemplate(pattern, Style::Obs).name,
            NamePatterns::fromTemplate(QStringLiteral("Screenshot ") + pattern, Style::Obs).name};
        // Any mode but Advanced, in any letter case, or no mode at all, means the simple output
        // settings.
        const bool advanced = text("Output", "Mode").compare(u"Advanced", Qt::CaseInsensitive) == 0;
        const char* group = advanced ? "AdvOut" : "SimpleOutput";
        // Simple mode reads [SimpleOutput] FilePath; advanced mode reads [AdvOut] FFFilePath when
        // RecType is FFmpeg, else RecFilePath.
        const char* key = !advanced ? "FilePath"
                          : text("AdvOut", "RecType").compare(u"FFmpeg", Qt::CaseInsensitive) == 0
                              ? "FFFilePath"
                              : "RecFilePath";
        const QString origin = QStringLiteral("%1 [%2] %3")
                                   .arg(shown(basic), QLatin1String(group), QLatin1String(key));
        // No file, or no key for the chosen mode, falls back to the home folder.
        if (!ini || !ini->contains(QLatin1String(group), QLatin1String(key))) {
            add(id, tool, env_.home, names, false, QStringLiteral("OBS Studio: the home folder"));
            return;
        }
        if (const auto folder =
                folderFrom(*ini, QLatin1String(group), QLatin1String(key), false, origin))
            add(id, tool, *folder, names, false, origin);
    }

    const DesktopEnvironment& env_;
    const ConfigValues::UserDirs dirs_;
    QList<CaptureSource> found_;
};

}  // namespace

// XDG_CONFIG_HOME is used only when absolute, so an unset, empty or relative value gives home +
// "/.config". localeDir stays empty, which leaves catalogues to the system.
DesktopEnvironment DesktopEnvironment::current() {
    DesktopEnvironment env;
    env.home = QDir::cleanPath(QDir::homePath());
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    env.configHome = QDir::isAbsolutePath(config) ? QDir::cleanPath(config)
                                                  : env.home + QStringLiteral("/.config");
    // Empty PATH entries are dropped, so "::" adds no folder to search.
    env.path = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    return env;
}

// A fresh Finder is built for each call, so results never carry over between calls.
QList<CaptureSource> DesktopSources::find(const DesktopEnvironment& env) {
    return Finder(env).run();
}

/*
 * Decides whether a portal interface would be answered by a backend meant for the running desktop,
 * by reading xdg-desktop-portal's .portal files directly. listValue pulls one semicolon list from
 * a file's [portal] group. The general desktopOwnOffers first checks the config folders, then
 * matches each .portal file's Interfaces and UseIn lists. The session overload gathers desktop
 * names and folders from the environment and passes them on.
 */
#include "platform/linux/portal/portal_backends.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// A value list of a .portal file: "a;b;" (QSettings would split at commas instead).
QStringList listValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString prefix = key + u'=';
    bool inPortal = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A line starting with '[' opens a group; only keys after "[portal]" and before the next
        // header count, and the first matching key wins.
        if (line.startsWith(u'['))
            inPortal = line == u"[portal]";
        else if (inPortal && line.startsWith(prefix))
            return line.mid(prefix.size()).split(u';', Qt::SkipEmptyParts);
    }
    // A missing file, group or key gives an empty list, which matches no interface or desktop.
    return {};
}

}  // namespace

bool PortalBackends::desktopOwnOffers(const QString& implInterface, const QStringList& desktops,
                                      const QStringList& portalDirs,
                                      const QStringList& configDirs) {
    // Any file ending in portals.conf, such as "portals.conf" or "foo-portals.conf", in any of
    // these folders answers true at once, before any .portal file is read.
    for (const QString& dir : configDirs) {
        if (!QDir(dir).entryList({QStringLiteral("*portals.conf")}, QDir::Files).isEmpty())
            return true;
    }
    for (const QString& dir : portalDirs) {
        const QDir d(dir);
        for (const QString& name : d.entryList({QStringLiteral("*.portal")}, QDir::Files)) {
            const QString path = d.filePath(name);
            if (!listValue(path, QStringLiteral("Interfaces")).contains(implInterface)) continue;
            // With UseIn=foo; and XDG_CURRENT_DESKTOP "x:Foo", "foo" matches "Foo" because spaces
            // are trimmed and case is ignored.
            for (const QString& use : listValue(path, QStringLiteral("UseIn"))) {
                for (const QString& desktop : desktops)
                    if (desktop.compare(use.trimmed(), Qt::CaseInsensitive) == 0) return true;
            }
        }
    }
    return false;
}

bool PortalBackends::desktopOwnOffers(const QString& implInterface) {
    // An unset variable yields no desktops, so only a portals.conf can make the answer true.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    // The frontend reads one folder: its own default, unless the environment names another.
    const QString portalDir = qEnvironmentVariable(
        "XDG_DESKTOP_PORTAL_DIR", QStringLiteral("/usr/share/xdg-desktop-portal/portals"));
    // User and system config locations come before the XDG_DATA_DIRS ones; order does not change
    // the result, since any hit returns true.
    QStringList configDirs;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        configDirs << dir + QStringLiteral("/xdg-desktop-portal");
    const QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
            .split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs) configDirs << dir + QStringLiteral("/xdg-desktop-portal");
    return desktopOwnOffers(implInterface, desktops, {portalDir}, configDirs);
}

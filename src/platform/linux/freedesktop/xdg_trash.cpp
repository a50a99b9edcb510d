#include "platform/linux/freedesktop/xdg_trash.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstdio>

namespace {

// "shot.png", "shot (2).png", "shot (3).png", ... in the same folder.
QString candidate(const QString& path, int n) {
    if (n < 2) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base =
        info.fileName().left(info.fileName().size() - (suffix.isEmpty() ? 0 : suffix.size() + 1));
    QString name = base + QStringLiteral(" (%1)").arg(n);
    if (!suffix.isEmpty()) name += u'.' + suffix;
    return info.dir().filePath(name);
}

// The trash folder holding `inTrash` (".../Trash/files/name" gives ".../Trash").
QString trashDir(const QString& inTrash) {
    QDir files = QFileInfo(inTrash).dir();
    return QDir::cleanPath(files.absoluteFilePath(QStringLiteral("..")));
}

// Where the .trashinfo of `file` says it came from; a relative path is taken
// against the top of the mount, which holds the trash folder.
QString recordedPath(const Workspace::Trashed& file) {
    QFile f(file.info);
    if (file.info.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("Path=")) continue;
        const QString path = QUrl::fromPercentEncoding(line.mid(5));
        if (path.isEmpty()) return {};
        if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
        QString top = trashDir(file.inTrash);
        // ".Trash/UID" sits one level deeper than ".Trash-UID".
        if (QFileInfo(top).dir().dirName() == QStringLiteral(".Trash"))
            top += QStringLiteral("/..");
        top += QStringLiteral("/..");
        return QDir::cleanPath(top + u'/' + path);
    }
    return {};
}

// Qt 6.4 QFile::moveToTrash writes Path= unencoded, so a name with "%" or a line
// break reads back as another file: write it percent-encoded as the trash
// format asks, keeping Qt's deletion date.
void encodePath(const QString& info, const QString& original) {
    QByteArray date;
    {
        QFile f(info);
        if (!f.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("DeletionDate=")) date = line;
    }
    QSaveFile out(info);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/") + '\n' + date + '\n');
    out.commit();
}

}  // namespace

bool XdgTrash::moveNoReplace(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without that flag: a hard link also fails on an existing name.
    if (::link(f.constData(), t.constData()) != 0) return false;
    ::unlink(f.constData());
    return true;
}

std::optional<Workspace::Trashed> XdgTrash::put(const QString& path) {
    const QString original = QFileInfo(path).absoluteFilePath();
    // Qt 6.4 QFile::moveToTrash: without the data folder it makes files/ and
    // info/ in the current directory and reports success.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(original, &inTrash)) return std::nullopt;
    if (QDir::isRelativePath(inTrash)) {
        moveNoReplace(QFileInfo(inTrash).absoluteFilePath(), original);
        return std::nullopt;
    }
    Workspace::Trashed t;
    t.original = original;
    t.inTrash = inTrash;
    t.info = trashDir(inTrash) + QStringLiteral("/info/") + QFileInfo(inTrash).fileName() +
             QStringLiteral(".trashinfo");
    if (QFileInfo::exists(t.info))
        encodePath(t.info, original);
    else
        t.info.clear();
    return t;
}

QString XdgTrash::restore(const Workspace::Trashed& file) {
    if (!QFileInfo(file.inTrash).exists() && !QFileInfo(file.inTrash).isSymLink()) return {};
    QString target = recordedPath(file);
    if (target.isEmpty()) target = file.original;
    if (target.isEmpty()) return {};
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (int n = 1; n < 10000; ++n) {
        const QString to = candidate(target, n);
        if (moveNoReplace(file.inTrash, to)) {
            if (!file.info.isEmpty()) QFile::remove(file.info);
            return to;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

#include "platform/linux/freedesktop/spectacle_folder.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

#include "platform/linux/freedesktop/ini_key_edit.h"

namespace {

Q_LOGGING_CATEGORY(lcSpectacle, "zivozorid.spectacle", QtCriticalMsg)

struct Key {
    QByteArray group;
    QByteArray key;
};
// 24.02 moved the folders into groups of their own; 23.08 added the recordings' key.
const Key kCurrent[] = {{"ImageSave", "imageSaveLocation"}, {"VideoSave", "videoSaveLocation"}};
const Key kBefore[] = {{"Save", "defaultSaveLocation"}, {"Save", "defaultVideoSaveLocation"}};

}  // namespace

SpectacleFolder::SpectacleFolder(QString configDir, QString desktop, QStringList toolDirs)
    : configDir_(std::move(configDir)),
      desktop_(std::move(desktop)),
      toolDirs_(std::move(toolDirs)) {}

QString SpectacleFolder::configPath() const {
    return configDir_ + QStringLiteral("/spectaclerc");
}

bool SpectacleFolder::present() const {
    return QFile::exists(configPath()) ||
           !QStandardPaths::findExecutable(QStringLiteral("spectacle"), toolDirs_).isEmpty();
}

bool SpectacleFolder::isDesktopTool() const {
    // XDG_CURRENT_DESKTOP is a colon-separated list, compared without case, so "KDE" or "X:kde"
    // both count.
    return desktop_.split(u':').contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

QByteArray SpectacleFolder::urlOf(const QString& folder) {
    return QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toUtf8();
}

QString SpectacleFolder::writer() const {
    for (const QString& name : {QStringLiteral("kwriteconfig6"), QStringLiteral("kwriteconfig5")}) {
        const QString path = QStandardPaths::findExecutable(name, toolDirs_);
        if (!path.isEmpty()) return path;
    }
    return {};
}

QString SpectacleFolder::writeKey(const QString& writer, const QByteArray& group,
                                  const QByteArray& key, const QByteArray& value) const {
    if (writer.isEmpty()) return IniKeyEdit::write(configPath(), group, key, value);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The writer looks up the bare file name spectaclerc under XDG_CONFIG_HOME, so pointing that
    // at configDir_ makes it edit configPath().
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(writer,
              {QStringLiteral("--file"), QStringLiteral("spectaclerc"), QStringLiteral("--group"),
               QString::fromLatin1(group), QStringLiteral("--key"), QString::fromLatin1(key),
               QString::fromUtf8(value)});
    // Both waits have no timeout, so a writer that hangs blocks this call.
    if (!run.waitForStarted(-1)) return QStringLiteral("%1 did not start").arg(writer);
    run.waitForFinished(-1);
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("%1 failed (%2): %3")
            .arg(writer)
            .arg(run.exitCode())
            .arg(QString::fromLocal8Bit(run.readAll()).trimmed());
    return {};
}

QString SpectacleFolder::setSaveFolder(const QString& folder) {
    QByteArray text;
    QFile in(configPath());
    if (in.exists() && in.open(QIODevice::ReadOnly)) text = in.readAll();
    // Which generation wrote the file decides the keys; a file of neither gets both,
    // and the generation that reads it ignores the other's.
    const bool current =
        IniKeyEdit::hasGroup(text, "ImageSave") || IniKeyEdit::hasGroup(text, "VideoSave");
    const bool before = IniKeyEdit::value(text, "Save", "defaultSaveLocation").has_value();
    QList<Key> keys;
    // ImageSave or VideoSave groups only: the current keys. defaultSaveLocation only: the older
    // keys. Both, or neither as for a missing or unreadable file: both sets.
    if (current || !before) keys += QList<Key>(std::begin(kCurrent), std::end(kCurrent));
    if (before || !current) keys += QList<Key>(std::begin(kBefore), std::end(kBefore));

    const QByteArray url = urlOf(folder);
    const QString tool = writer();
    for (const Key& k : std::as_const(keys)) {
        QString problem = writeKey(tool, k.group, k.key, url);
        // The writer's word is not enough: it reports success on some refusals.
        if (problem.isEmpty()) {
            QFile check(configPath());
            const bool written = check.open(QIODevice::ReadOnly) &&
                                 IniKeyEdit::value(check.readAll(), k.group, k.key) == url;
            if (!written) problem = QStringLiteral("%1 was not changed").arg(configPath());
        }
        if (!problem.isEmpty()) {
            qCWarning(lcSpectacle) << "Spectacle:" << problem;
            // Keys written before the failing one stay written.
            return problem;
        }
    }
    return {};
}

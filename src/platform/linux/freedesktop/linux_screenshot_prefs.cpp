#include "platform/linux/freedesktop/linux_screenshot_prefs.h"

#include <libintl.h>

#include <QDir>
#include <QStandardPaths>

namespace {
constexpr const char* kDomain = "gnome-shell";
constexpr const char* kFolderName = "Screenshots";
}  // namespace

LinuxScreenshotPrefs::LinuxScreenshotPrefs(QString picturesDir, QByteArray localeDir)
    : picturesDir_(std::move(picturesDir)), localeDir_(std::move(localeDir)) {}

QString LinuxScreenshotPrefs::translatedFolderName() const {
    if (!localeDir_.isEmpty()) bindtextdomain(kDomain, localeDir_.constData());
    bind_textdomain_codeset(kDomain, "UTF-8");
    const char* name = dgettext(kDomain, kFolderName);
    const QString text = QString::fromUtf8(name ? name : kFolderName);
    // A translation that could smuggle in a path is no folder name.
    if (text.isEmpty() || text.contains(u'/') || text == u"." || text == u"..")
        return QString::fromLatin1(kFolderName);
    return text;
}

QString LinuxScreenshotPrefs::systemDerivishotFolder() {
    QString pictures = picturesDir_;
    if (pictures.isEmpty())
        pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return QDir::cleanPath(pictures + u'/' + translatedFolderName());
}

/*
 * Builds the desktop screenshot folder path from a Pictures folder and GNOME Shell's translated
 * name for "Screenshots".
 */
#include "platform/linux/freedesktop/linux_screenshot_prefs.h"

#include <QDir>
#include <QStandardPaths>

#include "core/sources/catalogue.h"

namespace {
constexpr const char* kDomain = "gnome-shell";
constexpr const char* kFolderName = "Screenshots";
}  // namespace

LinuxScreenshotPrefs::LinuxScreenshotPrefs(QString picturesDir, QByteArray localeDir)
    : picturesDir_(std::move(picturesDir)), localeDir_(std::move(localeDir)) {}

QString LinuxScreenshotPrefs::translatedFolderName() const {
    return Catalogue::folderName(kDomain, kFolderName, localeDir_);
}

QString LinuxScreenshotPrefs::systemDerivishotFolder() {
    QString pictures = picturesDir_;
    // The Pictures folder given at construction wins, then the XDG Pictures location, then
    // ~/Pictures; cleanPath removes doubled or trailing slashes.
    if (pictures.isEmpty())
        pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return QDir::cleanPath(pictures + u'/' + translatedFolderName());
}

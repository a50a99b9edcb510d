#pragma once

#include <QString>

#include "core/settings/screenshot_prefs.h"

// The folder the desktop's own screenshot tool saves into: the XDG Pictures folder
// and the tool's "Screenshots" folder name as the desktop translates it. The tool's
// own settings are not steered from here.
class LinuxScreenshotPrefs : public ScreenshotPrefs {
  public:
    // `localeDir` overrides where the translation catalogues are looked up (tests).
    explicit LinuxScreenshotPrefs(QString picturesDir = {}, QByteArray localeDir = {});

    QString systemDerivishotFolder() override;
    QString systemType() override { return QStringLiteral("png"); }
    void setSystemFolder(const QString&) override {}
    void setSystemType(const QString&) override {}
    bool canSteer() const override { return false; }

    // GNOME Shell's name of its screenshot folder in the current locale.
    QString translatedFolderName() const;

  private:
    QString picturesDir_;
    QByteArray localeDir_;
};

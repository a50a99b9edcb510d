#pragma once

#include <QString>

#include "core/settings/screenshot_prefs.h"

// A system screenshot tool that saves into one fixed folder and cannot be steered.
class FixedPrefs : public ScreenshotPrefs {
  public:
    explicit FixedPrefs(QString folder = {}) : folder(std::move(folder)) {}

    QString systemDerivishotFolder() override { return folder; }
    QString systemType() override { return QStringLiteral("png"); }
    void setSystemFolder(const QString&) override {}
    void setSystemType(const QString&) override {}
    bool canSteer() const override { return false; }

    QString folder;
};

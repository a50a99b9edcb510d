#pragma once

#include <QString>

#include <functional>
#include <utility>

#include "core/settings/screenshot_prefs.h"

// The system's screenshot tool, saving into one folder in one format. It cannot be
// steered unless `steerable` is set; then what it is told is what it says from then
// on. Every write is reported to `told` ("setSystemFolder PATH", "setSystemType TYPE"),
// steered or not, as the program made it.
class FixedPrefs : public ScreenshotPrefs {
  public:
    explicit FixedPrefs(QString folder = {}, QString type = QStringLiteral("png"))
        : folder(std::move(folder)), type(std::move(type)) {}

    QString systemDerivishotFolder() override { return folder; }
    QString systemType() override { return type; }
    void setSystemFolder(const QString& path) override {
        if (steerable) folder = path;
        if (told) told(QStringLiteral("setSystemFolder ") + path);
    }
    void setSystemType(const QString& newType) override {
        if (steerable) type = newType;
        if (told) told(QStringLiteral("setSystemType ") + newType);
    }
    bool canSteer() const override { return steerable; }

    QString folder;
    QString type;
    bool steerable = false;
    std::function<void(const QString&)> told;
};

#pragma once

#include <QString>

// The operating system's own screenshot tool: where it saves and in which format,
// and, where the platform allows, steering it to the program's folder.
class ScreenshotPrefs {
  public:
    virtual ~ScreenshotPrefs() = default;

    // Absolute path, never empty; whether it exists plays no part.
    virtual QString systemDerivishotFolder() = 0;
    // Lower-case image format name ("png", "jpg", ...).
    virtual QString systemType() = 0;
    // Synchronous: returns once every tool it started has exited.
    virtual void setSystemFolder(const QString& path) = 0;
    virtual void setSystemType(const QString& type) = 0;
    // False where the desktop's tool cannot be steered; the settings window then
    // hides what would pretend otherwise.
    virtual bool canSteer() const = 0;
};

#pragma once

#include <QString>

// A screenshot tool of the desktop that keeps its save folder in a configuration
// the program may write, on the user's word only.
class SteerableTool {
  public:
    virtual ~SteerableTool() = default;

    // As the settings window names it: "Spectacle".
    virtual QString name() const = 0;
    // Installed, or its configuration is there.
    virtual bool present() const = 0;
    // The session's own screenshot tool, whose folder the user most likely wants moved too.
    virtual bool isDesktopTool() const = 0;
    // Points the tool's saving at `folder` (absolute). Synchronous; empty on success,
    // else a short reason, with the tool's configuration as it was.
    virtual QString setSaveFolder(const QString& folder) = 0;
};

#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/steerable_tool.h"

// Flameshot, steered through [General] savePath of ~/.config/flameshot/flameshot.ini.
// Its command line sets no save folder (`flameshot config` knows the file-name
// pattern, not the folder), so the key is rewritten alone, written as Qt's own
// settings file would hold it, which Flameshot reads again when the file changes.
class FlameshotFolder : public SteerableTool {
  public:
    // `configDir` is the XDG config folder; `toolDirs` where programs are looked for
    // (empty: PATH).
    explicit FlameshotFolder(QString configDir, QStringList toolDirs = {});

    QString name() const override { return QStringLiteral("Flameshot"); }
    bool present() const override;
    // No desktop comes with it: only what the user installed.
    bool isDesktopTool() const override { return false; }
    QString setSaveFolder(const QString& folder) override;

    QString configPath() const;
    // A text as Qt writes it into an INI file, readable by Qt 5 and 6 alike: every
    // character outside ASCII as \x escapes, quoted when it holds ',' ';' or '=' or
    // starts or ends with a blank.
    static QByteArray qtIniString(const QString& text);

  private:
    QString configDir_;
    QStringList toolDirs_;
};

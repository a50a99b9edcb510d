#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/steerable_tool.h"

// KDE's Spectacle, steered through ~/.config/spectaclerc with KDE's own writer
// (kwriteconfig6, else kwriteconfig5), or, where neither is installed, by rewriting
// the keys alone. Screenshots and recordings both follow, as the system's do.
class SpectacleFolder : public SteerableTool {
  public:
    // `configDir` is the XDG config folder; `desktop` the session's XDG_CURRENT_DESKTOP;
    // `toolDirs` where programs are looked for (empty: PATH).
    SpectacleFolder(QString configDir, QString desktop, QStringList toolDirs = {});

    QString name() const override { return QStringLiteral("Spectacle"); }
    bool present() const override;
    bool isDesktopTool() const override;
    QString setSaveFolder(const QString& folder) override;

    QString configPath() const;
    // A folder as Spectacle stores it: a percent-encoded file:// URL.
    static QByteArray urlOf(const QString& folder);

  private:
    QString writer() const;
    QString writeKey(const QString& writer, const QByteArray& group, const QByteArray& key,
                     const QByteArray& value) const;

    QString configDir_;
    QString desktop_;
    QStringList toolDirs_;
};

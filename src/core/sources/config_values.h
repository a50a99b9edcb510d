#pragma once

#include <QString>
#include <optional>

// Reading the folder values the desktop tools keep in their configuration.
namespace ConfigValues {

// An absolute local folder from a setting: a path, or where `urls`, a file:// URL
// (percent-encoded, host empty or localhost). Nullopt, with `why` set, for an empty
// value, a relative path, a leading "~" (no tool expands it), or another scheme.
std::optional<QString> localFolder(const QString& value, bool urls, QString* why);

// The folders of ~/.config/user-dirs.dirs; each empty where the file does not name it.
struct UserDirs {
    QString desktop;
    QString pictures;
    QString videos;
    QString documents;
    QString download;
    QString music;
    QString publicShare;
    QString templates;
};
UserDirs readUserDirs(const QString& configHome, const QString& home);

// "~/…" for a path under `home`, for showing.
QString shortPath(const QString& path, const QString& home);

}  // namespace ConfigValues

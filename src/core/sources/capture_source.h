#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One folder the list is made from: the settings' folder, a folder a desktop tool
// saves its captures into, or one the user added.
struct CaptureSource {
    QString id;         // stable key, e.g. "settings", "gnome-screencasts",
                        // "spectacle-images", "added:" + absolute folder
    QString tool;       // the name shown in the settings window, e.g. "GNOME 화면 녹화"
    QString folder;     // absolute, clean
    QStringList names;  // file-name wildcards the tool writes; empty: every picture and movie
    bool subfolders = false;
    QString
        origin;  // where it was found, e.g. "~/.config/spectaclerc [ImageSave] imageSaveLocation"

    friend bool operator==(const CaptureSource&, const CaptureSource&) = default;
};

namespace CaptureSources {
inline const QString kSettingsId = QStringLiteral("settings");
inline const QString kAddedPrefix = QStringLiteral("added:");
}  // namespace CaptureSources

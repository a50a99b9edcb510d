/*
 * Builds the capture sources in effect from stored settings. The settings' folder comes first,
 * then each found source whose id is not switched off, then each absolute added folder. Paths are
 * cleaned with QDir::cleanPath, and an added folder's id is the added prefix joined to its cleaned
 * path.
 */
#include "core/sources/source_list.h"

#include <QDir>

#include "core/sources/sources_log.h"

CaptureSource SourceList::settingsSource(const QString& folder, bool subfolders) {
    return {CaptureSources::kSettingsId,
            QStringLiteral("설정한 폴더"),
            QDir::cleanPath(folder),
            {},
            subfolders,
            QStringLiteral("the settings' folder")};
}

CaptureSource SourceList::addedSource(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    // A folder the user adds is theirs: what its subfolders hold is what they meant too.
    return {CaptureSources::kAddedPrefix + clean,
            QStringLiteral("추가한 폴더"),
            clean,
            {},
            true,
            QStringLiteral("a folder added in the settings")};
}

QList<CaptureSource> SourceList::inEffect(const Settings::StoredFolder& settings,
                                          const QList<CaptureSource>& found) {
    QList<CaptureSource> sources{settingsSource(settings.folder, settings.includeSubfolders)};
    for (const CaptureSource& source : found)
        if (!settings.sourcesOff.contains(source.id)) sources.append(source);
    for (const QString& folder : settings.addedFolders) {
        // A relative added folder is logged under lcSources and left out.
        if (QDir::isAbsolutePath(folder))
            sources.append(addedSource(folder));
        else
            qCWarning(lcSources).noquote() << "added folder skipped, not absolute:" << folder;
    }
    return sources;
}

QList<CaptureSource> SourceList::inEffect(const Settings& settings,
                                          const QList<CaptureSource>& found) {
    // Reads the four stored values from Settings and hands them to the overload above.
    return inEffect(Settings::StoredFolder{settings.folder(), settings.includeSubfolders(),
                                           settings.sourcesOff(), settings.addedFolders()},
                    found);
}

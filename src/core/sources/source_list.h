#pragma once

#include <QList>
#include <QString>

#include "core/settings/settings_store.h"
#include "core/sources/capture_source.h"

// The sources the list is made from, in this order: the settings' folder, the
// found ones not switched off, the folders the user added.
namespace SourceList {

QList<CaptureSource> inEffect(const Settings::StoredFolder& settings,
                              const QList<CaptureSource>& found);
QList<CaptureSource> inEffect(const Settings& settings, const QList<CaptureSource>& found);

// The source of the settings' folder, and of a folder the user added (every
// picture and movie in it and its subfolders).
CaptureSource settingsSource(const QString& folder, bool subfolders);
CaptureSource addedSource(const QString& folder);

}  // namespace SourceList

#pragma once

#include <QColor>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "core/library/shot_library.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "support/fixed_prefs.h"

class FolderWatch;

// A library as the program builds one, over a home of its own: the settings' store
// (defaults.json) and the folder of shots (shots/, made), which the system's
// screenshot tool saves into, so that the settings show it. Helpers write shots
// there and wait for what the library lists.
class LibraryFixture {
  public:
    // `watch` may be null: the library then rescans only when asked. `home` names a
    // folder to live in and leave behind, for a store that outlives the fixture; by
    // default a temporary one.
    explicit LibraryFixture(FolderWatch* watch = nullptr, const QString& home = {});

    // In the folder of shots.
    QString path(const QString& name) const { return folder + u'/' + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    bool writePicture(const QString& name, const QColor& colour = Qt::darkCyan) const;

    // Each waits up to `timeoutMs`, and says what it saw instead when it gives up.
    // Until the library lists `count` shots:
    [[nodiscard]] bool listed(qsizetype count, int timeoutMs = 10000) const;
    // Until it lists `count` shots after a rescan (as at launch when `initial`):
    [[nodiscard]] bool rescanned(qsizetype count, bool initial = true);
    // Until it has published `count` lists since it was built:
    [[nodiscard]] bool published(qsizetype count, int timeoutMs = 10000) const;

  private:
    std::unique_ptr<QTemporaryDir> ownHome_;

  public:
    const QString home;
    const QString folder;
    UserDefaults store;
    FixedPrefs system;
    Settings settings;
    Library library;
    QSignalSpy publications;
};

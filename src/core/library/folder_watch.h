#pragma once

#include <QObject>
#include <QString>

// Reports changes in one folder (with subfolders: anywhere below it, at any
// depth) in batches: the first event after a quiet spell at once, later ones
// gathered for a short latency. A folder that is missing, or goes away, is
// waited for; its appearance counts as a change.
class FolderWatch : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~FolderWatch() override = default;

    // Drops any earlier watch and watches `path`. Only events from now on count.
    // False when no watch could be made, not even for a missing folder; the
    // object then stays silent.
    virtual bool watch(const QString& path, bool subfolders) = 0;

  Q_SIGNALS:
    void changed();
};

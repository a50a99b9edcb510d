#pragma once

#include <QObject>
#include <QString>

// Reports changes anywhere below one folder, at any depth, in batches: the first
// event after a quiet spell at once, later ones gathered for a short latency.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FolderWatch() override = default;

    // Drops any earlier watch and watches `path`. Only events from now on count.
    // False when no watch could be made; the object then stays silent.
    virtual bool watch(const QString& path) = 0;

Q_SIGNALS:
    void changed();
};

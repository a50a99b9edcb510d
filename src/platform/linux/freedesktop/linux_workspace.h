#pragma once

#include "core/library/workspace.h"

// Opens through xdg-open (the desktop's MIME associations), reveals through the
// file manager's org.freedesktop.FileManager1 D-Bus service, trashes into the
// freedesktop trash.
class LinuxWorkspace : public Workspace {
  public:
    bool open(const QUrl& file) override;
    void reveal(const QList<QUrl>& files) override;
    QList<Trashed> trash(const QList<QUrl>& files) override;
    QStringList restore(const QList<Trashed>& files) override;
};

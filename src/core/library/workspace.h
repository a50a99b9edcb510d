#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// The desktop's file services that the program hands shot files to: opening a
// file with its default application, showing files in the file manager, and
// the trash. One implementation per operating system.
class Workspace {
  public:
    // Where one trashed file went, so that it can be put back.
    struct Trashed {
        QString original;  // the absolute path it had
        QString inTrash;   // the absolute path of the file inside the trash
        QString info;      // its .trashinfo file; empty where the trash keeps none
    };

    virtual ~Workspace() = default;

    // Starts the default application for the file's type; false when none could be started.
    virtual bool open(const QUrl& file) = 0;
    // Shows the files selected in the file manager, or at least their folder.
    virtual void reveal(const QList<QUrl>& files) = 0;
    // Moves each file to the trash. The files that went, in order; a file
    // that could not go stays where it was and is left out.
    virtual QList<Trashed> trash(const QList<QUrl>& files) = 0;
    // Puts trashed files back where they were; a place taken since by another
    // file is never overwritten, the file comes back under a free name beside
    // it. The paths the files have again.
    virtual QStringList restore(const QList<Trashed>& files) = 0;
};

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include "core/library/workspace.h"

class Library;
class QMimeData;
class Selection;

// What the panel does with shot files it gives out: open, reveal, copy, trash,
// and put back the last trash.
class FileActions : public QObject {
    Q_OBJECT
  public:
    FileActions(Library& library, Selection& selection, QObject* parent = nullptr);

    // The desktop services behind the actions; the platform's own unless a
    // test sets another. Not owned.
    static Workspace& workspace();
    static void setWorkspace(Workspace* workspace);

    // Each file with its default application, one after another.
    void open(const QList<QUrl>& urls);
    void reveal(const QList<QUrl>& urls);
    // The files as the clipboard takes them: one picture as itself and its URL,
    // otherwise the URLs only.
    void copy(const QList<QUrl>& urls);
    // Their paths as plain text, one a line.
    void copyPaths(const QList<QUrl>& urls);
    // Moves them to the trash, then clears the selection and rescans, whatever happened.
    void trash(const QList<QUrl>& urls);
    // Brings back the files of the last trash, if nothing was put back since.
    bool canUndo() const { return !lastTrash_.isEmpty(); }
    void undoTrash();

    // What copy() puts on the clipboard. The caller owns it.
    static QMimeData* clipboardData(const QList<QUrl>& urls);

  Q_SIGNALS:
    // `count` files went to the trash; none is no trash.
    void trashed(int count);
    // Any other action on files, putting back included: the last trash is old news.
    void acted();

  private:
    Library& library_;
    Selection& selection_;
    QList<Workspace::Trashed> lastTrash_;
};

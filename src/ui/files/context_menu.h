#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class FileActions;
class QMenu;
class QWidget;

// The context menu of a cell: open, reveal, copy and trash the files it was
// opened on.
namespace FileDrag {

// "" for fewer than two files, else " (n장)".
QString countLabel(qsizetype n);
// The menu of actions on `urls`, built now and owned by the caller.
QMenu* menu(const QList<QUrl>& urls, FileActions& actions, QWidget* parent = nullptr);

}  // namespace FileDrag

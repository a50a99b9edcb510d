#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One key of a desktop tool's INI file (KConfig's or QSettings'), changed with
// every other byte of the file kept: its lines, comments, order and line ends.
// Values are raw: the caller escapes them for the file's format.
namespace IniKeyEdit {

// `text` with `key` of `[group]` set to `value`: each line of the key in that group
// rewritten, else one line added at the group's end, else the group added at the end.
QByteArray withValue(const QByteArray& text, const QByteArray& group, const QByteArray& key,
                     const QByteArray& value);

// The value as written (the last line of the key in the group wins, as the tools read it).
std::optional<QByteArray> value(const QByteArray& text, const QByteArray& group,
                                const QByteArray& key);
bool hasGroup(const QByteArray& text, const QByteArray& group);

// Sets the key in the file at `path` (made, with its folder, when missing) through a
// copy renamed over the original, so a failure at any point leaves the original
// whole. Empty on success, else why not.
QString write(const QString& path, const QByteArray& group, const QByteArray& key,
              const QByteArray& value);

}  // namespace IniKeyEdit

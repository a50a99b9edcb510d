#pragma once

#include <optional>

#include "core/library/workspace.h"

// The freedesktop trash: the home trash under the data folder, or the
// `.Trash-UID` folder at the top of the file's own mount.
namespace XdgTrash {
// Moves one file to the trash with its .trashinfo; nothing when it stayed in place.
std::optional<Workspace::Trashed> put(const QString& path);
// Moves a trashed file back to where its .trashinfo says it was, beside an
// existing file of that name rather than over it, and drops the .trashinfo.
// The path it has again, or an empty text when it could not come back.
QString restore(const Workspace::Trashed& file);
// Moves `from` to `to`, or fails when `to` exists; never overwrites.
bool moveNoReplace(const QString& from, const QString& to);
}  // namespace XdgTrash

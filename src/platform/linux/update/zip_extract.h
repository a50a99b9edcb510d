#pragma once

#include <QString>

// Unpacks a zip archive into `folder`, refusing the whole archive (false) at the first
// entry that is not a plain file or folder, or whose name is absolute, climbs out with
// "..", or would be written through a link. What was unpacked before stays.
bool extractZip(const QString& archive, const QString& folder);

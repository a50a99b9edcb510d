#pragma once

#include <QString>
#include <QStringList>

// Reading one setting of GNOME's settings store through its command-line tool;
// nothing is ever written.
namespace GSettings {

// A string setting as `gsettings get SCHEMA KEY` prints it ('text'), unquoted.
// Empty when it is empty, not a string, or cannot be read: no gsettings in
// `path`, no such schema, no answer within two seconds.
QString stringValue(const QStringList& path, const QString& schema, const QString& key);

}  // namespace GSettings

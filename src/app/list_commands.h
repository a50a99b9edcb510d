#pragma once

#include <QStringList>

// The command-line listing of the library. Both expect a QCoreApplication, take
// the arguments after their option name and return the exit status.

// --list [--json] [--sources] [--subfolders|--no-subfolders] [FOLDER...]: the shots
// as the library would publish them (from every source, or from the FOLDERs named),
// newest first, one per line as path, tab, local date, tab and "image" or "movie";
// or a JSON array. With --sources, the sources instead: id, on or off, whether the
// folder is there, the folder and where it was found. 0, also for an empty folder
// or a stored folder that does not exist yet; 2 with a line on stderr for arguments
// it does not understand or a FOLDER that is not there. Neither command writes anything.
int runListCommand(const QStringList& args);

// --latest [--subfolders|--no-subfolders] [FOLDER...]: the newest shot's path alone;
// 1 and nothing printed when there is none.
int runLatestCommand(const QStringList& args);

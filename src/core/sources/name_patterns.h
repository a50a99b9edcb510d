#pragma once

#include <QString>

// Turns a tool's file-name template into a wildcard (fnmatch, as the scan matches
// names) that its files match, whatever their date, counter or extension.
namespace NamePatterns {

enum class Style {
    Strftime,           // Flameshot: %Y %m %d %H %M %S %F %T …
    SpectacleFormat,    // Spectacle before 24.02: %Y %M %D %H %m %S, %T the window title …
    SpectacleTemplate,  // Spectacle 24.02 and later: <yyyy> <MM> <dd> <HH> <mm> <ss> <title> …
    Ksnip,              // ksnip: $Y $M $D $T …
    Obs,                // OBS Studio: %CCYY %MM %DD %hh %mm %ss %FPS …
    Printf,             // a translated message: %s %d %t
};

struct Wildcard {
    QString name;             // for the file name itself
    bool subfolders = false;  // the template puts files in folders of its own
};

// Empty `name` when the template is empty.
Wildcard fromTemplate(const QString& pattern, Style style);

}  // namespace NamePatterns

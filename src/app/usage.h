#pragma once

#include <QByteArray>
#include <initializer_list>

class QTextStream;

// The forms of the command line and the one answer to a wrong use of them: the
// usage line on standard error and status 2.
namespace Usage {

inline constexpr int kError = 2;

// An option and what may follow it.
struct Form {
    const char* option;
    const char* operands;
};

inline constexpr Form kList{"--list",
                            "[--json] [--sources] [--subfolders|--no-subfolders] [FOLDER...]"};
inline constexpr Form kLatest{"--latest", "[--subfolders|--no-subfolders] [FOLDER...]"};
inline constexpr Form kThumbnail{"--thumbnail", "[--size N] FILE OUT.png"};
inline constexpr Form kDuration{"--duration", "FILE"};
inline constexpr Form kToggle{"--toggle", ""};
inline constexpr Form kSettings{"--settings", ""};
inline constexpr Form kVersion{"--version", ""};
inline constexpr Form kHelp{"--help", ""};

// "zivozorid --list [--json] …", as the help lists a form.
QByteArray synopsis(const Form& form);
// "usage: zivozorid " and `text`, one line.
QByteArray line(const QByteArray& text);
// The usage line of one form, or of several alternatives with no operands:
// "usage: zivozorid [--toggle | --settings]".
QByteArray line(std::initializer_list<Form> forms);

// Print the usage line of `forms` on standard error (or `err`) and return kError.
int error(std::initializer_list<Form> forms);
int error(QTextStream& err, std::initializer_list<Form> forms);

}  // namespace Usage

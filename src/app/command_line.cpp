#include "app/command_line.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "app/list_commands.h"
#include "app/media_commands.h"
#include "app/version_command.h"

namespace {

int printUsage(FILE* to);
int printHelp(const QStringList&) {
    return printUsage(stdout);
}

struct Command {
    const char* name;
    // Shown after the name in the usage text.
    const char* synopsis;
    // Null for requests the tray program itself handles (started if need be).
    int (*run)(const QStringList& args);
};

// One row per option; the usage text is made from this table.
constexpr Command kCommands[] = {
    {"--list", "[--json] [--subfolders|--no-subfolders] [FOLDER]", runListCommand},
    {"--latest", "[--subfolders|--no-subfolders] [FOLDER]", runLatestCommand},
    {"--thumbnail", "[--size N] FILE OUT.png", runThumbnailCommand},
    {"--duration", "FILE", runDurationCommand},
    {"--toggle", "", nullptr},
    {"--settings", "", nullptr},
    {"--version", "", runVersionCommand},
    {"--help", "", printHelp},
};

// Qt's own options for GUI programs (with one dash or two), which a session
// manager or a user may pass; they are left for QApplication.
constexpr const char* kQtOptionsWithValue[] = {"platform",      "platformpluginpath",
                                               "platformtheme", "plugin",
                                               "display",       "session",
                                               "name",          "title",
                                               "visual",        "style",
                                               "stylesheet",    "qwindowgeometry",
                                               "qwindowtitle",  "qwindowicon"};
constexpr const char* kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

int printUsage(FILE* to) {
    std::fputs(
        "usage: zivozorid [OPTION]\n"
        "Without an option, starts the tray program, or opens the panel of the one "
        "running.\n\n",
        to);
    for (const Command& c : kCommands)
        std::fprintf(to, "  zivozorid %s%s%s\n", c.name, *c.synopsis ? " " : "", c.synopsis);
    return to == stdout ? 0 : CommandLine::kUsageError;
}

const char* qtOptionName(const char* arg) {
    if (arg[0] != '-') return nullptr;
    return arg[1] == '-' ? arg + 2 : arg + 1;
}

bool isIn(const char* name, const auto& list) {
    for (const char* entry : list)
        if (std::strcmp(name, entry) == 0) return true;
    return false;
}

// The first argument that is none of Qt's options (with its value where it takes
// one), or 0 when there is none.
int firstForeignArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* name = qtOptionName(argv[i]);
        if (!name) return i;
        if (isIn(name, kQtOptionsWithValue)) {
            if (i + 1 >= argc) return i;
            ++i;
        } else if (!isIn(name, kQtFlags)) {
            return i;
        }
    }
    return 0;
}

}  // namespace

std::optional<int> CommandLine::run(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        if (!c.run) return std::nullopt;
        QCoreApplication app(argc, argv);
        return c.run(QCoreApplication::arguments().mid(2));
    }
    const int foreign = firstForeignArgument(argc, argv);
    if (foreign == 0) return std::nullopt;
    const char* arg = argv[foreign];
    std::fprintf(stderr,
                 arg[0] == '-' ? "zivozorid: unknown option '%s'\n"
                               : "zivozorid: unexpected argument '%s'\n",
                 arg);
    return printUsage(stderr);
}

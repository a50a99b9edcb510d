#include "app/command_line.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "app/list_commands.h"
#include "app/media_commands.h"
#include "app/usage.h"
#include "app/version_command.h"

namespace {

int printUsage(FILE* to);
int printHelp(const QStringList&) {
    return printUsage(stdout);
}

struct Command {
    Usage::Form form;
    // Null for requests the tray program itself handles (started if need be).
    int (*run)(const QStringList& args);
    // What such a request asks of the tray program.
    SingleInstance::Request request = SingleInstance::Request::Reopen;
};

// One row per option; the usage text is made from this table.
constexpr Command kCommands[] = {
    {Usage::kList, runListCommand},
    {Usage::kLatest, runLatestCommand},
    {Usage::kThumbnail, runThumbnailCommand},
    {Usage::kDuration, runDurationCommand},
    {Usage::kToggle, nullptr, SingleInstance::Request::Toggle},
    {Usage::kSettings, nullptr, SingleInstance::Request::Settings},
    {Usage::kVersion, runVersionCommand},
    {Usage::kHelp, printHelp},
};

const Command* commandNamed(const char* name) {
    for (const Command& c : kCommands)
        if (std::strcmp(name, c.form.option) == 0) return &c;
    return nullptr;
}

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
    std::fputs(Usage::line("[OPTION]").constData(), to);
    std::fputs(
        "Without an option, starts the tray program, or opens the panel of the one "
        "running.\n\n",
        to);
    for (const Command& c : kCommands)
        std::fprintf(to, "  %s\n", Usage::synopsis(c.form).constData());
    return to == stdout ? 0 : Usage::kError;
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
    if (const Command* c = commandNamed(argv[1])) {
        if (!c->run) return std::nullopt;
        QCoreApplication app(argc, argv);
        return c->run(QCoreApplication::arguments().mid(2));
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

std::optional<SingleInstance::Request> CommandLine::trayRequest(const QStringList& arguments) {
    if (arguments.isEmpty()) return SingleInstance::Request::Reopen;
    if (arguments.size() > 1) return std::nullopt;
    const Command* c = commandNamed(arguments.first().toLocal8Bit().constData());
    if (!c || c->run) return std::nullopt;
    return c->request;
}

#include "app/media_commands.h"

#include <QLoggingCategory>
#include <QTextStream>
#include <cstdio>

#include "app/media_cli.h"

namespace {

// Qt's image readers warn about damaged files on stderr; a command line prints
// its result and nothing else.
void quietDecoders() {
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.gui.imageio*=false\ndefault.warning=false"));
}

}  // namespace

int runThumbnailCommand(const QStringList& args) {
    quietDecoders();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return MediaCli::thumbnail(args, out, err);
}

int runDurationCommand(const QStringList& args) {
    quietDecoders();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return MediaCli::duration(args, out, err);
}

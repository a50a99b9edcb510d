/*
 * Writes a one-screen layout into a temporary folder and points the offscreen platform at it
 * before the application is built, then runs the test inside.
 */
#include "support/offscreen_screen.h"

#include <QFile>
#include <QTemporaryDir>

int execOnOneScreen(int argc, char** argv, const std::function<int(int, char**)>& run) {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(
        R"({"screens":[{"name":"main","x":0,"y":0,"width":1440,"height":900,"logicalDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    QApplication app(argc, argv);
    return run(argc, argv);
}

// Writes the sample screenshots of the README's pictures into a folder, named and
// dated as a desktop's screenshot tool leaves them (newest first, over the last
// days), and the desktop background they are shown over.
//   sample_screens FOLDER BACKGROUND.png WIDTHxHEIGHT BAR_HEIGHT
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>
#include <cstdio>

#include "desktop.h"
#include "scenes.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QStringList screen = args.value(2).split('x');
    if (args.size() != 4 || screen.size() != 2) {
        std::fprintf(stderr,
                     "usage: sample_screens FOLDER BACKGROUND.png WIDTHxHEIGHT BAR_HEIGHT\n");
        return 2;
    }
    const QDir folder(args[0]);
    if (!folder.mkpath(QStringLiteral("."))) return 1;
    const QDateTime now = QDateTime::currentDateTime();

    // Taken a few minutes to a few days ago, more often lately.
    const QList<int> minutesAgo{3, 21, 48, 95, 170, 260, 410, 720, 1300, 1900, 2950, 4100};
    const QList<Scene> all = scenes();
    for (int i = 0; i < all.size(); ++i) {
        const QDateTime taken = now.addSecs(-60LL * minutesAgo.value(i, 5000 + i * 600) - 17 * i);
        const QString path =
            folder.filePath(QStringLiteral("스크린샷 %1.png")
                                .arg(taken.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
        QImageWriter writer(path);
        if (!writer.write(all[i].draw())) {
            std::fprintf(stderr, "sample_screens: %s: %s\n", qPrintable(path),
                         qPrintable(writer.errorString()));
            return 1;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(taken, QFileDevice::FileModificationTime))
            return 1;
        QTextStream(stdout) << all[i].name << '\t' << path << '\n';
    }
    const QImage background =
        desktopBackground(QSize(screen[0].toInt(), screen[1].toInt()), args[3].toInt(), now);
    if (!background.save(args[1])) return 1;
    return 0;
}

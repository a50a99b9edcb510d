// How long "종료" takes: the real program, started on the offscreen platform (no
// tray, so it shows its panel) over a folder of large screenshots, is told to quit
// (SIGTERM takes the same path as the menu item) while it is still making
// previews, and again once it has gone quiet. Prints the time from the request
// to the end of the process.
//
//   build/release/bench/bench_quit [PROGRAM]     (default: ../zivozorid beside it)
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 12;
constexpr int kNamesEach = 15;  // hard links: many files, few bytes on disk
constexpr int kRuns = 5;

// Large noisy pictures decode slowly, as big screenshots of photos do.
void makeFolder(const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < kPictures; ++i) {
        QImage image(2880, 1800, QImage::Format_RGB32);
        QRandomGenerator random(quint32(i + 1));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) line[x] = random.generate() | 0xff000000u;
        }
        const QString first = QStringLiteral("%1/shot %2-0.png").arg(folder).arg(i);
        image.save(first);
        for (int k = 1; k < kNamesEach; ++k) {
            const QByteArray to =
                QFile::encodeName(QStringLiteral("%1/shot %2-%3.png").arg(folder).arg(i).arg(k));
            ::link(QFile::encodeName(first).constData(), to.constData());
        }
    }
}

// Starts the program, waits `settleMs`, asks it to quit and returns how long it took.
double quitTime(const QString& program, const QString& folder, const QString& home, int settleMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir(home).removeRecursively();
    QDir().mkpath(home + QStringLiteral("/.config/zivozorid"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(home + QStringLiteral("/.config/zivozorid/defaults.json"));
    if (!settings.open(QIODevice::WriteOnly)) return -1;
    settings.write(QStringLiteral("{ \"folder\": \"%1\" }\n").arg(folder).toUtf8());
    settings.close();

    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(program, {});
    if (!app.waitForStarted(30000)) return -1;
    QThread::msleep(ulong(settleMs));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(60000)) return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-38s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../zivozorid");
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "no program at %s\n", qPrintable(program));
        return 2;
    }
    QTemporaryDir dir;
    std::printf("making %d pictures of 2880x1800 under %d names each...\n", kPictures, kNamesEach);
    const QString folder = dir.filePath(QStringLiteral("shots"));
    makeFolder(folder);
    const QString home = dir.filePath(QStringLiteral("home"));

    std::vector<double> busy, quiet;
    for (int i = 0; i < kRuns; ++i) {
        busy.push_back(quitTime(program, folder, home, 1500));
        quiet.push_back(quitTime(program, folder, home, 12000));
    }
    if (std::count(busy.begin(), busy.end(), -1.0) ||
        std::count(quiet.begin(), quiet.end(), -1.0)) {
        std::fprintf(stderr, "a run did not start or did not end\n");
        return 1;
    }
    report("quit while previews are being made", busy);
    report("quit once quiet (12 s after start)", quiet);
    return 0;
}

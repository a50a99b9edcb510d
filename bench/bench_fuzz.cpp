// The long fuzz run: thousands of broken files from the tests' corpus maker, each
// through Thumbs and Durations in a child process with a deadline, so that a
// crash or a hang is counted and the run goes on. Prints what it tried and what
// failed, by format and by mutation.
//
//   bench_fuzz [--seed N] [--count N] [--deadline SECONDS] [--keep DIR]
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <thread>

#include "core/media/decode_limit.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "support/fuzz_corpus.h"

namespace {

// Child: reads file paths, one a line, and answers "ok" for each, or ends the
// process when one takes longer than the deadline.
int child(const QString& list, int deadlineSeconds) {
    QFile in(list);
    if (!in.open(QIODevice::ReadOnly)) return 2;
    const QList<QByteArray> paths = in.readAll().split('\n');
    for (const QByteArray& path : paths) {
        if (path.isEmpty()) continue;
        std::atomic<bool> done{false};
        std::thread watchdog([&done, deadlineSeconds] {
            for (int ms = 0; ms < deadlineSeconds * 1000 && !done; ms += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                std::fputs("hang\n", stdout);
                std::fflush(stdout);
                _exit(3);
            }
        });
        const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(path));
        const QImage image = Thumbs::make(url);
        const QString duration = Durations::read(url);
        done = true;
        watchdog.join();
        std::printf("ok %d %s\n", image.isNull() ? 0 : 1, qPrintable(duration));
        std::fflush(stdout);
    }
    return 0;
}

struct Tally {
    int tried = 0, previews = 0, crashes = 0, hangs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DecodeLimit::install();
    const QStringList args = app.arguments();
    const auto option = [&args](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int deadline = option("--deadline", "30").toInt();
    if (args.contains("--child")) return child(option("--child", ""), deadline);

    const quint32 seed = option("--seed", "1").toUInt();
    const int count = option("--count", "3000").toInt();
    QTemporaryDir tmp;
    const QString dir = option("--keep", tmp.path());
    QDir().mkpath(dir);
    QString error;
    const QStringList seeds = FuzzCorpus::makeSeeds(dir, &error);
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "cannot make the seeds: %s\n", qPrintable(error));
        return 1;
    }
    const QList<FuzzCorpus::Case> cases = FuzzCorpus::make(seeds, seed, count, dir);
    std::printf("seed %u: %lld files from %lld seeds, deadline %d s a file\n", seed,
                qlonglong(cases.size()), qlonglong(seeds.size()), deadline);

    QMap<QString, Tally> byFormat, byMutation;
    QStringList failures;
    QElapsedTimer clock;
    clock.start();
    qsizetype next = 0;
    while (next < cases.size()) {
        // One child for as many files as it gets through; a crash or a hang
        // ends it, that file is counted, and the next child starts after it.
        const QString list = dir + "/list.txt";
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        for (qsizetype i = next; i < cases.size(); ++i) out.write(cases[i].path.toUtf8() + '\n');
        out.close();
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(app.applicationFilePath(),
                      {"--child", list, "--deadline", QString::number(deadline)});
        process.waitForFinished(-1);
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (next >= cases.size()) break;
            const FuzzCorpus::Case& c = cases[next];
            if (line.startsWith("ok ")) {
                for (Tally* t : {&byFormat[c.format], &byMutation[c.mutation]}) {
                    ++t->tried;
                    t->previews += line.at(3) == '1';
                }
                ++next;
            } else if (line == "hang") {
                for (Tally* t : {&byFormat[c.format], &byMutation[c.mutation]})
                    ++t->tried, ++t->hangs;
                failures << "hang  " + c.path;
                ++next;
                break;
            }
        }
        if (process.exitStatus() == QProcess::CrashExit ||
            (process.exitCode() != 0 && process.exitCode() != 3)) {
            if (next >= cases.size()) break;
            const FuzzCorpus::Case& c = cases[next];
            for (Tally* t : {&byFormat[c.format], &byMutation[c.mutation]})
                ++t->tried, ++t->crashes;
            failures << "crash " + c.path + ": " +
                            QString::fromUtf8(process.readAllStandardError().right(2000));
            ++next;
        }
    }

    const auto table = [](const char* title, const QMap<QString, Tally>& rows) {
        std::printf("\n%-10s %7s %9s %8s %6s\n", title, "tried", "previews", "crashes", "hangs");
        Tally all;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const Tally& t = it.value();
            std::printf("%-10s %7d %9d %8d %6d\n", qPrintable(it.key()), t.tried, t.previews,
                        t.crashes, t.hangs);
            all.tried += t.tried, all.previews += t.previews, all.crashes += t.crashes,
                all.hangs += t.hangs;
        }
        std::printf("%-10s %7d %9d %8d %6d\n", "all", all.tried, all.previews, all.crashes,
                    all.hangs);
    };
    table("format", byFormat);
    table("mutation", byMutation);
    std::printf("\n%lld ms in all\n", qlonglong(clock.elapsed()));
    for (const QString& failure : failures) std::printf("%s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}

// Times Scan::scan over generated folders of 10,000 and 100,000 entries beside
// `find FOLDER -printf '%T@ %p\n' | sort -rn | head -600` on the same folder.
// Target: the scan takes at most half the pipeline's time on 100,000 files.
// Then three sources of 33,000 entries each, scanned as the library scans its
// sources, against the one folder of 100,000 scanned the same way.
// Target: the three take at most 1.2 times the one folder's time.
//
// usage: bench_scan [SCRATCH_PARENT] [RUNS]   (default: the system temporary folder, 7 runs)

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/library/scan.h"

namespace {

// A folder like a busy screenshot folder: mostly images and movies, some other
// files, hidden files, and part of it in subfolders two levels deep, one hidden.
bool generate(const QString& root, int count) {
    static const char* const kinds[] = {"png",  "png", "png", "jpg", "mov", "mp4",
                                        "heic", "PNG", "txt", "zip", "",    "webp"};
    const QByteArray base = QFile::encodeName(root);
    std::vector<QByteArray> folders{base};
    for (int i = 0; i < 40; ++i) {
        const QByteArray sub = base + "/sub" + QByteArray::number(i);
        folders.push_back(sub);
        folders.push_back(sub + "/inner");
    }
    folders.push_back(base + "/.hidden");
    for (size_t i = 1; i < folders.size(); ++i)
        if (mkdir(folders[i].constData(), 0755) != 0) return false;
    for (int i = 0; i < count; ++i) {
        // Seven in ten at the top, the rest spread over the subfolders.
        const QByteArray& folder =
            (i % 10 < 7) ? folders[0] : folders[1 + size_t(i) % (folders.size() - 1)];
        const char* ext = kinds[i % std::size(kinds)];
        QByteArray name = folder + ((i % 20 == 0) ? "/.h" : "/Derivishot ") + QByteArray::number(i);
        if (*ext) name += QByteArray(".") + ext;
        const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        close(fd);
    }
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timeSources(const QList<Scan::Source>& sources, int runs, int& listed) {
    std::vector<double> times;
    Scan::scan(sources, 600);  // warm the caches
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        listed = int(Scan::scan(sources, 600).size());
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

double timeScan(const QString& folder, int runs, int& listed) {
    std::vector<double> times;
    Scan::scan(folder, {true, 600, nullptr});  // warm the caches
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        listed = int(Scan::scan(folder, {true, 600, nullptr}).size());
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

// The folder goes in as a positional parameter, never into the command text.
double timeFind(const QString& folder, int runs, int& lines) {
    const QStringList args{"-c", "find \"$1\" -printf '%T@ %p\\n' | sort -rn | head -600", "bench",
                           folder};
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start("bash", args);
        p.waitForFinished(-1);
        const QByteArray out = p.readAllStandardOutput();
        const double s = double(t.nsecsElapsed()) / 1e9;
        lines = int(out.count('\n'));
        if (i > 0) times.push_back(s);  // the first run warms
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString parent = args.value(1, QDir::tempPath());
    const int runs = std::max(1, args.value(2, "7").toInt());

    struct statfs fs {};
    statfs(QFile::encodeName(parent).constData(), &fs);
    std::printf("scratch folder under %s (filesystem magic 0x%lx%s), %d timed runs each, medians\n",
                qPrintable(parent), long(fs.f_type), fs.f_type == 0xEF53 ? ", ext4" : "", runs);

    for (const int count : {10000, 100000}) {
        QTemporaryDir dir(parent + "/bench_scan-XXXXXX");
        if (!dir.isValid() || !generate(dir.path(), count)) {
            std::fprintf(stderr, "cannot make the folder under %s\n", qPrintable(parent));
            return 1;
        }
        int listed = 0, lines = 0;
        const double scan = timeScan(dir.path(), runs, listed);
        const double find = timeFind(dir.path(), runs, lines);
        std::printf(
            "%6d files: Scan::scan %8.1f ms (%9.0f files/s, %d listed) | find|sort|head %8.1f ms "
            "(%d lines) | ratio %.2f (target <= 0.50 at 100000)\n",
            count, scan * 1e3, count / scan, listed, find * 1e3, lines, scan / find);
        std::fflush(stdout);
    }

    // Three sources against one folder, the same number of files in all.
    QTemporaryDir one(parent + "/bench_scan-XXXXXX");
    if (!one.isValid() || !generate(one.path(), 100000)) return 1;
    std::vector<std::unique_ptr<QTemporaryDir>> three;
    QList<Scan::Source> sources;
    for (int i = 0; i < 3; ++i) {
        three.push_back(std::make_unique<QTemporaryDir>(parent + "/bench_scan-XXXXXX"));
        if (!three.back()->isValid() || !generate(three.back()->path(), 33000)) return 1;
        sources.append({three.back()->path(), true, {}});
    }
    int listedOne = 0, listedThree = 0;
    const double single = timeSources({{one.path(), true, {}}}, runs, listedOne);
    const double several = timeSources(sources, runs, listedThree);
    std::printf(
        "sources: 1 x 100000 files %8.1f ms (%d listed) | 3 x 33000 files %8.1f ms (%d listed) | "
        "ratio %.2f (target <= 1.20)\n",
        single * 1e3, listedOne, several * 1e3, listedThree, several / single);
    return 0;
}

// Text recognition figures: seconds and words found per screenshot at the sizes
// it may be recognised at, the CPU it takes, the recogniser's peak memory, and
// what the search costs over a full list of recognised pictures.
//
//   bench_text [--runs N]
//   bench_text --file PATH      (the words found in one picture, and the time)
//
// Build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting. Prints
// figures; checks nothing. The pictures are painted here (support/text_picture).
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>

#include "core/library/shot_filter.h"
#include "core/library/shot_library.h"
#include "core/media/decode_limit.h"
#include "core/media/image_preview.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "core/text/text_indexer.h"
#include "core/text/text_recognizer.h"
#include "platform/platform.h"
#include "support/fixed_prefs.h"
#include "support/text_picture.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// One frame of the panel's grid, as the main thread paints it: a viewport of
// thumbnails drawn scaled, with the event loop turned once, as while scrolling.
struct Frames {
    std::vector<double> ms;
    void run(const QImage& thumb, int count) {
        QImage viewport(440 * 2, 600 * 2, QImage::Format_ARGB32_Premultiplied);
        for (int f = 0; f < count; ++f) {
            QElapsedTimer t;
            t.start();
            QPainter painter(&viewport);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            viewport.fill(Qt::white);
            for (int cell = 0; cell < 15; ++cell)
                painter.drawImage(QRect((cell % 3) * 290 + 10, (cell / 3) * 230 + f % 40, 270, 170),
                                  thumb);
            painter.end();
            QCoreApplication::processEvents();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    void print(const char* when) const {
        std::printf("  %-28s median %.2f ms, 95th %.2f ms, max %.2f ms\n", when, median(ms),
                    percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    DecodeLimit::install();
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());

    const long before = peakKiB();
    TextRecognizer recognizer;
    QString why;
    if (!recognizer.open(&why)) {
        std::printf("recogniser cannot open: %s\n", qPrintable(why));
        return 1;
    }
    const long opened = peakKiB();
    if (const qsizetype i = args.indexOf(QStringLiteral("--file")); i > 0 && i + 1 < args.size()) {
        QElapsedTimer wall;
        wall.start();
        const TextRecognizer::Result result = recognizer.recognizeFile(args[i + 1]);
        std::printf("%.2f s: %s\n", double(wall.nsecsElapsed()) / 1e9, qPrintable(result.text));
        return 0;
    }
    std::printf("peak memory: %ld MiB before, %ld MiB with the trained data loaded\n",
                before / 1024, opened / 1024);

    QTemporaryDir dir;
    struct Case {
        QSize size;
        double scale;
        int side;
    };
    const Case cases[] = {{{2880, 1800}, 2, 2880},
                          {{2880, 1800}, 2, 2048},
                          {{2880, 1800}, 2, 1800},
                          {{2880, 1800}, 2, 1440},
                          {{1440, 900}, 1, 1440}};
    std::printf("%-11s %-6s %8s %8s %8s %s\n", "picture", "side", "wall s", "cpu s", "cores",
                "words found");
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(c.size.width()));
        TextPicture::make(c.size, c.scale).save(path);
        std::vector<double> walls, cpus;
        int found = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer wall;
            wall.start();
            const double cpu0 = cpuSeconds();
            // What recognizeFile does, with the side under test in place of kMaxSide.
            const QImage image = ImagePreview::read(path, c.side);
            const TextRecognizer::Result result = recognizer.recognize(image);
            walls.push_back(double(wall.nsecsElapsed()) / 1e9);
            cpus.push_back(cpuSeconds() - cpu0);
            found = TextPicture::wordsFound(result.text);
        }
        const double w = median(walls), cpu = median(cpus);
        std::printf("%4dx%-6d %-6d %8.2f %8.2f %8.2f %d / %d\n", c.size.width(), c.size.height(),
                    c.side, w, cpu, cpu / w, found, TextPicture::wordCount());
    }
    std::printf("peak memory of the process after recognising: %ld MiB\n", peakKiB() / 1024);

    // The search as the browser runs it: per shot, its name and its words.
    const QImage sample = TextPicture::make({1440, 900}, 1);
    const QString words = recognizer.recognize(sample).text;
    QHash<QString, QString> texts;
    std::vector<QUrl> urls;
    for (int i = 0; i < 600; ++i) {
        const QString path = QStringLiteral("/home/u/Pictures/Screenshots/스크린샷 %1.png").arg(i);
        urls.push_back(QUrl::fromLocalFile(path));
        // Long pages: several times the fixture's text, different per entry.
        texts.insert(path, (words + QStringLiteral(" %1 ").arg(i))
                               .repeated(4)
                               .normalized(QString::NormalizationForm_C));
    }
    std::printf("search over 600 entries of %lld characters each:\n",
                static_cast<long long>(texts.begin()->size()));
    for (const QString& typed :
         {QStringLiteral("invoice"), QStringLiteral("결제"), QStringLiteral("nothing like it")}) {
        std::vector<double> times;
        int hits = 0;
        for (int run = 0; run < 21; ++run) {
            QElapsedTimer t;
            t.start();
            hits = 0;
            const QString q = ShotFilter::query(typed);
            for (const QUrl& url : urls) {
                const QString name = url.fileName().section(u'.', 0, 0);
                if (ShotFilter::matches(q, name, texts.value(url.toLocalFile()))) ++hits;
            }
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("  \"%s\": %.2f ms (median of 21), %d matches\n", qPrintable(typed),
                    median(times), hits);
    }

    // The grid's frames with the reader idle, then while it reads a folder.
    {
        const QString folder = dir.filePath(QStringLiteral("shots"));
        QDir().mkpath(folder);
        for (int i = 0; i < 8; ++i)
            TextPicture::make({2880, 1800}, 2, 3)
                .save(QStringLiteral("%1/%2.png").arg(folder).arg(i));
        UserDefaults d(dir.filePath(QStringLiteral("defaults.json")));
        FixedPrefs prefs(folder);
        Settings settings(d, prefs);
        Library library(settings, nullptr);
        library.rescan(true);
        while (library.shots().size() < 8) QCoreApplication::processEvents();
        TextIndexer indexer(
            library, settings,
            {dir.filePath(QStringLiteral("texts.sqlite")), TextRecognizer::dataDirectory(),
             &Platform::lowerThreadPriority, &Platform::threadPriorityRaiser});
        const QImage thumb = TextPicture::make({1440, 900}, 1).scaled(540, 340);
        // Rounds alternate between the reader held (as while recording) and reading,
        // so that the load of the rest of the machine falls on both alike.
        settings.setSearchText(true);
        while (!indexer.reading()) QCoreApplication::processEvents();
        Frames held, reading;
        double readingCpu = 0, readingWall = 0;
        for (int round = 0; round < 6; ++round) {
            indexer.setRecording(true);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 200) QCoreApplication::processEvents();
            held.run(thumb, 100);
            indexer.setRecording(false);
            const double cpu0 = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            reading.run(thumb, 100);
            readingCpu += cpuSeconds() - cpu0;
            readingWall += double(wall.nsecsElapsed()) / 1e9;
        }
        std::printf("grid frames (15 thumbnails, 2x density), 600 frames each:\n");
        held.print("reader held:");
        reading.print("reader reading:");
        std::printf("  (process CPU while reading: %.2f cores; pictures read: %d)\n",
                    readingCpu / readingWall, indexer.done());
        settings.setSearchText(false);
    }
    return 0;
}

// The panel after a launch, with 600 screenshots of 2880 x 1800 in the folder:
//  - launch to ready, the panel built ahead as launching does, and click to a
//    full first viewport (every cell in view holding its picture): today's design
//    (no thumbnail on disk, every decode into fresh memory), no disk cache but
//    decodes into kept buffers, cold (none on disk yet), warm on disk (a
//    restart), warm in memory (shown again);
//  - one picture at a time: decoded into fresh memory or into a kept buffer, and
//    thumbnails read for a small and a larger cell;
//  - a jump and a fast scroll from the top to the end of the 600: time until the
//    cells in view hold their pictures, first come first served with nothing taken
//    back (today) against newest first with cells out of view taking theirs back;
//  - idle wakeups per second with the panel hidden, and resident memory.
// Each phase is a process of its own, so memory caches start empty as after a
// restart. Targets: warm on disk at most 150 ms to a full viewport of 20 cells;
// cold no slower than today; 0 wakeups a second; at most 60 MiB a minute after
// the panel was hidden.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_launch [--quick]
// (--quick leaves out the two idle minutes.)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "core/library/file_stamp.h"
#include "core/library/selection.h"
#include "core/library/shot_library.h"
#include "core/media/decode_buffers.h"
#include "core/media/decode_limit.h"
#include "core/media/image_preview.h"
#include "core/media/preview_size.h"
#include "core/previews/thumbnail_store.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "support/fixed_prefs.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"
#include "ui/panel/browser_view.h"
#include "ui/tray/app_delegate.h"

namespace {

constexpr int kShots = 600;
constexpr int kDistinct = 30;

// Screenshot-like pictures (flat areas, bars, lines of "text"); 30 distinct ones,
// each under 20 names (hard links), kept between runs.
QString ensureShots() {
    const QString folder = QDir::tempPath() + QStringLiteral("/zz-bench-2880-v2");
    QDir().mkpath(folder);
    if (QDir(folder).entryList(QDir::Files).size() == kShots) return folder;
    std::printf("making %d screenshots of 2880 x 1800 (kept in %s)...\n", kShots,
                qPrintable(folder));
    for (int d = 0; d < kDistinct; ++d) {
        // About as heavy to decode as a real one: smooth areas, text, and a photo.
        QImage image(2880, 1800, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 2880, 1800);
        g.setColorAt(0, QColor::fromHsv((d * 37) % 360, 60, 245));
        g.setColorAt(1, QColor::fromHsv((d * 37 + 90) % 360, 90, 160));
        p.fillRect(image.rect(), g);
        p.fillRect(0, 0, 2880, 70, QColor(50, 50, 55));
        p.fillRect(0, 70, 420, 1730, QColor(225, 228, 232));
        QFont font;
        font.setPixelSize(26);
        p.setFont(font);
        for (int line = 0; line < 40; ++line)
            p.drawText(480, 160 + line * 40,
                       QStringLiteral("%1 The quick brown fox jumps over the lazy dog %2 — %3")
                           .arg(d)
                           .arg(line * 7919 % 1000)
                           .arg(QString(line % 9 + 3, QChar('x' + line % 3))));
        p.end();
        quint32 seed = 2463534242u + d;
        for (int y = 900; y < 1600; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 1700; x < 2700; ++x) {
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                row[x] =
                    qRgb(x / 11 + (seed & 31), y / 7 + (seed >> 8 & 31), 90 + (seed >> 16 & 63));
            }
        }
        const QString first =
            QStringLiteral("%1/shot %2.png").arg(folder).arg(d, 3, 10, QChar('0'));
        image.save(first);
        for (int i = d + kDistinct; i < kShots; i += kDistinct) {
            const QString name =
                QStringLiteral("%1/shot %2.png").arg(folder).arg(i, 3, 10, QChar('0'));
            ::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData());
        }
    }
    return folder;
}

template <typename F>
bool waitFor(F done, int ms) {
    return bench::waitFor(done, ms, 2);
}

using bench::residentKiB;

// Context switches of every thread of this process so far, also of threads that
// have ended: each is a wakeup.
long long wakeups() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

struct Panel {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FixedPrefs prefs;
    Settings settings{defaults, prefs};
    Library library{settings, nullptr};
    Selection selection;
    BrowserView* view = nullptr;
    AppDelegate delegate{library, settings, defaults, [this](AppDelegate&) -> QWidget* {
                             view = new BrowserView(
                                 library, settings, selection, defaults, [] {}, [] {});
                             return view;
                         }};

    explicit Panel(const QString& folder) : prefs(folder) {
        settings.setColumns(4);
        delegate.iconGeometry = [] { return QRect(600, 0, 24, 24); };
    }

    ShotGrid* grid() const { return view->grid(); }

    QList<int> rowsInView() const {
        QList<int> rows;
        ShotGrid* g = grid();
        const QRect area = g->viewport()->rect();
        for (int row = 0; row < g->shots().rowCount(); ++row)
            if (g->visualRect(g->shots().index(row)).intersects(area)) rows << row;
        return rows;
    }
    bool viewFull() const {
        const QList<int> rows = rowsInView();
        if (rows.isEmpty()) return false;
        for (int row : rows)
            if (!grid()->pictures().hasPicture(grid()->shots().shot(row).url)) return false;
        return true;
    }
    double firstPaintMs = -1;
    // Click to a full first viewport, in ms; firstPaintMs is set to the click to
    // the panel's first paint (with whatever cells have by then).
    double open() {
        QElapsedTimer t;
        t.start();
        delegate.toggle();
        firstPaintMs = -1;
        if (!waitFor(
                [&] {
                    if (firstPaintMs < 0 && view && view->isVisible())
                        firstPaintMs = t.nsecsElapsed() / 1e6;
                    return view && view->isVisible() && viewFull();
                },
                120000))
            return -1;
        return t.nsecsElapsed() / 1e6;
    }
    void hide() {
        delegate.hidePanel();
        waitFor([&] { return !delegate.panel()->isVisible(); }, 5000);
        // Past the re-open guard.
        QElapsedTimer t;
        t.start();
        waitFor([&] { return t.elapsed() > 450; }, 2000);
    }
};

void line(const char* what, double ms) {
    std::printf("  %-58s %8.1f ms\n", what, ms);
}

// One phase in this process; prints its figures.
int phase(const QString& name, const QString& folder, const QString& cache, bool quick) {
    DecodeLimit::install();  // as the program does at start
    if (name == u"today") {
        // Today's design: every decode into fresh memory, blocks of a MiB and up
        // mapped on their own and everything freed handed back at once.
        DecodeBuffers::setKept(0);
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
    }
    const bool disk = name != u"today" && name != u"nodisk" && !name.startsWith(u"jump");
    Thumbs::setDiskCache(disk ? cache : QString());
    const bool today = name.startsWith(u"jump-today");
    Thumbs::setNewestFirst(!today);
    Panel panel(folder);
    panel.library.rescan(true);
    waitFor([&] { return panel.library.shots().size() == kShots; }, 60000);
    std::printf("READY\n");
    std::fflush(stdout);
    if (name != u"decode") {
        // As launching does, a moment after the tray icon is up.
        QElapsedTimer t;
        t.start();
        panel.delegate.preparePanel();
        line("panel built ahead, hidden (at launch, before any click)", t.nsecsElapsed() / 1e6);
    }

    if (name == u"decode") {
        // One picture at a time on this thread: a preview decoded into fresh memory
        // (as every decode was before), into a kept buffer (as the workers now do),
        // one made through the disk cache's size, and reads of our own thumbnails
        // for a cell of 135 pixels and of 400.
        const ThumbnailStore store(cache);
        std::vector<double> fresh, kept, large, small, medium;
        QImage scratch;
        for (int i = 0; i < kDistinct; ++i) {
            const QString path = panel.library.shots().at(i).url.toLocalFile();
            QElapsedTimer t;
            t.start();
            const QImage a = ImagePreview::read(path, 600);
            fresh.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const QImage b = ImagePreview::read(path, 600, &scratch);
            kept.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const QImage c = PreviewSize::fitted(ImagePreview::read(path, 1024, &scratch), 600);
            large.push_back(t.nsecsElapsed() / 1e6);
            for (auto [need, out] : {std::pair{135, &small}, std::pair{400, &medium}}) {
                t.restart();
                const QImage d = store.find(path, FileStamp::of(path), need, [] { return 2880; });
                out->push_back(d.isNull() ? -1 : t.nsecsElapsed() / 1e6);
            }
        }
        for (auto* v : {&fresh, &kept, &large, &small, &medium}) std::sort(v->begin(), v->end());
        const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
        line("one preview, fresh memory (decode, scale to 600)", median(fresh));
        line("one preview, kept buffer (decode, scale to 600)", median(kept));
        line("one preview, cold (kept buffer, scale to 1024, then 600)", median(large));
        line("one thumbnail read for a cell of 135 px", median(small));
        line("one thumbnail read for a cell of 400 px", median(medium));
        return 0;
    }

    if (name == u"today" || name == u"nodisk" || name.startsWith(u"cold") || name == u"disk") {
        const double first = panel.open();
        std::printf("  (%lld cells in view, %lld columns; panel shown after %.1f ms)\n",
                    (long long)panel.rowsInView().size(), (long long)panel.grid()->laidOutColumns(),
                    panel.firstPaintMs);
        line(name == u"today"    ? "click to full first viewport, today's design"
             : name == u"nodisk" ? "click to full first viewport, no disk cache, kept buffers"
             : name != u"disk"   ? "click to full first viewport, cold (nothing on disk)"
                                 : "click to full first viewport, warm on disk (restart)",
             first);
        if (name == u"disk") {
            panel.hide();
            line("click to full first viewport, warm in memory", panel.open());
        }
        if (name == u"today" || name == u"nodisk" || name == u"cold") return 0;
        // Every shot shown once: cold, this fills the disk cache for the restart.
        QScrollBar* bar = panel.grid()->verticalScrollBar();
        for (int y = 0; y <= bar->maximum(); y += bar->pageStep()) {
            bar->setValue(y);
            panel.grid()->viewport()->repaint();
            waitFor([&] { return panel.viewFull(); }, 120000);
        }
        Thumbs::waitForDiskWrites();
        if (name == u"cold-fill") return 0;
        std::printf("  %-58s %8.1f MiB\n", "resident after showing all 600 previews once",
                    residentKiB() / 1024.0);
        if (quick) return 0;
        panel.hide();
        long long before = wakeups();
        // Blocked in the event loop, as the program idles; a timer of the
        // benchmark's own ends it (one wakeup a minute).
        const auto idleFor = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        idleFor(60000);
        const double firstMinute = (wakeups() - before) / 60.0;
        std::printf("  %-58s %8.1f MiB\n", "resident a minute after the panel was hidden",
                    residentKiB() / 1024.0);
        before = wakeups();
        idleFor(60000);
        std::printf("  %-58s %8.2f /s\n", "wakeups, first minute hidden (one-off releases)",
                    firstMinute);
        std::printf("  %-58s %8.2f /s\n", "wakeups, second minute hidden",
                    (wakeups() - before) / 60.0);
        return 0;
    }

    // Jumps: to a full first viewport, then to the end of the list.
    panel.open();
    QScrollBar* bar = panel.grid()->verticalScrollBar();
    QObject holder;
    const auto holdInView = [&] {
        // Today's cells kept every request they made until it was served.
        if (!today) return;
        for (int row : panel.rowsInView())
            Thumbs::load(panel.library.shots().at(row).url, &holder, [](const QImage&) {});
    };
    QElapsedTimer t;
    t.start();
    if (name.endsWith(u"scroll")) {
        // A fast scroll: a page a frame, every row passing through the view.
        for (int y = 0; y <= bar->maximum(); y += bar->pageStep()) {
            bar->setValue(y);
            holdInView();
            panel.grid()->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    bar->setValue(bar->maximum());
    holdInView();
    panel.grid()->viewport()->repaint();
    const int waiting = Thumbs::pending();
    waitFor([&] { return panel.viewFull(); }, 600000);
    std::printf(
        "  %-58s %8.1f ms  (%d previews asked for at the end)\n",
        qPrintable(QStringLiteral("%1 to the end, %2")
                       .arg(name.endsWith(u"scroll") ? "fast scroll" : "jump")
                       .arg(today ? "today (first come, none taken back)" : "visible first")),
        t.nsecsElapsed() / 1e6, waiting);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && QByteArray(argv[1]) == "--phase") {
        QApplication app(argc, argv);
        return phase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]), argc > 5);
    }
    QGuiApplication app(argc, argv);  // fonts, for making the pictures
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString folder = ensureShots();
    QTemporaryDir cache;
    std::printf("600 screenshots of 2880 x 1800, thumbnail cache in %s\n",
                qPrintable(cache.path()));
    // Today's design, no disk cache with kept buffers, and cold alternate, three
    // times each (a busy machine shifts between runs); every cold run starts from
    // an empty cache, the last one is kept.
    QStringList phases;
    for (int round = 0; round < 3; ++round)
        phases << "today"
               << "nodisk" << QStringLiteral("cold%1").arg(round);
    phases << "disk"
           << "decode"
           << "jump-today"
           << "jump-new"
           << "jump-today-scroll"
           << "jump-new-scroll";
    for (const QString& entry : phases) {
        QString name = entry;
        QString root = cache.filePath("thumbnails");
        if (name.startsWith(u"cold")) {
            if (name != u"cold2") root = cache.filePath(name + "/thumbnails");
            name = name == u"cold2" ? "cold-fill" : "cold";
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        QStringList args = {"--phase", name, folder, root};
        if (quick || entry != u"disk") args << "--quick";
        child.start(QCoreApplication::applicationFilePath(), args);
        QByteArray out;
        double ready = -1;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            if (ready < 0 && out.contains("READY\n")) ready = t.nsecsElapsed() / 1e6;
        }
        out.replace("READY\n", "");
        std::printf("[%s] launch to ready (library scanned, panel not yet made): %.1f ms\n%s",
                    qPrintable(entry), ready, out.constData());
        std::fflush(stdout);
    }
    return 0;
}

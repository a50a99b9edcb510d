// How long the thumbnail grid takes to paint with 600 cached thumbnails: a full
// viewport at the panel's default size and at a large one, and each scroll step
// through the whole list. Target: at most 4 ms for a full viewport (a quarter of
// a 60 Hz frame). Times are the main thread's processor time.
//
// Run from a Release build, headless or not:
//   QT_QPA_PLATFORM=offscreen build/browser-release/bench/bench_grid
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/browser-release/bench/bench_grid

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/library/selection.h"
#include "core/previews/thumbs.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"

namespace {

constexpr int kShots = 600;

// Milliseconds of this thread's processor time: on a busy machine the wall clock
// would count the time other programs ran.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The grid's own painting, apart from what the window system does around it.
class TimedGrid : public ShotGrid {
  public:
    using ShotGrid::ShotGrid;
    double lastPaintMs = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

void print(const char* what, const Figures& f) {
    std::printf("  %-44s median %6.2f ms   p95 %6.2f ms   max %6.2f ms\n", what, f.median, f.p95,
                f.max);
}

void TimedGrid::paintEvent(QPaintEvent* event) {
    const double start = cpuMs();
    ShotGrid::paintEvent(event);
    lastPaintMs = cpuMs() - start;
}

QList<Shot> makeShots(const QString& dir) {
    QList<Shot> shots;
    for (int i = 0; i < kShots; ++i) {
        // Screenshot-like pictures; their previews come out at 600 x 375.
        QImage img(960, 600, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 960, 600);
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
        g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 160, 120));
        p.fillRect(img.rect(), g);
        p.fillRect(QRect(60, 50, 840, 40), QColor(255, 255, 255, 120));
        p.end();
        const QString path =
            QStringLiteral("%1/shot %2.%3").arg(dir).arg(i).arg(i % 10 == 0 ? "mov" : "png");
        // Every tenth is named as a movie so that play marks are painted too; no movie
        // reader takes a picture, so those cells show their background and mark.
        img.save(path, "PNG");
        shots << Shot{QUrl::fromLocalFile(path), 1.7e9 - i};
    }
    return shots;
}

double time(const std::function<void()>& f) {
    const double start = cpuMs();
    f();
    return cpuMs() - start;
}

void measure(TimedGrid& grid, QSize size) {
    grid.resize(size);
    QCoreApplication::processEvents();
    QWidget* vp = grid.viewport();
    QScrollBar* bar = grid.verticalScrollBar();
    std::printf("viewport %dx%d at %.0fx: %d columns of %dx%d, %d steps of scroll range\n",
                vp->width(), vp->height(), vp->devicePixelRatioF(), grid.laidOutColumns(),
                grid.cellSize().width(), grid.cellSize().height(), bar->maximum());

    bar->setValue(0);
    // Another column count makes every picture in view anew from the cached previews,
    // a few per frame, the others stretched meanwhile.
    std::vector<double> cold;
    int frames = 0;
    for (int columns : {4, 3, 4, 3}) {
        grid.setColumns(columns);
        do {
            cold.push_back(time([&] { vp->repaint(); }));
            ++frames;
        } while (grid.pictures().deferred());
    }
    print("frame while pictures are made anew", figures(cold));
    std::printf("  %-44s %.1f\n", "frames until all are made, per column change", frames / 4.0);
    std::vector<double> full, own;
    for (int i = 0; i < 200; ++i) {
        full.push_back(time([&] { vp->repaint(); }));
        own.push_back(grid.lastPaintMs);
    }
    print("full viewport repaint, with the flush", figures(full));
    print("full viewport paint, the grid's own", figures(own));

    // One wheel notch is three lines of 20 points.
    const int step = 60;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> steps;
        bar->setValue(0);
        QCoreApplication::processEvents();
        for (int v = step; v <= bar->maximum(); v += step)
            steps.push_back(time([&] {
                bar->setValue(v);
                // The exposed strip is painted when the update request is handled.
                QCoreApplication::processEvents();
            }));
        print(pass == 0 ? "scroll step, first pass (pictures made)" : "scroll step, second pass",
              figures(steps));
    }
    std::vector<double> fullBottom;
    for (int i = 0; i < 100; ++i) fullBottom.push_back(time([&] { vp->repaint(); }));
    print("full viewport paint at the bottom", figures(fullBottom));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;

    std::printf("making %d pictures...\n", kShots);
    const QList<Shot> shots = makeShots(dir.path());
    // Every preview stays cached for the measurement.
    Thumbs::setCostLimit(1LL << 30);
    int pending = kShots;
    QObject context;
    for (const Shot& s : shots) Thumbs::load(s.url, &context, [&](const QImage&) { --pending; });
    QElapsedTimer wait;
    wait.start();
    while (pending > 0 && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    int cached = 0;
    for (const Shot& s : shots) cached += Thumbs::cached(s.url).isNull() ? 0 : 1;
    std::printf("%d of %d previews cached after %.1f s\n\n", cached, kShots,
                wait.elapsed() / 1000.0);

    ShotListModel model;
    model.setShots(shots);
    Selection sel;
    QList<QUrl> order;
    for (const Shot& s : shots) order << s.url;
    sel.setOrder(order);
    // A few selected cells, as in use.
    sel.setUrls({order.at(1), order.at(4), order.at(5)});

    TimedGrid grid(model, sel);
    grid.setColumns(3);
    grid.show();
    // The viewport is what is measured; the grid has no frame and no horizontal bar,
    // but the vertical bar takes its width beside it.
    const int bar = grid.verticalScrollBar()->sizeHint().width();
    measure(grid, QSize(620 + bar, 640));
    std::printf("\n");
    measure(grid, QSize(1200 + bar, 1400));

    std::printf("\ncolumn change, animated at 1200x1400:\n");
    std::vector<double> frames;
    grid.setColumns(4, true);
    while (grid.isAnimating()) {
        frames.push_back(time([&] { grid.viewport()->repaint(); }));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
    }
    print("animation frame (cells travel, pictures stretched)", figures(frames));
    return 0;
}

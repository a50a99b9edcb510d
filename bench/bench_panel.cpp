// The panel as a whole, the way a user meets it: with 600 screenshots in the
// folder and their thumbnails cached, the time from a click on the tray icon to
// the panel's first paint of its grid (target: under 50 ms with a warm cache), and
// the program's resident memory after opening the panel and scrolling through
// every shot once.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_panel
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "core/library/selection.h"
#include "core/library/shot_library.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "support/fixed_prefs.h"
#include "ui/grid/shot_grid.h"
#include "ui/panel/browser_view.h"
#include "ui/tray/app_delegate.h"

namespace {

constexpr int kShots = 600;

// Screenshot-like pictures: flat areas, a title bar and some lines of "text".
void makeShots(const QString& folder) {
    for (int i = 0; i < kShots; ++i) {
        QImage image(1440, 900, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 40, 235));
        QPainter p(&image);
        p.fillRect(0, 0, 1440, 40, QColor(60, 60, 60));
        p.setPen(Qt::black);
        for (int line = 0; line < 20; ++line)
            p.drawLine(80, 100 + line * 30, 80 + (i * 13 + line * 71) % 1200, 100 + line * 30);
        p.end();
        image.save(QStringLiteral("%1/shot %2.png").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
    }
}

template <typename F>
bool waitFor(F done, int ms) {
    return bench::waitFor(done, ms, 5);
}

using bench::residentKiB;

// Records when the grid's viewport finishes a paint.
class PaintClock : public QObject {
  public:
    QElapsedTimer clock;
    double firstPaintMs = -1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool result = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint && firstPaintMs < 0 && clock.isValid())
            firstPaintMs = clock.nsecsElapsed() / 1e6;
        return result;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    std::printf("making %d screenshots...\n", kShots);
    makeShots(folder);

    UserDefaults d(dir.filePath(QStringLiteral("defaults.json")));
    FixedPrefs prefs;
    prefs.folder = folder;
    Settings settings(d, prefs);
    Library library(settings, nullptr);
    Selection selection;
    BrowserView* view = nullptr;
    AppDelegate delegate(library, settings, d, [&](AppDelegate& owner) -> QWidget* {
        Q_UNUSED(owner);
        view = new BrowserView(
            library, settings, selection, d, [] {}, [] {});
        return view;
    });
    delegate.iconGeometry = [] { return QRect(600, 0, 24, 24); };
    library.rescan(true);
    waitFor([&] { return library.shots().size() == kShots; }, 60000);

    // Warm the thumbnail cache as an earlier session with the panel would have.
    int cached = 0;
    for (const Shot& shot : library.shots())
        Thumbs::load(shot.url, &app, [&](const QImage&) { ++cached; });
    waitFor([&] { return cached == kShots; }, 600000);

    // Open the panel once (it is made on first use), scroll through every shot, hide.
    delegate.show();
    QScrollBar* bar = view->grid()->verticalScrollBar();
    waitFor([&] { return bar->maximum() > 0; }, 10000);
    for (int y = 0; y <= bar->maximum(); y += bar->pageStep() / 2) {
        bar->setValue(y);
        QCoreApplication::processEvents();
        view->grid()->viewport()->repaint();
    }
    bar->setValue(0);
    const long rssAfterScroll = residentKiB();

    std::vector<double> opens;
    PaintClock clock;
    view->grid()->viewport()->installEventFilter(&clock);
    for (int i = 0; i < 15; ++i) {
        delegate.hidePanel();
        waitFor([&] { return !delegate.panel()->isVisible(); }, 2000);
        QElapsedTimer guard;
        guard.start();
        waitFor([&] { return guard.elapsed() > 450; }, 2000);
        clock.firstPaintMs = -1;
        clock.clock.start();
        delegate.toggle();  // what the click on the icon runs
        waitFor([&] { return clock.firstPaintMs >= 0; }, 5000);
        opens.push_back(clock.firstPaintMs);
    }
    std::sort(opens.begin(), opens.end());
    std::printf(
        "click to first grid paint (warm cache, %d shots): median %.2f ms, max %.2f ms (target < "
        "50 ms)\n",
        kShots, opens[opens.size() / 2], opens.back());
    std::printf(
        "resident memory after opening the panel and scrolling through all %d shots: %.1f MiB\n",
        kShots, rssAfterScroll / 1024.0);
    std::printf("(platform: %s)\n", qPrintable(QGuiApplication::platformName()));
    return 0;
}

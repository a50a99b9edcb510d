/*
 * Builds the ffmpeg command that records part of the X display into a hidden file beside the
 * requested movie. command finds ffmpeg and DISPLAY, and deviceRect turns the requested area into
 * an even-sized rectangle of device pixels on the screens. arguments then lays out the ffmpeg
 * flags for that area. The child process is set up to get SIGINT if this program dies, and exit
 * status 255 counts as a finished recording. Screens come from a function, so callers can supply
 * their own list.
 */
#include "platform/linux/x11/x11grab_tool.h"
#include "platform/linux/capture_screens.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>
#include <csignal>

// Frames per second, x264 preset and constant rate factor, in the order of Encoder's fields.
const X11GrabTool::Encoder X11GrabTool::kEncoder{15, QStringLiteral("ultrafast"), 26};

namespace {

// Qt keeps a screen's top-left corner in device pixels and scales from there.
QRectF toDevice(const QRectF& r, const CaptureScreen& s) {
    // The screen's origin stays fixed, e.g. on a screen at (1920,0) with ratio 2, the rectangle at
    // (1930,10) of size 100×50 becomes (1940,20) of size 200×100.
    const QPointF origin = s.geometry.topLeft();
    return QRectF(origin + (r.topLeft() - origin) * s.ratio, r.size() * s.ratio);
}

// Keeps the top-left and scales only the size, which agrees with toDevice for the whole screen.
QRect deviceGeometry(const CaptureScreen& s) {
    return QRect(s.geometry.topLeft(), (QSizeF(s.geometry.size()) * s.ratio).toSize());
}

// Set by command to this process's pid and read in the child by interruptOnParentDeath, which
// takes no arguments.
pid_t parentPid = 0;

// In the child: an interrupt when this program dies, so ffmpeg still finishes the movie.
void interruptOnParentDeath() {
    ::prctl(PR_SET_PDEATHSIG, SIGINT);
    // The parent may have gone between fork and prctl.
    if (::getppid() != parentPid) ::_exit(1);
}

}  // namespace

// An empty function means the application's own screens.
X11GrabTool::X11GrabTool(ScreenList screens)
    : screens_(screens ? std::move(screens) : ScreenList(applicationScreens)) {}

std::optional<QRect> X11GrabTool::deviceRect(const std::optional<QRectF>& rect,
                                             const QList<CaptureScreen>& screens) {
    if (screens.isEmpty()) return std::nullopt;
    QRect area;
    if (!rect) {
        area = deviceGeometry(screens.first());
    } else {
        // rect is relative to the primary screen, so it is moved by that screen's top-left into
        // global points.
        const QRectF global = rect->normalized().translated(screens.first().geometry.topLeft());
        const CaptureScreen* best = nullptr;
        qreal bestArea = 0;
        // The screen with the largest overlap supplies the ratio; ties keep the earlier screen,
        // and a rectangle that touches no screen gives nothing.
        for (const CaptureScreen& s : screens) {
            const QRectF overlap = global & QRectF(s.geometry);
            if (overlap.width() * overlap.height() > bestArea) {
                bestArea = overlap.width() * overlap.height();
                best = &s;
            }
        }
        if (!best) return std::nullopt;
        QRect bounds;
        // The union of all screens in device pixels bounds the result, so a rectangle hanging off
        // the screens is cut to what exists.
        for (const CaptureScreen& s : screens) bounds |= deviceGeometry(s);
        const QRectF d = toDevice(global, *best);
        // Whole pixels that cover the rectangle, then only what lies on the screens.
        const int left = int(std::floor(d.left())), top = int(std::floor(d.top()));
        const int right = int(std::ceil(d.right())), bottom = int(std::ceil(d.bottom()));
        // QRect's bottom-right is inclusive, hence the - 1. For example, left 10.4 and right 20.6
        // give floor 10 and ceil 21, a width of 11.
        area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & bounds;
    }
    // Clearing the lowest bit rounds down to an even size, e.g. 11 becomes 10; this applies to the
    // whole-screen case too.
    area.setWidth(area.width() & ~1);
    area.setHeight(area.height() & ~1);
    // An area under 2×2 pixels, including an empty intersection, cannot be encoded.
    if (area.width() < 2 || area.height() < 2) return std::nullopt;
    return area;
}

QString X11GrabTool::hiddenPath(const QString& path) {
    const QFileInfo info(path);
    // For example, /tmp/a.mov becomes /tmp/.a.mov.
    return info.dir().filePath(u'.' + info.fileName());
}

// The input is the display plus the offset, e.g. ":0+100,50", and -video_size gives the width and
// height; -y overwrites a hidden file left from before.
QStringList X11GrabTool::arguments(const QString& display, const QRect& area,
                                   const QString& writePath, const Encoder& encoder) {
    return {
        QStringLiteral("-nostdin"),
        QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-f"),
        QStringLiteral("x11grab"),
        QStringLiteral("-draw_mouse"),
        QStringLiteral("1"),
        QStringLiteral("-framerate"),
        QString::number(encoder.framerate),
        QStringLiteral("-video_size"),
        QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
        QStringLiteral("-i"),
        QStringLiteral("%1+%2,%3").arg(display).arg(area.x()).arg(area.y()),
        QStringLiteral("-c:v"),
        QStringLiteral("libx264"),
        QStringLiteral("-preset"),
        encoder.preset,
        QStringLiteral("-crf"),
        QString::number(encoder.crf),
        QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"),
        QStringLiteral("-f"),
        QStringLiteral("mov"),
        QStringLiteral("-y"),
        writePath,
    };
}

std::optional<CaptureCommand> X11GrabTool::command(const std::optional<QRectF>& rect,
                                                   const QString& outputPath) const {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString display = qEnvironmentVariable("DISPLAY");
    // Without ffmpeg on PATH or an X display there is no command.
    if (program.isEmpty() || display.isEmpty()) return std::nullopt;
    const std::optional<QRect> area = deviceRect(rect, screens_());
    if (!area) return std::nullopt;
    CaptureCommand c;
    c.program = program;
    c.writePath = hiddenPath(outputPath);
    c.finalPath = outputPath;
    c.arguments = arguments(display, *area, c.writePath);
    // ffmpeg's exit status after an interrupt it handled by finishing the file.
    c.interruptedStatuses = {255};
    // Recorded each time a command is built, so the child compares its parent against the process
    // that starts it.
    parentPid = ::getpid();
    c.childSetup = interruptOnParentDeath;
    return c;
}

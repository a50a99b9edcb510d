/*
 * Records a screen area on Wayland. prepare asks the ScreenCast portal for a stream and keeps the
 * granted stream and the caller's ended callback. command then turns that stream into a
 * gst-launch-1.0 invocation. streamArea maps the requested area from points on the desktop to
 * pixels of the stream. arguments builds the pipeline from the portal's descriptor and node, with
 * a crop when needed. release drops the stream and closes the portal; prepare and release both
 * clear the callback first, so a stale session never reports to the caller.
 */
#include "platform/linux/gstreamer/gst_pipewire_tool.h"
#include "platform/linux/capture_screens.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>
#include <csignal>

// 15 frames a second, the x264 preset, and a fixed quantizer for pass=qual.
const GstPipewireTool::Encoder GstPipewireTool::kEncoder{15, QStringLiteral("ultrafast"), 26};

namespace {

const QString kProgram = QStringLiteral("gst-launch-1.0");

// Clearing the low bit keeps the top-left and shrinks the right and bottom edges, e.g. 1281x721
// becomes 1280x720.
QRect evenSized(QRect r) {
    r.setWidth(r.width() & ~1);
    r.setHeight(r.height() & ~1);
    return r;
}

// gst-launch parses its arguments again: a name with quotes or escapes would be cut.
bool plainName(const QString& name) {
    for (const QChar c : name)
        if (c == u'"' || c == u'\'' || c == u'\\' || c == u'!' || c == u'=') return false;
    return true;
}

}  // namespace

GstPipewireTool::GstPipewireTool(QDBusConnection bus, ScreenList screens)
    : portal_(std::move(bus)),
      screens_(screens ? std::move(screens) : ScreenList(applicationScreens)) {
    // endedGuard_ is the connection's context and is declared after portal_. It is destroyed
    // first, so the lambda cannot run on a half-destroyed object. ended_ may be empty, because
    // only a granted session sets it.
    QObject::connect(&portal_, &PortalScreenCast::ended, &endedGuard_, [this] {
        if (ended_) ended_();
    });
}

void GstPipewireTool::checkAvailable(std::function<void(const QString&)> done) {
    if (QStandardPaths::findExecutable(kProgram).isEmpty()) {
        done(kNoGStreamer);
        return;
    }
    portal_.checkOffered(std::move(done));
}

// The previous stream and callback are dropped before the portal starts again, so a failed or
// refused request leaves command() with nothing to use. Only a Granted result stores the stream
// and arms the ended callback.
void GstPipewireTool::prepare(const QString& restoreToken, Prepared done,
                              std::function<void()> ended) {
    stream_.reset();
    ended_ = nullptr;
    portal_.start(restoreToken, [this, done = std::move(done),
                                 ended = std::move(ended)](PortalScreenCast::Result r) {
        CapturePreparation p;
        p.restoreToken = r.restoreToken;
        p.reason = r.reason;
        switch (r.outcome) {
            case PortalScreenCast::Outcome::Granted:
                stream_ = std::move(r.stream);
                ended_ = ended;
                break;
            case PortalScreenCast::Outcome::Cancelled:
                p.outcome = CapturePreparation::Outcome::Cancelled;
                break;
            case PortalScreenCast::Outcome::Refused:
                p.outcome = CapturePreparation::Outcome::Refused;
                break;
        }
        done(p);
    });
}

// The callback is cleared first, so nothing reaches the caller from here on, even if closing the
// portal ends the session.
void GstPipewireTool::release() {
    ended_ = nullptr;
    stream_.reset();
    portal_.close();
}

std::optional<QRect> GstPipewireTool::streamArea(const std::optional<QRectF>& rect,
                                                 const QList<CaptureScreen>& screens,
                                                 const PortalScreenCast::Stream& stream) {
    // The monitor the stream shows: the screen at the place the portal names, else
    // (a portal that names none) the one the area lies on most, else the primary.
    const QPoint origin = screens.isEmpty() ? QPoint() : screens.first().geometry.topLeft();
    // The rect's origin is the primary screen's top-left, which is the first screen, so it is
    // moved into the screens' global coordinates.
    const std::optional<QRectF> global =
        rect ? std::optional<QRectF>(rect->normalized().translated(origin)) : std::nullopt;
    const CaptureScreen* monitor = nullptr;
    qreal best = 0;
    for (const CaptureScreen& s : screens) {
        // When the portal gives a position, only a screen at exactly that place qualifies and
        // overlap is never weighed.
        if (stream.position) {
            if (s.geometry.topLeft() == *stream.position) monitor = &s;
            continue;
        }
        const QRectF overlap = global ? (*global & QRectF(s.geometry)) : QRectF();
        if (overlap.width() * overlap.height() > best) {
            best = overlap.width() * overlap.height();
            monitor = &s;
        }
    }
    // The primary screen is the fallback only for a portal that names no place.
    if (!monitor && !stream.position && !screens.isEmpty()) monitor = &screens.first();
    QSize size = stream.size;
    // With no size from the portal, the monitor's point size times its pixel ratio gives the
    // stream's pixels.
    if (size.isEmpty() && monitor)
        size = (QSizeF(monitor->geometry.size()) * monitor->ratio).toSize();
    if (size.isEmpty()) return std::nullopt;
    const QRect whole(QPoint(0, 0), size);
    if (!global) return evenSized(whole);

    // A portal that names a place but no screen there: the stream's own size in points.
    const QRect logical =
        monitor ? monitor->geometry : QRect(stream.position.value_or(QPoint()), stream.size);
    if (logical.isEmpty()) return std::nullopt;
    // Example: a 1920x1080 primary at ratio 2 and a 3840x2160 stream give sx = sy = 2. The rect
    // (100.5, 50, 200x100) then spans 201 to 601 across and 100 to 300 down: floor for the left
    // and top edges, ceil for the right and bottom.
    const qreal sx = qreal(size.width()) / logical.width();
    const qreal sy = qreal(size.height()) / logical.height();
    const QRectF local = global->translated(-QPointF(logical.topLeft()));
    const int left = int(std::floor(local.left() * sx)), top = int(std::floor(local.top() * sy));
    const int right = int(std::ceil(local.right() * sx));
    const int bottom = int(std::ceil(local.bottom() * sy));
    // QRect with two corners is inclusive, hence the -1. The example gives left 201, top 100,
    // 400x200. Clipping to the stream and then evening the size follow.
    const QRect area = evenSized(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & whole);
    // A width or height under 2 pixels means nothing of the rect lies on that monitor.
    if (area.width() < 2 || area.height() < 2) return std::nullopt;
    return area;
}

QStringList GstPipewireTool::arguments(int fd, quint32 node, const QRect& area,
                                       const QSize& streamSize, const QString& fileName,
                                       const Encoder& encoder) {
    QStringList a{
        QStringLiteral("-e"),
        QStringLiteral("-q"),
        QStringLiteral("pipewiresrc"),
        QStringLiteral("fd=%1").arg(fd),
        QStringLiteral("path=%1").arg(node),
        // PipeWire's buffers go back at once: the encoder holds frames for a while,
        // and a source left without buffers stops.
        QStringLiteral("always-copy=true"),
        QStringLiteral("do-timestamp=true"),
        // A still screen sends no frames; the last one is sent again meanwhile.
        QStringLiteral("keepalive-time=%1").arg(1000 / encoder.framerate),
        // The session manager links the stream to its node by these.
        QStringLiteral("stream-properties=props,media.type=Video,media.category=Capture,"
                       "media.role=Screen"),
    };
    // videocrop takes margins, not a rectangle. Example: a 3840-wide stream and an area from x
    // 201, 400 wide, has right() 600, giving right=3840-600-1=3239, and 201+400+3239=3840. No crop
    // is added when the area is the whole stream.
    if (area != QRect(QPoint(0, 0), streamSize)) {
        a << QStringLiteral("!") << QStringLiteral("videocrop")
          << QStringLiteral("left=%1").arg(area.left()) << QStringLiteral("top=%1").arg(area.top())
          << QStringLiteral("right=%1").arg(streamSize.width() - area.right() - 1)
          << QStringLiteral("bottom=%1").arg(streamSize.height() - area.bottom() - 1);
    }
    // The fixed framerate after videorate lets the encoder see steady frames even when the source
    // repeats or skips them.
    a << QStringLiteral("!") << QStringLiteral("videoconvert") << QStringLiteral("!")
      << QStringLiteral("video/x-raw,format=I420") << QStringLiteral("!")
      << QStringLiteral("videorate") << QStringLiteral("!")
      << QStringLiteral("video/x-raw,framerate=%1/1").arg(encoder.framerate) << QStringLiteral("!")
      << QStringLiteral("x264enc") << QStringLiteral("speed-preset=%1").arg(encoder.preset)
      << QStringLiteral("pass=qual") << QStringLiteral("quantizer=%1").arg(encoder.quantizer)
      << QStringLiteral("!") << QStringLiteral("qtmux") << QStringLiteral("fragment-duration=1000")
      << QStringLiteral("!") << QStringLiteral("filesink")
      << QStringLiteral("buffer-mode=unbuffered") << QStringLiteral("location=") + fileName;
    return a;
}

std::optional<CaptureCommand> GstPipewireTool::command(const std::optional<QRectF>& rect,
                                                       const QString& outputPath) const {
    // A command needs a granted stream with a valid portal connection, the program on PATH, and an
    // area on the stream's monitor. Any of these missing gives none.
    if (!stream_ || !stream_->remote.isValid()) return std::nullopt;
    const QString program = QStandardPaths::findExecutable(kProgram);
    if (program.isEmpty()) return std::nullopt;
    const std::optional<QRect> area = streamArea(rect, screens_(), *stream_);
    if (!area) return std::nullopt;
    const QFileInfo info(outputPath);
    // The pipeline writes a dot-prefixed name in the output's folder. location= is not quoted,
    // hence the check that the name is plain.
    const QString hidden = u'.' + info.fileName();
    if (!plainName(hidden)) return std::nullopt;

    CaptureCommand c;
    c.program = program;
    c.workingDirectory = info.dir().path();
    c.writePath = info.dir().filePath(hidden);
    c.finalPath = outputPath;
    const int fd = stream_->remote.fileDescriptor();
    // If the portal reports no size, the area's own size stands in for it.
    const QSize size = stream_->size.isEmpty() ? area->size() : stream_->size;
    c.arguments = arguments(fd, stream_->node, *area, size, hidden);
    c.playableWhenKilled = true;
    const pid_t parent = ::getpid();
    // The closure captures only the descriptor and the parent's pid taken here. The getppid check
    // compares against that pid, so it must be taken before the child starts.
    c.childSetup = [fd, parent] {
        // An interrupt when this program dies, so the movie is still finished.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        // If this program died before the death signal was set up, the child is already reparented
        // and would never get SIGINT, so it leaves at once.
        if (::getppid() != parent) ::_exit(1);
        // The portal's connection, kept open across exec under the same number.
        ::fcntl(fd, F_SETFD, 0);
    };
    return c;
}

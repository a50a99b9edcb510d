#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "core/recording/capture_tool.h"
#include "platform/linux/portal/portal_screencast.h"

// Records in Wayland sessions: the desktop's ScreenCast portal grants a monitor as
// a PipeWire stream, and `gst-launch-1.0 -e` reads it through the inherited
// connection, crops it to the area and writes H.264 into a .mov under a hidden
// name, finished on SIGINT. The movie is written in one-second fragments, so a
// stream that ends while GStreamer waits for it still leaves what was recorded.
class GstPipewireTool : public CaptureTool {
  public:
    struct Encoder {
        int framerate;
        QString preset;
        int quantizer;
    };
    // As on X11: a third of a core on a still desktop, text still sharp.
    static const Encoder kEncoder;

    static inline const QString kNoGStreamer = QStringLiteral(
        "화면 기록에 필요한 GStreamer(gst-launch-1.0, PipeWire 플러그인)가 설치되어 있지 않습니다");

    // Screens with the primary first, in logical pixels; by default the application's.
    using ScreenList = std::function<QList<CaptureScreen>()>;

    explicit GstPipewireTool(QDBusConnection bus = QDBusConnection::sessionBus(),
                             ScreenList screens = {});

    void checkAvailable(std::function<void(const QString&)> done) override;
    void prepare(const QString& restoreToken, Prepared done, std::function<void()> ended) override;
    void release() override;
    std::optional<CaptureCommand> command(const std::optional<QRectF>& rect,
                                          const QString& outputPath) const override;

    // The part of the stream to keep, in its pixels: the whole stream, or `rect`
    // (points, origin at the primary screen's top-left) on the monitor the stream
    // shows, scaled by the stream's pixels per point; whole pixels that cover it,
    // clipped, with an even width and height as the encoder needs. None when
    // nothing of it lies on that monitor.
    static std::optional<QRect> streamArea(const std::optional<QRectF>& rect,
                                           const QList<CaptureScreen>& screens,
                                           const PortalScreenCast::Stream& stream);
    // The pipeline: `fd` and `node` the granted connection and node, `area` within a
    // stream of `streamSize`, written to `fileName` in the working directory.
    static QStringList arguments(int fd, quint32 node, const QRect& area, const QSize& streamSize,
                                 const QString& fileName, const Encoder& encoder = kEncoder);

  private:
    PortalScreenCast portal_;
    ScreenList screens_;
    std::optional<PortalScreenCast::Stream> stream_;
    std::function<void()> ended_;
    QObject endedGuard_;
};

#pragma once

#include <QList>
#include <QRect>
#include <functional>

#include "core/recording/capture_tool.h"

// Records with `ffmpeg -f x11grab`: the pointer drawn, H.264 in a .mov, written
// under a hidden name beside the movie and stopped with SIGINT, after which
// ffmpeg finishes the file and exits with 255.
class X11GrabTool : public CaptureTool {
  public:
    struct Encoder {
        int framerate;
        QString preset;
        int crf;
    };
    // Chosen with bench/bench_recording on a 2-core machine: about a third of a
    // core on a still desktop, under one core on a busy one, text still sharp.
    static const Encoder kEncoder;

    // Screens with the primary first; by default those of the running application.
    using ScreenList = std::function<QList<CaptureScreen>()>;

    explicit X11GrabTool(ScreenList screens = {});

    std::optional<CaptureCommand> command(const std::optional<QRectF>& rect,
                                          const QString& outputPath) const override;

    // The area to grab in the X server's device pixels: the whole primary screen,
    // or `rect` (points, origin at the primary screen's top-left) scaled by the
    // ratio of the screen it lies on most, clipped to the screens, with an even
    // width and height as yuv420p needs. None when nothing is left.
    static std::optional<QRect> deviceRect(const std::optional<QRectF>& rect,
                                           const QList<CaptureScreen>& screens);
    // ".name" beside `path`: the scan skips it while ffmpeg writes.
    static QString hiddenPath(const QString& path);
    static QStringList arguments(const QString& display, const QRect& area,
                                 const QString& writePath, const Encoder& encoder = kEncoder);

  private:
    ScreenList screens_;
};

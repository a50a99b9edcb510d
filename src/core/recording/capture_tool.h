#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One run of the system's screen-recording tool.
struct CaptureCommand {
    QString program;
    QStringList arguments;
    // Where the tool writes the movie. When it differs from `finalPath`, the
    // recorder moves the file there once the tool has finished it, so the folder
    // never lists a movie that is still being written.
    QString writePath;
    QString finalPath;
    // Exit statuses that mean the movie was finished, besides 0, when the tool
    // ended after our interrupt.
    QList<int> interruptedStatuses;
    // Runs in the child between fork and exec; async-signal-safe calls only.
    std::function<void()> childSetup;
};

// Turns a recording request into the command line of the platform's capture tool.
class CaptureTool {
  public:
    virtual ~CaptureTool() = default;
    // `rect` is in the tool's coordinates: points, origin at the top-left corner of
    // the primary screen, y down. None when the tool cannot record here (missing,
    // no display, a rectangle off every screen): the recording then does not start.
    virtual std::optional<CaptureCommand> command(const std::optional<QRectF>& rect,
                                                  const QString& outputPath) const = 0;
};

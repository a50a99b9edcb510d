#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One screen as Qt lays it out: its geometry in device-independent pixels and
// the ratio of device pixels to them.
struct CaptureScreen {
    QRect geometry;
    qreal ratio = 1.0;
};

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
    // Where the tool runs, when it must not see the folder's path in its arguments.
    QString workingDirectory;
    // The tool writes the movie in pieces that play on their own, so a tool that had
    // to be killed still leaves a movie of what it recorded.
    bool playableWhenKilled = false;
};

// What a tool that asks the desktop before recording was told.
struct CapturePreparation {
    enum class Outcome {
        Ready,
        // The user closed the desktop's dialog: nothing is recorded, nothing said.
        Cancelled,
        // The desktop cannot or will not let this program record; `reason` says why.
        Refused,
    };
    Outcome outcome = Outcome::Ready;
    QString reason;
    // The permission to ask with next time, where the desktop granted one to keep.
    QString restoreToken;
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

    using Prepared = std::function<void(const CapturePreparation&)>;
    // Gets what a recording needs before `command` is asked for it: the desktop's
    // permission and its stream, where it must be asked. `done` runs once, on the
    // main thread, maybe later; `ended` runs if what was granted stops on its own
    // (an output unplugged) while it is held. Tools that need nothing are ready at once.
    virtual void prepare(const QString& restoreToken, Prepared done, std::function<void()> ended) {
        Q_UNUSED(restoreToken);
        Q_UNUSED(ended);
        done({});
    }
    // Gives back what `prepare` got, once its recording has ended or will not start.
    virtual void release() {}
    // Why this tool cannot record here, asked once at start; empty when it can. `done`
    // runs once, on the main thread, maybe later.
    virtual void checkAvailable(std::function<void(const QString& reason)> done) { done({}); }
};

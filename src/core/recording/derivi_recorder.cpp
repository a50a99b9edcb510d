/*
 * Runs at most one screen recording at a time through the capture tool. begin asks the tool to
 * prepare, prepared either launches the tool's process or gives the tool back, and terminated
 * closes the run: it moves the movie to its final name, releases the tool, publishes the end and
 * rescans the library. stop and streamEnded interrupt the tool with SIGINT and follow up after
 * kSecondInterruptMs, while the destructor and finishNow wait and kill. proc_, command_,
 * interrupted_ and streamGone_ describe the current run, and command_ has to stay set until
 * movieFinished and finishFile have read it.
 */
#include "core/recording/derivi_recorder.h"

#include <sys/types.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "core/library/shot_library.h"
#include "core/previews/durations.h"
#include "core/settings/settings_store.h"

namespace {
// Set by setShared; the destructor clears it only while it still points at the recorder being
// destroyed.
Recorder* sharedRecorder = nullptr;
}

Recorder::Recorder(Settings& settings, Library& library, CaptureTool& tool, PickArea pickArea,
                   QObject* parent)
    : QObject(parent),
      settings_(settings),
      library_(library),
      tool_(tool),
      pickArea_(std::move(pickArea)) {
    began_.start();
    QPointer<Recorder> self(this);
    // The reason may arrive later. The QPointer drops it if the recorder is gone by then, and an
    // empty reason changes nothing, because setUnavailable ignores a value equal to the current
    // one.
    tool_.checkAvailable([self](const QString& reason) {
        if (self) self->setUnavailable(reason);
    });
}

Recorder::~Recorder() {
    if (sharedRecorder == this) sharedRecorder = nullptr;
    if (!proc_) return;
    // Nothing is published from here on; the movie is still finished and named.
    disconnect(proc_, nullptr, this, nullptr);
    QProcess* process = proc_;
    interrupt();
    // The tool gets kQuitWaitMs (5000 ms) to end after the interrupt. If it is killed, the movie
    // counts as unfinished.
    const bool ended = process->waitForFinished(kQuitWaitMs);
    if (!ended) {
        process->kill();
        process->waitForFinished(1000);
    }
    finishFile(ended && movieFinished(process->exitCode(), process->exitStatus()));
    delete process;
    tool_.release();
}

Recorder& Recorder::shared() {
    Q_ASSERT(sharedRecorder);
    return *sharedRecorder;
}

void Recorder::setShared(Recorder* recorder) {
    sharedRecorder = recorder;
}

QString Recorder::elapsedText() const {
    return Durations::text(double(elapsed_));
}

QString Recorder::outputPath(const QString& folder, const QDateTime& launch) {
    return QDir(folder).filePath(kNamePrefix + launch.toString(kNameDateFormat) +
                                 QStringLiteral(".mov"));
}

void Recorder::startFull() {
    begin(std::nullopt);
}

void Recorder::startArea() {
    // Without a picker nothing happens. A pick that ends with no rectangle starts nothing, whereas
    // startFull passes no rectangle to mean the whole screen.
    if (!pickArea_) return;
    QPointer<Recorder> self(this);
    pickArea_([self](std::optional<QRectF> rect) {
        if (self && rect) self->begin(rect);
    });
}

void Recorder::begin(const std::optional<QRectF>& rect) {
    // Ignored while a recording runs, while the tool is still asking the desktop, and while any
    // unavailability reason is set.
    if (isRecording_ || preparing_ || !unavailableReason_.isEmpty()) return;
    preparing_ = true;
    QPointer<Recorder> self(this);
    tool_.prepare(
        settings_.screenCastToken(),
        [self, rect](const CapturePreparation& p) {
            if (self) self->prepared(p, rect);
        },
        [self] {
            if (self) self->streamEnded();
        });
}

// preparing_ is cleared first so that a failed attempt allows another. A restore token is saved
// whatever the outcome.
void Recorder::prepared(const CapturePreparation& p, const std::optional<QRectF>& rect) {
    preparing_ = false;
    if (!p.restoreToken.isEmpty()) settings_.setScreenCastToken(p.restoreToken);
    if (p.outcome == CapturePreparation::Outcome::Ready && launch(rect)) return;
    // Reached when the outcome was not Ready or the launch failed, so what prepare got is given
    // back. Cancelled sets no reason.
    tool_.release();
    if (p.outcome == CapturePreparation::Outcome::Refused) setUnavailable(p.reason);
}

bool Recorder::launch(const std::optional<QRectF>& rect) {
    std::optional<CaptureCommand> command =
        tool_.command(rect, outputPath(settings_.folder(), QDateTime::currentDateTime()));
    // An empty program counts the same as no command, and prepared then releases the tool.
    if (!command || command->program.isEmpty()) return false;

    auto* process = new QProcess(this);
    process->setProgram(command->program);
    process->setArguments(command->arguments);
    if (!command->workingDirectory.isEmpty())
        process->setWorkingDirectory(command->workingDirectory);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (command->childSetup) process->setChildProcessModifier(command->childSetup);
    process->start(QIODevice::WriteOnly);
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QPointer<Recorder> self(this);
    connect(process, &QProcess::finished, this,
            [self, process](int exitCode, QProcess::ExitStatus status) {
                if (self) self->terminated(process, exitCode, status);
            });

    // The per-run flags are reset here, because values left over from an earlier run would
    // otherwise change what movieFinished decides for this one.
    proc_ = process;
    command_ = std::move(command);
    interrupted_ = false;
    streamGone_ = false;
    began_.start();
    elapsed_ = 0;
    Q_EMIT elapsedChanged(elapsed_);
    isRecording_ = true;
    Q_EMIT isRecordingChanged(isRecording_);
    // The timer ticks every 500 ms, so each new whole second is published at most half a second
    // late.
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &Recorder::tick);
    timer_->start();
    return true;
}

void Recorder::setUnavailable(const QString& reason) {
    if (reason == unavailableReason_) return;
    unavailableReason_ = reason;
    Q_EMIT unavailableReasonChanged(unavailableReason_);
}

void Recorder::tick() {
    // For example, 2700 ms gives 2 and changes nothing if 2 is already published, while 3200 ms
    // gives 3 and emits.
    const qint64 seconds = began_.elapsed() / 1000;
    if (seconds == elapsed_) return;
    elapsed_ = seconds;
    Q_EMIT elapsedChanged(elapsed_);
}

void Recorder::interrupt() {
    if (proc_ && proc_->state() == QProcess::Running) {
        // Marks the run as interrupted, so that movieFinished also accepts the exit statuses in
        // interruptedStatuses.
        interrupted_ = true;
        ::kill(proc_->processId(), SIGINT);
    }
}

void Recorder::stop() {
    if (!isRecording_ || !proc_) return;
    interrupt();
    // Holds the process, not the recorder: a process that has ended and gone away
    // cancels it, so a recycled process id never gets the signal.
    QProcess* process = proc_;
    // Precise: a coarse timer may fire up to 5 % early.
    QTimer::singleShot(kSecondInterruptMs, Qt::PreciseTimer, process, [process] {
        // Neither stop nor this timer ever kills the tool; only streamEnded, finishNow and the
        // destructor do.
        if (process->state() == QProcess::Running) ::kill(process->processId(), SIGINT);
    });
}

void Recorder::streamEnded() {
    if (!proc_) return;
    interrupt();
    QProcess* process = proc_;
    QPointer<Recorder> self(this);
    QTimer::singleShot(kSecondInterruptMs, Qt::PreciseTimer, process, [self, process] {
        // Nothing is done if the recorder is gone or the tool has already ended within the 3000
        // ms.
        if (!self || process->state() != QProcess::Running) return;
        // Nothing more will come, and a tool may wait for it for ever: one whose
        // movie plays as far as it got is ended, any other is asked once more.
        if (self->command_ && self->command_->playableWhenKilled) {
            // streamGone_ is set before the kill so that movieFinished accepts the crash exit the
            // kill causes.
            self->streamGone_ = true;
            process->kill();
        } else {
            ::kill(process->processId(), SIGINT);
        }
    });
}

void Recorder::finishNow(int timeoutMs) {
    if (!proc_) return;
    QPointer<QProcess> process = proc_;
    interrupt();
    // waitForFinished delivers `finished`, so the termination handler runs inside.
    if (process->waitForFinished(std::min(timeoutMs, kSecondInterruptMs))) return;
    interrupt();
    if (process && process->waitForFinished(std::max(0, timeoutMs - kSecondInterruptMs))) return;
    // process is a QPointer because the termination handler may already have run and let go of the
    // process.
    if (!process) return;
    process->kill();
    process->waitForFinished(1000);
}

void Recorder::terminated(QProcess* process, int exitCode, QProcess::ExitStatus status) {
    // A finished signal from a process that is no longer the current one is ignored.
    if (process != proc_) return;
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    proc_ = nullptr;
    process->deleteLater();
    // Named before anyone hears of the end, so the movie is there when they look.
    finishFile(movieFinished(exitCode, status));
    // command_ is cleared only after finishFile, because movieFinished and finishFile read it.
    command_.reset();
    tool_.release();
    isRecording_ = false;
    Q_EMIT isRecordingChanged(isRecording_);
    library_.rescan(false);
}

bool Recorder::movieFinished(int exitCode, QProcess::ExitStatus status) const {
    // A killed tool whose pieces play on their own still counts as a finished movie.
    if (streamGone_ && command_->playableWhenKilled) return true;
    return status == QProcess::NormalExit &&
           (exitCode == 0 || (interrupted_ && command_->interruptedStatuses.contains(exitCode)));
}

void Recorder::finishFile(bool finished) {
    // Nothing is moved or removed when the tool writes straight to the final name, even for an
    // unfinished movie.
    if (!command_ || command_->writePath == command_->finalPath) return;
    const QString& from = command_->writePath;
    // An empty or unfinished file is no movie: nothing appears under the final name.
    if (finished && QFileInfo(from).size() > 0) {
        // Two recordings started within one second share a name; the second one
        // gets a number rather than replacing the first.
        const QString& to = command_->finalPath;
        if (QFile::rename(from, to)) return;
        // The rename failed although no file holds the name, so it was no name clash and the file
        // is dropped.
        if (!QFileInfo::exists(to)) {
            QFile::remove(from);
            return;
        }
        // chopped(4) takes off ".mov", so "X.mov" becomes "X 2.mov", then "X 3.mov", up to "X
        // 99.mov". QFile::rename never replaces an existing file.
        const QString stem = to.chopped(4);
        for (int n = 2; n < 100; ++n)
            if (QFile::rename(from, QStringLiteral("%1 %2.mov").arg(stem).arg(n))) return;
    }
    // Reached for an unfinished or empty movie, or when all 98 numbered names are taken.
    QFile::remove(from);
}

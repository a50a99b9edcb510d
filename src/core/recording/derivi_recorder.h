#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/recording/capture_tool.h"

class Library;
class Settings;

// Records the screen into a movie in the settings' folder by running the capture
// tool, and publishes whether a recording runs and for how many whole seconds.
class Recorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(qint64 elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY unavailableReasonChanged)

  public:
    static constexpr int kTickMs = 500;
    static constexpr int kSecondInterruptMs = 3000;
    // How long quitting waits for the tool to finish the movie.
    static constexpr int kQuitWaitMs = 5000;
    static inline const QString kNamePrefix = QStringLiteral("화면 기록 ");
    static inline const QString kNameDateFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");

    // Asks the user for a rectangle and calls back once with it (capture-tool
    // coordinates) or with none.
    using PickArea = std::function<void(std::function<void(std::optional<QRectF>)>)>;

    Recorder(Settings& settings, Library& library, CaptureTool& tool, PickArea pickArea = {},
             QObject* parent = nullptr);
    ~Recorder() override;

    static Recorder& shared();
    static void setShared(Recorder* recorder);

    bool isRecording() const { return isRecording_; }
    qint64 elapsed() const { return elapsed_; }
    QString elapsedText() const;
    // Why recording cannot start here (no way to record, or the desktop refused), in
    // words for the user; empty while it can.
    const QString& unavailableReason() const { return unavailableReason_; }

    void startFull();
    void startArea();
    void stop();

    // Interrupts a running tool and waits, a few seconds at most, for it to finish
    // the movie; a tool that will not end is killed and its unfinished file removed.
    void finishNow(int timeoutMs = kQuitWaitMs);

    // "화면 기록 yyyy-MM-dd HH.mm.ss.mov" in `folder`.
    static QString outputPath(const QString& folder, const QDateTime& launch);

  Q_SIGNALS:
    void isRecordingChanged(bool isRecording);
    void elapsedChanged(qint64 elapsed);
    void unavailableReasonChanged(const QString& reason);

  private:
    void begin(const std::optional<QRectF>& rect);
    void prepared(const CapturePreparation& preparation, const std::optional<QRectF>& rect);
    bool launch(const std::optional<QRectF>& rect);
    void streamEnded();
    void setUnavailable(const QString& reason);
    void tick();
    void terminated(QProcess* process, int exitCode, QProcess::ExitStatus status);
    void interrupt();
    bool movieFinished(int exitCode, QProcess::ExitStatus status) const;
    void finishFile(bool finished);

    Settings& settings_;
    Library& library_;
    CaptureTool& tool_;
    PickArea pickArea_;

    bool isRecording_ = false;
    qint64 elapsed_ = 0;
    QPointer<QProcess> proc_;
    // The tool's standard input is QProcess's own pipe, open until the process ends.
    QTimer* timer_ = nullptr;
    QElapsedTimer began_;
    std::optional<CaptureCommand> command_;
    bool interrupted_ = false;
    // The tool is asking the desktop; no second request goes out meanwhile.
    bool preparing_ = false;
    // What was being recorded stopped on its own and the tool had to be ended.
    bool streamGone_ = false;
    QString unavailableReason_;
};

// What recording costs: the capture tool's processor use (cores, averaged over
// the recording), the movie's bytes per minute and the frames written per
// second, for a 1440 x 900 screen recorded for 20 s, with our encoder settings
// beside ffmpeg's defaults for the same capture. Two scenes: a still desktop of
// text, and a busy one (text scrolling, a box moving, redrawn 30 times a second).
// SSIM of a still frame against the screen says whether text stays sharp.
//
//   bench_recording [--seconds N] [--try FPS,PRESET,CRF]...
//
// Starts its own Xvfb; needs ffmpeg and ffprobe. Prints figures; checks nothing.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>

#include "platform/linux/x11/x11grab_tool.h"

namespace {

constexpr int kWidth = 1440, kHeight = 900;

// A desktop of text; when `moving`, it scrolls and a box crosses it.
class Scene : public QWidget {
  public:
    Scene() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        setGeometry(0, 0, kWidth, kHeight);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
    }
    void setMoving(bool on) {
        frame_ = 0;
        // A 33 ms tick gives the roughly 30 redraws a second of the busy scene. Resetting frame_
        // first means the still scene is always drawn at frame 0, the same picture the reference
        // screenshot is taken of.
        on ? timer_.start(33) : timer_.stop();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf4, 0xf4, 0xf4));
        QFont f(QStringLiteral("monospace"));
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(QColor(0x20, 0x20, 0x20));
        const int line = 17;
        // Text climbs one pixel per frame, and every 17 frames the numbering moves on by one line,
        // so the lines keep their numbers as they scroll: at frame 20 the first line sits at y =
        // 20 - 3 = 17 and shows number 1.
        for (int i = 0, y = 20 - frame_ % line; y < kHeight; ++i, y += line) {
            const int n = i + frame_ / line;
            p.drawText(16, y,
                       QStringLiteral("%1  void Recorder::begin(const std::optional<QRectF>& rect) "
                                      "{ if (isRecording_) return; // line %2 of the file")
                           .arg(n, 5)
                           .arg(n * 7 % 1000));
        }
        if (timer_.isActive()) {
            // The box steps 9 pixels right per frame, wrapping at the screen's width, and its top
            // cycles through 300 to 599. Its hue turns 3 degrees per frame.
            p.fillRect(QRect((frame_ * 9) % kWidth, 300 + (frame_ * 5) % 300, 220, 140),
                       QColor::fromHsv(frame_ * 3 % 360, 200, 230));
        }
    }

  private:
    QTimer timer_;
    int frame_ = 0;
};

// ssim stays -1 when no comparison was made or its score could not be read, and it is then printed
// as "-".
struct Figures {
    double cores = 0, bytesPerMinute = 0, fps = 0, ssim = -1;
};

// Blocks until the program exits, with no time limit, and returns its standard output followed by
// its standard error. ffmpeg's SSIM summary is read from that text.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    // Fields after the command name, which is in parentheses.
    const QStringList f = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
    // Counting from the field after the name, indexes 11 and 12 are user and system time in clock
    // ticks, so their sum over ticks per second gives processor seconds. An unreadable file gives
    // 0.
    return (f.value(11).toDouble() + f.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Runs ffmpeg for `seconds` of wall time, then gathers the figures: processor use from /proc,
// frames and duration from ffprobe, and, only when a reference path is given, the SSIM of the
// recording's first frame.
Figures record(const QString& ffmpeg, const QStringList& args, const QString& out, int seconds,
               const QString& reference) {
    QProcess tool;
    tool.setProgram(ffmpeg);
    tool.setArguments(args);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start();
    tool.waitForStarted();
    QElapsedTimer wall;
    wall.start();
    // Events keep being processed while ffmpeg records, so the scene's timer fires and the busy
    // scene keeps moving.
    while (wall.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Sampled before the signal, while the process still runs and its /proc entry still exists.
    const double cpu = cpuSeconds(tool.processId());
    const double elapsed = wall.elapsed() / 1000.0;
    ::kill(tool.processId(), SIGINT);
    // SIGINT asks ffmpeg to stop recording and close the movie, and up to 30 s are allowed for
    // that before the file is probed.
    tool.waitForFinished(30000);

    Figures r;
    // Processor seconds over wall seconds: for example, 6 s of processor time in 20 s reads as
    // 0.30 cores.
    r.cores = cpu / elapsed;
    const QString probe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // ffprobe prints the stream's packet count and then the format's duration, one bare value per
    // line. Counting packets makes it read the whole file.
    const QStringList counted =
        run(probe, {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_packets:format=duration", "-of", "default=nw=1:nk=1", out})
            .split(u'\n', Qt::SkipEmptyParts);
    const double frames = counted.value(0).toDouble();
    const double duration = counted.value(1).toDouble();
    // With no readable duration, as when the movie is missing, fps and bytes per minute stay 0.
    if (duration > 0) {
        r.fps = frames / duration;
        // For example, a 30 MB movie lasting 20 s gives 30 / 20 * 60 = 90 MB per minute.
        r.bytesPerMinute = QFileInfo(out).size() / duration * 60;
    }
    if (!reference.isEmpty()) {
        // Only the first recorded frame is compared. Both inputs are converted to yuv444p, so the
        // filter gets one format and colour is compared at full resolution.
        const QString log = run(
            ffmpeg, {"-nostdin", "-i", out, "-i", reference, "-lavfi",
                     "[0:v]trim=end_frame=1,format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]ssim",
                     "-f", "null", "-"});
        // The ssim filter's summary carries an "All:" score of at most 1; higher means closer to
        // the screenshot.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("All:([0-9.]+)")).match(log);
        if (m.hasMatch()) r.ssim = m.captured(1).toDouble();
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20;
    // kEncoder is measured first on every run, and each --try adds another set of settings after
    // it.
    QList<X11GrabTool::Encoder> encoders{X11GrabTool::kEncoder};
    // Options are read in pairs, so a flag given last without its value is ignored. A value that
    // doesn't parse becomes 0, and a missing preset becomes empty.
    for (int i = 1; i + 1 < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--seconds")) seconds = atoi(argv[++i]);
        if (a == QLatin1String("--try")) {
            const QStringList p = QString::fromLocal8Bit(argv[++i]).split(u',');
            encoders << X11GrabTool::Encoder{p.value(0).toInt(), p.value(1), p.value(2).toInt()};
        }
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::fprintf(stderr, "needs ffmpeg, ffprobe and Xvfb\n");
        return 2;
    }
    // From display 90 up, the first number with no X socket is taken, so a running server is not
    // reused.
    int display = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {name, "-screen", "0", QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                "-nolisten", "tcp"});
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 s for Xvfb's socket to appear, then goes on regardless.
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
           waited.elapsed() < 10000)
        QThread::msleep(50);
    // Set before QApplication is built, so Qt opens its window on the new Xvfb through xcb.
    qputenv("DISPLAY", name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt gets only the program name, not the bench's own options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Scene scene;
    scene.show();
    QTemporaryDir dir;
    const QRect area(0, 0, kWidth, kHeight);
    const QString reference = dir.filePath(QStringLiteral("screen.png"));

    std::printf("%d x %d, %d s per recording; cores = capture tool's processor time / wall time\n",
                kWidth, kHeight, seconds);
    std::printf("%-34s %-7s %7s %12s %8s %7s\n", "settings", "scene", "cores", "MB/min", "fps",
                "SSIM");
    // The still scene comes first, then the moving one. Each pass measures every encoder and then
    // ffmpeg's defaults.
    for (const bool moving : {false, true}) {
        scene.setMoving(moving);
        // Half a second of events lets the scene be painted before any capture.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500) app.processEvents(QEventLoop::AllEvents, 20);
        // The reference is a single x11grab frame of the still scene. Moving passes get no
        // reference, so their SSIM is "-".
        if (!moving)
            run(ffmpeg, {"-nostdin", "-v", "error", "-f", "x11grab", "-video_size",
                         QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-i", name + "+0,0",
                         "-frames:v", "1", "-y", reference});
        // Prints one row per recording, then deletes the movie, because every recording of ours
        // reuses one file name.
        auto report = [&](const QString& label, const QStringList& args, const QString& out) {
            const Figures f = record(ffmpeg, args, out, seconds, moving ? QString() : reference);
            std::printf("%-34s %-7s %7.2f %12.2f %8.1f %7s\n", qPrintable(label),
                        moving ? "moving" : "still", f.cores, f.bytesPerMinute / 1e6, f.fps,
                        f.ssim < 0 ? "-" : qPrintable(QString::number(f.ssim, 'f', 4)));
            std::fflush(stdout);
            QFile::remove(out);
        };
        for (const X11GrabTool::Encoder& e : encoders) {
            const QString out = dir.filePath(QStringLiteral("ours.mov"));
            report(QStringLiteral("ours: %1 fps, %2, crf %3")
                       .arg(e.framerate)
                       .arg(e.preset)
                       .arg(e.crf),
                   X11GrabTool::arguments(name, area, out, e), out);
        }
        const QString out = dir.filePath(QStringLiteral("defaults.mov"));
        // The same grab with no encoder options, so ffmpeg uses its own defaults for a .mov file.
        report(QStringLiteral("ffmpeg defaults"),
               {"-nostdin", "-f", "x11grab", "-video_size",
                QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-i", name + "+0,0", "-y", out},
               out);
    }
    // Stops the Xvfb started above. The temporary folder with the movies and the reference goes
    // when dir is destroyed.
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}

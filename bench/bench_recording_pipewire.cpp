// What recording costs in a Wayland session, the part this program runs: the
// GStreamer pipeline that reads the portal's PipeWire stream, converts, encodes and
// writes the movie. The screen comes from a PipeWire node of the bench's own (the
// scenes of bench_recording on Xvfb, read by ximagesrc), standing in for the
// compositor's capture, whose cost is the compositor's on a real desktop and is
// not counted. Prints the pipeline's processor use (cores, averaged over the
// recording), MB per minute, frames per second and the SSIM of a still frame
// against a screenshot.
//
//   bench_recording_pipewire [--seconds N] [--try FPS,PRESET,QUANTIZER]...
//
// Starts its own Xvfb, PipeWire and WirePlumber; needs gst-launch-1.0, pw-dump,
// ffmpeg and ffprobe. Prints figures; checks nothing.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

#include "platform/linux/gstreamer/gst_pipewire_tool.h"

namespace {

// Xvfb's screen, the scene window and the caps the screen pipeline forces all use this size, so
// the screen node carries frames the size of the scene.
constexpr int kWidth = 1440, kHeight = 900;

// The desktop of bench_recording: text; when `moving`, it scrolls and a box crosses it.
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
        // Restarting at frame 0 makes every still pass show the same picture. A 33 ms tick is
        // about 30 frames a second, the rate the screen node is fixed to.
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
        // The text rises one pixel a frame. Each time it has risen one 17-pixel line, the first
        // number shown goes up by one, so each line keeps its number as it scrolls.
        for (int i = 0, y = 20 - frame_ % line; y < kHeight; ++i, y += line) {
            const int n = i + frame_ / line;
            p.drawText(16, y,
                       QStringLiteral("%1  void Recorder::begin(const std::optional<QRectF>& rect) "
                                      "{ if (isRecording_) return; // line %2 of the file")
                           .arg(n, 5)
                           .arg(n * 7 % 1000));
        }
        if (timer_.isActive()) {
            // The box's x advances 9 pixels a frame modulo the width, coming back to 0 at frame
            // 160 (160 * 9 = 1440), while its y stays within 300 to 599.
            p.fillRect(QRect((frame_ * 9) % kWidth, 300 + (frame_ * 5) % 300, 220, 140),
                       QColor::fromHsv(frame_ * 3 % 360, 200, 230));
        }
    }

  private:
    QTimer timer_;
    int frame_ = 0;
};

// Waits without a time limit and returns standard output followed by standard error as one text.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Indexes 11 and 12 after the parenthesised name are user and system ticks. Their sum over the
// tick rate is processor seconds, or 0 when the process's file can't be opened.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList f = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
    return (f.value(11).toDouble() + f.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Keeps the scene repainting for `ms` milliseconds, handling events for at most 20 ms per call.
void pump(QApplication& app, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) app.processEvents(QEventLoop::AllEvents, 20);
}

// Finds the id of the PipeWire node whose node.name matches by reading the whole graph from
// pw-dump as a JSON array. It gives -1 when no node matches or the output is not such an array.
int nodeNamed(const QString& name) {
    const QJsonArray all =
        QJsonDocument::fromJson(run(QStringLiteral("pw-dump"), {}).toUtf8()).array();
    for (const QJsonValue& v : all) {
        const QJsonObject o = v.toObject();
        if (o.value("type").toString().endsWith(QLatin1String(":Node")) &&
            o.value("info").toObject().value("props").toObject().value("node.name").toString() ==
                name)
            return o.value("id").toInt();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20;
    QList<GstPipewireTool::Encoder> encoders{GstPipewireTool::kEncoder};
    for (int i = 1; i + 1 < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--seconds")) seconds = atoi(argv[++i]);
        if (a == QLatin1String("--try")) {
            const QStringList p = QString::fromLocal8Bit(argv[++i]).split(u',');
            encoders << GstPipewireTool::Encoder{p.value(0).toInt(), p.value(1),
                                                 p.value(2).toInt()};
        }
    }
    // Every tool is checked up front, so a missing one stops the bench with status 2 before
    // anything is started.
    for (const char* tool :
         {"gst-launch-1.0", "pw-dump", "pipewire", "wireplumber", "ffmpeg", "ffprobe", "Xvfb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "needs %s (scripts/deps bench)\n", tool);
            return 2;
        }
    }
    QTemporaryDir dir;
    // From 90 up, the first display with no socket in /tmp/.X11-unix is used.
    int display = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {name, "-screen", "0", QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                "-nolisten", "tcp"});
    QElapsedTimer waited;
    waited.start();
    // Gives Xvfb up to 10 s to create its socket, then moves on whether or not it did.
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
           waited.elapsed() < 10000)
        QThread::msleep(50);

    // PipeWire of the bench's own, and the screen as a node in it.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    // The runtime folder holds the sockets of the bench's own PipeWire. It is made accessible to
    // its owner only, as a runtime folder is expected to be.
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The environment for the child processes has the new runtime folder and display, and no
    // PIPEWIRE_REMOTE, so they reach the bench's daemon rather than one named elsewhere.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DISPLAY"), name);
    env.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    // Also set in the bench itself, because run() starts pw-dump with the bench's own environment,
    // and pw-dump must query this daemon.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("PIPEWIRE_RUNTIME_DIR", runtime.toUtf8());
    QProcess bus, pipewire, wireplumber, screen;
    // A private session bus. With --print-address, its address is the first line of output, which
    // is waited for and handed to the other children.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    bus.waitForReadyRead(10000);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromUtf8(bus.readLine().trimmed()));
    // The daemons and the screen pipeline share one environment, and their output is discarded.
    for (QProcess* p : {&pipewire, &wireplumber, &screen}) {
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    pipewire.start(QStringLiteral("pipewire"), {});
    // Wireplumber and the screen pipeline are started only after pipewire-0 appears in the runtime
    // folder, or 10 s pass, since that socket is where they connect.
    waited.restart();
    while (!QFile::exists(runtime + "/pipewire-0") && waited.elapsed() < 10000) QThread::msleep(50);
    wireplumber.start(QStringLiteral("wireplumber"), {});
    // Reads the Xvfb screen at 30 frames a second, converts it and offers it as a Video/Source
    // node named zz-screen, the name looked up below.
    screen.start(QStringLiteral("gst-launch-1.0"),
                 {"-q", "ximagesrc", "use-damage=false", "show-pointer=false", "!",
                  "video/x-raw,framerate=30/1", "!", "videoconvert", "!",
                  // Into the sink's own buffers: its copy of outside ones crashes when
                  // the reader asks for file-descriptor memory, and no frame arrives.
                  "compositor", "!",
                  QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2,framerate=30/1")
                      .arg(kWidth)
                      .arg(kHeight),
                  "!", "pipewiresink", "sync=false", "mode=provide", "client-name=zz-screen",
                  "stream-properties=p,media.class=Video/Source,node.name=zz-screen"});
    int node = -1;
    waited.restart();
    // The graph is polled every 100 ms for up to 20 s until the screen's node shows up.
    while ((node = nodeNamed(QStringLiteral("zz-screen"))) < 0 && waited.elapsed() < 20000)
        QThread::msleep(100);
    // Without the node there is nothing to record, so the bench stops with status 1.
    if (node < 0) {
        std::fprintf(stderr, "no PipeWire node for the screen\n");
        return 1;
    }

    // The bench's own window goes to Xvfb through the xcb platform, and this must be set before
    // QApplication is built.
    qputenv("DISPLAY", name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt sees only the program name, not the bench's options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Scene scene;
    scene.show();
    const QString reference = dir.filePath(QStringLiteral("screen.png"));
    // ffmpeg serves only for the x11grab screenshot and the SSIM comparison here. The recording
    // itself is done by gst-launch.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));

    std::printf("%d x %d, %d s per recording; cores = gst-launch's processor time / wall time\n",
                kWidth, kHeight, seconds);
    std::printf("%-34s %-7s %7s %12s %8s %7s\n", "settings", "scene", "cores", "MB/min", "fps",
                "SSIM");
    // The still scene is recorded with every encoder first, then the moving one.
    for (const bool moving : {false, true}) {
        scene.setMoving(moving);
        // Half a second lets the scene be painted before the reference or any recording is taken.
        pump(app, 500);
        // The reference comes straight from the X server, not through PipeWire, so the SSIM covers
        // both the screen node's conversion and the recording.
        if (!moving)
            run(ffmpeg, {"-nostdin", "-v", "error", "-f", "x11grab", "-video_size",
                         QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-i", name + "+0,0",
                         "-frames:v", "1", "-y", reference});
        for (const GstPipewireTool::Encoder& e : encoders) {
            // A bare file name, written relative to the working directory set below.
            const QString file = QStringLiteral("ours.mov");
            // The pipeline reads from the node found above, with a rectangle and an output size
            // that both match the whole screen.
            QStringList args = GstPipewireTool::arguments(
                0, quint32(node), QRect(0, 0, kWidth, kHeight), QSize(kWidth, kHeight), file, e);
            // The daemon by its socket here, not a portal's connection.
            args.removeAll(QStringLiteral("fd=0"));
            QProcess tool;
            // Same environment as the daemons, so the pipeline finds the bench's PipeWire through
            // its runtime folder.
            tool.setProcessEnvironment(env);
            // Puts ours.mov in the temporary folder, where `out` below points.
            tool.setWorkingDirectory(dir.path());
            tool.setStandardOutputFile(QProcess::nullDevice());
            tool.setStandardErrorFile(QProcess::nullDevice());
            tool.start(QStringLiteral("gst-launch-1.0"), args);
            tool.waitForStarted();
            QElapsedTimer wall;
            wall.start();
            // Events are pumped for the whole recording, so the moving scene keeps changing on
            // screen.
            pump(app, seconds * 1000);
            // Sampled while gst-launch still runs. Only its processor time is counted, not that of
            // the screen pipeline or the daemons.
            const double cpu = cpuSeconds(tool.processId());
            const double elapsed = wall.elapsed() / 1000.0;
            ::kill(tool.processId(), SIGINT);
            // SIGINT asks gst-launch to stop, and up to 30 s are allowed for it to exit before the
            // file is probed.
            tool.waitForFinished(30000);
            const QString out = dir.filePath(file);
            // ffprobe prints the packet count, then the duration, each bare on its own line. A
            // missing or unreadable file leaves both at 0.
            const QStringList counted =
                run(QStringLiteral("ffprobe"),
                    {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                     "stream=nb_read_packets:format=duration", "-of", "default=nw=1:nk=1", out})
                    .split(u'\n', Qt::SkipEmptyParts);
            const double frames = counted.value(0).toDouble();
            const double duration = counted.value(1).toDouble();
            // -1 marks no comparison: the moving scene has none, and a log without an "All:" score
            // leaves it unchanged.
            double ssim = -1;
            if (!moving) {
                // The first recorded frame is compared against the screenshot, both turned into
                // yuv444p so the filter gets inputs of one format with colour at full resolution.
                const QString log = run(
                    ffmpeg,
                    {"-nostdin", "-i", out, "-i", reference, "-lavfi",
                     "[0:v]trim=end_frame=1,format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]ssim",
                     "-f", "null", "-"});
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("All:([0-9.]+)")).match(log);
                if (m.hasMatch()) ssim = m.captured(1).toDouble();
            }
            // Cores are processor seconds over wall seconds, e.g. 8 s in 20 s is 0.40. MB per
            // minute scales the file size by 60 over the duration, e.g. 15 MB in 20 s gives 45.
            // Both rates print 0 when the duration is unknown.
            std::printf("%-34s %-7s %7.2f %12.2f %8.1f %7s\n",
                        qPrintable(QStringLiteral("ours: %1 fps, %2, q %3")
                                       .arg(e.framerate)
                                       .arg(e.preset)
                                       .arg(e.quantizer)),
                        moving ? "moving" : "still", cpu / elapsed,
                        duration > 0 ? QFileInfo(out).size() / duration * 60 / 1e6 : 0.0,
                        duration > 0 ? frames / duration : 0.0,
                        ssim < 0 ? "-" : qPrintable(QString::number(ssim, 'f', 4)));
            std::fflush(stdout);
            // Removed so the next encoder's recording starts with no file in place.
            QFile::remove(out);
        }
    }
    // Clients go first: the screen pipeline, then wireplumber, pipewire, the bus and Xvfb, each
    // given up to 5 s to exit after terminate.
    for (QProcess* p : {&screen, &wireplumber, &pipewire, &bus, &xvfb}) {
        p->terminate();
        p->waitForFinished(5000);
    }
    return 0;
}

// Thumbnail and duration figures beside the usual command-line tools, on inputs
// made here: screenshot-like PNGs, a 12 MP photo (JPEG and HEIC), H.264
// recordings of 10 to 60 s.
//
//   bench_media [--runs N] [--binary PATH] [--keep DIR]
//   bench_media --repeat FILE N      (one preview N times, for perf)
//
// Build with -DCMAKE_BUILD_TYPE=Release. Prints figures; checks nothing.
// Whole-process runs of ours and of the peer tool alternate, so both meet the
// same load; wall and CPU time (user + system, from the kernel's accounting of
// the waited-for child) are both printed, as a busy machine skews wall time.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

#include <sys/resource.h>

#include "core/previews/durations.h"
#include "core/previews/thumbs.h"

namespace {

// Marks a figure that was not measured, such as the median of no values or a Time never filled.
// ms() and ratio() print it as a dash, and a target holding it reads "not measured".
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Timed runs behind each median. main sets it from --runs, never below 1. An odd count makes the
// median a single middle value.
int runs = 11;
QString program;  // zivozorid

// One measurement in milliseconds, wall clock and processor time. Both stay NaN until measured.
struct Time {
    double wall = kNone;
    double cpu = kNone;
};

// Takes the vector by value, so sorting leaves the caller's copy alone. For an even count it picks
// the upper middle value: {3,1,4,2} sorts to {1,2,3,4} and gives values[2] = 3.
double median(std::vector<double> values) {
    if (values.empty()) return kNone;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Only the calling thread's processor time is counted, so time spent on other threads is left out
// of in-process figures.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// User plus system time summed over children that have been waited for. runOnce takes the
// difference across one run, which gives that run's child alone.
double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Median time of `work` on this thread, after one warming run.
Time inProcess(const std::function<void()>& work, int n = runs) {
    // The first call is not timed, so first-use costs such as loading libraries or filling caches
    // stay out of the median.
    work();
    std::vector<double> walls, cpus;
    // n defaults to runs as read at the call, so a value set by --runs applies.
    for (int i = 0; i < n; ++i) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        work();
        walls.push_back(timer.nsecsElapsed() / 1e6);
        cpus.push_back(threadCpuMs() - cpu);
    }
    return {median(walls), median(cpus)};
}

// Looks the tool up on PATH.
bool installed(const QString& tool) {
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// A tool and its arguments. An empty tool stands for no command.
struct Command {
    QString tool;
    QStringList args;
    // An absolute path is taken without a PATH lookup. An empty Command is never usable, which is
    // how single() runs one side only.
    bool usable() const {
        return !tool.isEmpty() && (QFileInfo(tool).isAbsolute() || installed(tool));
    }
};

// One run of a whole process; false when it fails.
bool runOnce(const Command& command, std::vector<double>& walls, std::vector<double>& cpus) {
    // Output goes to the null device, so a talkative tool cannot fill a pipe and stall.
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Sampled before the start, so the difference afterwards holds this child's time.
    const double cpu = childrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    process.start(command.tool, command.args);
    // A timeout after ten minutes, a crash or a nonzero exit returns false and records nothing.
    // Failed runs drop out of the medians rather than counting as zero.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    walls.push_back(timer.nsecsElapsed() / 1e6);
    cpus.push_back(childrenCpuMs() - cpu);
    return true;
}

// Medians of two commands run in turn, n times each after one warming run.
std::pair<Time, Time> alternate(const Command& a, const Command& b, int n = runs) {
    // ignored collects the warming runs of both commands, which are thrown away.
    std::vector<double> wa, ca, wb, cb, ignored;
    // The warming run also decides use. A command that fails its first run is left out of every
    // round, and its medians stay NaN.
    const bool useA = a.usable() && runOnce(a, ignored, ignored);
    const bool useB = b.usable() && runOnce(b, ignored, ignored);
    // A and B take turns each round, so both meet the same machine load as it drifts.
    for (int i = 0; i < n; ++i) {
        if (useA) runOnce(a, wa, ca);
        if (useB) runOnce(b, wb, cb);
    }
    return {{median(wa), median(ca)}, {median(wb), median(cb)}};
}

// Pairs a with an empty Command, which is never usable, so only a is run.
Time single(const Command& a, int n = runs) {
    return alternate(a, Command{}, n).first;
}

// Makes inputs. Any failure prints the merged output and ends the program with exit code 1. A tool
// that cannot start also lands here, since waitForFinished then returns false.
void run(const QString& tool, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, args);
    if (!process.waitForFinished(1200000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(tool), process.readAll().constData());
        std::exit(1);
    }
}

// Six characters wide. NaN prints as a dash padded to the same width, so columns stay aligned.
QString ms(double value) {
    return std::isnan(value) ? QString("     -") : QString::asprintf("%6.1f", value);
}
// A dash when either side is NaN or b is not positive. For example, a = 12 and b = 8 give "1.50".
QString ratio(double a, double b) {
    return std::isnan(a) || std::isnan(b) || b <= 0 ? QString("   -")
                                                    : QString::asprintf("%.2f", a / b);
}
QString both(Time t) {
    return QString("wall %1  cpu %2").arg(ms(t.wall), ms(t.cpu));
}

void line(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The 1, 5 and 15 minute load averages, the first three fields of /proc/loadavg, or "?" when the
// file cannot be read.
QString loadAverage() {
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString(file.readAll()).section(' ', 0, 2) : "?";
}

// A desktop with windows of text, a menu bar and a gradient: flat regions and
// anti-aliased text, as screenshots have.
QImage screenshot(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(180, 90, 120));
    p.fillRect(image.rect(), sky);
    // Every length scales with the width, with 1440 as 1. At 2880 wide s is 2, so the menu bar is
    // 48 pixels tall.
    const double s = size.width() / 1440.0;
    p.fillRect(QRectF(0, 0, size.width(), 24 * s), QColor(245, 245, 245));
    QFont font;
    font.setPixelSize(int(13 * s));
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString words =
        "The quick brown fox jumps over the lazy dog 0123456789 — 스크린샷 화면 기록 설정 ";
    // A fixed seed, so every run draws the same text and colours and the input stays the same
    // between runs.
    QRandomGenerator random(7);
    for (int w = 0; w < 4; ++w) {
        const QRectF window(60 * s + w * 300 * s, 60 * s + w * 90 * s, 700 * s, 520 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(window.translated(4 * s, 6 * s), 10 * s, 10 * s);
        p.setBrush(Qt::white);
        p.drawRoundedRect(window, 10 * s, 10 * s);
        p.setBrush(QColor(232, 232, 232));
        p.drawRect(QRectF(window.left(), window.top() + 10 * s, window.width(), 22 * s));
        for (int c = 0; c < 3; ++c) {
            p.setBrush(QColor::fromHsv(c * 40, 200, 230));
            p.drawEllipse(QPointF(window.left() + (16 + 20 * c) * s, window.top() + 20 * s), 6 * s,
                          6 * s);
        }
        p.setPen(QColor(30, 30, 30));
        for (int y = int(window.top() + 52 * s); y < window.bottom() - 16 * s; y += int(18 * s)) {
            // The start lies in the first half of words and the text is doubled, so 70 characters
            // from any start are all there.
            const int start = int(random.bounded(words.size() / 2));
            p.drawText(QPointF(window.left() + 16 * s, y), (words + words).mid(start, 70));
        }
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor::fromHsv(int(random.bounded(360)), 160, 220));
            p.drawRoundedRect(
                QRectF(window.right() - 150 * s, window.top() + (50 + 60 * i) * s, 120 * s, 40 * s),
                6 * s, 6 * s);
        }
    }
    return image;
}

// Smooth light with grain: what a phone photo's JPEG has to carry.
QImage photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed, so the grain and thus the JPEG's size are the same on every run.
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x) / size.width(), v = double(y) / size.height();
            // bounded(24) gives 0 to 23, so the grain runs from -12 to 11.
            const int grain = int(random.bounded(24)) - 12;
            // The clamp keeps each channel in 0..255 once grain is added to a wave near its
            // limits.
            const int r = std::clamp(int(120 + 100 * std::sin(6 * u + 2 * v)) + grain, 0, 255);
            const int g = std::clamp(int(110 + 90 * std::cos(5 * v - u)) + grain, 0, 255);
            const int b = std::clamp(int(90 + 80 * std::sin(3 * (u + v))) + grain, 0, 255);
            row[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// Returns the number after a field such as "VmRSS:", in KiB. "VmHWM:\t 2048 kB" trims to "2048
// kB", whose first word gives 2048. Returns -1 when the file cannot be read or the field is
// missing.
qint64 statusKiB(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith(field))
            return l.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// `count` distinct names for one file, so each load misses the cache.
QList<QUrl> aliases(const QString& file, const QString& dir, int count, const QString& tag) {
    // Each name is a link to the same file under another path, for example dir/tag-3.png. A
    // leftover name is removed first, since making the link fails when the name exists.
    QDir().mkpath(dir);
    QList<QUrl> urls;
    const QString suffix = QFileInfo(file).suffix();
    for (int i = 0; i < count; ++i) {
        const QString name = QString("%1/%2-%3.%4").arg(dir, tag).arg(i).arg(suffix);
        QFile::remove(name);
        QFile::link(file, name);
        urls << QUrl::fromLocalFile(name);
    }
    return urls;
}

// Loads every url at once on the thumbnail pool; milliseconds until the last
// preview arrived.
double loadAll(const QList<QUrl>& urls, int* failed = nullptr) {
    // Counts callbacks rather than waiting on jobs. A null image counts as arrived and as empty.
    QObject context;
    int arrived = 0, empty = 0;
    QElapsedTimer timer;
    timer.start();
    // Every load is asked for before any waiting, so the pool holds all of them at once.
    for (const QUrl& url : urls)
        Thumbs::load(url, &context, [&](const QImage& image) {
            ++arrived;
            if (image.isNull()) ++empty;
        });
    while (arrived < urls.size()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failed) *failed = empty;
    return timer.nsecsElapsed() / 1e6;
}

// Child mode: 100 previews in flight at once; prints resident memory in KiB
// (before, peak, after) and the failures.
int inflight(const QString& file, const QString& dir, qint64 limit) {
    // Set before any load, so the cache size under test is the one in effect.
    Thumbs::setCostLimit(limit);
    const QList<QUrl> urls = aliases(file, dir, 100, "inflight");
    // VmHWM is the process's peak resident size since it began. This is why each limit is measured
    // in a fresh child process.
    const qint64 before = statusKiB("VmRSS:");
    int failed = 0;
    loadAll(urls, &failed);
    // The parent reads this one line as four space-separated numbers.
    std::printf("%lld %lld %lld %d\n", before, statusKiB("VmHWM:"), statusKiB("VmRSS:"), failed);
    return 0;
}

struct Input {
    QString label;
    QString file;
    // Chooses the peer tool and which sections leave the input out.
    QString kind;  // png, jpeg, heic, movie
};

// A figure and its bound. It is met when value is at most limit. A NaN value is reported as not
// measured.
struct Target {
    QString what;
    double value;
    double limit;
    QString unit;
};

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless set, so the benchmark runs without a display. The GUI application is needed
    // to paint text into the made screenshots.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child modes are checked before any option parsing, since they take positional arguments.
    if (args.value(0) == "--inflight")
        return inflight(args.value(1), args.value(2), args.value(3).toLongLong());
    if (args.value(0) == "--repeat") {
        const QUrl url = QUrl::fromLocalFile(args.value(1));
        for (int i = 0, n = args.value(2).toInt(); i < n; ++i) Thumbs::make(url);
        return 0;
    }

    QString keep;
    program = QDir(app.applicationDirPath()).filePath("../zivozorid");
    for (int i = 0; i < args.size(); ++i) {
        // Each option takes the next argument through ++i. A missing number gives 0, so --runs
        // then becomes 1.
        if (args[i] == "--runs") runs = std::max(1, args.value(++i).toInt());
        if (args[i] == "--binary") program = args.value(++i);
        if (args[i] == "--keep") keep = args.value(++i);
    }
    program = QFileInfo(program).absoluteFilePath();
    // When it is not executable the path is cleared. Every Command using it is then unusable, and
    // its figures stay NaN.
    if (!QFileInfo(program).isExecutable()) program.clear();

    QTemporaryDir temp;
    // With --keep the inputs outlive the run. Inputs are made only when missing, so a kept
    // directory skips the slow making.
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    const QString out = dir + "/out";
    QDir().mkpath(out);
    auto path = [&](const QString& name) { return dir + "/" + name; };
    QList<Target> targets;

    line(QString("bench_media: %1 cores, load average %2, %3 runs each, medians in ms")
             .arg(QThread::idealThreadCount())
             .arg(loadAverage())
             .arg(runs));
    if (program.isEmpty())
        line("  (zivozorid not found: whole-process figures of ours are left out)");
    line("making inputs ...");
    QList<Input> inputs;
    for (const QSize size : {QSize(2880, 1800), QSize(1440, 900)}) {
        const QString file = path(QString("screen-%1x%2.png").arg(size.width()).arg(size.height()));
        if (!QFile::exists(file)) screenshot(size).save(file, "png");
        inputs << Input{QString("PNG %1x%2").arg(size.width()).arg(size.height()), file, "png"};
    }
    const QString jpeg = path("photo-4032x3024.jpg");
    if (!QFile::exists(jpeg)) photo(QSize(4032, 3024)).save(jpeg, "jpg", 90);
    inputs << Input{"JPEG 4032x3024", jpeg, "jpeg"};
    const QString heic = path("photo-4032x3024.heic");
    // HEIC is made only when heif-enc is installed. Without it the HEIC input is left out of every
    // section.
    if (!QFile::exists(heic) && installed("heif-enc"))
        run("heif-enc", {"-q", "80", jpeg, "-o", heic});
    if (QFile::exists(heic)) inputs << Input{"HEIC 4032x3024", heic, "heic"};
    for (const int seconds : {10, 30, 60}) {
        const QString file = path(QString("recording-%1s.mov").arg(seconds));
        // Movies need ffmpeg. If it is missing or fails, run() ends the program.
        if (!QFile::exists(file))
            run("ffmpeg",
                {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=1920x1080:rate=30", "-t", QString::number(seconds), "-c:v",
                 "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p", file});
        inputs << Input{QString("MOV 1080p %1 s").arg(seconds), file, "movie"};
    }
    const QString tinyPng = path("tiny.png"), tinyJpeg = path("tiny.jpg"),
                  tinyMov = path("tiny.mov");
    // Unlike the other inputs, the 8 x 8 gray files are written anew on each run.
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    tiny.save(tinyPng);
    tiny.save(tinyJpeg);
    if (!QFile::exists(tinyMov))
        run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "color=c=black:s=16x16:r=30", "-t", "1", "-c:v", "libx264", "-pix_fmt",
                       "yuv420p", tinyMov});

    // Start-up of each tool alone, on a tiny input.
    line("");
    line("process start-up (tiny input):");
    // These start-up figures are printed here. The peers' figures are later subtracted from their
    // whole runs to get each tool's own work.
    const Command ourTiny{program, {"--thumbnail", tinyPng, out + "/t.png"}};
    const auto [ourStart, vipsStart] =
        alternate(ourTiny, {"vipsthumbnail", {tinyPng, "-s", "600", "-o", out + "/v.png"}});
    const auto [ourStartPpm, djpegStart] =
        alternate({program, {"--thumbnail", tinyJpeg, out + "/t.ppm"}},
                  {"djpeg", {"-scale", "1/4", "-outfile", out + "/d.ppm", tinyJpeg}});
    const auto [ourStartMov, ftStart] =
        alternate({program, {"--thumbnail", tinyMov, out + "/t.png"}},
                  {"ffmpegthumbnailer", {"-i", tinyMov, "-o", out + "/f.png", "-s", "600"}});
    const auto [ourStartDuration, ffprobeStart] =
        alternate({program, {"--duration", tinyMov}},
                  {"ffprobe", {"-v", "error", "-show_entries", "format=duration", tinyMov}});
    line("  zivozorid --thumbnail   " + both(ourStart));
    line("  zivozorid --duration    " + both(ourStartDuration));
    line("  vipsthumbnail           " + both(vipsStart));
    line("  djpeg                   " + both(djpegStart));
    line("  ffmpegthumbnailer       " + both(ftStart));
    line("  ffprobe                 " + both(ffprobeStart));
    // Our PPM and movie start-ups are measured only so that djpeg and ffmpegthumbnailer alternate
    // with a run of ours. Only the PNG figure of ours is printed.
    Q_UNUSED(ourStartPpm);
    Q_UNUSED(ourStartMov);

    line("");
    line("thumbnail of one file, 600 px (ours in-process: Thumbs::make on this thread):");
    for (const Input& input : inputs) {
        const QUrl url = QUrl::fromLocalFile(input.file);
        QImage preview;
        // HEIC gets a third of the runs, at least 3. With 11 runs that is 3.
        const Time ours = inProcess([&] { preview = Thumbs::make(url); },
                                    input.kind == "heic" ? std::max(3, runs / 3) : runs);
        line(QString("  %1 -> %2x%3").arg(input.label).arg(preview.width()).arg(preview.height()));
        line("    ours in-process             " + both(ours));
        // HEIC has no peer, so only our whole process is timed before moving to the next input.
        if (input.kind == "heic") {
            const Time process = single({program, {"--thumbnail", input.file, out + "/h.png"}},
                                        std::max(3, runs / 3));
            line("    zivozorid --thumbnail       " + both(process));
            continue;
        }

        Command peer;
        QString peerName;
        QString ourOut = out + "/ours.png";
        Time peerStart;
        if (input.kind == "png") {
            peerName = "vipsthumbnail";
            peer = {"vipsthumbnail", {input.file, "-s", "600", "-o", out + "/vips.png"}};
            peerStart = vipsStart;
        } else if (input.kind == "jpeg") {
            // djpeg writes a PPM; so does ours here, to compare like with like.
            peerName = "djpeg -scale 1/4";
            peer = {"djpeg", {"-scale", "1/4", "-outfile", out + "/djpeg.ppm", input.file}};
            ourOut = out + "/ours.ppm";
            peerStart = djpegStart;
        } else {
            peerName = "ffmpegthumbnailer";
            peer = {"ffmpegthumbnailer",
                    {"-i", input.file, "-o", out + "/ft.png", "-s", "600", "-t", "00:00:00.5"}};
            peerStart = ftStart;
        }
        const auto [ourProcess, peerProcess] =
            alternate({program, {"--thumbnail", input.file, ourOut}}, peer);
        line("    zivozorid --thumbnail       " + both(ourProcess));
        line(QString("    %1 %2").arg(peerName, -27).arg(both(peerProcess)));
        // Below 1 means ours took less. These ratios feed the targets further down.
        const double procWall = ourProcess.wall / peerProcess.wall;
        const double procCpu = ourProcess.cpu / peerProcess.cpu;
        // The tool's own work: its whole run less its start-up.
        const double peerWork = peerProcess.wall - peerStart.wall;
        line(QString("    ours/peer whole process     wall %1  cpu %2;  ours in-process / peer "
                     "less its start-up %3")
                 .arg(ratio(ourProcess.wall, peerProcess.wall),
                      ratio(ourProcess.cpu, peerProcess.cpu), ratio(ours.wall, peerWork)));

        // One run over 20 names against one run over one name. The difference over the 19 extra
        // files is the per-file cost without start-up: 400 ms and 45 ms give about 18.7 ms.
        if (input.kind == "png" && installed("vipsthumbnail")) {
            // libvips' cost per file without start-up: one run over 20 names.
            const QList<QUrl> copies = aliases(input.file, dir + "/vips-many", 20, "c");
            QStringList many;
            for (const QUrl& u : copies) many << u.toLocalFile();
            const auto [all, one] =
                alternate({"vipsthumbnail", many + QStringList{"-s", "600", "-o", out + "/%s.png"}},
                          {"vipsthumbnail", {many[0], "-s", "600", "-o", out + "/%s.png"}},
                          std::max(3, runs / 3));
            const Time perFile{(all.wall - one.wall) / 19.0, (all.cpu - one.cpu) / 19.0};
            line("    libvips per file (20 in one run) " + both(perFile));
            line(QString("    ours in-process / libvips   wall %1  cpu %2")
                     .arg(ratio(ours.wall, perFile.wall), ratio(ours.cpu, perFile.cpu)));
            // Ours must take at most 0.8 times libvips, both in-process and as a whole process.
            targets << Target{input.label + " vs vipsthumbnail, in-process",
                              ours.wall / perFile.wall, 0.8, "x"}
                    << Target{input.label + " vs vipsthumbnail, whole process", procWall, 0.8, "x"};
        }
        if (input.kind == "jpeg") {
            targets << Target{input.label + " vs djpeg -scale 1/4, in-process",
                              ours.wall / peerWork, 1.5, "x"}
                    << Target{input.label + " vs djpeg -scale 1/4, whole process", procWall, 1.5,
                              "x"};
            // A PNG-out comparison for the JPEG, printed but not a target.
            if (installed("vipsthumbnail")) {
                const auto [o, v] = alternate(
                    {program, {"--thumbnail", input.file, out + "/ours.png"}},
                    {"vipsthumbnail", {input.file, "-s", "600", "-o", out + "/vips.png"}});
                line(
                    QString("    (PNG out) zivozorid %1 | vipsthumbnail %2").arg(both(o), both(v)));
            }
        }
        if (input.kind == "movie") {
            targets << Target{input.label + " vs ffmpegthumbnailer, whole process", procWall, 1.0,
                              "x"}
                    << Target{input.label + " vs ffmpegthumbnailer, whole process cpu", procCpu,
                              1.0, "x"};
        }
    }

    line("");
    line("duration of one movie (ours in-process: Durations::read, header only):");
    for (const Input& input : inputs) {
        if (input.kind != "movie") continue;
        const QUrl url = QUrl::fromLocalFile(input.file);
        QString text;
        // Five times the runs, as a header read is short and its timing noisy.
        const Time ours = inProcess([&] { text = Durations::read(url); }, runs * 5);
        const auto [ourProcess, probe] = alternate(
            {program, {"--duration", input.file}},
            {"ffprobe",
             {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", input.file}});
        line(QString("  %1 -> %2").arg(input.label, text));
        line("    ours in-process             " + both(ours));
        line("    zivozorid --duration        " + both(ourProcess));
        line("    ffprobe                     " + both(probe));
        // Wall time of one in-process read must stay within 2 ms.
        targets << Target{input.label + " duration in-process", ours.wall, 2.0, "ms"};
    }

    line("");
    line(QString("100 thumbnails at once on the pool (%1 workers), distinct file names:")
             .arg(std::max(2, QThread::idealThreadCount())));
    for (const Input& input : inputs) {
        // The HEIC input and the 30 s and 60 s movies are left out, so the 10 s movie stands for
        // movies.
        if (input.kind == "heic" || input.label.contains("30 s") || input.label.contains("60 s"))
            continue;
        const QString tag = QString(input.label).replace(' ', '-');
        // 100 distinct names, so no load is served from the cache of an earlier one.
        const QList<QUrl> urls = aliases(input.file, dir + "/pool", 100, tag);
        int failed = 0;
        const double total = loadAll(urls, &failed);
        QString peer;
        if ((input.kind == "png" || input.kind == "jpeg") && installed("vipsthumbnail")) {
            QStringList files;
            for (const QUrl& u : urls) files << u.toLocalFile();
            // One timed run over all 100 files, with no separate warming round beyond alternate's
            // own.
            const Time vips = single(
                {"vipsthumbnail", files + QStringList{"-s", "600", "-o", out + "/%s.png"}}, 1);
            // Throughput is 100 files over the wall time: 2000 ms gives 50.0/s.
            peer = QString(";  one vipsthumbnail over the same 100: %1 ms, %2/s")
                       .arg(ms(vips.wall))
                       .arg(100000.0 / vips.wall, 0, 'f', 1);
        }
        line(QString("  %1 %2 ms, %3/s%4%5")
                 .arg(input.label, -16)
                 .arg(ms(total))
                 .arg(100000.0 / total, 0, 'f', 1)
                 .arg(failed ? QString(" (%1 failed)").arg(failed) : QString())
                 .arg(peer));
    }

    line("");
    line("resident memory with 100 previews in flight at once (a fresh process each):");
    for (const Input& input : inputs) {
        if (input.kind == "heic" || input.label.contains("30 s") || input.label.contains("60 s"))
            continue;
        // The default cache limit and 32 MiB, each in a child process of its own, so the peak mark
        // starts fresh.
        for (const qint64 limit : {Thumbs::kDefaultCostLimit, qint64(32) * 1024 * 1024}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--inflight", input.file, dir + "/inflight", QString::number(limit)});
            child.waitForFinished(600000);
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
            // The child prints KiB. Dividing by 1024 gives MiB, and a missing field reads as 0.
            const double before = f.value(0).toDouble() / 1024, peak = f.value(1).toDouble() / 1024,
                         after = f.value(2).toDouble() / 1024;
            // limit >> 20 prints the limit in MiB: 32 MiB gives 32.
            line(QString("  %1 cache limit %2 MiB: RSS before %3, peak %4 (+%5), after %6 MiB")
                     .arg(input.label, -16)
                     .arg(limit >> 20, 3)
                     .arg(before, 0, 'f', 0)
                     .arg(peak, 0, 'f', 0)
                     .arg(peak - before, 0, 'f', 0)
                     .arg(after, 0, 'f', 0));
        }
    }

    line("");
    line(QString("targets (load average now %1):").arg(loadAverage()));
    for (const Target& t : targets) {
        // Met only when measured and within the limit.
        const bool met = !std::isnan(t.value) && t.value <= t.limit;
        line(QString("  %1 %2 %3 (at most %4 %3)  %5")
                 .arg(t.what, -58)
                 .arg(std::isnan(t.value) ? QString("-") : QString::number(t.value, 'f', 2))
                 .arg(t.unit)
                 .arg(t.limit, 0, 'f', 1)
                 .arg(std::isnan(t.value) ? "not measured"
                      : met               ? "met"
                                          : "MISSED"));
    }
    // Exits with 0 even when targets are missed. Misses show only as "MISSED" in the printed
    // table.
    return 0;
}

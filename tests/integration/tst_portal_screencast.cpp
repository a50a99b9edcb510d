// Recording in a Wayland session, end to end but for the user's consent: the real
// xdg-desktop-portal on a private bus, in front of a ScreenCast backend of the
// tests' own (tests/helpers/screencast_backend.py) that hands out a real PipeWire
// node from a PipeWire daemon and session manager of the test's own; the real
// gst-launch-1.0 reads it through the portal's connection and writes the movie.
#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "core/recording/derivi_recorder.h"
#include "platform/linux/gstreamer/gst_pipewire_tool.h"
#include "support/file_bytes.h"
#include "support/library_fixture.h"
#include "support/private_bus.h"
#include "ui/recording/record_buttons.h"

namespace {

const QString kBackendName = QStringLiteral("org.freedesktop.impl.portal.desktop.zztest");
// The stream is 640x480 pixels; the screen it shows is 320x240 points at scale 2.
const QList<CaptureScreen> kScreens{{QRect(0, 0, 320, 240), 2.0}};

QString libexec(const QString& name) {
    const QString path = QStringLiteral("/usr/libexec/") + name;
    return QFile::exists(path) ? path : QStandardPaths::findExecutable(name);
}

// The portal, the backend, PipeWire and its session manager on a bus of their own.
class PortalBed {
  public:
    PortalBed() = default;
    PortalBed(const PortalBed&) = delete;
    PortalBed& operator=(const PortalBed&) = delete;
    ~PortalBed() {
        // The portal first, so nothing of ours is asked for while the rest goes.
        for (auto it = procs_.rbegin(); it != procs_.rend(); ++it) {
            QProcess* p = it->get();
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished();
        }
        QDBusConnection::disconnectFromBus(busName());
    }

    QString busName() const { return QStringLiteral("zz-screencast-") + dir_.path(); }
    QDBusConnection bus() const { return QDBusConnection(busName()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    void setMode(const char* mode) const {
        QFile f(path(QStringLiteral("mode")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mode);
    }
    // What the backend was asked, one request a line.
    QStringList log() const {
        return QString::fromUtf8(fileBytes(path(QStringLiteral("log"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Starts everything, or fails the running test.
    void start(bool withPortal = true) {
        QVERIFY(dir_.isValid());
        for (const char* tool : {"pipewire", "wireplumber", "gst-launch-1.0", "pw-dump"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/deps test)")
                                     .arg(QLatin1String(tool))));
        bus_.start();
        if (QTest::currentTestFailed()) return;
        QDBusConnection::connectToBus(bus_.address(), busName());
        if (!withPortal) return;

        QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir_.path()).mkpath(QStringLiteral("portals"));
        QFile portal(path(QStringLiteral("portals/zztest.portal")));
        QVERIFY(portal.open(QIODevice::WriteOnly));
        portal.write("[portal]\nDBusName=" + kBackendName.toUtf8() +
                     "\nInterfaces=org.freedesktop.impl.portal.ScreenCast;\nUseIn=zztest\n");
        portal.close();
        setMode("grant");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* gone : {"DISPLAY", "WAYLAND_DISPLAY", "PIPEWIRE_REMOTE"})
            env.remove(QString::fromLatin1(gone));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), path(QStringLiteral("portals")));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("zztest"));
        env.insert(QStringLiteral("SCREENCAST_MODE"), path(QStringLiteral("mode")));
        env_ = env;

        run(QStringLiteral("pipewire"), {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("runtime/pipewire-0"))), 30000);
        run(QStringLiteral("wireplumber"), {});
        run(libexec(QStringLiteral("xdg-permission-store")), {});
        if (QTest::currentTestFailed()) return;
        QVERIFY(waitForName(QStringLiteral("org.freedesktop.impl.portal.PermissionStore")));
        const QString backend =
            qEnvironmentVariable("ZZ_SOURCE_DIR") + "/tests/helpers/screencast_backend.py";
        run(QStringLiteral("/usr/bin/python3"),
            {backend, kBackendName, path(QStringLiteral("log"))});
        if (QTest::currentTestFailed()) return;
        // The portal reads the backend's abilities once, as it starts.
        QVERIFY(waitForName(kBackendName));
        run(libexec(QStringLiteral("xdg-desktop-portal")), {});
        if (QTest::currentTestFailed()) return;
        QVERIFY(waitForName(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

  private:
    void run(const QString& program, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setStandardOutputFile(QProcess::nullDevice());
        // Their complaints about a desktop without a camera or realtime kit, only on request.
        if (qEnvironmentVariableIsEmpty("ZZ_PORTAL_VERBOSE"))
            p->setStandardErrorFile(QProcess::nullDevice());
        else
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        QVERIFY2(p->waitForStarted(), qPrintable(program + ": " + p->errorString()));
        procs_.push_back(std::move(p));
    }
    bool waitForName(const QString& name) const {
        QDBusConnection c = bus();
        QDeadlineTimer deadline(30000);
        while (!c.interface()->isServiceRegistered(name).value()) {
            if (deadline.hasExpired()) return false;
            QTest::qWait(50);
        }
        return true;
    }

    QTemporaryDir dir_;
    PrivateBus bus_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> procs_;
};

QString probe(const QString& movie, const QString& entries) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        entries, "-of", "default=nw=1:nk=1", movie});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The colour at the middle of the movie's fifth frame.
QColor middleColour(const QString& movie) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v", "error", "-i", movie, "-vf", "select=gte(n\\,5)", "-frames:v", "1",
             "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(60000);
    const QByteArray rgb = p.readAllStandardOutput();
    const QStringList size = probe(movie, QStringLiteral("stream=width,height")).split(u'\n');
    const int w = size.value(0).toInt(), h = size.value(1).toInt();
    const qsizetype at = (qsizetype(h / 2) * w + w / 2) * 3;
    if (w <= 0 || rgb.size() < at + 3) return {};
    return QColor(uchar(rgb[at]), uchar(rgb[at + 1]), uchar(rgb[at + 2]));
}

bool near(const QColor& a, const QColor& b) {
    return a.isValid() && std::abs(a.red() - b.red()) < 48 &&
           std::abs(a.green() - b.green()) < 48 && std::abs(a.blue() - b.blue()) < 48;
}

QStringList movies(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.mov")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class TestPortalScreenCast : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        bed_ = std::make_unique<PortalBed>();
        bed_->start(QLatin1String(QTest::currentTestFunction()) != QLatin1String("noPortal"));
    }
    void cleanup() { bed_.reset(); }

    // Whole screen, then an area: H.264 movies of the stream under their names, the
    // area cut from the right place at the stream's scale; the permission granted
    // the first time is sent back the second time.
    void recordsAndKeepsThePermission() {
        LibraryFixture env;
        GstPipewireTool tool(bed_->bus(), [] { return kScreens; });
        std::optional<QRectF> area;
        Recorder rec(env.settings, env.library, tool,
                     [&area](std::function<void(std::optional<QRectF>)> done) { done(area); });
        QCOMPARE(rec.unavailableReason(), QString());

        rec.startFull();
        QTRY_VERIFY_WITH_TIMEOUT(rec.isRecording(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(rec.elapsed() >= 3, 30000);
        rec.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!rec.isRecording(), 30000);
        QCOMPARE(movies(env.folder).size(), 1);
        const QString whole = env.path(movies(env.folder).first());
        QVERIFY2(!QFileInfo(whole).fileName().startsWith(u'.'), qPrintable(whole));
        QCOMPARE(probe(whole, QStringLiteral("stream=codec_name")), QStringLiteral("h264"));
        QCOMPARE(probe(whole, QStringLiteral("stream=width,height")), QStringLiteral("640\n480"));
        QVERIFY2(probe(whole, QStringLiteral("format=duration")).toDouble() >= 2,
                 qPrintable(probe(whole, QStringLiteral("format=duration"))));
        const QColor green = middleColour(whole);
        QVERIFY2(near(green, QColor(0, 0xc0, 0)), qPrintable(green.name()));
        // Closed once recorded: the stream is not left running.
        QTRY_VERIFY(bed_->log().contains(QStringLiteral("Close")));
        QVERIFY(!env.settings.screenCastToken().isEmpty());

        // The red box in the top right corner: 80x60 points are 160x120 pixels.
        area = QRectF(240, 0, 80, 60);
        rec.startArea();
        QTRY_VERIFY_WITH_TIMEOUT(rec.isRecording(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(rec.elapsed() >= 2, 30000);
        rec.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!rec.isRecording(), 30000);
        QTRY_COMPARE(movies(env.folder).size(), 2);
        QStringList names = movies(env.folder);
        names.removeAll(QFileInfo(whole).fileName());
        const QString part = env.path(names.value(0));
        QCOMPARE(probe(part, QStringLiteral("stream=width,height")), QStringLiteral("160\n120"));
        const QColor red = middleColour(part);
        QVERIFY2(near(red, QColor(0xff, 0, 0)), qPrintable(red.name()));

        const QStringList asked = bed_->log().filter(QStringLiteral("SelectSources"));
        QCOMPARE(asked.size(), 2);
        // A monitor, the pointer drawn in, the permission kept until taken back.
        QCOMPARE(asked[0],
                 QStringLiteral("SelectSources types=1 cursor_mode=2 persist_mode=2 restore="));
        QCOMPARE(
            asked[1],
            QStringLiteral("SelectSources types=1 cursor_mode=2 persist_mode=2 restore=grant1"));
    }

    // The user closes the dialog: nothing recorded, nothing said, and the next
    // request is asked again. The desktop refuses: the buttons say why.
    void cancelledAndRefused() {
        LibraryFixture env;
        GstPipewireTool tool(bed_->bus(), [] { return kScreens; });
        Recorder rec(env.settings, env.library, tool);
        RecordButtons buttons(rec, {});
        QSignalSpy recording(&rec, &Recorder::isRecordingChanged);

        bed_->setMode("cancel");
        rec.startFull();
        QTRY_VERIFY_WITH_TIMEOUT(bed_->log().contains(QStringLiteral("Close")), 30000);
        QCOMPARE(recording.size(), 0);
        QCOMPARE(rec.unavailableReason(), QString());
        QVERIFY(buttons.fullButton()->isEnabled());
        QVERIFY(movies(env.folder).isEmpty());

        bed_->setMode("refuse");
        rec.startFull();
        QTRY_COMPARE_WITH_TIMEOUT(rec.unavailableReason(), PortalScreenCast::kRefused, 30000);
        QCOMPARE(recording.size(), 0);
        QVERIFY(movies(env.folder).isEmpty());
        QCOMPARE(bed_->log().filter(QStringLiteral("SelectSources")).size(), 2);
        for (QAbstractButton* b : {buttons.fullButton(), buttons.areaButton()}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), PortalScreenCast::kRefused);
        }
        // Refused is refused: no further dialog.
        rec.startArea();
        rec.startFull();
        QCOMPARE(bed_->log().filter(QStringLiteral("SelectSources")).size(), 2);
    }

    // The output goes away while recording: the movie keeps what was recorded.
    void streamEnds() {
        LibraryFixture env;
        GstPipewireTool tool(bed_->bus(), [] { return kScreens; });
        Recorder rec(env.settings, env.library, tool);
        rec.startFull();
        QTRY_VERIFY_WITH_TIMEOUT(rec.isRecording(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(rec.elapsed() >= 3, 30000);
        bed_->setMode("end");
        QTRY_VERIFY_WITH_TIMEOUT(!rec.isRecording(), 30000);
        QTRY_COMPARE(movies(env.folder).size(), 1);
        const QString movie = env.path(movies(env.folder).first());
        QVERIFY2(!QFileInfo(movie).fileName().startsWith(u'.'), qPrintable(movie));
        const double seconds = probe(movie, QStringLiteral("format=duration")).toDouble();
        QVERIFY2(seconds >= 2, qPrintable(QString::number(seconds)));
        QVERIFY(near(middleColour(movie), QColor(0, 0xc0, 0)));
    }

    // No portal on the bus: the buttons say so and nothing is asked.
    void noPortal() {
        LibraryFixture env;
        GstPipewireTool tool(bed_->bus(), [] { return kScreens; });
        Recorder rec(env.settings, env.library, tool);
        RecordButtons buttons(rec, {});
        QTRY_COMPARE_WITH_TIMEOUT(rec.unavailableReason(), PortalScreenCast::kNoPortal, 30000);
        QVERIFY(!buttons.areaButton()->isEnabled());
        QCOMPARE(buttons.fullButton()->toolTip(), PortalScreenCast::kNoPortal);
        rec.startFull();
        QVERIFY(!rec.isRecording());
    }

  private:
    std::unique_ptr<PortalBed> bed_;
};

QTEST_MAIN(TestPortalScreenCast)
#include "tst_portal_screencast.moc"

// Previews of real files made at test time: pictures written with Qt, ffmpeg,
// exiftool and heif-enc, movies encoded with ffmpeg.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/media_cli.h"
#include "core/media/decode_limit.h"
#include "core/media/image_preview.h"
#include "core/previews/thumbs.h"
#include "support/file_bytes.h"
#include "support/run_tool.h"

namespace {

// The same three colours are drawn by the ffmpeg filter in movie(), so one set of colour checks
// serves both pictures and movies.
const QColor kRed(230, 20, 20);
const QColor kBlue(20, 40, 220);
const QColor kGreen(20, 200, 40);

// Each channel may drift by up to 59, which absorbs JPEG loss, scaling and 4:2:0 chroma. The
// colours used here differ by at least 160 in one channel, so they are never taken for each other.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}

// Blue, with a red block in the top left fifth.
QImage marked(QSize size) {
    // Samples are taken two or three pixels in from the corners, so the fifth-sized mark stays
    // well inside its corner after scaling. For example, 1200x800 gives a 240x160 block, which is
    // still 120x80 at 600x400.
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBlue);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 5, size.height() / 5), kRed);
    return image;
}

// Peak resident memory of this process so far, in bytes.
qint64 peakResident() {
    // VmHWM is the high-water mark of resident memory, in kB. It never falls, so the difference
    // between two readings counts only growth beyond the highest point reached before.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmHWM:   123456 kB", mid(6) and trimmed() leave "123456 kB". The first word is
        // 123456, which times 1024 gives 126418944 bytes. If the file or the line is missing,
        // every reading is -1.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// calls counts deliveries, so a caller can insist on exactly one.
struct Result {
    int calls = 0;
    QImage image;
};

}  // namespace

// Each slot builds its own files under dir_, drives the static Thumbs calls (load, cached, forget,
// cancel, make) and checks what comes back. The memory cache is shared by every slot in the
// process, so files are never reused across tests.
class TstThumbs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts up across every test and data row, so no name repeats within a run.
    int serial_ = 0;

    QString path(const QString& name) { return dir_.filePath(name); }
    // A fresh name per file, so no test meets a preview cached by another.
    QString fresh(const QString& suffix) {
        // For example, the third call with "png" gives f3.png. The suffix matters to some tests,
        // which judge by the name where the decoder may not.
        return path(QString("f%1.%2").arg(++serial_).arg(suffix));
    }

    // A failing QVERIFY or QCOMPARE here returns from write() only. The test goes on, but it is
    // still marked failed.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // A picture of `size` in `format`, with the red corner mark.
    QString picture(const QString& format, QSize size) {
        // The result is the path of a freshly named file, or empty when Qt could not save it.
        const QString file = fresh(format);
        // Qt's own writer is not used for GIF or HEIC. A marked PNG under its own fresh name is
        // written first, then converted by ffmpeg or heif-enc.
        if (format == "gif" || format == "heic") {
            const QString png = fresh("png");
            if (!marked(size).save(png)) return {};
            if (format == "gif")
                runTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", png, file});
            else
                runTool("heif-enc", {"-q", "90", png, "-o", file});
        } else if (!marked(size).save(file, format.toLatin1(), 95)) {
            // Other formats go through Qt's writer at quality 95. A false from save() gives an
            // empty path, which callers check.
            return {};
        }
        return file;
    }

    // An H.264 movie, blue with a red mark; from 0.5 s on it turns green.
    QString movie(QSize size, int gop, const QString& suffix = "mov") {
        // The clip is 2 s at 30 fps, so 60 frames. Green covers the whole frame from frame 15 on,
        // which hides the mark.
        const QString file = fresh(suffix);
        const QString filter =
            QString(
                "color=c=0x1428dc:s=%1x%2:r=30:d=2,"
                "drawbox=x=0:y=0:w=iw/5:h=ih/5:color=0xe61414:t=fill,"
                "drawbox=x=0:y=0:w=iw:h=ih:color=0x14c828:t=fill:enable='gte(t,0.5)'")
                .arg(size.width())
                .arg(size.height());
        // WebM holds VP8/VP9 only.
        const QStringList codec =
            suffix.toLower() == "webm"
                ? QStringList{"-c:v", "libvpx", "-deadline", "realtime"}
                : QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2"};
        // -g sets the keyframe interval: 1 makes every frame a keyframe, and 300 leaves frame 0
        // the only one of 60. -bf 2 adds B-frames, so decode order differs from display order.
        // yuv420p fixes the pixel format.
        runTool("ffmpeg",
                QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", filter} +
                    codec + QStringList{"-g", QString::number(gop), "-pix_fmt", "yuv420p", file});
        return file;
    }

    // Waits for the single asynchronous delivery of a load that missed the cache.
    static Result loadAndWait(const QString& file, int size = Thumbs::kDefaultSize) {
        // Every caller must pass a file not yet in the memory cache, which the calls == 0 check
        // enforces.
        Result result;
        QObject context;
        Thumbs::load(
            QUrl::fromLocalFile(file), &context,
            [&result](const QImage& image) {
                ++result.calls;
                result.image = image;
            },
            size);
        // The QTest macros return void on failure, so they run inside a lambda. Without it they
        // could not appear in a function that returns a Result.
        [&] {
            // Checked straight after load(). A cached file would already have been delivered here,
            // so this also proves the file was new to the cache.
            QCOMPARE(result.calls, 0);  // not cached: never synchronous
            QTRY_COMPARE_WITH_TIMEOUT(result.calls, 1, 30000);
        }();
        // Runs the event loop once more, so a duplicate queued delivery would be counted before
        // the next check.
        QTest::qWait(0);  // a second delivery would arrive in this turn
        [&] { QCOMPARE(result.calls, 1); }();
        return result;
    }

    // The order matters: 3 - corner is the diagonal opposite. TopLeft 0 pairs with BottomRight 3,
    // and TopRight 1 with BottomLeft 2.
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    // The picture has the expected size, the red mark in `corner` and blue in the
    // opposite one.
    static void checkMarked(const QImage& image, QSize expected, Corner corner = TopLeft) {
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), expected);
        // The preview is expected at device pixel ratio 1, so its pixel size is its logical size.
        QCOMPARE(image.devicePixelRatio(), 1.0);
        // Samples sit a couple of pixels in from each edge, away from blending at the border. For
        // 600x400 the far corner is sampled at (597, 397).
        const int right = expected.width() - 3, bottom = expected.height() - 3;
        const QPoint corners[] = {{2, 2}, {right, 2}, {2, bottom}, {right, bottom}};
        const QPoint mark = corners[corner];
        // Blue in the opposite corner shows the mark was not smeared or stretched over the whole
        // picture.
        const QPoint opposite = corners[3 - corner];
        QVERIFY2(near(image.pixelColor(mark), kRed), qPrintable(image.pixelColor(mark).name()));
        QVERIFY2(near(image.pixelColor(opposite), kBlue),
                 qPrintable(image.pixelColor(opposite).name()));
    }

  private Q_SLOTS:
    // Every file of the run lives in this one folder, removed when the test object goes.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void picturesOfEveryKind_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("expected");
        // Each expected size is the source fitted inside a size-by-size square, never enlarged.
        // 3000x2000 at 600 gives 600x400, and 300x200 is kept as it is.
        QTest::newRow("png shrunk") << "png" << QSize(3000, 2000) << 600 << QSize(600, 400);
        QTest::newRow("png small kept") << "png" << QSize(300, 200) << 600 << QSize(300, 200);
        // The longer side decides: 900x1800 scales by 1/3, giving 300x600.
        QTest::newRow("png portrait") << "png" << QSize(900, 1800) << 600 << QSize(300, 600);
        QTest::newRow("png other size") << "png" << QSize(3000, 2000) << 150 << QSize(150, 100);
        // 4032x3024 scales by 600/4032, giving 600x450.
        QTest::newRow("jpg") << "jpg" << QSize(4032, 3024) << 600 << QSize(600, 450);
        QTest::newRow("jpeg") << "jpeg" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("heic") << "heic" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("gif") << "gif" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("tif") << "tif" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("tiff") << "tiff" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("webp") << "webp" << QSize(1200, 800) << 600 << QSize(600, 400);
        QTest::newRow("bmp") << "bmp" << QSize(1200, 800) << 600 << QSize(600, 400);
    }
    // Checks both the delivered image and the one left in the memory cache, which must have the
    // same size.
    void picturesOfEveryKind() {
        QFETCH(QString, format);
        QFETCH(QSize, source);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        const QString file = picture(format, source);
        QVERIFY(!file.isEmpty());
        const Result result = loadAndWait(file, size);
        checkMarked(result.image, expected);
        QCOMPARE(Thumbs::cached(QUrl::fromLocalFile(file)).size(), expected);
    }

    // Each pair is (real format, name given). Qt writes in the real format whatever the suffix
    // says.
    void pictureReadByItsContentNotItsName() {
        // As the platform's image source does: the bytes decide, not the name.
        for (const auto& [format, suffix] :
             {std::pair{"png", "jpg"}, {"jpg", "png"}, {"png", "gif"}, {"jpg", "tif"}}) {
            const QString file = fresh(suffix);
            QVERIFY(marked(QSize(1200, 800)).save(file, format));
            // The preview is checked for the mark and the fitted size, so a failed decode would
            // fail the test.
            checkMarked(loadAndWait(file).image, QSize(600, 400));
        }
        const QString heic = picture("heic", QSize(1200, 800));
        const QString named = fresh("png");
        // A HEIC renamed to .png must still be decoded as HEIC.
        QVERIFY(QFile::rename(heic, named));
        checkMarked(loadAndWait(named).image, QSize(600, 400));
    }

    void photoOrientationApplied() {
        // Stored 300x200 with the mark top left; orientation 6 shows it turned a
        // quarter clockwise, so the mark is top right of a 200x300 picture.
        const QString file = picture("jpg", QSize(300, 200));
        // -n writes the numeric value 6 and not a text name. -overwrite_original leaves no backup
        // copy next to the file.
        runTool("exiftool", {"-q", "-overwrite_original", "-Orientation=6", "-n", file});
        checkMarked(loadAndWait(file).image, QSize(200, 300), TopRight);

        // The same with a large photo, read through the shrinking decoder.
        const QString big = picture("jpg", QSize(3000, 2000));
        runTool("exiftool", {"-q", "-overwrite_original", "-Orientation=6", "-n", big});
        // 3000x2000 turned becomes 2000x3000, and fitted to 600 that is 400x600.
        checkMarked(loadAndWait(big).image, QSize(400, 600), TopRight);
    }

    // An all-green EXIF thumbnail would fail both colour checks in checkMarked.
    void embeddedThumbnailNotUsed() {
        // A photo whose EXIF carries a small all-green thumbnail: the preview must
        // come from the picture itself.
        const QString file = picture("jpg", QSize(1600, 1200));
        const QString thumb = fresh("jpg");
        QImage green(160, 120, QImage::Format_RGB32);
        green.fill(kGreen);
        QVERIFY(green.save(thumb, "jpg"));
        // "<=" makes exiftool read the thumbnail bytes from the named file.
        runTool("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, file});
        checkMarked(loadAndWait(file).image, QSize(600, 450));
    }

    // exiftool puts the thumbnail in the EXIF header near the start, so that thumbnail has its own
    // JPEG end marker early in the file.
    void photoEndJudgedPastItsHeaderThumbnail() {
        // A photo with a thumbnail in its EXIF header (whose own end marker must
        // not pass for the photo's), then cut off: no preview, nothing cached.
        const QString file = picture("jpg", QSize(1600, 1200));
        const QString thumb = fresh("jpg");
        QVERIFY(marked(QSize(160, 120)).save(thumb, "jpg"));
        runTool("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, file});
        const QByteArray bytes = fileBytes(file);
        const QString cut = fresh("jpg");
        // Keeping 70% of the bytes cuts well past the header thumbnail but before the photo's end,
        // so only the header's end marker is left.
        write(cut, bytes.left(bytes.size() * 7 / 10));
        QVERIFY(loadAndWait(cut).image.isNull());
        // A failed file leaves nothing in the memory cache.
        QVERIFY(Thumbs::cached(QUrl::fromLocalFile(cut)).isNull());

        // Complete, with a long trailer after it (as motion photos carry): shown.
        const QString trailed = fresh("jpg");
        // 300 KiB of filler after the photo's end marker must not stop the photo being shown.
        write(trailed, bytes + QByteArray(300 * 1024, 'm'));
        checkMarked(loadAndWait(trailed).image, QSize(600, 450));
    }

    // The first load is asynchronous, and every later load of the same file is answered inside
    // load() itself.
    void cacheHitIsSynchronousWithTheSameImage() {
        const QString file = picture("png", QSize(1200, 800));
        const QUrl url = QUrl::fromLocalFile(file);
        QVERIFY(Thumbs::cached(url).isNull());
        const QImage first = loadAndWait(file).image;
        QVERIFY(!first.isNull());

        int calls = 0;
        QImage second;
        // The key is the file alone: another size is answered from the cache.
        Thumbs::load(
            url, nullptr,
            [&](const QImage& image) {
                ++calls;
                second = image;
            },
            300);
        QCOMPARE(calls, 1);
        // Equal cache keys mean the very same image data: not decoded again, and not scaled to
        // 300.
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(Thumbs::cached(url).cacheKey(), first.cacheKey());
    }

    void cachedIsNoneWhileInFlight() {
        // A movie is used here, and cached() is read right after load() returns, before the event
        // loop has run.
        const QString file = movie(QSize(320, 240), 30);
        const QUrl url = QUrl::fromLocalFile(file);
        QImage delivered;
        bool done = false;
        Thumbs::load(url, this, [&](const QImage& image) {
            delivered = image;
            done = true;
        });
        // Nothing is cached until the preview is delivered.
        QVERIFY(Thumbs::cached(url).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        // After delivery, the cache holds the image that was delivered.
        QCOMPARE(Thumbs::cached(url).cacheKey(), delivered.cacheKey());
    }

    // The context is deleted straight after load(), before any delivery could run.
    void deliveryDroppedWhenContextGone() {
        const QString file = picture("png", QSize(2000, 1000));
        const QUrl url = QUrl::fromLocalFile(file);
        int calls = 0;
        auto* context = new QObject;
        Thumbs::load(url, context, [&](const QImage&) { ++calls; });
        delete context;
        // The preview is still made and cached; only the delivery is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(!Thumbs::cached(url).isNull(), 30000);
        // Lets any queued delivery run, to be sure none reaches the callback.
        QTest::qWait(0);
        QCOMPARE(calls, 0);
    }

    // Both loads are made before either is served, so the second asks for a file already in
    // flight.
    void concurrentLoadsOfOneFileEachDeliveredOnce() {
        const QString file = picture("png", QSize(2400, 1600));
        const QUrl url = QUrl::fromLocalFile(file);
        int first = 0, second = 0;
        QImage a, b;
        Thumbs::load(url, this, [&](const QImage& image) { ++first, a = image; });
        Thumbs::load(url, this, [&](const QImage& image) { ++second, b = image; });
        QTRY_VERIFY_WITH_TIMEOUT(first == 1 && second == 1, 30000);
        QTest::qWait(0);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        QCOMPARE(a.size(), QSize(600, 400));
        // Both callers get the same image data, served once each.
        QCOMPARE(b.cacheKey(), a.cacheKey());
    }

    void heicDecodesNeverTakeEveryWorker() {
        // Twice as many HEIC decodes queued as there are workers, then cheap pictures:
        // were every worker free to take a HEIC, the first cheap one could only start
        // once a HEIC had ended. Copies of one picture, each its own file to decode.
        const QString heic = picture("heic", QSize(2400, 1600));
        QVERIFY(!heic.isEmpty());
        QStringList files;
        // The test assumes as many workers as the ideal thread count, and at least 2. With twice
        // that many HEICs queued, every worker could be taken.
        const int workers = std::max(2, QThread::idealThreadCount());
        for (int i = 0; i < 2 * workers; ++i) {
            files << fresh("heic");
            QVERIFY(QFile::copy(heic, files.last()));
        }
        // The three small PNGs are queued after all the HEIC copies.
        for (int i = 0; i < 3; ++i) files << picture("png", QSize(64, 48));
        QStringList arrived;
        QHash<QString, QImage> got;
        for (const QString& file : files)
            Thumbs::load(QUrl::fromLocalFile(file), this, [&, file](const QImage& image) {
                arrived << file;
                got.insert(file, image);
            });
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), files.size(), 120000);
        for (const QString& file : files) QVERIFY(!got.value(file).isNull());
        // Only arrival order is checked. The first image delivered must be one of the PNGs, which
        // fails if every worker is held by a HEIC.
        QVERIFY2(arrived.first().endsWith(".png"), qPrintable(arrived.join(' ')));
    }

    // Requests taken back before a worker was free are never decoded, though asked
    // for last (which is served first); the others still arrive.
    void takenBackRequestsNeverStart() {
        // workers + 2 wanted loads keep every worker busy, so the dropped ones are still waiting
        // in the queue when cancel() runs.
        const int workers = std::max(2, QThread::idealThreadCount());
        QStringList wanted, dropped;
        for (int i = 0; i < workers + 2; ++i) wanted << picture("png", QSize(1600, 1000));
        for (int i = 0; i < 6; ++i) dropped << picture("png", QSize(1600, 1000));
        QObject cell;
        int arrived = 0, late = 0;
        for (const QString& file : wanted)
            Thumbs::load(QUrl::fromLocalFile(file), &cell, [&](const QImage&) { ++arrived; });
        for (const QString& file : dropped)
            Thumbs::load(QUrl::fromLocalFile(file), &cell, [&](const QImage&) { ++late; });
        // cancel() is given the same url and context that asked for the load.
        for (const QString& file : dropped) Thumbs::cancel(QUrl::fromLocalFile(file), &cell);
        QTRY_COMPARE_WITH_TIMEOUT(arrived, wanted.size(), 60000);
        // No dropped callback ran, and none of the dropped files was cached, so none was decoded.
        QCOMPARE(late, 0);
        for (const QString& file : dropped)
            QVERIFY2(Thumbs::cached(QUrl::fromLocalFile(file)).isNull(), qPrintable(file));
        // Asked again, it is made.
        QImage again;
        // A cancelled file can still be asked for again, and is then made.
        Thumbs::load(QUrl::fromLocalFile(dropped.first()), &cell,
                     [&](const QImage& image) { again = image; });
        QTRY_VERIFY_WITH_TIMEOUT(!again.isNull(), 30000);
    }

    // For every row except the first, the keyframe before 0.5 s is frame 0, which is still blue
    // with the mark, so green is false.
    void movieFrames_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("gop");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("rotate");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("green");
        QTest::addColumn<int>("corner");
        // Keyframes every frame: the frame at 0.5 s is the first green one.
        QTest::newRow("frame at 0.5 s")
            << QSize(320, 240) << 1 << 600 << "" << QSize(320, 240) << true << int(TopLeft);
        // One keyframe at the start: the keyframe before 0.5 s is taken.
        QTest::newRow("keyframe before")
            << QSize(320, 240) << 300 << 600 << "" << QSize(320, 240) << false << int(TopLeft);
        // 640x360 fitted to 100 gives 100x56.25, and 1920x1080 fitted to 600 gives 600x337.5. The
        // expected 56 and 338 show the height is rounded to nearest.
        QTest::newRow("fitted") << QSize(640, 360) << 30 << 100 << "" << QSize(100, 56) << false
                                << int(TopLeft);
        QTest::newRow("large") << QSize(1920, 1080) << 60 << 600 << "" << QSize(600, 338) << false
                               << int(TopLeft);
        // Stored landscape and shown turned, as players show it: the tag is the
        // display matrix's counter-clockwise angle. A phone held upright records
        // with 270 (a quarter clockwise).
        QTest::newRow("portrait, quarter clockwise")
            << QSize(320, 240) << 30 << 600 << "270" << QSize(240, 320) << false << int(TopRight);
        // A quarter anticlockwise carries the top-left mark to the bottom left. Upside down
        // carries it to the bottom right.
        QTest::newRow("portrait, quarter anticlockwise")
            << QSize(320, 240) << 30 << 600 << "90" << QSize(240, 320) << false << int(BottomLeft);
        QTest::newRow("upside down") << QSize(320, 240) << 30 << 600 << "180" << QSize(320, 240)
                                     << false << int(BottomRight);
    }
    // corner is fetched as an int and cast back to Corner, since the data columns hold plain ints.
    void movieFrames() {
        QFETCH(QSize, source);
        QFETCH(int, gop);
        QFETCH(int, size);
        QFETCH(QString, rotate);
        QFETCH(QSize, expected);
        QFETCH(bool, green);
        QFETCH(int, corner);
        QString file = movie(source, gop);
        if (!rotate.isEmpty()) {
            const QString turned = fresh("mov");
            // "-c copy" remuxes without re-encoding and only adds the rotate tag to the first
            // video stream, so the frames stay as stored.
            runTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", file, "-c", "copy",
                               "-metadata:s:v:0", "rotate=" + rotate, turned});
            file = turned;
        }
        const QImage image = loadAndWait(file, size).image;
        if (green) {
            QCOMPARE(image.size(), expected);
            // From 0.5 s on the whole frame is green, so the centre is checked in place of the
            // corners.
            const QPoint centre(expected.width() / 2, expected.height() / 2);
            QVERIFY2(near(image.pixelColor(centre), kGreen),
                     qPrintable(image.pixelColor(centre).name()));
        } else {
            checkMarked(image, expected, Corner(corner));
        }
    }

    void everyMovieKindIsAMovie() {
        // The upper- and mixed-case suffixes check that the suffix is matched without regard to
        // case. The webm names get libvpx from movie().
        for (const QString suffix : {"mp4", "m4v", "MOV", "webm", "mkv", "WebM"}) {
            const QString file = movie(QSize(320, 240), 30, suffix);
            checkMarked(loadAndWait(file).image, QSize(320, 240));
        }
    }

    // The files hold only a sine tone, in a QuickTime and a Matroska container.
    void movieWithoutVideoTrackGivesNone() {
        for (const auto& [suffix, codec] :
             {std::pair{"mov", "aac"}, std::pair{"mkv", "libvorbis"}}) {
            const QString file = fresh(suffix);
            runTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=440:duration=2", "-c:a", codec, file});
            QVERIFY(loadAndWait(file).image.isNull());
            // An audio-only file leaves nothing in the memory cache.
            QVERIFY(Thumbs::cached(QUrl::fromLocalFile(file)).isNull());
        }
    }

    // A file rewritten under the same name: forget() drops the old preview, and a
    // decode already under way delivers the new content, not the old.
    void forgottenFileIsMadeAgain() {
        // Every check below depends on the one name being rewritten in place.
        const QString file = fresh("png");
        const QUrl url = QUrl::fromLocalFile(file);
        QVERIFY(marked(QSize(1200, 800)).save(file));
        checkMarked(loadAndWait(file).image, QSize(600, 400));
        // The file now holds 900x900 content, but the cache still answers with the old 600x400
        // preview.
        QVERIFY(marked(QSize(900, 900)).save(file));
        QCOMPARE(Thumbs::cached(url).size(), QSize(600, 400));  // trusted until told
        Thumbs::forget(url);
        QVERIFY(Thumbs::cached(url).isNull());
        // After forget(), the 900x900 content gives 600x600.
        checkMarked(loadAndWait(file).image, QSize(600, 600));

        // The content is now 1500x500, which would give 600x200 if it were the version shown.
        QVERIFY(marked(QSize(1500, 500)).save(file));
        Thumbs::forget(url);
        QImage delivered;
        Thumbs::load(url, this, [&](const QImage& image) { delivered = image; });
        // The file is rewritten as 500x1000 while the load is under way.
        QVERIFY(marked(QSize(500, 1000)).save(file));
        Thumbs::forget(url);  // while the first decode is under way
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.isNull(), 30000);
        // 300x600 is the 500x1000 content fitted, not the 1500x500 that was on disk when load()
        // was called.
        checkMarked(delivered, QSize(300, 600));
        QCOMPARE(Thumbs::cached(url).size(), QSize(300, 600));
    }

    void badFilesGiveNone_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        // Kinds: empty is zero bytes and text is a line of prose. png is a PNG under a movie
        // suffix. half and head are cut copies of a good file, and gone is a file deleted before
        // loading.
        QTest::newRow("zero bytes png") << "png"
                                        << "empty";
        QTest::newRow("zero bytes mov") << "mov"
                                        << "empty";
        QTest::newRow("zero bytes heic") << "heic"
                                         << "empty";
        QTest::newRow("text called png") << "png"
                                         << "text";
        QTest::newRow("text called jpg") << "jpg"
                                         << "text";
        QTest::newRow("text called heic") << "heic"
                                          << "text";
        QTest::newRow("text called mov") << "mov"
                                         << "text";
        QTest::newRow("png called mov") << "mov"
                                        << "png";
        QTest::newRow("truncated png") << "png"
                                       << "half";
        QTest::newRow("truncated jpg") << "jpg"
                                       << "half";
        QTest::newRow("truncated heic") << "heic"
                                        << "half";
        QTest::newRow("truncated mov") << "mov"
                                       << "half";
        QTest::newRow("header only png") << "png"
                                         << "head";
        QTest::newRow("deleted png") << "png"
                                     << "gone";
        QTest::newRow("deleted mov") << "mov"
                                     << "gone";
    }
    // Each row writes a fresh file under the row's suffix, so the suffix chooses the decoder that
    // is tried.
    void badFilesGiveNone() {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        const QString file = fresh(suffix);
        if (kind == "empty") {
            write(file, {});
        } else if (kind == "text") {
            write(file, "this is not a picture\n");
        } else if (kind == "png") {
            QVERIFY(marked(QSize(400, 300)).save(file, "png"));
        } else {
            // The good file is made in the row's own format, so the cut copy starts with a valid
            // header of that kind.
            const QString good =
                suffix == "mov" ? movie(QSize(320, 240), 30) : picture(suffix, QSize(1200, 800));
            const QByteArray bytes = fileBytes(good);
            QVERIFY(bytes.size() > 100);
            // Half the bytes: the header is intact and the pixel data is cut off.
            if (kind == "half") write(file, bytes.left(bytes.size() / 2));
            // 40 bytes holds the 8-byte PNG signature and the 25-byte IHDR chunk, so the size can
            // be read but no pixels.
            if (kind == "head") write(file, bytes.left(40));
            // For "gone" the full file is written, then removed before loading.
            if (kind == "gone") write(file, bytes);
        }
        // Listed, then gone before anything reads it.
        if (kind == "gone") QVERIFY(QFile::remove(file));
        QVERIFY(loadAndWait(file).image.isNull());
        // Every bad file leaves nothing in the memory cache.
        QVERIFY(Thumbs::cached(QUrl::fromLocalFile(file)).isNull());
    }

    void hugePictureNeverDecodedAtFullSize() {
        // 20000 x 20000 pixels, tiny on disk: at 4 bytes a pixel it would need
        // 1.6 GB. It is refused or shrunk, and memory stays where it was.
        const QString file = fresh("png");
        {
            // A 1-bit picture takes about 50 MB in memory and compresses to little on disk. It is
            // freed at the end of the block, but VmHWM keeps its peak.
            QImage mono(20000, 20000, QImage::Format_Mono);
            mono.fill(0);
            QVERIFY(mono.save(file, "png"));
        }
        // The header does report 20000 x 20000, so the size limit really is met.
        QCOMPARE(QImageReader(file).size(), QSize(20000, 20000));
        const qint64 before = peakResident();
        const QImage image = loadAndWait(file).image;
        // Either outcome is accepted: nothing, or a preview no larger than 600.
        if (!image.isNull()) QVERIFY(std::max(image.width(), image.height()) <= 600);
        // 200 MiB over the earlier peak is far below the 1.6 GB a full decode would take.
        QVERIFY2(peakResident() - before < 200LL * 1024 * 1024,
                 qPrintable(QString::number((peakResident() - before) >> 20) + " MiB more"));
    }

    // made says whether a preview must come back under a decode limit smaller than the full
    // picture.
    void overFullDecodeBudget_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("imageFormat");
        QTest::addColumn<bool>("made");
        // Qt shrinks 8-bit RGB(A) PNGs row by row: the preview is still made.
        QTest::newRow("png rgb") << "png" << int(QImage::Format_RGB32) << true;
        QTest::newRow("png rgba") << "png" << int(QImage::Format_ARGB32) << true;
        QTest::newRow("jpeg") << "jpg" << int(QImage::Format_RGB32) << true;
        // Readers that can only decode everything are not asked to.
        QTest::newRow("png palette") << "png" << int(QImage::Format_Indexed8) << false;
        QTest::newRow("bmp") << "bmp" << int(QImage::Format_RGB32) << false;
        QTest::newRow("tiff") << "tiff" << int(QImage::Format_RGB32) << false;
        QTest::newRow("heic") << "heic" << int(QImage::Format_RGB32) << false;
    }
    void overFullDecodeBudget() {
        QFETCH(QString, format);
        QFETCH(int, imageFormat);
        QFETCH(bool, made);
        QString file;
        if (format == "heic") {
            file = picture(format, QSize(1200, 800));
        } else {
            file = fresh(format);
            QImage source = marked(QSize(1200, 800));
            // The palette holds just blue and red, so the indexed picture keeps the mark exactly.
            if (imageFormat == QImage::Format_Indexed8)
                source = source.convertToFormat(QImage::Format_Indexed8, {kBlue.rgb(), kRed.rgb()});
            else
                source = source.convertToFormat(QImage::Format(imageFormat));
            QVERIFY(source.save(file, format.toLatin1(), 95));
        }
        // Stops before the decode limit is changed if making the file went wrong.
        QVERIFY(!file.isEmpty() && !QTest::currentTestFailed());

        const qint64 old = DecodeLimit::bytes();
        // 1200 x 800 at 4 bytes a pixel is 3840000 bytes, well over 1048576.
        DecodeLimit::install(1024 * 1024);  // 1200 x 800 is over it
        // make() decodes synchronously and returns the image directly, so there is no delivery to
        // wait for.
        const QImage image = Thumbs::make(QUrl::fromLocalFile(file));
        // The old limit is restored before any check, because a failing check returns early and
        // the limit would carry into later tests.
        DecodeLimit::install(old);
        if (made)
            checkMarked(image, QSize(600, 400));
        else
            QVERIFY(image.isNull());
    }

    void cacheLimitHonoured() {
        const qint64 old = Thumbs::costLimit();
        // This also checks that no earlier test left the limit changed.
        QCOMPARE(old, Thumbs::kDefaultCostLimit);
        // Room for two 600x400 previews of 4 bytes a pixel, not three.
        Thumbs::setCostLimit(2 * 600 * 400 * 4 + 1000);
        QStringList files;
        for (int i = 0; i < 3; ++i) files << picture("png", QSize(1200, 800));
        for (const QString& file : files) QVERIFY(!loadAndWait(file).image.isNull());
        // The first file, loaded earliest, is the one dropped.
        QVERIFY(Thumbs::cached(QUrl::fromLocalFile(files[0])).isNull());
        QVERIFY(!Thumbs::cached(QUrl::fromLocalFile(files[1])).isNull());
        QVERIFY(!Thumbs::cached(QUrl::fromLocalFile(files[2])).isNull());
        Thumbs::setCostLimit(old);
    }

    // The command line loads what the file needs and nothing more: a picture no
    // movie or HEIC library, and no command any platform, style or image plugin
    // beyond the one its format needs (PNG is built in). As the dynamic linker
    // reports it.
    void commandLineLoadsOnlyWhatItNeeds_data() {
        // forbidden holds substrings that no path the linker reports as loaded may contain.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("forbidden");
        // Platform, style and theme plugins and libheif are forbidden for every input.
        const QStringList always = {"/plugins/platforms/", "/plugins/styles/",
                                    "/plugins/platformthemes/", "libheif"};
        QTest::newRow("png") << "png"
                             << always + QStringList{"libavformat", "libavcodec",
                                                     "/plugins/imageformats/"};
        // For a JPEG the jpeg image plugin is allowed, and the other named format plugins and the
        // movie libraries are not.
        QTest::newRow("jpeg") << "jpg"
                              << always + QStringList{"libavformat", "libavcodec", "libqsvg",
                                                      "libqtiff", "libqwebp"};
        // A movie may load the movie libraries but no image format plugin.
        QTest::newRow("movie") << "mov" << always + QStringList{"/plugins/imageformats/"};
    }
    void commandLineLoadsOnlyWhatItNeeds() {
        QFETCH(QString, input);
        QFETCH(QStringList, forbidden);
        const QString binary = qEnvironmentVariable("ZZ_BINARY");
        if (binary.isEmpty()) QSKIP("ZZ_BINARY is not set (run through ctest)");
        const QString source = input == "mov" ? movie(QSize(320, 240), 30, "mov") : fresh(input);
        if (input != "mov") QVERIFY(marked(QSize(1200, 800)).save(source));
        const QString out = fresh("png");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LD_DEBUG=files makes the glibc dynamic linker report each object it loads, on standard
        // error, in lines containing "file=".
        env.insert("LD_DEBUG", "files");
        program.setProcessEnvironment(env);
        program.start(binary, {"--thumbnail", source, out});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        const QString log = program.readAllStandardError();
        // Without the report, the absence checks below would pass for nothing. libQt6Core is
        // always loaded, so its name proves the report is there.
        QVERIFY2(log.contains("file=") && log.contains("libQt6Core"), "no linker report");
        for (const QString& line : log.split('\n')) {
            // Only the linker's lines about loaded files are examined, so the program's own
            // messages cannot trip the check.
            if (!line.contains("file=")) continue;
            for (const QString& name : forbidden) QVERIFY2(!line.contains(name), qPrintable(line));
        }
        // The 320x240 movie frame is below 600 and is kept at full size.
        if (input == "mov")
            QCOMPARE(QImage(out).size(), QSize(320, 240));
        else
            checkMarked(QImage(out), QSize(600, 400));
    }

    // status is the exit code: 0 on success, 1 when no preview could be written, and 2 on a usage
    // error.
    void commandLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("written");
        // What standard error says: "usage", nothing (""), or a line with this reason.
        QTest::addColumn<QString>("why");
        QTest::newRow("default size") << QStringList{} << "png" << 0 << QSize(600, 400) << "";
        QTest::newRow("--size") << QStringList{"--size", "150"} << "png" << 0 << QSize(150, 100)
                                << "";
        QTest::newRow("movie") << QStringList{} << "mov" << 0 << QSize(320, 240) << "";
        QTest::newRow("webm") << QStringList{} << "webm" << 0 << QSize(320, 240) << "";
        QTest::newRow("no preview") << QStringList{} << "text" << 1 << QSize() << "not a picture";
        QTest::newRow("missing file")
            << QStringList{} << "missing" << 1 << QSize() << "no such file";
        QTest::newRow("folder as input")
            << QStringList{} << "folder" << 1 << QSize() << "is a folder";
        QTest::newRow("into a missing folder")
            << QStringList{} << "nowhere" << 1 << QSize() << "no such folder";
        QTest::newRow("size zero")
            << QStringList{"--size", "0"} << "png" << 2 << QSize() << "usage";
        QTest::newRow("size not a number")
            << QStringList{"--size", "big"} << "png" << 2 << QSize() << "usage";
        // "none" passes --size with nothing after it, and no files.
        QTest::newRow("size missing") << QStringList{"--size"} << "none" << 2 << QSize() << "usage";
        QTest::newRow("unknown option")
            << QStringList{"--fast"} << "png" << 2 << QSize() << "usage";
        // "alone" passes only the input, with no output path.
        QTest::newRow("one file only") << QStringList{} << "alone" << 2 << QSize() << "usage";
    }
    void commandLine() {
        QFETCH(QStringList, options);
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QSize, written);
        QFETCH(QString, why);
        QString source = fresh("png");
        // "nowhere" gets a good picture, so the failure can come only from the missing output
        // folder.
        if (input == "png" || input == "nowhere") QVERIFY(marked(QSize(1200, 800)).save(source));
        if (input == "mov" || input == "webm") source = movie(QSize(320, 240), 30, input);
        if (input == "text") write(source, "not a picture");
        if (input == "folder") source = dir_.path();
        // The output path is fresh for each row. For "nowhere" it sits in a folder that does not
        // exist.
        const QString out = input == "nowhere" ? path("no/such/folder.png") : fresh("png");
        QStringList args = options;
        if (input != "none") args << source;
        if (input != "alone" && input != "none") args << out;

        // One check serves both the in-process call and the program, so the two must agree on exit
        // code, output and messages.
        auto check = [&](int code, const QByteArray& stdOut, const QByteArray& stdErr) {
            QCOMPARE(code, status);
            QVERIFY(stdOut.isEmpty());
            if (why == "usage") {
                // A usage error is exactly one line on standard error.
                QCOMPARE(stdErr.count('\n'), 1);
                QVERIFY(stdErr.startsWith("usage: zivozorid --thumbnail"));
            } else if (!why.isEmpty()) {
                QCOMPARE(stdErr.count('\n'), 1);
                QVERIFY2(stdErr.startsWith("zivozorid: "), stdErr.constData());
                QVERIFY2(stdErr.contains(why.toUtf8()), stdErr.constData());
            } else {
                QVERIFY2(stdErr.isEmpty(), stdErr.constData());
            }
            if (written.isValid()) {
                checkMarked(QImage(out), written);
                // The output is removed, so the second run starts with no such file and its
                // absence checks mean something.
                QVERIFY(QFile::remove(out));
            } else {
                QVERIFY(!QFile::exists(out));
            }
        };

        QString stdOut, stdErr;
        {
            // Both streams write into QStrings. They are flushed before checking, since
            // QTextStream buffers its writes.
            QTextStream outStream(&stdOut), errStream(&stdErr);
            // The same arguments go to the in-process entry point first, then to the program.
            const int code = MediaCli::thumbnail(args, outStream, errStream);
            outStream.flush();
            errStream.flush();
            check(code, stdOut.toUtf8(), stdErr.toUtf8());
        }

        // The same through the program itself.
        const QString binary = qEnvironmentVariable("ZZ_BINARY");
        if (binary.isEmpty()) QSKIP("ZZ_BINARY is not set (run through ctest)");
        QProcess program;
        // The program is checked with the same arguments and the same expected exit code and
        // messages.
        program.start(binary, QStringList{"--thumbnail"} + args);
        QVERIFY(program.waitForFinished(60000));
        const QByteArray err = program.readAllStandardError();
        check(program.exitCode(), program.readAllStandardOutput(), err);
    }
};

QTEST_GUILESS_MAIN(TstThumbs)
#include "tst_thumbs.moc"

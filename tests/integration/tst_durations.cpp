// Movie lengths of real files encoded with ffmpeg at test time.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/media_cli.h"
#include "core/previews/durations.h"
#include "support/run_tool.h"

#include <limits>

// Every test writes into one temporary folder shared by the whole run, and file names never
// repeat, so one test's cached answer cannot answer another test's file.
class TstDurations : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts the names handed out so far; fresh() bumps it before use, so the first name is
    // m1.<suffix>.
    int serial_ = 0;

    // Returns a new path in dir_ without creating anything there, e.g. the third call with "mov"
    // gives m3.mov; the "missing" rows rely on that file not existing.
    QString fresh(const QString& suffix) {
        return dir_.filePath(QString("m%1.%2").arg(++serial_).arg(suffix));
    }

    // A small movie of `seconds` at `fps` frames a second; `extra` ffmpeg output
    // options shape the container.
    QString movie(double seconds, int fps = 10, const QString& suffix = "mov",
                  const QStringList& extra = {}) {
        const QString file = fresh(suffix);
        // The source is a solid blue 64x48 picture encoded with libx264; `extra` comes after these
        // options, so the "-c:v libvpx" the WebM rows pass follows the default codec choice.
        runTool("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      QString("color=c=blue:s=64x48:r=%1").arg(fps), "-t",
                                      QString::number(seconds), "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p"} +
                              extra + QStringList{file});
        return file;
    }

    // QVERIFY and QCOMPARE return only from this helper, so a failed write is reported but the
    // calling test keeps running.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // Waits for the single asynchronous delivery of a load that missed the cache.
    static QString loadAndWait(const QString& file) {
        // Counts deliveries, so a second answer for one load is caught.
        int calls = 0;
        QString text;
        // The callback captures locals by reference, so it is bound to an object of this frame and
        // is not called once the frame is gone.
        QObject context;
        Durations::load(QUrl::fromLocalFile(file), &context, [&](const QString& t) {
            ++calls;
            text = t;
        });
        // The checks sit in a lambda because QCOMPARE returns from the enclosing function and this
        // one returns a QString; on failure the empty text still reaches the return.
        [&] {
            // A file that is not cached yet must not be answered inside load() itself.
            QCOMPARE(calls, 0);
            // Runs the event loop for up to 30 seconds until the one answer arrives.
            QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
            QTest::qWait(0);  // a second delivery would arrive in this turn
            QCOMPARE(calls, 1);
        }();
        return text;
    }

    // The text a load answers synchronously, or a null string when it does not.
    // What is cached comes back at once; a read it starts must not write into
    // this frame once it has returned, so it is bound to an object that goes with it.
    static QString loadCached(const QString& file) {
        QString text;
        QObject context;
        // A cache miss still starts a read whose result is cached after context is gone, as
        // deliveryDroppedWhenContextGoneButCached shows, so calling this can fill the cache.
        Durations::load(QUrl::fromLocalFile(file), &context, [&](const QString& t) { text = t; });
        return text;
    }

  private Q_SLOTS:
    // Every helper writes into dir_, so a folder that could not be made fails the run here.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Lengths round to the nearest second with halves going up, and minutes are never split into
    // hours: 3725 s is 62 minutes and 5 seconds, shown as 62:05.
    void text_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("4.4 rounds down") << 4.4 << "0:04";
        QTest::newRow("4.5 rounds up") << 4.5 << "0:05";
        QTest::newRow("0.5 rounds up") << 0.5 << "0:01";
        QTest::newRow("59.4") << 59.4 << "0:59";
        // 59.6 rounds to 60 seconds, which carries into the minutes field.
        QTest::newRow("59.6 is a minute") << 59.6 << "1:00";
        QTest::newRow("65") << 65.0 << "1:05";
        QTest::newRow("no hours field") << 3725.0 << "62:05";
        // NaN, infinity and negative lengths all show as 0:00.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0:00";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("negative") << -3.0 << "0:00";
    }
    void text() {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(Durations::text(seconds), expected);
    }

    // Each row names the length to encode, the frame rate, the suffix, extra ffmpeg options and
    // the text expected back; low frame rates keep the long rows quick to encode.
    void realMovies_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4.4 s") << 4.4 << 10 << "mov" << QStringList{} << "0:04";
        QTest::newRow("4.5 s") << 4.5 << 10 << "mov" << QStringList{} << "0:05";
        QTest::newRow("59.6 s") << 59.6 << 10 << "mp4" << QStringList{} << "1:00";
        // One frame a second keeps this hour-long movie at 3725 frames.
        QTest::newRow("3725 s") << 3725.0 << 1 << "m4v" << QStringList{} << "62:05";
        QTest::newRow("index at the front")
            << 4.5 << 10 << "mp4" << QStringList{"-movflags", "+faststart"} << "0:05";
        // No length in the movie header: found from the fragments.
        QTest::newRow("fragmented")
            << 4.4 << 10 << "mp4" << QStringList{"-movflags", "frag_keyframe+empty_moov"} << "0:04";
        // What the desktop's own recorders write.
        QTest::newRow("webm") << 4.4 << 10 << "webm" << QStringList{"-c:v", "libvpx"} << "0:04";
        // Matroska with the default libx264 video.
        QTest::newRow("matroska") << 4.5 << 10 << "mkv" << QStringList{} << "0:05";
        // The suffix reaches both ffmpeg and the loader in upper case; 65 s at 2 frames a second
        // is 130 frames.
        QTest::newRow("upper-case WEBM")
            << 65.0 << 2 << "WEBM" << QStringList{"-c:v", "libvpx"} << "1:05";
        // Written as a live stream, like a recorder's WebM: no length in the header,
        // so it comes from the last packets.
        QTest::newRow("live webm, no length in the header")
            << 65.0 << 2 << "webm" << QStringList{"-c:v", "libvpx", "-live", "1"} << "1:05";
    }
    void realMovies() {
        QFETCH(double, seconds);
        QFETCH(int, fps);
        QFETCH(QString, suffix);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        const QString file = movie(seconds, fps, suffix, extra);
        // The first load misses the cache and answers later, the second is answered at once from
        // what the first stored, and read() answers synchronously on its own.
        QCOMPARE(loadAndWait(file), expected);
        QCOMPARE(loadCached(file), expected);
        QCOMPARE(Durations::read(QUrl::fromLocalFile(file)), expected);
    }

    void notAMovieIsZeroAndStaysCached_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text called mov") << "text";
        QTest::newRow("zero bytes") << "empty";
        QTest::newRow("picture called mov") << "png";
        QTest::newRow("cut off") << "half";
        QTest::newRow("missing") << "missing";
    }
    // Every kind of unreadable file, one that does not exist included, shows as 0:00, and that
    // answer is cached like a real length.
    void notAMovieIsZeroAndStaysCached() {
        QFETCH(QString, kind);
        // For the "missing" row nothing is written, so the path stays absent.
        const QString file = fresh("mov");
        if (kind == "text") write(file, "not a movie\n");
        if (kind == "empty") write(file, {});
        if (kind == "png") {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(file, "png"));
        }
        if (kind == "half") {
            // A 5 second movie is encoded and only its first half copied.
            QFile whole(movie(5));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            write(file, bytes.left(bytes.size() / 2));  // the index is at the end
        }
        QCOMPARE(loadAndWait(file), "0:00");
        // Remembered while the file stays as it was...
        QCOMPARE(loadCached(file), "0:00");

        // ...but not once a real movie stands there under the same name.
        QFile::remove(file);
        // Unlike forgetReadsAgain, where a known length stays cached after the file is replaced, a
        // cached 0:00 is not given back for the new file.
        QVERIFY(QFile::copy(movie(4.5), file));
        QCOMPARE(loadCached(file), QString());
        QCOMPARE(loadAndWait(file), "0:05");
        QCOMPARE(loadCached(file), "0:05");
    }

    // A file the library saw change is read again, also when its length was known,
    // and a read that started before is not kept.
    void forgetReadsAgain() {
        const QString file = fresh("mov");
        // Copied rather than encoded in place, so the path keeps its name while its content is
        // swapped.
        QVERIFY(QFile::copy(movie(4.4), file));
        QCOMPARE(loadAndWait(file), "0:04");
        QFile::remove(file);
        QVERIFY(QFile::copy(movie(7.0), file));
        QCOMPARE(loadCached(file), "0:04");  // the cache trusts the file until told
        // Drops the entry, so the next load misses.
        Durations::forget(QUrl::fromLocalFile(file));
        QCOMPARE(loadCached(file), QString());

        // Started on the old file, finished after forget(): delivered, not cached.
        QFile::remove(file);
        QVERIFY(QFile::copy(movie(4.4), file));
        QString late;
        // Bound to the test object, which outlives the wait, so this answer is delivered.
        Durations::load(QUrl::fromLocalFile(file), this, [&](const QString& t) { late = t; });
        // Called after load() returned; since an uncached load answers only later, the read is
        // still running.
        Durations::forget(QUrl::fromLocalFile(file));
        QTRY_COMPARE_WITH_TIMEOUT(late, QString("0:04"), 30000);
        // The read began before forget(), so its result was not stored.
        QCOMPARE(loadCached(file), QString());
    }

    void audioOnlyMovieHasItsLength_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("codec");
        QTest::newRow("m4v") << "m4v"
                             << "aac";
        QTest::newRow("mkv") << "mkv"
                             << "libvorbis";
    }
    void audioOnlyMovieHasItsLength() {
        QFETCH(QString, suffix);
        QFETCH(QString, codec);
        const QString file = fresh(suffix);
        // Only a 7 second 440 Hz tone is written, with no video stream, so the length must come
        // from the audio.
        runTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=7", "-c:a", codec, file});
        QCOMPARE(loadAndWait(file), "0:07");
    }

    // Deleting the context before the read ends stops the callback, yet the length still lands in
    // the cache.
    void deliveryDroppedWhenContextGoneButCached() {
        const QString file = movie(4.4);
        int calls = 0;
        auto* context = new QObject;
        Durations::load(QUrl::fromLocalFile(file), context, [&](const QString&) { ++calls; });
        delete context;
        // Each poll that misses calls load() again, bound to a short-lived object of its own.
        QTRY_COMPARE_WITH_TIMEOUT(loadCached(file), QString("0:04"), 30000);
        QCOMPARE(calls, 0);
    }

    // Two loads of one uncached file, made before any answer, each get the length once, and
    // neither is answered synchronously.
    void twoLoadsOfOneFileBothAnswered() {
        const QString file = movie(4.5);
        QStringList got;
        Durations::load(QUrl::fromLocalFile(file), this, [&](const QString& t) { got << t; });
        Durations::load(QUrl::fromLocalFile(file), this, [&](const QString& t) { got << t; });
        QVERIFY(got.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(got, QStringList({"0:05", "0:05"}), 30000);
    }

    // Words in args are placeholders that commandLine() swaps for real paths; rows with status 1
    // also give a phrase the error line must contain.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("why");
        QTest::newRow("movie") << QStringList{"movie"} << 0 << "0:05\n"
                               << "";
        QTest::newRow("webm") << QStringList{"webm"} << 0 << "0:05\n"
                              << "";
        QTest::newRow("not a movie") << QStringList{"text"} << 1 << ""
                                     << "not a movie";
        QTest::newRow("missing") << QStringList{"missing"} << 1 << ""
                                 << "no such file";
        QTest::newRow("folder") << QStringList{"folder"} << 1 << ""
                                << "is a folder";
        QTest::newRow("no file") << QStringList{} << 2 << ""
                                 << "";
        QTest::newRow("two files") << QStringList{"movie", "movie"} << 2 << ""
                                   << "";
        QTest::newRow("option") << QStringList{"--size"} << 2 << ""
                                << "";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, printed);
        QFETCH(QString, why);
        // Made for every row, so both "movie" words in the "two files" row become this one path.
        const QString movieFile = movie(4.5);
        const QString textFile = fresh("mov");
        write(textFile, "text");
        for (QString& arg : args) {
            if (arg == "movie") arg = movieFile;
            // The WebM is encoded only for rows that name it.
            if (arg == "webm") arg = movie(4.5, 10, "webm", {"-c:v", "libvpx"});
            if (arg == "text") arg = textFile;
            if (arg == "missing") arg = fresh("mov");
            // The temporary folder itself is the argument for the "folder" row.
            if (arg == "folder") arg = dir_.path();
        }
        // One set of checks serves the in-process call and the built program, so both must print
        // the same.
        auto check = [&](int code, const QString& out, const QString& err) {
            QCOMPARE(code, status);
            QCOMPARE(out, printed);
            // Usage errors print one line that starts with the usage text.
            if (status == MediaCli::kUsageError) {
                QCOMPARE(err.count('\n'), 1);
                QVERIFY(err.startsWith("usage: zivozorid --duration"));
            } else if (status == 1) {
                // One line naming the file and why.
                QCOMPARE(err.count('\n'), 1);
                // args holds the substituted paths by now, so the message must begin with the real
                // file name.
                QVERIFY2(err.startsWith("zivozorid: " + args.first() + ": "), qPrintable(err));
                QVERIFY2(err.contains(why), qPrintable(err));
            } else {
                QCOMPARE(err, QString());
            }
        };

        QString out, err;
        {
            // The streams are flushed and then go out of scope before anything reads out and err
            // further.
            QTextStream outStream(&out), errStream(&err);
            const int code = MediaCli::duration(args, outStream, errStream);
            outStream.flush();
            errStream.flush();
            check(code, out, err);
        }

        // The same arguments are run again through the built program; without ZZ_BINARY the row is
        // skipped after the in-process checks passed.
        const QString binary = qEnvironmentVariable("ZZ_BINARY");
        if (binary.isEmpty()) QSKIP("ZZ_BINARY is not set (run through ctest)");
        QProcess program;
        program.start(binary, QStringList{"--duration"} + args);
        QVERIFY(program.waitForFinished(60000));
        // The raw output bytes are turned into QStrings for the same comparisons.
        check(program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError());
    }
};

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TstDurations)
#include "tst_durations.moc"

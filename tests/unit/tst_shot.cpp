/*
 * Unit tests for Shot and its file-type helpers. Data tables feed file names and paths through
 * ShotTypes' extension sets, Scan's byte-level name filter and the values Shot derives from its
 * URL, and check that all of them agree. Further tests cover equality and hashing on URL plus
 * date, the millisecond precision of dateTime, and which statx time Scan::dateOf picks for each
 * mask. Qt Test runs the rows built by each *_data slot through the slot of the same name.
 */
#include <sys/stat.h>

#include <QtTest>
#include <cmath>

#include "core/library/scan.h"
#include "core/library/shot.h"

class TestShot : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Which names are shots, and of which kind: the sets, the name test and the
    // scan's own byte filter must all say the same.
    void kinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // Each extension appears lower case after one dot and upper case after two dots, so each
        // row also proves that only the last dot counts and that case is folded.
        for (const char* ext :
             {"png", "jpg", "jpeg", "heic", "gif", "tiff", "tif", "webp", "bmp"}) {
            QTest::addRow("%s", ext) << QStringLiteral("a.") + ext << "image";
            QTest::addRow("%s upper", ext)
                << QStringLiteral("x.y.") + QString(ext).toUpper() << "image";
        }
        // The desktop recorders of Linux write WebM and Matroska.
        for (const char* ext : {"mov", "mp4", "m4v", "webm", "mkv"}) {
            QTest::addRow("%s", ext) << QStringLiteral("a.") + ext << "movie";
            QTest::addRow("%s upper", ext)
                << QStringLiteral("x.y.") + QString(ext).toUpper() << "movie";
        }
        // Near misses: no dot, a bare extension, a trailing dot, an extension one letter short or
        // long, a second extension after a real one, and neighbours such as heif or web that are
        // in no set.
        for (const char* name :
             {"notes.txt", "archive.zip", "noext", "png", "a.", "a.pn", "a.pngx", "a.png.txt",
              "a.mov~", "a.jpe", "a.tifff", "a.heif", "a.web", "a.mk", "a.webmx"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << "none";
    }
    void kinds() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        // lowerExtension gives the key looked up in every set, and exts() must hold exactly the
        // image and video extensions.
        const QString ext = ShotTypes::lowerExtension(name);
        QCOMPARE(ShotTypes::imageExts().contains(ext), kind == "image");
        QCOMPARE(ShotTypes::videoExts().contains(ext), kind == "movie");
        QCOMPARE(ShotTypes::exts().contains(ext), kind != "none");
        // isVideoName is checked only for real shots, so its answer for other names is left open.
        if (kind != "none") QCOMPARE(ShotTypes::isVideoName(name), kind == "movie");
        // The scan reads raw UTF-8 bytes with an explicit length, so it is given the same name
        // encoded that way, and the table's kind string is mapped to Scan::Kind.
        const QByteArray bytes = name.toUtf8();
        QCOMPARE(Scan::hasShotExtension(bytes.constData(), size_t(bytes.size())), kind != "none");
        QCOMPARE(Scan::kindOf(bytes.constData(), size_t(bytes.size())),
                 kind == "none"    ? Scan::Kind::None
                 : kind == "movie" ? Scan::Kind::Movie
                                   : Scan::Kind::Image);
    }

    void derived_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("isVideo");
        QTest::newRow("plain") << "/s/Derivishot 1.png"
                               << "Derivishot 1"
                               << "Derivishot 1.png" << false;
        QTest::newRow("upper movie") << "/s/clip.MOV"
                                     << "clip"
                                     << "clip.MOV" << true;
        QTest::newRow("mixed case image") << "/s/a.Jpeg"
                                          << "a"
                                          << "a.Jpeg" << false;
        QTest::newRow("m4v") << "/s/b.m4v"
                             << "b"
                             << "b.m4v" << true;
        QTest::newRow("webm") << "/s/Screencast from 2024.WebM"
                              << "Screencast from 2024"
                              << "Screencast from 2024.WebM" << true;
        QTest::newRow("mkv") << "/s/obs.mkv"
                             << "obs"
                             << "obs.mkv" << true;
        QTest::newRow("two dots") << "/s/a.b.mp4"
                                  << "a.b"
                                  << "a.b.mp4" << true;
        // A movie extension earlier in the name does not make the file a movie: only the final
        // extension decides, and name() strips only that one.
        QTest::newRow("movie name, image ext") << "/s/x.mov.png"
                                               << "x.mov"
                                               << "x.mov.png" << false;
        // The dot in the folder in.mov is ignored, because fileName and name come from the last
        // path segment.
        QTest::newRow("movie-named folder") << "/s/in.mov/a.png"
                                            << "a"
                                            << "a.png" << false;
        // In a URL, # starts a fragment and % an escape, so the round trip through fromLocalFile
        // must keep them as plain file-name characters.
        QTest::newRow("hash and percent") << "/s/a #1 100%.png"
                                          << "a #1 100%"
                                          << "a #1 100%.png" << false;
        QTest::newRow("quotes") << "/s/it's \"x\".gif"
                                << "it's \"x\""
                                << "it's \"x\".gif" << false;
        QTest::newRow("korean") << "/s/스크린샷 2024.png"
                                << "스크린샷 2024"
                                << "스크린샷 2024.png" << false;
        // A ? would start a query in a URL, and it must stay part of the name.
        QTest::newRow("question mark") << "/s/what?.png"
                                       << "what?"
                                       << "what?.png" << false;
    }
    void derived() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(bool, isVideo);
        // The date plays no part here, so it is 0; the first check proves the URL round trip keeps
        // the path before any derived name is compared.
        const Shot shot{QUrl::fromLocalFile(path), 0};
        QCOMPARE(shot.url.toLocalFile(), path);
        QCOMPARE(shot.name(), name);
        QCOMPARE(shot.fileName(), fileName);
        QCOMPARE(shot.isVideo(), isVideo);
    }

    void lowerExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::newRow("upper") << "Shot.PNG"
                               << "png";
        QTest::newRow("last dot") << "a.tar.GZ"
                                  << "gz";
        QTest::newRow("none") << "noext"
                              << "";
        // A leading dot marks a hidden file, not an extension, so ".png" has none.
        QTest::newRow("hidden") << ".png"
                                << "";
        QTest::newRow("trailing dot") << "a."
                                      << "";
        // Only the last segment counts: the dot in the folder x.y gives z no extension.
        QTest::newRow("dot in folder") << "/x.y/z"
                                       << "";
    }
    void lowerExtension() {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QCOMPARE(ShotTypes::lowerExtension(name), ext);
    }

    // Shots are equal only when URL and date both match; a quarter second later already differs.
    void equalityAndHash() {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/s/a.png"));
        const Shot a{url, 100.5};
        const Shot same{url, 100.5};
        const Shot later{url, 100.75};
        const Shot other{QUrl::fromLocalFile(QStringLiteral("/s/b.png")), 100.5};
        QCOMPARE(a, same);
        QCOMPARE(qHash(a), qHash(same));
        QVERIFY(a != later);
        QVERIFY(a != other);
        // Four shots collapse to three (a and same become one), so qHash agrees with ==.
        QSet<Shot> set{a, same, later, other};
        QCOMPARE(set.size(), 3);
    }

    void dateTimeKeepsMilliseconds() {
        const Shot shot{QUrl::fromLocalFile(QStringLiteral("/s/a.png")), 1700000000.25};
        // 1700000000.25 seconds times 1000 is 1700000000250 ms; the fraction must not be cut to
        // whole seconds.
        QCOMPARE(shot.dateTime().toMSecsSinceEpoch(), qint64(1700000000250));
        const Shot ancient{QUrl::fromLocalFile(QStringLiteral("/s/b.png")), Shot::kDistantPast};
        // 0001-01-01 Julian is two days earlier in Qt's proleptic Gregorian calendar.
        QCOMPARE(ancient.dateTime().toUTC(), QDateTime(QDate(-1, 12, 30), QTime(0, 0), Qt::UTC));
    }

    // Which of statx's times the scan takes, for file systems with and without birth
    // times. A copy keeps its modification time but is born when it is made.
    void dateOf_data() {
        QTest::addColumn<unsigned>("mask");
        QTest::addColumn<double>("birth");
        QTest::addColumn<double>("modified");
        QTest::addColumn<double>("date");
        // With both bits set the earlier time wins: born at 1000.5 and modified at 1000.75 gives
        // 1000.5, while a copy born at 1700000000.5 but modified at 1577836800.25 gives
        // 1577836800.25.
        const unsigned both = STATX_BTIME | STATX_MTIME;
        QTest::newRow("taken here: born first") << both << 1000.5 << 1000.75 << 1000.5;
        QTest::newRow("copied with its times: modified first")
            << both << 1700000000.5 << 1577836800.25 << 1577836800.25;
        QTest::newRow("equal") << both << 1000.5 << 1000.5 << 1000.5;
        // With one bit set, that time is used even when the other field holds an earlier value, so
        // the mask decides and the stored numbers do not.
        QTest::newRow("birth only") << unsigned(STATX_BTIME) << 1000.5 << 500.0 << 1000.5;
        QTest::newRow("modification only") << unsigned(STATX_MTIME) << 500.0 << 2000.25 << 2000.25;
        // With no valid time at all, dateOf falls back to the kDistantPast sentinel.
        QTest::newRow("neither") << 0u << 1000.5 << 2000.25 << Shot::kDistantPast;
    }
    void dateOf() {
        QFETCH(unsigned, mask);
        QFETCH(double, birth);
        QFETCH(double, modified);
        QFETCH(double, date);
        // Zero-initialised, so fields outside the mask hold no leftovers.
        struct statx st {};
        st.stx_mask = mask;
        st.stx_btime.tv_sec = qint64(birth);
        // Each double is split into tv_sec and tv_nsec, so 1000.5 becomes 1000 s and 500000000 ns;
        // the fractions .25, .5 and .75 are exact in binary, so the nanoseconds carry no rounding.
        st.stx_btime.tv_nsec = unsigned((birth - std::floor(birth)) * 1e9);
        st.stx_mtime.tv_sec = qint64(modified);
        st.stx_mtime.tv_nsec = unsigned((modified - std::floor(modified)) * 1e9);
        QCOMPARE(Scan::dateOf(st), date);
    }
};

// The GUI-less main starts a QCoreApplication only, which is enough because nothing here paints.
QTEST_GUILESS_MAIN(TestShot)
#include "tst_shot.moc"

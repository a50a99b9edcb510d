#include <QtTest>
#include <memory>

#include "core/library/shot_library.h"
#include "core/library/source_plan.h"
#include "platform/linux/inotify/inotify_watch.h"
#include "support/library_fixture.h"
#include "support/shot_files.h"

namespace {

QStringList* logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (logged && qstrcmp(context.category, "zivozorid.sources") == 0) logged->append(text);
}

QStringList paths(const QList<Shot>& shots, const QString& under) {
    QStringList list;
    for (const Shot& shot : shots) list.append(shot.url.toLocalFile().mid(under.size() + 1));
    return list;
}

CaptureSource found(const QString& id, const QString& folder, const QStringList& names = {},
                    bool subfolders = false) {
    return {id, id, folder, names, subfolders, QStringLiteral("the test")};
}

// Each file newer than the one before, so that the expected order is the writing order.
bool writeInOrder(const QStringList& paths) {
    double latest = 0;
    for (const QString& path : paths) {
        if (!QTest::qWaitFor([&] { return ShotFiles::writeNewerThan(path, latest); }, 5000))
            return false;
        latest = ShotFiles::dateOf(path);
    }
    return true;
}

}  // namespace

// The list made of several folders: the settings' one, found ones, added ones.
class TestLibrarySources : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Newest first across the sources, each file once however it is reached, a
    // general folder by its tool's names only.
    void merged_data() {
        QTest::addColumn<QStringList>("files");  // below the home, in the order written
        QTest::addColumn<QStringList>("links");  // "link=target", below the home
        QTest::addColumn<QStringList>(
            "sources");  // "folder names…" ("~": the home), found in that order
        QTest::addColumn<QStringList>("expected");  // below the home, newest first
        QTest::newRow("two folders, interleaved")
            << QStringList{"shots/a.png", "casts/b.webm", "shots/c.png", "casts/d.mp4"}
            << QStringList() << QStringList{"casts"}
            << QStringList{"casts/d.mp4", "shots/c.png", "casts/b.webm", "shots/a.png"};
        QTest::newRow("a source inside the settings' folder")
            << QStringList{"shots/a.png", "shots/inner/b.png"} << QStringList()
            << QStringList{"shots/inner"} << QStringList{"shots/inner/b.png", "shots/a.png"};
        QTest::newRow("a link to the settings' folder")
            << QStringList{"shots/a.png", "shots/b.png"} << QStringList{"link=shots"}
            << QStringList{"link"} << QStringList{"shots/b.png", "shots/a.png"};
        // The settings' folder lists every shot, whatever names the outer source wants.
        QTest::newRow("the settings' folder inside a found one, with subfolders")
            << QStringList{"shots/a.png", "b.png", "shots/b2.png", "c.png"} << QStringList()
            << QStringList{"~ sub b*"} << QStringList{"shots/b2.png", "b.png", "shots/a.png"};
        QTest::newRow("a general folder, by the tool's names")
            << QStringList{"Pictures/Screenshot_1.png", "Pictures/holiday.jpg",
                           "Pictures/Screenshot_2.mp4", "Pictures/screenshot_3.png"}
            << QStringList() << QStringList{"Pictures Screenshot_*"}
            << QStringList{"Pictures/Screenshot_2.mp4", "Pictures/Screenshot_1.png"};
        QTest::newRow("the same folder from two tools, names of both")
            << QStringList{"Pictures/Screenshot_1.png", "Pictures/holiday.jpg",
                           "Pictures/2024-01-02_10-11.png"}
            << QStringList() << QStringList{"Pictures Screenshot_*", "Pictures ####-##-##_*"}
            << QStringList{"Pictures/2024-01-02_10-11.png", "Pictures/Screenshot_1.png"};
        QTest::newRow("a link loop, a file, a missing folder: the others still list")
            << QStringList{"shots/a.png", "file.png", "casts/b.webm"}
            << QStringList{"loop1=loop2", "loop2=loop1"}
            << QStringList{"loop1", "file.png", "not yet", "casts"}
            << QStringList{"casts/b.webm", "shots/a.png"};
    }
    void merged() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, expected);
        LibraryFixture f;
        const QString& home = f.home;
        QStringList full;
        for (const QString& file : files) full << home + u'/' + file;
        QVERIFY(writeInOrder(full));
        for (const QString& link : links) {
            const QStringList parts = link.split(u'=');
            QVERIFY(QFile::link(home + u'/' + parts[1], home + u'/' + parts[0]));
        }
        QList<CaptureSource> list;
        for (const QString& source : sources) {
            // '#' for '?', where "??-" would make a trigraph.
            QStringList words = QString(source).replace(u'#', u'?').split(u' ');
            const bool sub = words.removeAll("sub") > 0;
            const QString folder = words.takeFirst();
            list << found(QString::number(list.size()),
                          folder == u'~' ? home : home + u'/' + folder, words, sub);
        }
        f.library.setSourceFinder([list] { return list; });
        f.library.start();
        QVERIFY(f.published(1));
        QCOMPARE(paths(f.library.shots(), home), expected);
    }

    // 600 of each kind in all, the newest of every source.
    void sixHundredInAll() {
        LibraryFixture f;
        const QString other = f.home + "/casts";
        QStringList written;
        for (int i = 0; i < 400; ++i) {
            written << f.path(QStringLiteral("a%1.png").arg(i));
            written << other + QStringLiteral("/b%1.png").arg(i);
        }
        for (const QString& path : written) QVERIFY(ShotFiles::write(path));
        QVERIFY(ShotFiles::write(other + "/movie.mkv"));
        f.library.setSourceFinder([other] { return QList<CaptureSource>{found("casts", other)}; });
        f.library.start();
        QVERIFY(f.published(1));
        const QList<Shot>& shots = f.library.shots();
        QCOMPARE(shots.size(), 601);
        QCOMPARE(
            std::count_if(shots.begin(), shots.end(), [](const Shot& s) { return s.isVideo(); }),
            1);
        double oldestListed = std::numeric_limits<double>::infinity();
        QSet<QString> listed;
        for (const Shot& shot : shots) {
            QVERIFY(shot.date <= oldestListed);
            oldestListed = shot.date;
            listed.insert(shot.url.toLocalFile());
        }
        for (const QString& path : written)
            if (!listed.contains(path)) QVERIFY(ShotFiles::dateOf(path) <= oldestListed);
    }

    // A file arriving in a found source shows, as one in the settings' folder does.
    void watchesEverySource() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        const QString casts = f.home + "/Videos/Screencasts";  // not there yet
        const QString pictures = f.home + "/Pictures";
        QVERIFY(QDir().mkpath(pictures));
        f.library.setWatchMaker([] { return std::make_unique<InotifyWatch>(); });
        f.library.setSourceFinder([=] {
            return QList<CaptureSource>{found("gnome-screencasts", casts),
                                        found("tool", pictures, {"Screenshot_*"})};
        });
        f.library.start();
        QVERIFY(f.published(1));
        QCOMPARE(f.library.extraWatchCount(), 2);
        QVERIFY(ShotFiles::write(casts + "/Screencast from 1.webm"));
        QTRY_COMPARE_WITH_TIMEOUT(paths(f.library.shots(), f.home),
                                  QStringList{"Videos/Screencasts/Screencast from 1.webm"}, 10000);
        QVERIFY(f.library.hasNew());
        f.library.markSeen();
        QVERIFY(writeInOrder({pictures + "/holiday.jpg", pictures + "/Screenshot_2.png"}));
        QTRY_COMPARE_WITH_TIMEOUT(paths(f.library.shots(), f.home).value(0),
                                  QStringLiteral("Pictures/Screenshot_2.png"), 10000);
        QCOMPARE(f.library.shots().size(), 2);
        QVERIFY(f.library.hasNew());
    }

    // Switching a source off, adding a folder: the list follows at once, and what
    // was there already is not news.
    void followsTheSettings() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        const QString casts = f.home + "/casts";
        const QString added = f.home + "/added";
        QVERIFY(writeInOrder({f.path("a.png"), casts + "/b.webm", added + "/2026/c.png"}));
        f.library.setWatchMaker([] { return std::make_unique<InotifyWatch>(); });
        f.library.setSourceFinder([=] { return QList<CaptureSource>{found("casts", casts)}; });
        f.library.start();
        QVERIFY(f.published(1));
        QCOMPARE(paths(f.library.shots(), f.home), (QStringList{"casts/b.webm", "shots/a.png"}));

        f.settings.setAddedFolders({added});
        QVERIFY(f.published(2));
        QCOMPARE(paths(f.library.shots(), f.home),
                 (QStringList{"added/2026/c.png", "casts/b.webm", "shots/a.png"}));
        QVERIFY(!f.library.hasNew());
        QCOMPARE(f.library.extraWatchCount(), 2);

        f.settings.setSourcesOff({"casts"});
        QVERIFY(f.published(3));
        QCOMPARE(paths(f.library.shots(), f.home),
                 (QStringList{"added/2026/c.png", "shots/a.png"}));
        QCOMPARE(f.library.extraWatchCount(), 1);
        QVERIFY(!f.library.hasNew());
        // The added folder is watched, its subfolders too.
        QVERIFY(ShotFiles::write(added + "/2026/d.png"));
        QTRY_COMPARE_WITH_TIMEOUT(f.library.shots().size(), 3, 10000);
    }

    // Each skipped or merged source is logged once, however often the list is rescanned.
    void skippedOnceInTheLog() {
        LibraryFixture f;
        QVERIFY(ShotFiles::write(f.home + "/file.png"));
        f.library.setSourceFinder([home = f.home] {
            return QList<CaptureSource>{found("file", home + "/file.png"),
                                        found("again", home + "/shots", {}, true)};
        });
        QLoggingCategory::setFilterRules(QStringLiteral("zivozorid.sources.warning=true"));
        QStringList lines;
        logged = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        f.library.start();
        const bool twice = f.published(1) && f.rescanned(0, false) && f.published(2);
        qInstallMessageHandler(previous);
        logged = nullptr;
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(twice);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(
            lines[0].startsWith("file skipped: ") && lines[0].endsWith("/file.png is not a folder"),
            qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("again merged with settings: the same folder "),
                 qPrintable(lines[1]));
    }
};

QTEST_GUILESS_MAIN(TestLibrarySources)
#include "tst_library_sources.moc"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/library/file_stamp.h"
#include "core/library/folder_watch.h"
#include "core/library/shot_library.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "platform/linux/inotify/inotify_watch.h"
#include "support/library_fixture.h"
#include "support/run_tool.h"
#include "support/shot_files.h"

// Runs a checking helper and stops the test where it failed.
#define CHECKED(call)                           \
    do {                                        \
        call;                                   \
        if (QTest::currentTestFailed()) return; \
    } while (false)

namespace {

QStringList names(const QList<Shot>& shots) {
    QStringList list;
    for (const Shot& shot : shots) list.append(shot.name());
    return list;
}

// A watch the test fires by hand: `Q_EMIT watch.changed()`.
class HandWatch : public FolderWatch {
  public:
    bool watch(const QString&, bool) override { return true; }
};

}  // namespace

class TestLibrary : public QObject {
    Q_OBJECT

  private:
    // Waits until neither the watch nor the library has anything under way.
    static void settled(InotifyWatch& watch, Library& library) {
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle() && library.isIdle(), 10000);
    }

    // Writes `files` files `gapMs` apart and checks the one rescan they make;
    // `burst` comes back false when a gap grew past what the debounce bridges.
    static void burstOnce(int files, int gapMs, bool* burst) {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        f.library.start();
        QVERIFY(f.published(1));

        const QString folder = f.folder;
        std::atomic<bool> written{false};
        std::atomic<qint64> longestGapMs{0};
        std::atomic<qint64> tookMs{0};
        std::thread writer([&] {
            QElapsedTimer clock, whole;
            clock.start();
            whole.start();
            for (int i = 0; i < files; ++i) {
                longestGapMs = std::max(longestGapMs.load(), clock.restart());
                ShotFiles::write(folder + QStringLiteral("/burst%1.png").arg(i));
                if (gapMs) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            }
            tookMs = whole.elapsed();
            written = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(written, 30000);
        writer.join();
        QVERIFY(f.listed(std::min(files, Library::kLimit)));
        CHECKED(settled(watch, f.library));
        *burst = longestGapMs < Library::kDebounceMs - 100;
        // A burst longer than the longest wait is rescanned on the way, once per wait.
        const int rescans = int(f.publications.count()) - 1;
        if (*burst && tookMs < Library::kLongestWaitMs - 200) QCOMPARE(rescans, 1);
        if (*burst)
            QVERIFY2(rescans <= 1 + tookMs / (Library::kLongestWaitMs - Library::kDebounceMs),
                     qPrintable(QStringLiteral("%1 rescans in %2 ms").arg(rescans).arg(tookMs)));
        QVERIFY(f.library.hasNew());  // the first files after an empty start are new
    }

  private Q_SLOTS:
    // A script of file operations, scans and checks; each row is one story of
    // the new-shot flag and the remembered newest date.
    //   +x  make x.png in the folder, dated after everything made so far
    //   ~x  make x.png the same way, but outside the folder;  >x  move it in
    //   -x  delete x.png;  gone / back  move the folder away and back
    //   I R  initial / later rescan, waiting for its publication
    //   S  markSeen();  X  restart()
    //   h0 h1  expected hasNew;  top=x  expected first entry (top= none)
    //   n=x  newest is x's date (n= none)
    void publication_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("initial scans never raise the flag") << "+a I h0 n=a +b I h0 n=b";
        QTest::newRow("a later newer file raises it") << "+a I h0 +b R h1 top=b n=b";
        QTest::newRow("the same newest does not") << "+a I R h0 R h0 n=a";
        QTest::newRow("an older file arriving does not") << "~m +a I >m R h0 top=a n=a";
        QTest::newRow("deleting the newest keeps newest")
            << "+a ~m +b I -b R h0 top=a n=b >m R h0 top=m n=b";
        QTest::newRow("empty at start") << "I h0 top= n= +a R h1 top=a n=a S +b R h1";
        QTest::newRow("missing at start") << "gone I h0 n= back +a R h1 top=a";
        QTest::newRow("markSeen clears the flag, keeps newest")
            << "+a I +b R h1 S h0 n=b R h0 +c R h1";
        QTest::newRow("missing folder keeps newest and the flag")
            << "+a I +b R h1 gone R top= h1 n=b back R h1 top=b";
        QTest::newRow("missing folder raises nothing") << "+a I gone R h0 n=a back R h0";
        QTest::newRow("restart forgets newest") << "+a +b I -b R n=b X h0 top=a n=a +c R h1";
        QTest::newRow("restart clears the flag") << "+a I +b R h1 X h0 R h0 +c R h1";
    }
    void publication() {
        QFETCH(QString, script);
        LibraryFixture f;
        Library& library = f.library;
        const QString& folder = f.folder;
        QTemporaryDir staging;
        QHash<QString, double> dates;
        double latest = 0;

        for (const QString& step : script.split(u' ')) {
            const QString arg = step.mid(step.startsWith(u"top=") ? 4
                                         : step.startsWith(u"n=") ? 2
                                                                  : 1);
            const QString file = arg + ".png";
            if (step.startsWith(u'+') || step.startsWith(u'~')) {
                const QString path = (step[0] == u'+' ? folder : staging.path()) + u'/' + file;
                QTRY_VERIFY(ShotFiles::writeNewerThan(path, latest));
                latest = dates[arg] = ShotFiles::dateOf(path);
            } else if (step.startsWith(u'>')) {
                QVERIFY(QFile::rename(staging.path() + u'/' + file, folder + u'/' + file));
            } else if (step.startsWith(u'-')) {
                QVERIFY(QFile::remove(folder + u'/' + file));
            } else if (step == u"gone") {
                QVERIFY(QFile::rename(folder, folder + ".away"));
            } else if (step == u"back") {
                QVERIFY(QFile::rename(folder + ".away", folder));
            } else if (step == u"I" || step == u"R" || step == u"X") {
                const qsizetype before = f.publications.count();
                if (step == u"X")
                    library.restart();
                else
                    library.rescan(step == u"I");
                QVERIFY(f.published(before + 1));
            } else if (step == u"S") {
                library.markSeen();
            } else if (step == u"h0" || step == u"h1") {
                QVERIFY2(library.hasNew() == (step == u"h1"), qPrintable(step));
            } else if (step.startsWith(u"top=")) {
                QCOMPARE(library.shots().isEmpty() ? QString() : library.shots().first().name(),
                         arg);
            } else if (step.startsWith(u"n=")) {
                QCOMPARE(library.newest(),
                         arg.isEmpty() ? std::optional<double>() : dates.value(arg));
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

    // The flag is announced before the list that raised it, and every scan
    // announces its list, changed or not.
    void notificationOrder() {
        LibraryFixture f;
        Library& library = f.library;
        QStringList heard;
        connect(&library, &Library::hasNewChanged, this,
                [&](bool on) { heard.append(on ? "hasNew=1" : "hasNew=0"); });
        connect(&library, &Library::shotsChanged, this,
                [&] { heard.append(QStringLiteral("shots:%1").arg(library.shots().size())); });
        QVERIFY(ShotFiles::write(f.path("a.png")));
        const double first = ShotFiles::dateOf(f.path("a.png"));
        library.start();
        QTRY_COMPARE(heard, QStringList{"shots:1"});
        library.rescan();
        QTRY_COMPARE(heard.size(), 2);
        QTRY_VERIFY(ShotFiles::writeNewerThan(f.path("b.png"), first));
        library.rescan();
        QTRY_COMPARE(heard, (QStringList{"shots:1", "shots:1", "hasNew=1", "shots:2"}));
        library.markSeen();
        library.restart();
        QTRY_COMPARE(heard, (QStringList{"shots:1", "shots:1", "hasNew=1", "shots:2", "hasNew=0",
                                         "hasNew=0", "shots:2"}));
    }

    // Scans run one after another and publish in the order asked: the last asked wins.
    void lastRequestWins() {
        LibraryFixture f;
        const QString one = f.folder;
        QTemporaryDir two;
        for (int i = 0; i < 2000; ++i)
            QVERIFY(ShotFiles::write(f.path(QStringLiteral("o%1.png").arg(i))));
        QVERIFY(ShotFiles::write(two.path() + "/t.png"));
        QList<int> sizes;
        connect(&f.library, &Library::shotsChanged, this,
                [&] { sizes.append(int(f.library.shots().size())); });
        f.library.rescan();
        f.settings.setFolder(two.path());
        f.library.rescan();
        f.settings.setFolder(one);
        f.library.rescan();
        f.settings.setFolder(two.path());
        f.library.rescan();
        QTRY_COMPARE(sizes, (QList<int>{600, 1, 600, 1}));
        QCOMPARE(names(f.library.shots()), QStringList{"t"});
    }

    // What a change in the watched folder does to the list, through the real watch.
    void watchedChanges_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("hasNew");
        QTest::newRow("new file") << "create c" << QStringList{"c", "b", "s", "a"} << true;
        QTest::newRow("new file in a subfolder")
            << "create sub/deep/c" << QStringList{"c", "b", "s", "a"} << true;
        QTest::newRow("renamed") << "rename a z" << QStringList{"b", "s", "z"} << false;
        QTest::newRow("deleted newest") << "delete b" << QStringList{"s", "a"} << false;
        QTest::newRow("deleted in a subfolder") << "delete sub/s" << QStringList{"b", "a"} << false;
        QTest::newRow("text file") << "text" << QStringList{"b", "s", "a"} << false;
        QTest::newRow("written on") << "append a" << QStringList{"b", "s", "a"} << false;
        QTest::newRow("written on in a subfolder")
            << "append sub/s" << QStringList{"b", "s", "a"} << false;
    }
    void watchedChanges() {
        QFETCH(QString, action);
        QFETCH(QStringList, listed);
        QFETCH(bool, hasNew);
        InotifyWatch watch;
        LibraryFixture f(&watch);
        const QString root = f.folder;
        double latest = 0;
        for (const char* name : {"a", "sub/s", "b"}) {
            const QString path = root + u'/' + QLatin1String(name) + ".png";
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QTRY_VERIFY(ShotFiles::writeNewerThan(path, latest));
            latest = ShotFiles::dateOf(path);
        }
        Library& library = f.library;
        library.start();
        QVERIFY(library.isWatching());
        QVERIFY(f.published(1));
        QCOMPARE(names(library.shots()), (QStringList{"b", "s", "a"}));

        const QStringList words = action.split(u' ');
        const QString target =
            words.value(1).isEmpty() ? QString() : root + u'/' + words.value(1) + ".png";
        if (words[0] == u"create") {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QTRY_VERIFY(ShotFiles::writeNewerThan(target, latest));
        }
        if (words[0] == u"rename") QVERIFY(QFile::rename(target, root + u'/' + words[2] + ".png"));
        if (words[0] == u"delete") QVERIFY(QFile::remove(target));
        if (words[0] == u"text") QVERIFY(ShotFiles::write(root + "/notes.txt"));
        if (words[0] == u"append") {
            // Only written to: no name comes or goes.
            QFile out(target);
            QVERIFY(out.open(QIODevice::Append) && out.write("more") == 4);
        }

        QVERIFY(f.published(2));
        CHECKED(settled(watch, library));
        QCOMPARE(f.publications.count(), 2);
        QCOMPARE(names(library.shots()), listed);
        QCOMPARE(library.hasNew(), hasNew);
        for (const Shot& shot : library.shots())
            QVERIFY2(shot.stamp == FileStamp::of(shot.url.toLocalFile()), qPrintable(shot.name()));
    }

    // Files arriving one after another, closer together than the debounce, make
    // one rescan after the last of them.
    void aBurstIsOneRescan_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("ten, paced") << 10 << 50;
        QTest::newRow("thousands at once") << 5000 << 0;
    }
    void aBurstIsOneRescan() {
        QFETCH(int, files);
        QFETCH(int, gapMs);
        // The writer paces itself to stand in for a copying program. A loaded machine
        // may hold it up past the debounce, and then the writes were no burst: such a
        // try proves nothing and is made again.
        for (int attempt = 1;; ++attempt) {
            bool burst = true;
            CHECKED(burstOnce(files, gapMs, &burst));
            if (burst) return;
            if (attempt == 5) QSKIP("the machine never wrote the files as one burst");
            qInfo("writes were held up past the debounce; again");
        }
    }

    // A change waits out the whole 0.3 s before its rescan, never less (a coarse
    // timer may fire 5% early). The quickest of a few tries counts.
    void aChangeWaitsTheDebounce() {
        HandWatch watch;
        LibraryFixture f(&watch);
        f.library.start();
        QVERIFY(f.published(1));
        QElapsedTimer clock;
        qint64 quickest = std::numeric_limits<qint64>::max();
        connect(&f.library, &Library::shotsChanged, this,
                [&] { quickest = std::min(quickest, clock.elapsed()); });
        for (int i = 0; i < 3; ++i) {
            clock.start();
            Q_EMIT watch.changed();
            QVERIFY(f.published(2 + i));
        }
        QVERIFY2(quickest >= 285, qPrintable(QString::number(quickest) + " ms"));
    }

    // A folder written to without a pause still gets its rescans, so a file that
    // arrives while a recorder writes its movie there shows up.
    void unpausedWritesAreRescannedOnTheWay() {
        HandWatch watch;
        LibraryFixture f(&watch);
        f.library.start();
        QVERIFY(f.published(1));
        QTimer writes;
        writes.setInterval(50);
        connect(&writes, &QTimer::timeout, &watch, [&watch] { Q_EMIT watch.changed(); });
        writes.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.publications.count() >= 3, 15000);
    }

    // Only what happens after the start counts: files written before never raise
    // the flag, and their events never reach the library.
    void startSeesOnlyLaterChanges() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        Library& library = f.library;
        QTemporaryDir staging;
        for (int i = 0; i < 20; ++i)
            QVERIFY(ShotFiles::write(f.path(QStringLiteral("old%1.png").arg(i))));
        library.start();
        QVERIFY(f.published(1));
        QVERIFY(!library.hasNew());
        QTRY_VERIFY(ShotFiles::writeNewerThan(staging.path() + "/later.png", *library.newest()));
        QVERIFY(QFile::rename(staging.path() + "/later.png", f.path("later.png")));
        QVERIFY(f.published(2));
        CHECKED(settled(watch, library));
        QCOMPARE(f.publications.count(), 2);
        QCOMPARE(watch.eventCount(), quint64(1));
        QCOMPARE(library.shots().first().name(), "later");
        QVERIFY(library.hasNew());
    }

    // After a restart on another folder: its files are not new, later ones are,
    // and the old folder is no longer heard.
    void restartOnAnotherFolder() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        Library& library = f.library;
        QTemporaryDir newFolder;
        QTemporaryDir staging;
        QVERIFY(ShotFiles::write(f.path("o.png")));
        QTRY_VERIFY(ShotFiles::writeNewerThan(newFolder.path() + "/n.png",
                                              ShotFiles::dateOf(f.path("o.png"))));
        library.start();
        QVERIFY(f.published(1));
        f.settings.setFolder(newFolder.path());
        library.restart();
        QVERIFY(f.published(2));
        QVERIFY(!library.hasNew());
        QCOMPARE(names(library.shots()), QStringList{"n"});

        QVERIFY(ShotFiles::write(f.path("old-folder-change.png")));
        QTRY_VERIFY(ShotFiles::writeNewerThan(staging.path() + "/later.png", *library.newest()));
        QVERIFY(QFile::rename(staging.path() + "/later.png", newFolder.path() + "/later.png"));
        QVERIFY(f.published(3));
        CHECKED(settled(watch, library));
        QCOMPARE(f.publications.count(), 3);
        QCOMPARE(watch.eventCount(), quint64(1));
        QCOMPARE(names(library.shots()), (QStringList{"later", "n"}));
        QVERIFY(library.hasNew());
    }

    // A rescan still waiting from the old folder runs after the restart, as a
    // later scan of the new folder, and raises nothing.
    void restartLeavesThePendingRescan() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        Library& library = f.library;
        QTemporaryDir newFolder;
        QVERIFY(ShotFiles::write(newFolder.path() + "/n.png"));
        library.start();
        QVERIFY(f.published(1));
        QTRY_VERIFY(ShotFiles::writeNewerThan(f.path("o.png"),
                                              ShotFiles::dateOf(newFolder.path() + "/n.png")));
        QTRY_VERIFY(!library.isIdle());
        f.settings.setFolder(newFolder.path());
        library.restart();
        CHECKED(settled(watch, library));
        QCOMPARE(f.publications.count(), 3);
        QCOMPARE(names(library.shots()), QStringList{"n"});
        QVERIFY(!library.hasNew());
    }

    // The folder going away publishes an empty list.
    void watchedFolderRemoved() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        Library& library = f.library;
        const QString& folder = f.folder;
        QVERIFY(ShotFiles::write(folder + "/a.png"));
        library.start();
        QVERIFY(f.published(1));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(ShotFiles::write(folder));  // and a file takes its name
        QVERIFY(f.published(2));
        QVERIFY(library.shots().isEmpty());
        // Back as a folder: followed again without a restart.
        QVERIFY(QFile::remove(folder));
        QVERIFY(ShotFiles::write(folder + "/b.png"));
        QTRY_COMPARE_WITH_TIMEOUT(names(library.shots()), QStringList{"b"}, 10000);
    }

    // As on a fresh account, where the desktop makes its screenshot folder with
    // the first screenshot: the folder's coming is seen, and the list shows it.
    void aMissingFolderIsFollowedWhenItComes() {
        InotifyWatch watch;
        LibraryFixture f(&watch);
        Library& library = f.library;
        const QString folder = f.home + "/Pictures/Screenshots";
        f.settings.setFolder(folder);
        library.start();
        QVERIFY(library.isWatching());
        QVERIFY(f.published(1));
        QVERIFY(library.shots().isEmpty());
        QVERIFY(ShotFiles::write(folder + "/first.png"));
        QTRY_COMPARE_WITH_TIMEOUT(names(library.shots()), QStringList{"first"}, 10000);
        CHECKED(settled(watch, library));
        QVERIFY(ShotFiles::write(folder + "/second.png"));
        QVERIFY(f.listed(2));
    }

    // Files written on in place, as a recorder or a tool that writes in steps does:
    // the watch hears the writes alone, the rescan publishes the file's new state,
    // and its preview and length are made anew rather than kept from the part.
    void filesWrittenOnAreMadeAnew_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("picture") << "a.png";
        QTest::newRow("recording") << "a.webm";
    }
    void filesWrittenOnAreMadeAnew() {
        QFETCH(QString, name);
        const bool movie = name.endsWith(".webm");
        InotifyWatch watch;
        LibraryFixture f(&watch);
        const QString made = f.home + "/made-" + name;
        if (movie) {
            // Live WebM as a recorder writes it: its length only in its packets.
            CHECKED(runTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                       "testsrc=s=160x120:r=10", "-t", "5", "-c:v", "libvpx",
                                       "-b:v", "200k", "-live", "1", made}));
        } else {
            QImage picture(800, 500, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(made));
        }
        QFile source(made);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();

        const QString path = f.path(name);
        const QUrl url = f.url(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const qsizetype part = bytes.size() * 2 / 5;
        QCOMPARE(out.write(bytes.left(part)), part);

        f.library.start();
        QVERIFY(f.listed(1));
        QImage preview;
        QString length;
        int answers = 0;
        const auto ask = [&] {
            answers = 0;
            Thumbs::load(url, this, [&](const QImage& image) { preview = image, ++answers; });
            if (movie) Durations::load(url, this, [&](const QString& t) { length = t, ++answers; });
            QTRY_COMPARE_WITH_TIMEOUT(answers, movie ? 2 : 1, 30000);
        };
        CHECKED(ask());
        // A part of a movie has its first frame; half a picture is none.
        QCOMPARE(preview.isNull(), !movie);
        if (movie) QVERIFY2(length != "0:05", qPrintable(length));

        QCOMPARE(out.write(bytes.mid(part)), bytes.size() - part);
        out.close();
        const FileStamp finished = FileStamp::of(path);
        QTRY_VERIFY_WITH_TIMEOUT(f.library.shots().first().stamp == finished, 10000);
        CHECKED(ask());
        QVERIFY(!preview.isNull());
        if (movie) QCOMPARE(length, "0:05");
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"

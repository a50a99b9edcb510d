#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "core/library/scan.h"
#include "core/library/shot.h"
#include "support/run_tool.h"
#include "support/shot_files.h"
#include "support/unprivileged.h"

namespace {

QStringList relativePaths(const QList<Shot>& shots, const QString& root) {
    QStringList paths;
    for (const Shot& shot : shots)
        paths.append(QDir(root).relativeFilePath(shot.url.toLocalFile()));
    return paths;
}

// What the scan must return for a flat folder: the walk's order, stably sorted by
// the dates the file system gave, later first, with at most `limit` of each kind.
QStringList expectedOrder(const QString& folder, int limit) {
    QList<QPair<double, QString>> dated;
    for (const QByteArray& name : ShotFiles::directoryOrder(folder)) {
        const QString file = QString::fromUtf8(name);
        dated.append({ShotFiles::dateOf(folder + u'/' + file), file});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList names;
    int pictures = 0, movies = 0;
    for (const auto& [date, name] : dated)
        if (++(ShotTypes::isVideoName(name) ? movies : pictures) <= limit) names.append(name);
    return names;
}

// The real command line's list of `folder`, run inside a mount namespace of its
// own after `setup` (a shell script given the folder as $1), so whatever it
// mounts goes away with it. Skips the test where mounting is not allowed.
QStringList listAfterMounting(const QString& setup, const QString& folder, bool* skipped) {
    *skipped = false;
    QProcess probe;
    probe.start("unshare", {"-m", "sh", "-c", "mount -t tmpfs none /mnt"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        *skipped = true;
        return {};
    }
    QProcess list;
    list.start("unshare",
               {"-m", "sh", "-c", setup + "\nexec \"$ZZ_BINARY\" --list --subfolders \"$1\"", "sh",
                folder});
    if (!list.waitForFinished(60000) || list.exitStatus() != QProcess::NormalExit ||
        list.exitCode() != 0) {
        qWarning() << list.readAllStandardError();
        return {"(failed)"};
    }
    QStringList paths;
    for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            paths.append(
                QDir(folder).relativeFilePath(QString::fromUtf8(line.split('\t').first())));
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

class TestScan : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // One folder with every kind of entry the filter has to judge.
    void whatIsListed_data() {
        QTest::addColumn<bool>("sub");
        QTest::addColumn<QStringList>("listed");
        const QStringList top{"Shot.PNG", "a.Jpeg", "clip.MOV", "b.heic", "c.gif", "d.tif",
                              "e.TIFF",   "f.webp", "g.bmp",    "h.mp4",  "i.m4v", "j.jpg"};
        QTest::newRow("top level only") << false << top;
        QTest::newRow("with subfolders") << true
                                         << top + QStringList{"sub/a.png", "sub/deep/er/b.png",
                                                              "old.png/inner.png", "sub.mov/c.png"};
    }
    void whatIsListed() {
        QFETCH(bool, sub);
        QFETCH(QStringList, listed);
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (const char* name : {"Shot.PNG",       "a.Jpeg",
                                 "clip.MOV",       "b.heic",
                                 "c.gif",          "d.tif",
                                 "e.TIFF",         "f.webp",
                                 "g.bmp",          "h.mp4",
                                 "i.m4v",          "j.jpg",
                                 "notes.txt",      "archive.zip",
                                 "noext",          "png",
                                 "trailing.",      ".x.png",
                                 ".hidden/in.png", ".hidden/deeper/in.png",
                                 "sub/a.png",      "sub/deep/er/b.png",
                                 "sub/.y.mov",     "old.png/inner.png",
                                 "sub.mov/c.png",  "sub/notes.txt"})
            QVERIFY(ShotFiles::write(root + u'/' + QString::fromUtf8(name)));
        // Links are never listed, nor followed into other folders.
        QVERIFY(QFile::link(root + "/Shot.PNG", root + "/link.png"));
        QVERIFY(QFile::link(root + "/sub", root + "/linkdir"));
        QVERIFY(QFile::link(root + "/missing.png", root + "/dangling.png"));
        QTemporaryDir outside;
        QVERIFY(ShotFiles::write(outside.path() + "/far.png"));
        QVERIFY(QFile::link(outside.path(), root + "/far"));

        const QList<Shot> shots = Scan::scan(root, {sub, 600, nullptr});
        QStringList found = relativePaths(shots, root);
        found.sort();
        listed.sort();
        QCOMPARE(found, listed);
        for (const Shot& shot : shots)
            QCOMPARE(shot.isVideo(), shot.fileName() == u"clip.MOV" ||
                                         shot.fileName() == u"h.mp4" ||
                                         shot.fileName() == u"i.m4v");
    }

    void packagesAreNotEntered() {
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/Foo.app/inside.png"));
        QVERIFY(ShotFiles::write(tmp.path() + "/plain/inside.png"));
        const auto isPackage = [](const QByteArray& dir) { return dir.endsWith(".app"); };
        QCOMPARE(relativePaths(Scan::scan(tmp.path(), {true, 600, isPackage}), tmp.path()),
                 QStringList{"plain/inside.png"});
    }

    // Shots with equal dates keep the order of the directory listing. Hard links
    // share one inode and so one birth time: ties for certain, whatever the
    // clock's resolution. Enough of them that a folder's dating is shared
    // between two threads.
    void newestFirstTiesInWalkOrder() {
        QTemporaryDir tmp;
        const QString first = tmp.path() + "/tie.png";
        QVERIFY(ShotFiles::write(first));
        for (int i = 0; i < 2500; ++i) {
            QVERIFY(link(QFile::encodeName(first).constData(),
                         QFile::encodeName(tmp.path() + QStringLiteral("/tie%1.mov").arg(i))
                             .constData()) == 0);
        }
        for (int i = 0; i < 500; ++i)
            QVERIFY(ShotFiles::write(tmp.path() + QStringLiteral("/own%1.png").arg(i)));
        const QList<Shot> shots = Scan::scan(tmp.path(), {false, 5000, nullptr});
        QCOMPARE(shots.size(), 3001);
        QCOMPARE(relativePaths(shots, tmp.path()), expectedOrder(tmp.path(), 5000));
        for (int i = 1; i < shots.size(); ++i) QVERIFY(shots[i - 1].date >= shots[i].date);
        for (const Shot& shot : shots)
            QCOMPARE(shot.date, ShotFiles::dateOf(shot.url.toLocalFile()));
    }

    // Each kind keeps its own newest `limit`: 601 pictures drop the oldest picture,
    // never the movies, which are older than all of them.
    void keepsTheNewestOfEachKind() {
        QTemporaryDir tmp;
        const QString olderMovie = tmp.path() + "/older.mov";
        QVERIFY(ShotFiles::write(olderMovie));
        const QString movie = tmp.path() + "/old.webm";
        QTRY_VERIFY(ShotFiles::writeNewerThan(movie, ShotFiles::dateOf(olderMovie)));
        const QString oldest = tmp.path() + "/oldest.png";
        QTRY_VERIFY(ShotFiles::writeNewerThan(oldest, ShotFiles::dateOf(movie)));
        QTRY_VERIFY(ShotFiles::writeNewerThan(tmp.path() + "/f0.png", ShotFiles::dateOf(oldest)));
        for (int i = 1; i < 600; ++i)
            QVERIFY(ShotFiles::write(tmp.path() + QStringLiteral("/f%1.png").arg(i)));

        const QList<Shot> shots = Scan::scan(tmp.path(), {true, 600, nullptr});
        QCOMPARE(shots.size(), 602);
        const QStringList names = relativePaths(shots, tmp.path());
        QVERIFY(!names.contains("oldest.png"));
        QCOMPARE(names.mid(600), (QStringList{"old.webm", "older.mov"}));
        QCOMPARE(names, expectedOrder(tmp.path(), 600));

        const QStringList one =
            relativePaths(Scan::scan(tmp.path(), {true, 1, nullptr}), tmp.path());
        QCOMPARE(one.size(), 2);
        QCOMPARE(one.last(), "old.webm");
        QCOMPARE(one, expectedOrder(tmp.path(), 1));
        QVERIFY(Scan::scan(tmp.path(), {true, 0, nullptr}).isEmpty());
    }

    // A screenshot copied here with its times kept (cp -p, rsync -t, unpacked from
    // an archive) is dated by its modification time, not by when the copy was born.
    void copiedFileKeepsItsDate() {
        QTemporaryDir tmp;
        const QString copied = tmp.path() + "/restored.png";
        const QString taken = tmp.path() + "/taken.png";
        QVERIFY(ShotFiles::write(copied));
        QVERIFY(ShotFiles::write(taken));
        const struct timespec times[2] = {{1577836800, 0}, {1577836800, 250000000}};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(copied).constData(), times, 0) == 0);

        const QList<Shot> shots = Scan::scan(tmp.path(), {false, 600, nullptr});
        QCOMPARE(relativePaths(shots, tmp.path()), (QStringList{"taken.png", "restored.png"}));
        QCOMPARE(shots.last().date, 1577836800.25);
        QVERIFY(shots.first().date > 1700000000);
    }

    void unusableFolderGivesEmptyList_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "nothing/here";
        QTest::newRow("a file") << "file.png";
        QTest::newRow("empty path") << "";
    }
    void unusableFolderGivesEmptyList() {
        QFETCH(QString, relative);
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/file.png"));
        const QString folder = relative.isEmpty() ? QString() : tmp.path() + u'/' + relative;
        QVERIFY(Scan::scan(folder, {true, 600, nullptr}).isEmpty());
    }

    void unreadableFolders() {
        if (reranAsNobody()) return;
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/top.png"));
        QVERIFY(ShotFiles::write(tmp.path() + "/locked/in.png"));
        QVERIFY(QFile::setPermissions(tmp.path() + "/locked", QFileDevice::Permissions{}));
        const QStringList found =
            relativePaths(Scan::scan(tmp.path(), {true, 600, nullptr}), tmp.path());
        QVERIFY(QFile::setPermissions(tmp.path() + "/locked", QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner));
        QCOMPARE(found, QStringList{"top.png"});
        QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::Permissions{}));
        const bool empty = Scan::scan(tmp.path(), {true, 600, nullptr}).isEmpty();
        QVERIFY(QFile::setPermissions(
            tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(empty);
    }

    void aLinkedRootIsFollowed() {
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/real/a.png"));
        QVERIFY(QFile::link(tmp.path() + "/real", tmp.path() + "/alias"));
        const QList<Shot> shots = Scan::scan(tmp.path() + "/alias/", {true, 600, nullptr});
        QCOMPARE(shots.size(), 1);
        QCOMPARE(shots[0].url.toLocalFile(), tmp.path() + "/alias/a.png");
    }

    // The path in each shot must lead back to the very file.
    void awkwardNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "Derivishot 2024-01-01 at 10.00.00.png";
        QTest::newRow("quotes") << "it's a \"shot\".png";
        QTest::newRow("hash") << "#1.png";
        QTest::newRow("percent") << "100%25 done %.jpg";
        QTest::newRow("question") << "why?.png";
        QTest::newRow("korean precomposed") << "스크린샷 2024.png";
        QTest::newRow("korean decomposed")
            << QString::fromUtf8("스크린샷.mov").normalized(QString::NormalizationForm_D);
        QTest::newRow("backslash") << "a\\b.png";
        QTest::newRow("emoji") << "🙂.webp";
    }
    void awkwardNames() {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + u'/' + name));
        const QList<Shot> shots = Scan::scan(tmp.path(), {true, 600, nullptr});
        QCOMPARE(shots.size(), 1);
        QCOMPARE(shots[0].fileName(), name);
        QCOMPARE(shots[0].url.toLocalFile(), tmp.path() + u'/' + name);
        QVERIFY(QFile::exists(shots[0].url.toLocalFile()));
    }

    // Such a name cannot be turned into a path that opens the file again; the rest
    // of the folder is still listed.
    void namesThatAreNotUtf8AreLeftOut() {
        QTemporaryDir tmp;
        const QByteArray folder = QFile::encodeName(tmp.path());
        QVERIFY(ShotFiles::write(folder + "/bad\xff.png"));
        QVERIFY(mkdir((folder + "/dir\xfe").constData(), 0755) == 0);
        QVERIFY(ShotFiles::write(QByteArray(folder + "/dir\xfe/inner.png")));
        QVERIFY(ShotFiles::write(tmp.path() + "/good.png"));
        const QStringList found =
            relativePaths(Scan::scan(tmp.path(), {true, 600, nullptr}), tmp.path());
        // QTemporaryDir cannot remove what it cannot name.
        unlink((folder + "/dir\xfe/inner.png").constData());
        rmdir((folder + "/dir\xfe").constData());
        unlink((folder + "/bad\xff.png").constData());
        QCOMPARE(found, QStringList{"good.png"});
    }

    // Depth is no danger: the walk holds no descriptor per level and no stack
    // frame per level, and paths past PATH_MAX are simply not reached.
    void deepTrees() {
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/top.png"));
        QVERIFY(ShotFiles::makeChain(tmp.path(), "d", 100));
        QVERIFY(ShotFiles::makeChain(tmp.path(), "long-folder-name", 400));
        const QStringList found =
            relativePaths(Scan::scan(tmp.path(), {true, 600, nullptr}), tmp.path());
        QVERIFY(ShotFiles::removeChain(tmp.path(), "long-folder-name"));
        QVERIFY(ShotFiles::removeChain(tmp.path(), "d"));
        QVERIFY(found.contains("top.png"));
        QVERIFY(found.contains(QStringList(100, "d").join(u'/') + "/bottom.png"));
        QCOMPARE(found.size(), 2);
    }

    // ext2 without the "filetype" feature lists every entry as DT_UNKNOWN: a
    // folder with a picture's name is walked, files are still dated.
    void entriesOfUnknownType() {
        QTemporaryDir tmp;
        const QString image = tmp.path() + "/untyped.img";
        const QString mountPoint = tmp.path() + "/mnt";
        QVERIFY(QDir().mkpath(mountPoint));
        runTool("truncate", {"-s", "4M", image});
        runTool("mkfs.ext2", {"-q", "-O", "^filetype", image});
        if (QTest::currentTestFailed()) return;
        bool skipped;
        const QStringList found = listAfterMounting(
            "mount -o loop " + image +
                " \"$1\" || exit 3\ncd \"$1\" && mkdir -p old.png sub/deep && "
                ": > old.png/inner.png && : > a.png && : > sub/deep/b.mov && : > notes.txt",
            mountPoint, &skipped);
        if (skipped) QSKIP("mounting needs root");
        QCOMPARE(found, (QStringList{"a.png", "old.png/inner.png", "sub/deep/b.mov"}));
    }

    // A folder bound inside itself shows the same files again at every level: each
    // file is listed once, at the first place the walk meets it.
    void bindMountLoopsAreWalkedOnce() {
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/top.png"));
        QVERIFY(ShotFiles::write(tmp.path() + "/a/in.png"));
        QVERIFY(QDir().mkpath(tmp.path() + "/a/loop"));
        bool skipped;
        const QStringList found =
            listAfterMounting("mount --bind \"$1\" \"$1/a/loop\" || exit 3", tmp.path(), &skipped);
        if (skipped) QSKIP("mounting needs root");
        QCOMPARE(found, (QStringList{"a/in.png", "top.png"}));
    }

    // A large folder is dated on a second thread; when none can be started the
    // whole folder is dated on the scan's own.
    void noHelperThread() {
        QTemporaryDir tmp;
        for (int i = 0; i < 2500; ++i)
            QVERIFY(ShotFiles::write(tmp.path() + QStringLiteral("/f%1.png").arg(i)));
        pthread_attr_t old;
        QCOMPARE(pthread_getattr_default_np(&old), 0);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        // No address space holds a stack this large: every new thread fails.
        pthread_attr_setstacksize(&huge, size_t(1) << 46);
        QCOMPARE(pthread_setattr_default_np(&huge), 0);
        bool threadsFail = false;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            threadsFail = true;
        }
        const QList<Shot> shots = Scan::scan(tmp.path(), {true, 5000, nullptr});
        pthread_setattr_default_np(&old);
        pthread_attr_destroy(&huge);
        pthread_attr_destroy(&old);
        QVERIFY(threadsFail);
        QCOMPARE(shots.size(), 2500);
    }

    // Files vanishing while the walk runs are left out; nothing else goes wrong.
    void filesVanishingDuringTheScan() {
        QTemporaryDir tmp;
        const int count = 3000;
        for (int i = 0; i < count; ++i)
            QVERIFY(ShotFiles::write(tmp.path() + QStringLiteral("/v%1.png").arg(i)));
        const QByteArray folder = QFile::encodeName(tmp.path());
        std::atomic<bool> done{false};
        std::thread remover([&] {
            for (int i = count - 1; i >= 0 && !done; --i)
                unlink((folder + "/v" + QByteArray::number(i) + ".png").constData());
        });
        QList<QList<Shot>> results;
        while (results.size() < 50 && QDir(tmp.path()).count() > 2)
            results.append(Scan::scan(tmp.path(), {true, 600, nullptr}));
        done = true;
        remover.join();
        for (const QList<Shot>& shots : results) {
            QVERIFY(shots.size() <= 600);
            QSet<QString> seen;
            for (int i = 0; i < shots.size(); ++i) {
                const QString name = shots[i].fileName();
                QVERIFY(name.startsWith(u'v') && name.endsWith(u".png"));
                QVERIFY(!seen.contains(name));
                seen.insert(name);
                QVERIFY(!std::isnan(shots[i].date));
                if (i > 0) QVERIFY(shots[i - 1].date >= shots[i].date);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"

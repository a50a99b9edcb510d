#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QtTest>

#include "platform/linux/inotify_watch.h"
#include "support/shot_files.h"

namespace {

// A file made outside the watched tree and renamed in: exactly one event, queued
// behind everything that happened before it.
bool moveIn(const QString& folder, const QString& name) {
    static QTemporaryDir staging;
    const QString from = staging.path() + u'/' + name;
    return ShotFiles::write(from) && QFile::rename(from, folder + u'/' + name);
}

QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

int maxQueuedEvents() {
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 16384;
}

}  // namespace

// Runs a checking helper and stops the test where it failed.
#define CHECKED(call)                           \
    do {                                        \
        call;                                   \
        if (QTest::currentTestFailed()) return; \
    } while (false)

class TestInotifyWatch : public QObject {
    Q_OBJECT

  private:
    // Waits for a change to be reported, then for the batch window to close.
    static void changedAndSettled(QSignalSpy& spy, InotifyWatch& watch, int before) {
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > before, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 5000);
    }

    // Proves that nothing but the one sentinel event reached the watch since
    // `before` events: anything else would be queued ahead of the sentinel.
    static void onlySentinelSeen(InotifyWatch& watch, const QString& folder, quint64 before) {
        QVERIFY(moveIn(folder, QStringLiteral("sentinel.png")));
        QTRY_VERIFY_WITH_TIMEOUT(watch.eventCount() > before, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 5000);
        QCOMPARE(watch.eventCount(), before + 1);
    }

  private Q_SLOTS:
    void unusableFolders_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file.png";
        QTest::newRow("empty path") << "";
    }
    // No watch, no signal, and the watch that was running before is gone too.
    void unusableFolders() {
        QFETCH(QString, relative);
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/file.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(tmp.path()));
        QVERIFY(!watch.watch(relative.isEmpty() ? QString() : tmp.path() + u'/' + relative));
        QCOMPARE(watch.watchedFolderCount(), 0);
        QVERIFY(watch.isIdle());
    }

    void unreadableFolder() {
        if (geteuid() == 0) QSKIP("root reads folders whatever their mode");
        QTemporaryDir tmp;
        QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::WriteOwner));
        InotifyWatch watch;
        const bool ok = watch.watch(tmp.path());
        QVERIFY(QFile::setPermissions(
            tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(!ok);
    }

    // The first event after a quiet spell goes out at once; what follows within
    // the latency is gathered into one signal at the end of it.
    void batching() {
        QTemporaryDir tmp;
        InotifyWatch watch;
        QVERIFY(watch.watch(tmp.path()));
        QSignalSpy spy(&watch, &FolderWatch::changed);
        QElapsedTimer sinceFirst;
        int followUps = 0;
        connect(&watch, &FolderWatch::changed, this, [&] {
            if (spy.count() != 1 || followUps++) return;
            sinceFirst.start();
            for (int i = 0; i < 5; ++i)
                QVERIFY(ShotFiles::write(tmp.path() + QStringLiteral("/more%1.png").arg(i)));
        });
        QVERIFY(ShotFiles::write(tmp.path() + "/first.png"));
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!watch.isIdle());
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY2(sinceFirst.elapsed() >= InotifyWatch::kLatencyMs - 20,
                 QByteArray::number(sinceFirst.elapsed()));
        QTRY_VERIFY(watch.isIdle());
        QCOMPARE(spy.count(), 2);
        // Quiet again: the next change goes out at once.
        QVERIFY(ShotFiles::write(tmp.path() + "/later.png"));
        QTRY_COMPARE(spy.count(), 3);
    }

    void everyChangeBelowCounts_data() {
        QTest::addColumn<QString>("action");
        for (const char* action :
             {"create", "append", "rename", "delete", "chmod", "touch", "mkdir", "rmdir",
              "create deep", "delete deep", "create hidden", "create text", "replace by rename"})
            QTest::newRow(action) << action;
    }
    void everyChangeBelowCounts() {
        QFETCH(QString, action);
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::write(root + "/a.png"));
        QVERIFY(ShotFiles::write(root + "/b.png"));
        QVERIFY(ShotFiles::write(root + "/sub/deep/er/x.png"));
        QVERIFY(ShotFiles::write(root + "/.hidden/y.png"));
        QVERIFY(QDir().mkpath(root + "/empty"));
        InotifyWatch watch;
        QVERIFY(watch.watch(root));
        QSignalSpy spy(&watch, &FolderWatch::changed);

        bool done = false;
        if (action == u"create") done = ShotFiles::write(root + "/new.png");
        if (action == u"append") {
            QFile file(root + "/a.png");
            done = file.open(QIODevice::Append) && file.write("more") == 4;
        }
        if (action == u"rename") done = QFile::rename(root + "/a.png", root + "/renamed.png");
        if (action == u"delete") done = QFile::remove(root + "/a.png");
        if (action == u"chmod")
            done = QFile::setPermissions(root + "/a.png", QFileDevice::ReadOwner);
        if (action == u"touch")
            done = utimensat(AT_FDCWD, bytes(root + "/a.png").constData(), nullptr, 0) == 0;
        if (action == u"mkdir") done = QDir(root).mkdir("made");
        if (action == u"rmdir") done = QDir(root).rmdir("empty");
        if (action == u"create deep") done = ShotFiles::write(root + "/sub/deep/er/new.png");
        if (action == u"delete deep") done = QFile::remove(root + "/sub/deep/er/x.png");
        if (action == u"create hidden") done = ShotFiles::write(root + "/.hidden/new.png");
        if (action == u"create text") done = ShotFiles::write(root + "/notes.txt");
        if (action == u"replace by rename")
            done = std::rename(bytes(root + "/b.png").constData(),
                               bytes(root + "/a.png").constData()) == 0;
        QVERIFY(done);
        QTRY_VERIFY(spy.count() >= 1);
    }

    // Reading the folder, as the scan and the thumbnails do, is no change; nor is
    // anything that happened before the watch began.
    void onlyLaterWritesCount() {
        QTemporaryDir tmp;
        QVERIFY(ShotFiles::write(tmp.path() + "/before.png"));
        QVERIFY(ShotFiles::write(tmp.path() + "/sub/before.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(tmp.path()));
        QSignalSpy spy(&watch, &FolderWatch::changed);
        QFile file(tmp.path() + "/sub/before.png");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("x"));
        file.close();
        QCOMPARE(QDir(tmp.path() + "/sub").entryList(QDir::Files), QStringList{"before.png"});
        CHECKED(onlySentinelSeen(watch, tmp.path(), 0));
        QCOMPARE(spy.count(), 1);
    }

    // Folders that appear after the watch began are watched too, at any depth,
    // even when they were made faster than their watches could be added.
    void laterFolders_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("deepest");
        QTest::addColumn<QString>("gone");
        QTest::newRow("made") << "made"
                              << "a"
                              << "";
        QTest::newRow("made in a burst") << "burst"
                                         << "a/b/c/d/e"
                                         << "";
        QTest::newRow("moved in") << "moved in"
                                  << "in/x/y"
                                  << "";
        QTest::newRow("renamed inside") << "renamed"
                                        << "sub2/deep/er"
                                        << "sub";
    }
    void laterFolders() {
        QFETCH(QString, how);
        QFETCH(QString, deepest);
        QFETCH(QString, gone);
        QTemporaryDir tmp;
        QTemporaryDir outside;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::write(root + "/sub/deep/er/x.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(root));
        QSignalSpy spy(&watch, &FolderWatch::changed);

        if (how == u"made") QVERIFY(QDir(root).mkdir("a"));
        if (how == u"burst") {
            QVERIFY(QDir(root).mkpath("a/b/c/d/e"));
            QVERIFY(ShotFiles::write(root + "/a/b/c/d/e/early.png"));
        }
        if (how == u"moved in") {
            QVERIFY(ShotFiles::write(outside.path() + "/in/x/y/z.png"));
            QVERIFY(QFile::rename(outside.path() + "/in", root + "/in"));
        }
        if (how == u"renamed") QVERIFY(QFile::rename(root + "/sub", root + "/sub2"));
        CHECKED(changedAndSettled(spy, watch, 0));

        QVERIFY(watch.isWatching(bytes(root + u'/' + deepest)));
        if (!gone.isEmpty()) QVERIFY(!watch.isWatching(bytes(root + u'/' + gone)));
        const int before = spy.count();
        QVERIFY(ShotFiles::write(root + u'/' + deepest + "/later.png"));
        QTRY_VERIFY(spy.count() > before);
    }

    // A folder moved out of the tree, or a link to one outside, is not watched.
    void outsideFoldersDoNotCount() {
        QTemporaryDir tmp;
        QTemporaryDir outside;
        QVERIFY(ShotFiles::write(tmp.path() + "/leaving/deep/x.png"));
        QVERIFY(ShotFiles::write(outside.path() + "/target/y.png"));
        QVERIFY(QFile::link(outside.path() + "/target", tmp.path() + "/link"));
        InotifyWatch watch;
        QVERIFY(watch.watch(tmp.path()));
        QSignalSpy spy(&watch, &FolderWatch::changed);
        QVERIFY(QFile::rename(tmp.path() + "/leaving", outside.path() + "/left"));
        CHECKED(changedAndSettled(spy, watch, 0));
        QVERIFY(!watch.isWatching(bytes(tmp.path() + "/leaving/deep")));

        const quint64 before = watch.eventCount();
        QVERIFY(ShotFiles::write(outside.path() + "/left/deep/new.png"));
        QVERIFY(ShotFiles::write(outside.path() + "/target/new.png"));
        CHECKED(onlySentinelSeen(watch, tmp.path(), before));
    }

    void anotherWatchForgetsTheOldFolder() {
        QTemporaryDir oldFolder;
        QTemporaryDir newFolder;
        QVERIFY(QDir(oldFolder.path()).mkdir("sub"));
        InotifyWatch watch;
        QVERIFY(watch.watch(oldFolder.path()));
        QVERIFY(watch.watch(newFolder.path()));
        QVERIFY(ShotFiles::write(oldFolder.path() + "/a.png"));
        QVERIFY(ShotFiles::write(oldFolder.path() + "/sub/b.png"));
        CHECKED(onlySentinelSeen(watch, newFolder.path(), 0));
    }

    // More events than the kernel queues: the overflow counts as a change, and
    // the tree is walked again for what the lost events would have told: folders
    // made, renamed or moved out meanwhile.
    void queueOverflow() {
        QTemporaryDir tmp;
        QTemporaryDir outside;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::write(root + "/renaming/deep/x.png"));
        QVERIFY(ShotFiles::write(root + "/leaving/x.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(root));
        QCOMPARE(watch.watchedFolderCount(), 4);
        QSignalSpy spy(&watch, &FolderWatch::changed);
        // Three events per file (create, modify, close), all queued before any is read.
        const int files = maxQueuedEvents() / 3 + 1000;
        for (int i = 0; i < files; ++i)
            QVERIFY(ShotFiles::write(root + QStringLiteral("/f%1.png").arg(i)));
        QVERIFY(ShotFiles::write(root + "/late/deep/x.png"));
        QVERIFY(QFile::rename(root + "/renaming", root + "/renamed"));
        QVERIFY(QFile::rename(root + "/leaving", outside.path() + "/left"));
        CHECKED(changedAndSettled(spy, watch, 0));

        QVERIFY(watch.isWatching(bytes(root + "/late/deep")));
        QVERIFY(watch.isWatching(bytes(root + "/renamed/deep")));
        QVERIFY(!watch.isWatching(bytes(root + "/renaming/deep")));
        QVERIFY(!watch.isWatching(bytes(root + "/leaving")));
        QCOMPARE(watch.watchedFolderCount(), 5);  // root, late, late/deep, renamed, renamed/deep
        for (const char* where : {"/late/deep/y.png", "/renamed/deep/y.png"}) {
            const int before = spy.count();
            QVERIFY(ShotFiles::write(root + QLatin1String(where)));
            CHECKED(changedAndSettled(spy, watch, before));
        }
    }

    void rootGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("replaced by a file") << "file";
        QTest::newRow("moved away") << "moved";
    }
    // Reported, so the list empties; then the watch is gone until the next watch().
    void rootGoes() {
        QFETCH(QString, how);
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QString root = tmp.path() + "/shots";
        QVERIFY(ShotFiles::write(root + "/sub/a.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(root));
        QSignalSpy spy(&watch, &FolderWatch::changed);
        if (how == u"moved") {
            QVERIFY(QFile::rename(root, elsewhere.path() + "/shots"));
        } else {
            QVERIFY(QDir(root).removeRecursively());
            if (how == u"file") QVERIFY(ShotFiles::write(root));
        }
        CHECKED(changedAndSettled(spy, watch, 0));
        QCOMPARE(watch.watchedFolderCount(), 0);
        QVERIFY(watch.watch(tmp.path()));
    }

    // Paths past PATH_MAX cannot be watched; the rest of the tree still is.
    void deepAndWideTrees() {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::makeChain(root, "long-folder-name", 400));
        for (int i = 0; i < 500; ++i) QVERIFY(QDir(root).mkpath(QStringLiteral("wide/w%1").arg(i)));
        InotifyWatch watch;
        QVERIFY(watch.watch(root));
        QVERIFY(watch.watchedFolderCount() > 500);
        QSignalSpy spy(&watch, &FolderWatch::changed);
        const QString shallowChain = QStringList(100, "long-folder-name").join(u'/');
        for (const QString& where :
             {QString(), QStringLiteral("/wide/w499"), u'/' + shallowChain}) {
            const int before = spy.count();
            QVERIFY(ShotFiles::write(root + where + "/new.png"));
            CHECKED(changedAndSettled(spy, watch, before));
        }
        QVERIFY(QFile::remove(root + u'/' + shallowChain + "/new.png"));
        QVERIFY(ShotFiles::removeChain(root, "long-folder-name"));
    }
};

QTEST_GUILESS_MAIN(TestInotifyWatch)
#include "tst_inotify_watch.moc"

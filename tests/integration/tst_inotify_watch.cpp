#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QtTest>

#include "platform/linux/inotify/inotify_watch.h"
#include "support/shot_files.h"
#include "support/unprivileged.h"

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
    // Watches `folder` and waits for the walk below it to finish.
    static void started(InotifyWatch& watch, const QString& folder, bool subfolders = true) {
        QVERIFY(watch.watch(folder, subfolders));
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 30000);
    }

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
    // No watch, no signal, and the watch that was running before is gone too.
    void emptyPathIsNoWatch() {
        QTemporaryDir tmp;
        InotifyWatch watch;
        CHECKED(started(watch, tmp.path()));
        QVERIFY(!watch.watch(QString(), true));
        QCOMPARE(watch.watchedFolderCount(), 0);
        QVERIFY(watch.isIdle());
    }

    // A folder that is not there yet is waited for at its nearest ancestor: its
    // coming is one change, and from then on it is watched like any other.
    void missingFolderIsWaitedFor_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("made a part at a time") << "steps";
        QTest::newRow("made at once") << "mkpath";
        QTest::newRow("a file in the way") << "file";
        QTest::newRow("moved in") << "moved";
        QTest::newRow("a link to a folder") << "link";
    }
    void missingFolderIsWaitedFor() {
        QFETCH(QString, how);
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QString root = tmp.path() + (how == "file" ? "/shots" : "/a/b/shots");
        if (how == "file") QVERIFY(ShotFiles::write(root));
        InotifyWatch watch;
        CHECKED(started(watch, root));
        QVERIFY(!watch.isArmed());
        QSignalSpy spy(&watch, &FolderWatch::changed);

        if (how == "steps") {
            QVERIFY(QDir(tmp.path()).mkdir("a"));
            QVERIFY(QDir(tmp.path()).mkdir("a/b"));
            QVERIFY(QDir(tmp.path()).mkdir("a/b/other"));
            QVERIFY(ShotFiles::write(tmp.path() + "/a/b/other/x.png"));
            QTRY_VERIFY(watch.isIdle());
            QCOMPARE(spy.count(), 0);  // nothing there yet that the list could show
            QVERIFY(QDir(tmp.path()).mkdir("a/b/shots"));
        } else if (how == "mkpath") {
            QVERIFY(QDir().mkpath(root));
        } else if (how == "file") {
            QVERIFY(QFile::remove(root));
            QVERIFY(QDir().mkpath(root));
        } else if (how == "moved") {
            QVERIFY(ShotFiles::write(elsewhere.path() + "/a/b/shots/in.png"));
            QVERIFY(QFile::rename(elsewhere.path() + "/a", tmp.path() + "/a"));
        } else if (how == "link") {
            QVERIFY(QDir().mkpath(elsewhere.path() + "/real"));
            QVERIFY(QDir().mkpath(tmp.path() + "/a/b"));
            QVERIFY(QFile::link(elsewhere.path() + "/real", root));
        }
        CHECKED(changedAndSettled(spy, watch, 0));
        QVERIFY(watch.isArmed());
        QVERIFY(ShotFiles::write(root + "/sub/new.png"));
        const int before = spy.count();
        QVERIFY(ShotFiles::write(root + "/sub/later.png"));
        QTRY_VERIFY(spy.count() > before);
    }

    void unreadableFolder() {
        if (reranAsNobody()) return;
        QTemporaryDir tmp;
        QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::WriteOwner));
        InotifyWatch watch;
        const bool ok = watch.watch(tmp.path(), true);
        QVERIFY(QFile::setPermissions(
            tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(!ok);
    }

    // The first event after a quiet spell goes out at once; what follows within
    // the latency is gathered into one signal at the end of it.
    void batching() {
        QTemporaryDir tmp;
        InotifyWatch watch;
        CHECKED(started(watch, tmp.path()));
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
        CHECKED(started(watch, root));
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
        CHECKED(started(watch, tmp.path()));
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
        CHECKED(started(watch, root));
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
        CHECKED(started(watch, tmp.path()));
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
        CHECKED(started(watch, oldFolder.path()));
        CHECKED(started(watch, newFolder.path()));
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
        CHECKED(started(watch, root));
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
    // Reported, so the list empties; then the folder is waited for, and followed
    // again when it is back.
    void rootGoes() {
        QFETCH(QString, how);
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QString root = tmp.path() + "/shots";
        QVERIFY(ShotFiles::write(root + "/sub/a.png"));
        InotifyWatch watch;
        CHECKED(started(watch, root));
        QSignalSpy spy(&watch, &FolderWatch::changed);
        if (how == u"moved") {
            QVERIFY(QFile::rename(root, elsewhere.path() + "/shots"));
        } else {
            QVERIFY(QDir(root).removeRecursively());
            if (how == u"file") QVERIFY(ShotFiles::write(root));
        }
        CHECKED(changedAndSettled(spy, watch, 0));
        QVERIFY(!watch.isArmed());
        QCOMPARE(watch.watchedFolderCount(), 0);

        // What happens where it went no longer counts; its return does.
        if (how == u"moved") QVERIFY(ShotFiles::write(elsewhere.path() + "/shots/sub/b.png"));
        if (how == u"file") QVERIFY(QFile::remove(root));
        const int before = spy.count();
        QVERIFY(ShotFiles::write(root + "/back/again.png"));
        CHECKED(changedAndSettled(spy, watch, before));
        QVERIFY(watch.isArmed());
        QTRY_VERIFY(watch.isWatching(bytes(root + "/back")));
        CHECKED(onlySentinelSeen(watch, root, watch.eventCount()));
    }

    // Without subfolders only the top folder is watched: nothing below it can
    // change the list.
    void withoutSubfoldersOnlyTheTop() {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::write(root + "/sub/deep/x.png"));
        InotifyWatch watch;
        CHECKED(started(watch, root, false));
        QCOMPARE(watch.watchedFolderCount(), 1);
        QVERIFY(ShotFiles::write(root + "/sub/new.png"));
        QVERIFY(ShotFiles::write(root + "/sub/deep/new.png"));
        QVERIFY(QDir(root).mkdir("sub/made"));
        CHECKED(onlySentinelSeen(watch, root, 0));
        QCOMPARE(watch.watchedFolderCount(), 1);
    }

    // Paths past PATH_MAX cannot be watched; the rest of the tree still is.
    void deepAndWideTrees() {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(ShotFiles::makeChain(root, "long-folder-name", 400));
        for (int i = 0; i < 500; ++i) QVERIFY(QDir(root).mkpath(QStringLiteral("wide/w%1").arg(i)));
        InotifyWatch watch;
        // The walk runs on its own thread: the caller, the panel's, never waits for it.
        QVERIFY(watch.watch(root, true));
        QCOMPARE(watch.watchedFolderCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 30000);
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

// Cases that need a namespace of their own (a watch limit, mounts): the
// program runs itself again inside one, with ZZ_NAMESPACE_CASE naming the case.
class NamespaceCases : public QObject {
    Q_OBJECT

    int limitMessages_ = 0;

  private Q_SLOTS:
    // The user's watches run out half way down the tree: what is watched stays
    // watched, the log says so once, and changes still come through.
    void watchLimit() {
        static NamespaceCases* self = this;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("watch limit")) ++self->limitMessages_;
            std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        QTemporaryDir tmp;
        const QString root = tmp.path();
        for (int i = 0; i < 20; ++i) QVERIFY(QDir(root).mkpath(QStringLiteral("d%1").arg(i)));
        InotifyWatch watch;
        QVERIFY(watch.watch(root, true));
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 30000);
        QVERIFY2(watch.watchedFolderCount() < 21, QByteArray::number(watch.watchedFolderCount()));
        QVERIFY(watch.watchedFolderCount() > 1);
        QSignalSpy spy(&watch, &FolderWatch::changed);
        QVERIFY(QDir(root).mkpath("more/and/more"));
        QTRY_VERIFY(spy.count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 30000);
        const int before = spy.count();
        QVERIFY(ShotFiles::write(root + "/new.png"));
        QTRY_VERIFY(spy.count() > before);
        QCOMPARE(limitMessages_, 1);
    }

    // Unmounted: the list empties and the folder below the mount point is
    // watched; mounted again: the new one is, and that is a change too.
    void unmountAndMount() {
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/disk";
        QVERIFY(QDir().mkpath(root));
        const auto run = [](const QStringList& args) {
            QProcess process;
            process.start(args.first(), args.mid(1));
            return process.waitForFinished(30000) && process.exitCode() == 0;
        };
        QVERIFY(run({"mount", "-t", "tmpfs", "first", root}));
        QVERIFY(ShotFiles::write(root + "/sub/a.png"));
        InotifyWatch watch;
        QVERIFY(watch.watch(root, true));
        QTRY_VERIFY_WITH_TIMEOUT(watch.isIdle(), 30000);
        QSignalSpy spy(&watch, &FolderWatch::changed);

        QVERIFY(run({"umount", root}));
        QTRY_VERIFY(spy.count() > 0);
        QTRY_VERIFY(watch.isIdle());
        QVERIFY(watch.isArmed());
        QVERIFY(!watch.isWatching(bytes(root + "/sub")));

        int before = spy.count();
        QVERIFY(run({"mount", "-t", "tmpfs", "second", root}));
        QTRY_VERIFY(spy.count() > before);
        QTRY_VERIFY(watch.isIdle());
        before = spy.count();
        QVERIFY(ShotFiles::write(root + "/b.png"));
        QTRY_VERIFY(spy.count() > before);
        QVERIFY(run({"umount", root}));
    }
};

class TestInotifyNamespaces : public QObject {
    Q_OBJECT

    // Runs one case of NamespaceCases in `unshare` with `options`, after `setup`.
    static void runInNamespace(const QStringList& options, const QString& setup,
                               const QString& name) {
        QProcess probe;
        probe.start("unshare", options + QStringList{"true"});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("no namespaces to be had here");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZZ_NAMESPACE_CASE", name);
        child.setProcessEnvironment(env);
        child.start("unshare",
                    options + QStringList{"sh", "-c", setup + "\nexec \"$0\" \"$1\"",
                                          QCoreApplication::applicationFilePath(), name});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : NamespaceCases::" + name.toLatin1()),
                 output.constData());
    }

  private Q_SLOTS:
    void watchLimit() {
        // Each user namespace has its own limit, so this one changes nothing outside.
        runInNamespace({"-r"}, "echo 8 > /proc/sys/user/max_inotify_watches || exit 3",
                       "watchLimit");
    }
    void unmountAndMount() { runInNamespace({"-m"}, ":", "unmountAndMount"); }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const QByteArray name = qgetenv("ZZ_NAMESPACE_CASE"); !name.isEmpty()) {
        NamespaceCases cases;
        return QTest::qExec(&cases, argc, argv);
    }
    TestInotifyWatch watch;
    // A rerun as nobody (support/unprivileged.h) names a function of this class.
    if (qEnvironmentVariableIsSet("ZZ_AS_NOBODY")) return QTest::qExec(&watch, argc, argv);
    TestInotifyNamespaces namespaces;
    return QTest::qExec(&watch, argc, argv) | QTest::qExec(&namespaces, argc, argv);
}
#include "tst_inotify_watch.moc"

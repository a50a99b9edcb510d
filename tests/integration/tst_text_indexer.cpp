// The background reader of the library's pictures, with the real library over a
// scratch folder, the real recogniser and index, and the settings row.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/library/shot_library.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "core/text/text_index.h"
#include "core/text/text_indexer.h"
#include "core/text/text_recognizer.h"
#include "platform/platform.h"
#include "support/cpu_time.h"
#include "support/fixed_prefs.h"
#include "support/shot_files.h"
#include "support/text_picture.h"
#include "ui/settings/text_search_row.h"

namespace {

// What the reader may take of its own CPU time for a test's pictures, and how long
// it may go without any while it should be reading. Its own time, not the clock's:
// on a busy machine a thread may get a small share of a CPU for minutes.
constexpr int kReadCpuMs = 120000;
// The sanitizers' allocator makes the recogniser's many small allocations slow.
#ifdef __SANITIZE_ADDRESS__
constexpr int kSlowdown = 10;
#else
constexpr int kSlowdown = 1;
#endif
constexpr int kStalledMs = 60000;

struct Env {
    QTemporaryDir home;
    QString folder = home.filePath("shots");
    QString indexPath = home.filePath("cache/zivozorid/texts.sqlite");
    UserDefaults store{home.filePath("defaults.json")};
    FixedPrefs system{folder};
    Settings settings{store, system};
    Library library{settings, nullptr};

    Env() { QDir().mkpath(folder); }

    // At the program's own priority only where that is tested: on a busy machine an
    // idle-class thread may wait long for its turn.
    std::unique_ptr<TextIndexer> indexer(QString dataDir = TextRecognizer::dataDirectory(),
                                         std::function<void()> lowerPriority = {}) {
        return std::make_unique<TextIndexer>(
            library, settings,
            TextWorker::Setup{indexPath, dataDir, lowerPriority, &Platform::threadPriorityRaiser});
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Written one after the other, so the dates order them as written.
    bool write(const QString& name, const QImage& image) {
        const QString staging = home.filePath(name);
        if (!image.save(staging, "PNG")) return false;
        QFile::remove(path(name));
        return QFile::rename(staging, path(name));
    }
    bool scanned(qsizetype count) {
        library.rescan();
        return QTest::qWaitFor([&] { return library.shots().size() == count; }, 10000);
    }
    QStringList indexed() const {
        QStringList paths;
        for (const TextIndex::Entry& entry : TextIndex(indexPath).entries())
            paths.push_back(QFileInfo(entry.path).fileName());
        paths.sort();
        return paths;
    }
};

QImage blank() {
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 240));
    return image;
}

// The recogniser's thread, found by its name: its id, or 0.
pid_t workerThread() {
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "zivozorid.text")
            return pid_t(task.toInt());
    }
    return 0;
}

// CPU time of a thread so far, in clock ticks.
qint64 cpuTicks(pid_t tid) {
    QFile stat(QString("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Fields after the name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();  // utime, stime
}

// CPU time of the reader's threads so far, in clock ticks.
qint64 readerTicks() {
    qint64 ticks = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "zivozorid.text")
            ticks += qMax(cpuTicks(pid_t(task.toInt())), qint64(0));
    }
    return ticks;
}

// Waits until `done` holds, for as long as the reader keeps getting CPU time; false
// once it has used `cpuMs` of it or has had none for kStalledMs.
bool readsUntil(const std::function<bool()>& done, int cpuMs = kReadCpuMs) {
    const qint64 hz = sysconf(_SC_CLK_TCK);
    qint64 used = 0;
    qint64 last = readerTicks();
    QElapsedTimer stalled;
    stalled.start();
    while (!done()) {
        if (used * 1000 / hz > cpuMs || stalled.elapsed() > kStalledMs) return false;
        QTest::qWait(50);
        const qint64 now = readerTicks();
        // Fewer ticks than before: a thread ended; count from there.
        if (now > last) {
            used += now - last;
            stalled.restart();
        }
        last = now;
    }
    return true;
}

// Whether the thread takes no CPU time over `ms`.
bool idleFor(pid_t tid, int ms) {
    const qint64 before = cpuTicks(tid);
    QTest::qWait(ms);
    return cpuTicks(tid) - before <= 1;
}

}  // namespace

class TstTextIndexer : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Off, as it starts out: nothing is read, no thread and no index file.
    void offReadsNothing() {
        Env env;
        QVERIFY(env.write("page.png", TextPicture::make({1440, 900}, 1)));
        auto indexer = env.indexer();
        TextSearchRow row(env.settings, *indexer);
        QVERIFY(env.scanned(1));
        QCoreApplication::processEvents();
        QVERIFY(!indexer->enabled());
        QCOMPARE(workerThread(), 0);
        QVERIFY(!QFile::exists(env.indexPath));
        QCOMPARE(indexer->textOf(env.url("page.png")), QString());
        QVERIFY(!row.toggle()->isChecked());
        QCOMPARE(row.progressText(), QString());
    }

    // Newest first, pictures only; the row counts; what is found outlives the
    // program; off, the words are not searched but kept.
    void readsNewestFirstAndKeeps() {
        Env env;
        QVERIFY(ShotFiles::write(env.path("clip.mov"), "not really a movie"));
        QVERIFY(env.write("older.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("newer.png", TextPicture::make({2880, 1800}, 2)));
        QVERIFY(env.scanned(3));
        QCOMPARE(env.library.shots().first().name(), QString("newer"));

        auto indexer = env.indexer();
        // The row must go before the indexer it shows.
        auto rowOwner = std::make_unique<TextSearchRow>(env.settings, *indexer);
        TextSearchRow& row = *rowOwner;
        QStringList order;
        connect(indexer.get(), &TextIndexer::textsChanged, this, [&] {
            for (const QString& name : {QString("older.png"), QString("newer.png")})
                if (!order.contains(name) && !indexer->textOf(env.url(name)).isEmpty())
                    order.push_back(name);
        });
        QStringList progress;
        connect(indexer.get(), &TextIndexer::progressChanged, this, [&] {
            if (!row.progressText().isEmpty() && !progress.contains(row.progressText()))
                progress.push_back(row.progressText());
        });
        row.toggle()->click();
        QVERIFY(env.settings.searchText());
        QVERIFY(readsUntil([&] { return indexer->done() == 2; }));
        QCOMPARE(indexer->total(), 2);
        QCOMPARE(order, (QStringList{"newer.png", "older.png"}));
        QCOMPARE(progress, (QStringList{"0 / 2", "1 / 2"}));
        QCOMPARE(row.progressText(), QString());
        QVERIFY(indexer->textOf(env.url("newer.png")).contains("Invoice"));
        QCOMPARE(indexer->textOf(env.url("clip.mov")), QString());
        QCOMPARE(env.indexed(), (QStringList{"newer.png", "older.png"}));

        env.settings.setSearchText(false);
        QCOMPARE(indexer->textOf(env.url("newer.png")), QString());
        QCOMPARE(env.indexed(), (QStringList{"newer.png", "older.png"}));

        // The next run finds them in the index: paused throughout, it reads nothing.
        rowOwner.reset();
        indexer.reset();
        indexer = env.indexer();
        indexer->setRecording(true);
        env.settings.setSearchText(true);
        QTRY_COMPARE_WITH_TIMEOUT(indexer->done(), 2, 10000);
        QVERIFY(indexer->textOf(env.url("older.png")).contains(QString("결제가")));
        QVERIFY(!indexer->reading());
    }

    // Words an older recogniser found are searched until the picture is read again:
    // once, after the pictures that have no words yet, without showing as work left.
    void readsAgainWhatAnOlderRecognizerRead() {
        Env env;
        QVERIFY(env.write("unread.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("outdated.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.scanned(2));
        const QString old = QStringLiteral("words of the older reading");
        QVERIFY(TextIndex(env.indexPath)
                    .put({env.path("outdated.png"), FileStamp::of(env.path("outdated.png")), old,
                          TextRecognizer::kVersion - 1}));

        auto indexer = env.indexer();
        auto rowOwner = std::make_unique<TextSearchRow>(env.settings, *indexer);
        QStringList order;
        QString progressOnceUnreadRead = "never";
        connect(indexer.get(), &TextIndexer::textsChanged, this, [&] {
            if (!order.contains("unread.png") &&
                !indexer->textOf(env.url("unread.png")).isEmpty()) {
                order.push_back("unread.png");
                progressOnceUnreadRead = rowOwner->progressText();
            }
            const QString outdated = indexer->textOf(env.url("outdated.png"));
            if (!order.contains("outdated.png") && !outdated.isEmpty() && outdated != old)
                order.push_back("outdated.png");
        });
        env.settings.setSearchText(true);
        QTRY_COMPARE_WITH_TIMEOUT(indexer->textOf(env.url("outdated.png")), old, 10000);
        QVERIFY(readsUntil([&] {
            return indexer->textOf(env.url("outdated.png")).contains(QStringLiteral("Invoice"));
        }));
        QCOMPARE(order, (QStringList{"unread.png", "outdated.png"}));
        // While the older words are replaced the row shows no work left.
        QCOMPARE(progressOnceUnreadRead, QString());
        // Kept as read by this recogniser, so the next run does not read it again.
        for (const TextIndex::Entry& entry : TextIndex(env.indexPath).entries())
            QCOMPARE(entry.version, TextRecognizer::kVersion);
    }

    // Files gone or rewritten while the program was away lose their words.
    void dropsWhatChanged() {
        Env env;
        QVERIFY(env.write("stays.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("goes.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("changes.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.scanned(3));
        env.settings.setSearchText(true);
        auto indexer = env.indexer();
        QVERIFY(readsUntil([&] { return indexer->done() == 3; }));
        indexer.reset();

        QVERIFY(QFile::remove(env.path("goes.png")));
        QVERIFY(env.write("changes.png", blank()));
        QVERIFY(env.scanned(2));
        indexer = env.indexer();
        QVERIFY(readsUntil([&] { return indexer->done() == 2; }));
        QCOMPARE(indexer->textOf(env.url("changes.png")), QString());
        QVERIFY(!indexer->textOf(env.url("stays.png")).isEmpty());
        QTRY_COMPARE(env.indexed(), (QStringList{"changes.png", "stays.png"}));

        // And while it runs: a file leaving the folder leaves the index.
        QVERIFY(QFile::remove(env.path("stays.png")));
        QVERIFY(env.scanned(1));
        QTRY_COMPARE(env.indexed(), QStringList{"changes.png"});
    }

    // A picture deleted before its turn is passed over; nothing is kept of it.
    void deletedBeforeItsTurn() {
        Env env;
        QVERIFY(env.write("a.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("b.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.scanned(2));
        auto indexer = env.indexer();
        indexer->setRecording(true);
        env.settings.setSearchText(true);
        QTRY_VERIFY(workerThread() != 0);
        QVERIFY(QFile::remove(env.path("b.png")));
        indexer->setRecording(false);
        QVERIFY(readsUntil([&] { return env.indexed() == QStringList{"a.png"}; }));
        QVERIFY(env.scanned(1));
        QTRY_COMPARE(indexer->done(), 1);
        QCOMPARE(indexer->total(), 1);
    }

    // The thread yields to everything: idle CPU class and idle disk class.
    void yieldsToEverything() {
        Env env;
        QVERIFY(env.write("page.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.scanned(1));
        auto indexer = env.indexer(TextRecognizer::dataDirectory(), &Platform::lowerThreadPriority);
        env.settings.setSearchText(true);
        // Its first step, taken before it reads anything: a busy machine leaves it
        // no time for more.
        pid_t tid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((tid = workerThread()) != 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sched_getscheduler(tid), SCHED_IDLE, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(syscall(SYS_ioprio_get, 1, tid)) >> 13, 3,
                                  10000);              // IOPRIO_CLASS_IDLE
        QCOMPARE(sched_getscheduler(0), SCHED_OTHER);  // this thread is not touched
    }

    // A recording or a scroll holds the reader within the picture it is reading.
    // (At the ordinary priority here, so that a busy machine cannot pass for a pause.)
    void pausedWhileRecordingOrScrolling() {
        Env env;
        QVERIFY(env.write("page.png", TextPicture::make({2880, 1800}, 2, 5)));
        QVERIFY(env.scanned(1));
        auto indexer = env.indexer();
        env.settings.setSearchText(true);
        QVERIFY(readsUntil([&] { return indexer->reading(); }));
        const pid_t tid = workerThread();
        QVERIFY(tid != 0);
        for (const bool recording : {true, false}) {
            // Running (it gets CPU time whenever the machine has some to spare)...
            QVERIFY(QTest::qWaitFor([&] { return !idleFor(tid, 250); }, 30000));
            // ...then held: pauses take hold between words, after the page's layout.
            indexer->setRecording(recording);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    if (!recording) indexer->noteScrolling();
                    return idleFor(tid, 250);
                },
                10000));
            QVERIFY2(indexer->reading(), "the page was finished instead of paused");
            indexer->setRecording(false);
        }
        // The scroll's pause ends by itself.
        QVERIFY(readsUntil([&] { return indexer->done() == 1; }));
        QVERIFY(!indexer->reading());
    }

    // Off in the middle: the picture under way is dropped at once; what was
    // finished stays, and comes back without being read again.
    void switchedOffMidway() {
        Env env;
        QVERIFY(env.write("first.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.write("long.png", TextPicture::make({2880, 1800}, 2, 5)));
        QVERIFY(env.scanned(2));
        auto indexer = env.indexer();
        env.settings.setSearchText(true);
        // The long page comes first (newest); let it run, then switch off.
        QVERIFY(readsUntil([&] { return indexer->reading(); }));
        env.settings.setSearchText(false);
        QVERIFY(readsUntil([&] { return !indexer->reading(); }, 2000));
        QCOMPARE(indexer->done(), 0);
        QCOMPARE(env.indexed(), QStringList{});

        // On again, with only the short page left to find.
        QVERIFY(QFile::remove(env.path("long.png")));
        QVERIFY(env.scanned(1));
        env.settings.setSearchText(true);
        QVERIFY(readsUntil([&] { return indexer->done() == 1; }));
        env.settings.setSearchText(false);
        env.settings.setSearchText(true);
        QCOMPARE(indexer->done(), 1);
        QVERIFY(!indexer->textOf(env.url("first.png")).isEmpty());
    }

    // The program's end does not wait for the page under way, paused or not.
    void quitsWhileReading_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("reading") << false;
        QTest::newRow("paused by a recording") << true;
    }
    void quitsWhileReading() {
        QFETCH(bool, paused);
        Env env;
        QVERIFY(env.write("long.png", TextPicture::make({2880, 1800}, 2, 5)));
        QVERIFY(env.scanned(1));
        auto indexer = env.indexer();
        env.settings.setSearchText(true);
        QVERIFY(readsUntil([&] { return indexer->reading(); }));
        // Into the program's idle class only now that the page is under way: there
        // a busy machine could keep it from ever getting this far.
        const sched_param none{};
        QCOMPARE(sched_setscheduler(workerThread(), SCHED_IDLE, &none), 0);
        indexer->setRecording(paused);
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = processCpuMs();
        indexer.reset();
        // The page is not finished first: the reader stops at its next check, well
        // within a second of its own time (the process's, which keeps the time of
        // threads that ended)...
        const qint64 readMs = processCpuMs() - cpu;
        QVERIFY2(readMs < 1000 * kSlowdown, qPrintable(QString::number(readMs)));
        // ...and gets a CPU for it: left in the idle class beside busy programs, it
        // would take many minutes.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    }

    // Without the trained data the row says why; nothing starts, nothing breaks.
    void missingData() {
        Env env;
        QVERIFY(env.write("page.png", TextPicture::make({1440, 900}, 1)));
        QVERIFY(env.scanned(1));
        QTemporaryDir empty;
        auto indexer = env.indexer(empty.path());
        TextSearchRow row(env.settings, *indexer);
        QCOMPARE(row.problemText(), QString());
        row.toggle()->click();
        QVERIFY(row.problemText().contains("tesseract-ocr-kor"));
        QCOMPARE(row.problemText(), indexer->problem());
        QCOMPARE(row.progressText(), QString());
        QCOMPARE(workerThread(), 0);
        QCOMPARE(indexer->textOf(env.url("page.png")), QString());
        // Off, the reason goes with it.
        row.toggle()->click();
        QVERIFY(!env.settings.searchText());
        QCOMPARE(row.problemText(), QString());
    }
};

QTEST_MAIN(TstTextIndexer)
#include "tst_text_indexer.moc"

// Previews through the desktop's shared thumbnail cache, in a cache folder of
// the test's own (XDG_CACHE_HOME), with pictures written at test time and GLib's
// own reader (the `gio` tool) as the file manager on the other side.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>

#include "core/library/file_stamp.h"
#include "core/previews/idle_lane.h"
#include "core/previews/thumbnail_store.h"
#include "core/previews/thumbs.h"
#include "support/unprivileged.h"

namespace {

const QColor kSource(20, 40, 220);  // blue: decoded from the file
const QColor kTheirs(230, 20, 20);  // red: taken from the cache

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The tEXt chunks of a PNG file, as a reader that knows no zTXt sees them.
QHash<QByteArray, QByteArray> plainTexts(const QByteArray& file) {
    QHash<QByteArray, QByteArray> out;
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        const QByteArray type = file.mid(at + 4, 4);
        if (type == "tEXt") {
            const QByteArray body = file.mid(at + 8, length);
            const qsizetype zero = body.indexOf('\0');
            out.insert(body.left(zero), body.mid(zero + 1));
        }
        at += 12 + length;
    }
    return out;
}

int mode(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

class TstThumbnailStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;
    int serial_ = 0;

    QString fresh(const QString& name = QStringLiteral("shot")) {
        return dir_.filePath(QStringLiteral("shots/%1 %2.png").arg(name).arg(++serial_));
    }
    QString source(QColor color = kSource, QSize size = {1200, 750}) {
        const QString path = fresh();
        return writeFile(path, png(filled(size, color))) ? path : QString();
    }
    QString thumbnailOf(const QString& path, const QString& bucket = "xx-large") const {
        return root_ + u'/' + bucket + u'/' + ThumbnailStore::nameOf(path);
    }

    // What a cell gets, from a memory cache that has forgotten everything.
    static QImage load(const QString& path, int need = 0) {
        Thumbs::releaseMemory();
        QObject context;
        int calls = 0;
        QImage image;
        Thumbs::load(
            QUrl::fromLocalFile(path), &context,
            [&](const QImage& i) {
                ++calls;
                image = i;
            },
            Thumbs::kDefaultSize, need);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000); }();
        Thumbs::waitForDiskWrites();
        return image;
    }

    static QColor centre(const QImage& image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // A thumbnail as another program writes one, through Qt's own PNG writer.
    static QByteArray theirs(const QString& path, QImage picture, qint64 mtimeShift = 0,
                             const QString& uri = {}) {
        const FileStamp stamp = FileStamp::of(path);
        picture.setText("Thumb::URI", uri.isEmpty() ? ThumbnailStore::uriOf(path) : uri);
        picture.setText("Thumb::MTime",
                        QString::number(stamp.modifiedNs / 1000000000 + mtimeShift));
        picture.setText("Software", "another file manager");
        return png(picture);
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath("cache")));
        root_ = ThumbnailStore::standardRoot();
        QCOMPARE(root_, dir_.filePath("cache/thumbnails"));
        // Every test waits for the writes, which a busy machine never lets an idle thread do.
        IdleLane::setLowered(false);
        Thumbs::setDiskCache(root_);
    }

    // A file manager's thumbnail of the file is shown instead of decoding the file.
    void theirThumbnailIsUsed_data() {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("need");
        QTest::addColumn<bool>("withSize");
        QTest::newRow("xx-large") << "xx-large" << QSize(1024, 640) << 0 << false;
        QTest::newRow("xx-large with Thumb::Size") << "xx-large" << QSize(1024, 640) << 0 << true;
        QTest::newRow("x-large, enough for the cell")
            << "x-large" << QSize(512, 320) << 300 << false;
        QTest::newRow("large, enough for the cell") << "large" << QSize(256, 160) << 135 << false;
    }
    void theirThumbnailIsUsed() {
        QFETCH(QString, bucket);
        QFETCH(QSize, size);
        QFETCH(int, need);
        QFETCH(bool, withSize);
        const QString file = source();
        QImage picture = filled(size, kTheirs);
        if (withSize) picture.setText("Thumb::Size", QString::number(QFileInfo(file).size()));
        QVERIFY(writeFile(thumbnailOf(file, bucket), theirs(file, picture)));
        const QImage shown = load(file, need);
        QVERIFY(near(centre(shown), kTheirs));
        QVERIFY(std::max(shown.width(), shown.height()) <= Thumbs::kDefaultSize);
    }

    // A small thumbnail stands in for small cells only: a bigger cell, asking from
    // the memory cache or joining the small cell's request, gets a bigger picture.
    void standInServesSmallCellsOnly_data() {
        QTest::addColumn<bool>("joining");
        QTest::newRow("asked later") << false;
        QTest::newRow("joining the request") << true;
    }
    void standInServesSmallCellsOnly() {
        QFETCH(bool, joining);
        const QString file = source(kSource, {2880, 1800});
        const QUrl url = QUrl::fromLocalFile(file);
        QVERIFY(writeFile(thumbnailOf(file, "large"), theirs(file, filled({256, 160}, kTheirs))));
        Thumbs::releaseMemory();
        QObject context;
        QImage small, big;
        Thumbs::load(
            url, &context, [&](const QImage& i) { small = i; }, Thumbs::kDefaultSize, 135);
        if (!joining) {
            QTRY_VERIFY_WITH_TIMEOUT(!small.isNull(), 30000);
            QVERIFY(!Thumbs::cached(url, 135).isNull());
            QVERIFY(Thumbs::cached(url, 400).isNull());
        }
        Thumbs::load(
            url, &context, [&](const QImage& i) { big = i; }, Thumbs::kDefaultSize, 400);
        QTRY_VERIFY_WITH_TIMEOUT(!small.isNull() && !big.isNull(), 30000);
        QVERIFY(near(centre(small), kTheirs));
        QCOMPARE(small.size(), QSize(256, 160));
        QVERIFY2(near(centre(big), kSource), qPrintable(centre(big).name()));
        QCOMPARE(big.size(), QSize(600, 375));
        // Now the whole preview: good for every cell.
        QCOMPARE(Thumbs::cached(url, 2000).size(), QSize(600, 375));
        Thumbs::waitForDiskWrites();
    }

    // Anything in the cache that does not match the file is ignored and replaced
    // by a thumbnail of the file as it is.
    void untrustedThumbnailIsReplaced_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"truncated", "not a PNG", "another file's", "stale", "other size", "1 x 1",
              "20000 wide", "x-large too small", "a link to a good one", "a FIFO"})
            QTest::newRow(kind) << kind;
    }
    void untrustedThumbnailIsReplaced() {
        QFETCH(QString, kind);
        const QString file = source();
        const QString target = thumbnailOf(file);
        const QByteArray good = theirs(file, filled({1024, 640}, kTheirs));
        QDir().mkpath(QFileInfo(target).path());
        if (kind == "truncated") {
            QVERIFY(writeFile(target, good.left(good.size() / 2)));
        } else if (kind == "not a PNG") {
            QVERIFY(writeFile(target, QByteArray(4000, 'x')));
        } else if (kind == "another file's") {
            QVERIFY(writeFile(target, theirs(file, filled({1024, 640}, kTheirs), 0,
                                             ThumbnailStore::uriOf(file + "x"))));
        } else if (kind == "stale") {
            QVERIFY(writeFile(target, theirs(file, filled({1024, 640}, kTheirs), -10)));
        } else if (kind == "other size") {
            QImage picture = filled({1024, 640}, kTheirs);
            picture.setText("Thumb::Size", QString::number(QFileInfo(file).size() + 1));
            QVERIFY(writeFile(target, theirs(file, picture)));
        } else if (kind == "1 x 1") {
            QVERIFY(writeFile(target, theirs(file, filled({1, 1}, kTheirs))));
        } else if (kind == "20000 wide") {
            QVERIFY(writeFile(target, theirs(file, filled({20000, 4}, kTheirs))));
        } else if (kind == "x-large too small") {
            // The cell wants 600 pixels; 512 are not enough.
            QVERIFY(
                writeFile(thumbnailOf(file, "x-large"), theirs(file, filled({512, 320}, kTheirs))));
        } else if (kind == "a link to a good one") {
            QVERIFY(writeFile(dir_.filePath("elsewhere.png"), good));
            QVERIFY(QFile::link(dir_.filePath("elsewhere.png"), target));
        } else if (kind == "a FIFO") {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        }

        const QImage shown = load(file, kind == "x-large too small" ? 600 : 0);
        QVERIFY2(near(centre(shown), kSource), qPrintable(centre(shown).name()));
        QCOMPARE(shown.size(), QSize(600, 375));
        // Replaced by ours, which the next launch takes.
        QCOMPARE(QFileInfo(target).isSymLink(), false);
        const QImage stored(target);
        QVERIFY(near(centre(stored), kSource));
        QCOMPARE(stored.text("Thumb::URI"), QString(ThumbnailStore::uriOf(file)));
        if (kind == "a link to a good one")
            QCOMPARE(QFile(dir_.filePath("elsewhere.png")).size(), good.size());
    }

    // Ours: the standard's fields as plain text chunks, the name GLib gives the
    // file, private modes, both buckets; and GLib itself takes it as valid.
    void oursCarriesTheFieldsAndTheName() {
        // A cache folder of its own, so that the folders are all made here.
        const QString root = dir_.filePath("own-cache/thumbnails");
        Thumbs::setDiskCache(root);
        const auto restore = qScopeGuard([this] { Thumbs::setDiskCache(root_); });
        const QString file = dir_.filePath(QStringLiteral("shots/스크린샷 a;b [1]&x.png"));
        QVERIFY(writeFile(file, png(filled({2880, 1800}, kSource))));
        QVERIFY(!load(file).isNull());

        // GLib's URI of this name (checked with `gio info`), hashed by hand.
        const QByteArray uri = "file://" + QFile::encodeName(dir_.filePath("shots")) +
                               "/%EC%8A%A4%ED%81%AC%EB%A6%B0%EC%83%B7%20a%3Bb%20%5B1%5D&x.png";
        const QString name =
            QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + QStringLiteral(".png");
        const QString ours = root + "/xx-large/" + name;
        QFile in(ours);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(ours));
        const QHash<QByteArray, QByteArray> texts = plainTexts(in.readAll());
        const FileStamp stamp = FileStamp::of(file);
        QCOMPARE(texts.value("Thumb::URI"), uri);
        QCOMPARE(texts.value("Thumb::MTime"), QByteArray::number(stamp.modifiedNs / 1000000000));
        QCOMPARE(texts.value("Thumb::Size"), QByteArray::number(stamp.size));
        QCOMPARE(QImage(ours).size(), QSize(1024, 640));
        QCOMPARE(QImage(root + "/x-large/" + name).size(), QSize(512, 320));
        QCOMPARE(QImage(root + "/large/" + name).size(), QSize(256, 160));
        QCOMPARE(mode(ours), 0600);
        QCOMPARE(mode(root + "/xx-large"), 0700);
        QCOMPARE(mode(root), 0700);
        QVERIFY(QDir(root + "/xx-large").entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());

        const QString gio = QStandardPaths::findExecutable("gio");
        if (gio.isEmpty()) QSKIP("gio (libglib2.0-bin) is not installed");
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CACHE_HOME", dir_.filePath("own-cache"));
        info.setProcessEnvironment(env);
        info.start(gio, {"info", "-a", "thumbnail::path,thumbnail::is-valid", file});
        QVERIFY(info.waitForFinished(30000));
        const QString out = info.readAllStandardOutput();
        QVERIFY2(out.contains("thumbnail::path: " + ours), qPrintable(out));
        QVERIFY2(out.contains("thumbnail::is-valid: TRUE"), qPrintable(out));
    }

    // More pictures at once than the write lane holds: every one still ends up on
    // disk, those it could not take then being made again once it is free.
    void everyThumbnailReachesTheDisk() {
        QStringList files;
        for (int i = 0; i < 80; ++i)
            files << source(QColor::fromHsv(i * 4, 200, 200), {1600, 1000});
        QObject context;
        int arrived = 0;
        Thumbs::releaseMemory();
        for (const QString& file : files)
            Thumbs::load(QUrl::fromLocalFile(file), &context, [&](const QImage&) { ++arrived; });
        QTRY_COMPARE_WITH_TIMEOUT(arrived, files.size(), 120000);
        Thumbs::waitForDiskWrites();
        for (const QString& file : files)
            QVERIFY2(QFile::exists(thumbnailOf(file)), qPrintable(file));
    }

    QString noteOf(const QString& file) const {
        return root_ + "/fail/zivozorid-" ZZ_VERSION "/" + ThumbnailStore::nameOf(file);
    }

    static bool setModified(const QString& file, const struct timespec& when) {
        const struct timespec times[2] = {when, when};
        return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
    }

    // A file that cannot be previewed is noted once, and not decoded again until it
    // changes: shown here by a good picture put back with the noted size and time.
    void failureNotedUntilTheFileChanges() {
        const QString file = fresh();
        const QByteArray good = png(filled({1200, 750}, kSource));
        QVERIFY(writeFile(file, QByteArray(good.size(), '\x7f')));
        // Left alone for a minute: no writer is at it any more.
        QVERIFY(setModified(file, {::time(nullptr) - 60, 0}));
        QVERIFY(load(file).isNull());
        const QString note = noteOf(file);
        QVERIFY2(QFile::exists(note), qPrintable(note));
        QCOMPARE(QImage(note).text("Thumb::URI"), QString(ThumbnailStore::uriOf(file)));

        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        QVERIFY(writeFile(file, good));
        const struct timespec same[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), same, 0), 0);
        QVERIFY(load(file).isNull());

        const struct timespec later[2] = {{before.st_mtim.tv_sec + 5, 0},
                                          {before.st_mtim.tv_sec + 5, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), later, 0), 0);
        QVERIFY(near(centre(load(file)), kSource));
    }

    // A file that fails while it is still being written is not noted: a writer
    // that sets the length first and fills it in within the second leaves the
    // size and the noted time as they were, and the finished picture must show.
    void failureOfAFileBeingWrittenIsNotNoted() {
        const QString file = fresh();
        const QByteArray good = png(filled({1200, 750}, kSource));
        QVERIFY(writeFile(file, QByteArray(good.size(), '\0')));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        QVERIFY(load(file).isNull());
        QVERIFY2(!QFile::exists(noteOf(file)), qPrintable(noteOf(file)));

        QVERIFY(writeFile(file, good));
        QVERIFY(setModified(file, before.st_mtim));
        QVERIFY(near(centre(load(file)), kSource));
    }

    // Pictures inside the cache itself get no thumbnail of their own.
    void nothingWrittenForTheCacheItself() {
        const QString inside = root_ + "/x-large/picture.png";
        QVERIFY(writeFile(inside, png(filled({800, 500}, kSource))));
        QVERIFY(near(centre(load(inside)), kSource));
        QVERIFY(!QFile::exists(thumbnailOf(inside)));
        QVERIFY(!QFile::exists(thumbnailOf(inside, "x-large")));
    }

    // Where nothing can be written, previews still come, and nothing half-written
    // is left for another program to read.
    void unwritableCache_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("full") << "full";
        QTest::newRow("bucket links elsewhere") << "link";
        QTest::newRow("root is a file") << "file";
    }
    void unwritableCache() {
        QFETCH(QString, kind);
        checkUnwritable(kind);
    }
    void readOnlyCache() {
        // Root writes into any folder, whatever its mode.
        if (reranAsNobody()) return;
        checkUnwritable("read-only");
    }

  private:
    void checkUnwritable(const QString& kind) {
        QTemporaryDir cache;
        const QString root = cache.filePath("thumbnails");
        const QString elsewhere = cache.filePath("elsewhere");
        Thumbs::setDiskCache(root);
        const auto restore = qScopeGuard([this] { Thumbs::setDiskCache(root_); });
        QDir().mkpath(elsewhere);
        const QString file = source(kSource, {2400, 1500});
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        if (kind == "read-only") {
            QDir().mkpath(root + "/xx-large");
            QVERIFY(QFile::setPermissions(root + "/xx-large",
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (kind == "full") {
            // Writes past 2000 bytes fail as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit small { 2000, old.rlim_max };
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        } else if (kind == "link") {
            QDir().mkpath(root);
            QVERIFY(QFile::link(elsewhere, root + "/xx-large"));
        } else if (kind == "file") {
            QVERIFY(writeFile(root, "not a folder"));
        }

        const QImage shown = load(file);
        ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(near(centre(shown), kSource));
        QCOMPARE(shown.size(), QSize(600, 375));
        for (const QString& folder : {root + "/xx-large", elsewhere}) {
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        }
        if (kind == "read-only")
            QVERIFY(QFile::setPermissions(root + "/xx-large", QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner));
    }

  private Q_SLOTS:
    // Two writers of one thumbnail at once (two instances, or a file manager): a
    // reader meanwhile sees the old whole file or the new whole file, never half.
    void concurrentWritersLeaveWholeFiles() {
        const QString file = source();
        const FileStamp stamp = FileStamp::of(file);
        const ThumbnailStore cache(root_);
        QVERIFY(cache.store(file, stamp, filled({1024, 640}, kTheirs)));
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, missing{0};
        auto writer = [&](QColor color) {
            return QThread::create([&, color] {
                for (int i = 0; i < 25; ++i) cache.store(file, stamp, filled({1024, 640}, color));
            });
        };
        QThread* reader = QThread::create([&] {
            while (!stop) {
                const QImage found = cache.find(file, stamp, 600, [] { return 1200; });
                ++reads;
                if (found.isNull() || found.size() != QSize(1024, 640)) ++missing;
            }
        });
        QThread* a = writer(kTheirs);
        QThread* b = writer(kSource);
        reader->start();
        a->start();
        b->start();
        QVERIFY(a->wait(120000) && b->wait(120000));
        stop = true;
        QVERIFY(reader->wait(30000));
        delete a;
        delete b;
        delete reader;
        QVERIFY(reads > 0);
        QCOMPARE(missing.load(), 0);
        QVERIFY(QDir(root_ + "/xx-large").entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstThumbnailStore)
#include "tst_thumbnail_store.moc"

/*
 * Tests a settings store that keeps typed values in a JSON file. It checks that values read back
 * only as the type they were stored as, that writes are grouped and replace the file whole, and
 * that missing folders are created on the first write. It also covers what happens when the path
 * is unwritable, unparsable, unreadable or opened read-only, and where the standard path comes
 * from. Each test works in its own QTemporaryDir. The two helpers write raw bytes into place and
 * list the files that end up beside the store, so leftovers can be caught.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

#include "core/settings/user_defaults.h"
#include "support/file_bytes.h"

class TestUserDefaults : public QObject {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed QVERIFY here returns only from this helper; the calling test is marked failed
        // but goes on running.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Files in the store's folder other than the store itself.
    static QStringList neighbours(const QString& path) {
        const QFileInfo info(path);
        // Hidden and System are included so a leftover temporary or copy whose name starts with a
        // dot is still listed.
        QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
        // Only the store's own name is removed, so a folder holding just the store gives an empty
        // list, and one with a single copy kept aside gives one name.
        names.removeAll(info.fileName());
        return names;
    }

  private Q_SLOTS:
    // Each row stores one JSON literal under "k" and says which typed getter must return what; an
    // invalid QVariant means that getter must give nothing, so "3" never reads as 3 and true never
    // reads as an integer.
    void typesKeptApart_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("asString");
        QTest::addColumn<QVariant>("asBool");
        QTest::addColumn<QVariant>("asInteger");
        const QVariant none;
        QTest::newRow("string") << QByteArray("\"3\"") << QVariant("3") << none << none;
        QTest::newRow("empty string") << QByteArray("\"\"") << QVariant("") << none << none;
        QTest::newRow("integer") << QByteArray("3") << none << none << QVariant(qint64(3));
        QTest::newRow("zero") << QByteArray("0") << none << none << QVariant(qint64(0));
        QTest::newRow("negative") << QByteArray("-7") << none << none << QVariant(qint64(-7));
        // This is 2^53 + 1, the first integer a double cannot hold, so a value routed through a
        // double would come back as ...992.
        QTest::newRow("beyond double precision") << QByteArray("9007199254740993") << none << none
                                                 << QVariant(qint64(9007199254740993LL));
        QTest::newRow("true") << QByteArray("true") << none << QVariant(true) << none;
        QTest::newRow("false") << QByteArray("false") << none << QVariant(false) << none;
        // A fraction and a value past the qint64 range have no typed reading at all: they are
        // neither truncated nor clamped.
        QTest::newRow("fraction") << QByteArray("2.5") << none << none << none;
        QTest::newRow("beyond qint64") << QByteArray("1e300") << none << none << none;
        // Null, arrays and objects leave the key present but unreadable by every getter.
        QTest::newRow("null") << QByteArray("null") << none << none << none;
        QTest::newRow("array") << QByteArray("[1]") << none << none << none;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << none << none << none;
    }
    void typesKeptApart() {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, asString);
        QFETCH(QVariant, asBool);
        QFETCH(QVariant, asInteger);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // The literal becomes the value of "k", e.g. {"k": 3} for the integer row.
        writeFile(path, "{\"k\": " + json + "}");

        const UserDefaults d(path);
        // Every row is a valid JSON object, so nothing may be kept aside.
        QVERIFY(d.keptAside().isEmpty());
        // The key counts as present even in rows where all three getters come back empty.
        QVERIFY(d.contains("k"));
        const auto s = d.string("k");
        const auto b = d.boolean("k");
        const auto i = d.integer("k");
        // A valid QVariant in the table means a value is expected from that getter.
        QCOMPARE(s.has_value(), asString.isValid());
        QCOMPARE(b.has_value(), asBool.isValid());
        QCOMPARE(i.has_value(), asInteger.isValid());
        if (s) QCOMPARE(*s, asString.toString());
        if (b) QCOMPARE(*b, asBool.toBool());
        if (i) QCOMPARE(*i, asInteger.toLongLong());
        QVERIFY(!d.string("absent") && !d.boolean("absent") && !d.integer("absent"));
    }

    void writesAndReadsBackInNewInstance() {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            // The inner scope ends this instance before the second one reads, and destruction
            // writes anything still pending.
            UserDefaults d(path);
            // Non-ASCII text, spaces and an embedded quote check that escaping survives the round
            // trip.
            d.setString("folder", QStringLiteral("/home/a/사진/스크린샷 \"x\""));
            // The trailing space must be kept as it is.
            d.setString("NSWindow Frame ZIVOzoridBrowser", "100 200 600 400 0 0 1920 1080 ");
            d.setBool("includeSubfolders", false);
            // Both ends of the qint64 range must come back exactly.
            d.setInteger("columns", std::numeric_limits<qint64>::max());
            d.setInteger("videoColumns", std::numeric_limits<qint64>::min());
            // Zero is a stored value, distinct from an absent key.
            d.setInteger("videoTab", 0);
            d.setString("gone", "x");
            d.remove("gone");
        }
        const UserDefaults d(path);
        QCOMPARE(d.string("folder"), QStringLiteral("/home/a/사진/스크린샷 \"x\""));
        QCOMPARE(d.string("NSWindow Frame ZIVOzoridBrowser"),
                 QStringLiteral("100 200 600 400 0 0 1920 1080 "));
        QCOMPARE(d.boolean("includeSubfolders"), false);
        QCOMPARE(d.integer("columns"), std::numeric_limits<qint64>::max());
        QCOMPARE(d.integer("videoColumns"), std::numeric_limits<qint64>::min());
        QCOMPARE(d.integer("videoTab"), qint64(0));
        QVERIFY(!d.contains("gone"));
        // A string written is not an integer read, and the other way round.
        QVERIFY(!d.integer("folder") && !d.string("columns") && !d.integer("includeSubfolders"));
        QCOMPARE(neighbours(path), QStringList());  // no temporary file left behind
    }

    void writeReplacesFileAtomically() {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        UserDefaults d(path);
        d.setString("folder", "/old");
        // flush writes now instead of waiting for the grouped write.
        d.flush();
        const QByteArray before = fileBytes(path);

        // A reader that opened the file before a write keeps seeing the whole old file:
        // the new one is renamed over it, never truncated and filled in place.
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // The new file is far larger than the old one, so a write that truncated and filled the
        // file in place would show up in the reader's bytes.
        d.setString("folder", QString(100000, u'x'));
        d.flush();
        // The open handle still refers to the old file after a rename replaces the name, as POSIX
        // rename does.
        QCOMPARE(reader.readAll(), before);
        QCOMPARE(UserDefaults(path).string("folder"), QString(100000, u'x'));
    }

    void createsMissingFolders() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a/b/zivozorid/defaults.json");
        UserDefaults d(path);
        QVERIFY(!QFile::exists(path));  // reading alone creates nothing
        d.setBool("includeSubfolders", true);
        // Writing must create a, b and zivozorid before the file itself.
        d.flush();
        QCOMPARE(UserDefaults(path).boolean("includeSubfolders"), true);
    }

    void unwritableLocationKeepsValuesInMemory() {
        QTemporaryDir dir;
        // A regular file where a folder should be: no user, root included, can write there.
        writeFile(dir.filePath("blocker"), "x");
        // The path runs through a regular file, so no folder can be made along it.
        const QString path = dir.filePath("blocker/zivozorid/defaults.json");
        UserDefaults d(path);
        d.setString("folder", "/a");
        d.setInteger("columns", 4);
        // Setters still update the in-memory values when the file can never be written.
        QCOMPARE(d.string("folder"), QStringLiteral("/a"));
        QCOMPARE(d.integer("columns"), qint64(4));
        QVERIFY(!QFile::exists(path));
        // The blocking file is not removed or changed to make room for a folder.
        QCOMPARE(fileBytes(dir.filePath("blocker")), QByteArray("x"));
    }

    void unparsableFileKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << QByteArray("{\"folder\": \"/Users/a/Desk");
        // Bytes that are no UTF-8, with a NUL inside.
        QTest::newRow("garbage") << QByteArray::fromHex("fffe206e6f74206a736f6e2000206174");
        // An empty file counts as unparsable and is kept aside like the others.
        QTest::newRow("empty") << QByteArray();
        // Valid JSON that is not an object is rejected too.
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("bare string") << QByteArray("\"folder\"");
        // Trailing bytes reject the whole file, so "columns" is not read from the object before
        // them.
        QTest::newRow("trailing junk") << QByteArray("{\"columns\": 4} x");
    }
    void unparsableFileKeptAside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, bytes);

        QString aside;
        {
            UserDefaults d(path);
            // Nothing from a rejected file is used.
            QVERIFY(d.keys().isEmpty());
            QVERIFY(!d.integer("columns"));
            aside = d.keptAside();
            QVERIFY(!aside.isEmpty());
            // The copy lands in the store's own folder.
            QCOMPARE(QFileInfo(aside).absolutePath(), dir.path());
            QCOMPARE(fileBytes(aside), bytes);

            d.setInteger("columns", 5);
            // A later write replaces the store but leaves the copy byte for byte as it was.
            QCOMPARE(fileBytes(aside), bytes);
        }
        // The next launch reads the good file and keeps nothing new aside.
        const UserDefaults again(path);
        QVERIFY(again.keptAside().isEmpty());
        QCOMPARE(again.integer("columns"), qint64(5));
        // Exactly one file sits beside the store: the copy, with no temporaries left over.
        QCOMPARE(neighbours(path), QStringList{QFileInfo(aside).fileName()});
    }

    // A burst of changes (a pinch zooming the grid) is one write, a short while
    // after the last change; destroying the store writes what is still waiting.
    void writesAreCoalesced() {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            UserDefaults d(path);
            // Forty changes in a row, as a pinch would make.
            for (int n = 1; n <= 40; ++n) d.setInteger("columns", n);
            QVERIFY(d.hasPendingWrite());
            // Nothing is on disk yet, because the write waits for the changes to stop.
            QVERIFY(!QFile::exists(path));
            // QTRY polls while processing events for up to ten seconds, which lets the store's
            // delayed write run.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
            QVERIFY(!d.hasPendingWrite());
            QCOMPARE(UserDefaults(path).integer("columns"), qint64(40));

            // These changes are still pending when the scope ends, so destruction must write both.
            d.setInteger("columns", 7);
            d.setString("folder", "/x");
        }
        const UserDefaults after(path);
        QCOMPARE(after.integer("columns"), qint64(7));
        QCOMPARE(after.string("folder"), QStringLiteral("/x"));
    }

    // Something at the store's path that cannot be read may hold good settings: it
    // stays exactly as it is, and this run goes on with defaults held in memory.
    void unreadableFileLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("an I/O error") << "eio";
        QTest::newRow("no permission") << "mode000";
    }
    void unreadableFileLeftAlone() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QByteArray content = "{\"columns\": 5}";
        if (kind == "folder") {
            // The path becomes a folder with an entry inside, so it can be neither read as a file
            // nor removed as an empty folder.
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (kind == "eio") {
            // Reading the start of one's own address space fails with EIO.
            QVERIFY(QFile::link("/proc/self/mem", path));
        } else {
            writeFile(path, content);
            // No permission bits at all, i.e. mode 000.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            QFile probe(path);
            // A user who can still open the file, such as root, cannot exercise this case, so the
            // row is skipped.
            if (probe.open(QIODevice::ReadOnly)) QSKIP("this user reads files of mode 000");
        }
        const QFileInfo info(path);
        // The kind of entry and its modification time are noted so any rewrite or replacement
        // would show up afterwards.
        const bool wasDir = info.isDir();
        const bool wasLink = info.isSymLink();
        const QDateTime modified = QFileInfo(path).lastModified();

        {
            UserDefaults d(path);
            // A path that could not be read is not treated as writable.
            QVERIFY(!d.isWritable());
            QVERIFY(d.keys().isEmpty());
            // Unlike an unparsable file, nothing is copied aside.
            QVERIFY(d.keptAside().isEmpty());
            d.setInteger("columns", 9);
            QCOMPARE(d.integer("columns"), qint64(9));
            d.flush();
        }
        const QFileInfo after(path);
        QCOMPARE(after.isDir(), wasDir);
        QCOMPARE(after.isSymLink(), wasLink);
        // An unchanged modification time shows that the entry was not rewritten.
        QCOMPARE(after.lastModified(), modified);
        QCOMPARE(neighbours(path), QStringList());
        if (kind == "folder") QVERIFY(QFileInfo(path + "/inside").isDir());
        if (kind == "eio") QCOMPARE(after.symLinkTarget(), QStringLiteral("/proc/self/mem"));
        if (kind == "mode000") {
            // Permissions are restored only so the original bytes can be read for the comparison.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(fileBytes(path), content);
        }
    }

    // Read-only stores (the command line) change nothing on disk, not even a
    // file that does not parse.
    void readOnlyNeverWrites() {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, "{broken");
        {
            UserDefaults d(path, UserDefaults::Access::ReadOnly);
            // Read-only access does not copy even a broken file aside.
            QVERIFY(d.keptAside().isEmpty());
            QVERIFY(d.keys().isEmpty());
            d.setString("folder", "/y");
            // Neither flush nor destruction writes in read-only mode.
            d.flush();
        }
        QCOMPARE(fileBytes(path), QByteArray("{broken"));
        QCOMPARE(neighbours(path), QStringList());

        writeFile(path, "{\"folder\": \"/z\"}");
        {
            UserDefaults d(path, UserDefaults::Access::ReadOnly);
            QCOMPARE(d.string("folder"), QStringLiteral("/z"));
            // In read-only mode the change stays in memory; the file keeps "/z".
            d.setString("folder", "/y");
        }
        QCOMPARE(fileBytes(path), QByteArray("{\"folder\": \"/z\"}"));
    }

    void launchesWithoutWritesDoNotPileUpCopies() {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, "{broken");
        // The first load copies the broken file aside.
        QVERIFY(!UserDefaults(path).keptAside().isEmpty());
        // Loading the same unchanged file again, with nothing written in between, keeps no second
        // copy.
        QVERIFY(UserDefaults(path).keptAside().isEmpty());
        // One file beside the store: the single copy.
        QCOMPARE(neighbours(path).size(), 1);
    }

    void secondBadFileInSameSecondGetsItsOwnName() {
        // The names carry the second: two loads a second apart never collide and
        // prove nothing, so such a try is made again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTemporaryDir dir;
            const QString path = dir.filePath("defaults.json");
            writeFile(path, "first");
            // Each load meets different bad bytes and must keep its own copy.
            const QString a = UserDefaults(path).keptAside();
            writeFile(path, "second");
            const QString b = UserDefaults(path).keptAside();
            writeFile(path, "third");
            const QString c = UserDefaults(path).keptAside();
            QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
            // Copies made in the same second share the first copy's name as a prefix; if either
            // later name does not, the clock moved on and the loop tries again.
            if (!b.startsWith(a) || !c.startsWith(a)) continue;  // a second went by
            // Three different names, each holding its own bytes.
            QCOMPARE(QSet<QString>({a, b, c}).size(), 3);
            QCOMPARE(fileBytes(a), QByteArray("first"));
            QCOMPARE(fileBytes(b), QByteArray("second"));
            QCOMPARE(fileBytes(c), QByteArray("third"));
            return;
        }
        QFAIL("no two loads ever fell in the same second");
    }

    void standardPathFollowsXdgConfigHome() {
        QTemporaryDir dir;
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // The variable is pointed at the temporary folder, and its earlier state is saved so it
        // can be put back.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        const QString path = UserDefaults::standardPath();
        // The environment is restored before the comparison, since a failing QCOMPARE returns at
        // once and would leave it changed for later tests.
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        // The store lives in a zivozorid folder directly under the config home.
        QCOMPARE(path, dir.path() + "/zivozorid/defaults.json");
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_user_defaults.moc"

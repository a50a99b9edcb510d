// The index of recognised words: a real SQLite file in a scratch folder, damaged
// in the ways a cache file gets damaged.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "core/text/text_index.h"
#include "support/unprivileged.h"

namespace {

// Builds an entry whose stamp has the given size and a fixed modification time in nanoseconds
// (seconds times 1000000000), at version 1; the default size of 10 lets a later put with 11 be
// told apart.
TextIndex::Entry entry(const QString& path, const QString& text, qint64 size = 10) {
    return {path, {size, 1700000000LL * 1000000000}, text, 1};
}

// Turns each entry into "path=text" and sorts them, so comparisons do not depend on the order
// entries() returns; an entry with empty text gives "path=".
QStringList texts(const TextIndex& index) {
    QStringList found;
    for (const TextIndex::Entry& e : index.entries()) found.push_back(e.path + '=' + e.text);
    found.sort();
    return found;
}

// The QVERIFY here returns from this helper only, but its failure is still recorded against the
// running test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

class TstTextIndex : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void keepsEntriesAcrossOpenings() {
        QTemporaryDir tmp;
        // The cache folder itself is made when missing.
        const QString file = tmp.filePath("cache/zivozorid/texts.sqlite");
        {
            // Scoped so the index is closed before the permission checks and the reopening below,
            // which must then read from the file.
            TextIndex index(file);
            QVERIFY(index.onDisk());
            QVERIFY(index.put(entry("/p/a.png", "결제 완료")));
            QVERIFY(index.put(entry("/p/b.png", "Invoice")));
            // A second put for the same path replaces the first: only "replaced", with size 11,
            // comes back below.
            QVERIFY(index.put(entry("/p/a.png", "replaced", 11)));
            QVERIFY(index.put(entry("/p/it's \"odd\".png", "quoted")));
            // Pictures without words are kept too, so they are not read again.
            QVERIFY(index.put(entry("/p/blank.png", QString())));
            // Removing a path that was never stored is accepted and leaves the other entries
            // alone.
            index.remove({"/p/b.png", "/p/never.png"});
        }
        // Only its owner reads what the pictures say, journals included.
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ExeOther;
        // Masking with every group and other bit must give nothing: the owner alone has any
        // access.
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        // The folder made for the index is checked the same way.
        QCOMPARE(QFile::permissions(QFileInfo(file).absolutePath()) & others,
                 QFileDevice::Permissions());
        TextIndex again(file);
        QCOMPARE(texts(again),
                 (QStringList{"/p/a.png=replaced", "/p/blank.png=", "/p/it's \"odd\".png=quoted"}));
        // Finds the a.png entry to show that the stamp and version come back as stored by the
        // replacing put.
        TextIndex::Entry a;
        for (const TextIndex::Entry& e : again.entries())
            if (e.path == "/p/a.png") a = e;
        QCOMPARE(a.stamp.size, 11);
        QCOMPARE(a.stamp.modifiedNs, 1700000000LL * 1000000000);
        QCOMPARE(a.version, 1);
    }

    // Whatever lies at the index's place, the index that comes up works and is empty.
    void replacesWhatIsNotAnIndex_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("not SQLite") << "text";
        QTest::newRow("another schema") << "schema";
        QTest::newRow("empty file") << "empty";
    }
    void replacesWhatIsNotAnIndex() {
        QFETCH(QString, damage);
        QTemporaryDir tmp;
        const QString file = tmp.filePath("texts.sqlite");
        {
            TextIndex index(file);
            // 200 entries of 300 characters each make the file well over 8192 bytes, so halving it
            // below cuts through stored data.
            for (int i = 0; i < 200; ++i)
                QVERIFY(
                    index.put(entry(QString("/p/%1.png").arg(i), QString("words ").repeated(50))));
        }
        if (damage == "truncated") {
            QFile f(file);
            QVERIFY(f.size() > 8192);
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == "text") {
            writeFile(file, "these are not the bytes of a database\n");
        } else if (damage == "empty") {
            writeFile(file, {});
        } else {
            // The "schema" case removes the file and puts a table of the same name with other
            // columns in its place, through a named connection so no default one is touched.
            QFile::remove(file);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
                db.setDatabaseName(file);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("CREATE TABLE texts (name TEXT, words BLOB)"));
                db.close();
            }
            // Called after the block, once db and q are gone; Qt warns when a connection is
            // removed while still in use.
            QSqlDatabase::removeDatabase("other");
        }
        // Every kind of damage must end in a working, empty index on disk.
        TextIndex index(file);
        QVERIFY(index.onDisk());
        QCOMPARE(index.entries().size(), 0);
        QVERIFY(index.put(entry("/p/new.png", "fresh")));
        QVERIFY(texts(index).contains("/p/new.png=fresh"));
        // A second opening finds the new entry, so the replacement file was written, not kept in
        // memory.
        TextIndex again(file);
        QVERIFY(texts(again).contains("/p/new.png=fresh"));
    }

    // Another program holding the file: left alone, and this session goes on in memory.
    void heldByAnother() {
        QTemporaryDir tmp;
        const QString file = tmp.filePath("texts.sqlite");
        {
            TextIndex index(file);
            QVERIFY(index.put(entry("/p/a.png", "kept")));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery hold(db);
            // An exclusive transaction locks the database file, so the index opened inside cannot
            // use it.
            QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
            {
                TextIndex index(file);
                QVERIFY(!index.onDisk());
                QVERIFY(index.put(entry("/p/b.png", "in memory")));
            }
            // Rolling back releases the lock before the file is opened again below.
            QVERIFY(hold.exec("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase("holder");
        TextIndex index(file);
        QVERIFY(index.onDisk());
        // Only the entry written before the lock is there: the in-memory entry never reached the
        // file.
        QCOMPARE(texts(index), QStringList{"/p/a.png=kept"});
    }

    // A cache folder that cannot be written: the index lives in memory.
    void unwritableCacheFolder() {
        if (reranAsNobody()) return;
        QTemporaryDir tmp;
        QVERIFY(QDir().mkpath(tmp.filePath("cache")));
        // Without write permission the missing subfolder cannot be created under this folder.
        QVERIFY(QFile::setPermissions(tmp.filePath("cache"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            TextIndex index(tmp.filePath("cache/zivozorid/texts.sqlite"));
            QVERIFY(!index.onDisk());
            QVERIFY(index.put(entry("/p/a.png", "kept for now")));
            QCOMPARE(texts(index), QStringList{"/p/a.png=kept for now"});
        }
        // Write permission is given back so the scratch folder can be removed when the test ends.
        QVERIFY(QFile::setPermissions(tmp.filePath("cache"), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner));
        QVERIFY(!QFile::exists(tmp.filePath("cache/zivozorid/texts.sqlite")));
    }

    // An index file that can be read but no longer written keeps what it has.
    void readOnlyIndexFile() {
        if (reranAsNobody()) return;
        QTemporaryDir tmp;
        const QString file = tmp.filePath("texts.sqlite");
        {
            TextIndex index(file);
            QVERIFY(index.put(entry("/p/a.png", "old words")));
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        // The folder is made unwritable too, so nothing new can be created beside the file.
        QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            TextIndex index(file);
            QCOMPARE(texts(index), QStringList{"/p/a.png=old words"});
            // Reading keeps working while a put reports failure.
            QVERIFY(!index.put(entry("/p/b.png", "new")));
        }
        QVERIFY(QFile::setPermissions(
            tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstTextIndex)
#include "tst_text_index.moc"

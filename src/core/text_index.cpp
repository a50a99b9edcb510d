/*
 * Keeps recognised texts in one SQLite table keyed by path, each instance through its own named Qt
 * SQL connection. The constructor opens the file and checks it; if unusable, it deletes the file
 * with its journal, WAL and shared-memory companions and tries once more, and failing that opens
 * an in-memory database. Every other method looks the connection up by name: entries reads all
 * rows, put inserts or replaces one, remove deletes a batch inside a transaction.
 */
#include "core/text_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>

#include "core/text_log.h"

namespace {

const QString kMemory = QStringLiteral(":memory:");

bool run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (query.exec(statement)) return true;
    qCDebug(lcText) << "index:" << statement << query.lastError().text();
    return false;
}

// Opening succeeds on any file; whether it is an index of ours shows on first use.
bool usable(QSqlDatabase& db) {
    // quick_check must answer with a first row of exactly "ok".
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QStringLiteral("ok"))
        return false;
    // Releases the check's results before the next statements run.
    check.finish();
    // The SELECT naming all five columns fails when a table called texts exists with other
    // columns, which CREATE IF NOT EXISTS would leave as it is.
    return run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS texts ("
                                  "path TEXT PRIMARY KEY, size INTEGER NOT NULL, "
                                  "mtime INTEGER NOT NULL, text TEXT NOT NULL, "
                                  "version INTEGER NOT NULL)")) &&
           run(db, QStringLiteral("SELECT path, size, mtime, text, version FROM texts LIMIT 1"));
}

void removeFiles(const QString& file) {
    // SQLite's companion files, so a new database does not pick up the old one's journal.
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

}  // namespace

QString TextIndex::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/zivozorid/texts.sqlite");
}

TextIndex::TextIndex(const QString& path) {
    // Atomic so instances made on different threads never share a connection name.
    static std::atomic<int> serial{0};
    connection_ = QStringLiteral("zivozorid.texts.%1").arg(serial++);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (open(path)) {
        onDisk_ = true;
        return;
    }
    // Not ours, truncated or damaged: what it held can be found again.
    qCDebug(lcText) << "index unusable, starting a new one:" << path;
    // Removes the named connection so open() can add it again under the same name.
    close();
    removeFiles(path);
    if (open(path)) {
        onDisk_ = true;
        return;
    }
    close();
    // onDisk_ stays false; entries live only as long as this instance.
    open(kMemory);
}

TextIndex::~TextIndex() {
    close();
}

bool TextIndex::open(const QString& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file);
    if (!db.open()) return false;
    // A lost last write costs one picture recognised again, never a damaged file.
    run(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    return usable(db);
}

void TextIndex::close() {
    {
        // The handle lives in this block so it is gone before removeDatabase, which needs no
        // handle still in use.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QList<TextIndex::Entry> TextIndex::entries() const {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    QList<Entry> entries;
    if (!query.exec(QStringLiteral("SELECT path, size, mtime, text, version FROM texts")))
        return entries;
    while (query.next())
        entries.push_back({query.value(0).toString(),
                           {query.value(1).toLongLong(), query.value(2).toLongLong()},
                           query.value(3).toString(),
                           query.value(4).toInt()});
    return entries;
}

bool TextIndex::put(const Entry& entry) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO texts (path, size, mtime, text, version) "
                       "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(entry.path);
    query.addBindValue(entry.stamp.size);
    query.addBindValue(entry.stamp.modifiedNs);
    query.addBindValue(entry.text);
    query.addBindValue(entry.version);
    if (query.exec()) return true;
    qCDebug(lcText) << "index write failed:" << query.lastError().text();
    return false;
}

void TextIndex::remove(const QStringList& paths) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // One transaction, so a batch is written in a single commit.
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM texts WHERE path = ?"));
    for (const QString& path : paths) {
        query.addBindValue(path);
        query.exec();
    }
    db.commit();
}

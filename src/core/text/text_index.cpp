#include "core/text/text_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>

#include "core/text/text_log.h"

namespace {

const QString kMemory = QStringLiteral(":memory:");

// SQLite's result codes for a good file that cannot be had now: another
// connection holds it, or it may only be read.
bool unavailable(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("5") || code == QStringLiteral("6") ||
           code == QStringLiteral("8");
}

TextIndex::Opened run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (query.exec(statement)) return TextIndex::Opened::Ok;
    qCDebug(lcText) << "index:" << statement << query.lastError().text();
    return unavailable(query.lastError()) ? TextIndex::Opened::Unavailable
                                          : TextIndex::Opened::Damaged;
}

// Opening succeeds on any file; whether it is an index of ours shows on first use.
TextIndex::Opened check(QSqlDatabase& db) {
    for (const QString& statement :
         // A lost last write costs one picture read again, never a damaged file.
         {QStringLiteral("PRAGMA synchronous=NORMAL"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS texts ("
                         "path TEXT PRIMARY KEY, size INTEGER NOT NULL, "
                         "mtime INTEGER NOT NULL, text TEXT NOT NULL, "
                         "version INTEGER NOT NULL)"),
          QStringLiteral("SELECT path, size, mtime, text, version FROM texts LIMIT 1")})
        if (const TextIndex::Opened opened = run(db, statement); opened != TextIndex::Opened::Ok)
            return opened;
    QSqlQuery quick(db);
    if (!quick.exec(QStringLiteral("PRAGMA quick_check")) || !quick.next())
        return unavailable(quick.lastError()) ? TextIndex::Opened::Unavailable
                                              : TextIndex::Opened::Damaged;
    return quick.value(0).toString() == QStringLiteral("ok") ? TextIndex::Opened::Ok
                                                             : TextIndex::Opened::Damaged;
}

// What a screenshot says can be private (a message, a password field): the index
// is its owner's alone, as thumbnails are. SQLite gives its journals the file's mode.
void createPrivately(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

void removeFiles(const QString& file) {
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
    static std::atomic<int> serial{0};
    connection_ = QStringLiteral("zivozorid.texts.%1").arg(serial++);
    Opened opened = open(path);
    if (opened == Opened::Damaged) {
        // Not ours, truncated or damaged: what it held can be found again.
        qCDebug(lcText) << "index unusable, starting a new one:" << path;
        close();
        removeFiles(path);
        opened = open(path);
    }
    // Unwritable, or held by another program: this session keeps its own in memory.
    onDisk_ = opened == Opened::Ok;
    if (!onDisk_) {
        close();
        open(kMemory);
    }
}

TextIndex::~TextIndex() {
    close();
}

TextIndex::Opened TextIndex::open(const QString& file) {
    if (file != kMemory) createPrivately(file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file);
    // A short wait rides out another connection's brief write (a lost removal would
    // keep a gone file's words); a holder that keeps the file is not waited for,
    // as the caller is a thread that quits at once when asked.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
    if (!db.open()) return unavailable(db.lastError()) ? Opened::Unavailable : Opened::Damaged;
    return check(db);
}

void TextIndex::close() {
    {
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
    // A null text would be bound as NULL: a picture without words has an empty one.
    query.addBindValue(entry.text.isNull() ? QStringLiteral("") : entry.text);
    query.addBindValue(entry.version);
    if (query.exec()) return true;
    qCDebug(lcText) << "index write failed:" << query.lastError().text();
    return false;
}

void TextIndex::remove(const QStringList& paths) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM texts WHERE path = ?"));
    for (const QString& path : paths) {
        query.addBindValue(path);
        query.exec();
    }
    db.commit();
}

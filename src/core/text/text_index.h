#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/library/file_stamp.h"

// The words found in pictures, kept on disk in one small SQLite file so they are
// recognised once. Belongs to the thread that made it (Qt's database connections
// do). A damaged or foreign file is replaced quietly; where the cache folder
// cannot be written the index lives in memory for the session.
class TextIndex {
  public:
    struct Entry {
        QString path;
        FileStamp stamp;
        QString text;
        int version = 0;
    };

    enum class Opened { Ok, Unavailable, Damaged };

    // $XDG_CACHE_HOME/zivozorid/texts.sqlite
    static QString standardPath();

    explicit TextIndex(const QString& path = standardPath());
    ~TextIndex();
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    // False when the index could only be kept in memory.
    bool onDisk() const { return onDisk_; }
    QList<Entry> entries() const;
    // Adds or replaces the entry of its path.
    bool put(const Entry& entry);
    void remove(const QStringList& paths);

  private:
    Opened open(const QString& file);
    void close();

    QString connection_;
    bool onDisk_ = false;
};

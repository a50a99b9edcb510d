#pragma once

#include <QString>

// A file as it was when looked at: its size and modification time. Two equal
// stamps of one path mean the content is taken to be the same.
struct FileStamp {
    qint64 size = -1;  // -1: the file could not be looked at
    qint64 modifiedNs = 0;

    bool isValid() const { return size >= 0; }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;

    // Follows symbolic links. Any thread.
    static FileStamp of(const QString& path);
};

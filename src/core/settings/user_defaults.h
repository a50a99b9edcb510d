#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

// The program's typed key-value store, kept in one JSON file. Strings, booleans and
// integers are kept apart: a key read as another type than it holds reads as absent.
// Changes are written atomically, a short while after the last one (a pinch changes
// the column count many times a second), and at the latest when the store is
// destroyed or flushed. A file that cannot be parsed is moved aside under another
// name, byte for byte, and the store starts empty; a file that cannot be read at
// all is left alone and never written over.
class UserDefaults {
  public:
    enum class Access { ReadWrite, ReadOnly };
    static constexpr int kWriteDelayMs = 300;

    // ReadOnly never touches the file: nothing is written or moved aside.
    explicit UserDefaults(QString path, Access access = Access::ReadWrite);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // $XDG_CONFIG_HOME/zivozorid/defaults.json
    static QString standardPath();

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // An array whose every element is a string.
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const { return values_.contains(key); }
    QStringList keys() const { return values_.keys(); }

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);

    // Writes what is still waiting for the delay, now.
    void flush();
    bool hasPendingWrite() const { return dirty_; }
    // False for a read-only store and when the file found at start must not be replaced.
    bool isWritable() const { return writable_; }

    const QString& path() const { return path_; }
    // Where an unparsable file was moved aside at load time; empty when it was not.
    const QString& keptAside() const { return keptAside_; }

  private:
    void load(Access access);
    void changed();

    QString path_;
    QString keptAside_;
    QJsonObject values_;
    bool writable_ = true;
    bool dirty_ = false;
    QTimer writeTimer_;
};

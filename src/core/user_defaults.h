#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The program's typed key-value store, kept in one JSON file. Strings, booleans and
// integers are kept apart: a key read as another type than it holds reads as absent.
// Every change is written at once, atomically. A file that cannot be parsed is moved
// aside under another name, byte for byte, and the store starts empty.
class UserDefaults {
  public:
    explicit UserDefaults(QString path);

    // $XDG_CONFIG_HOME/zivozorid/defaults.json
    static QString standardPath();

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    bool contains(const QString& key) const { return values_.contains(key); }
    QStringList keys() const { return values_.keys(); }

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void remove(const QString& key);

    const QString& path() const { return path_; }
    // Where an unparsable file was moved aside at load time; empty when it was not.
    const QString& keptAside() const { return keptAside_; }

  private:
    void load();
    void save() const;

    QString path_;
    QString keptAside_;
    QJsonObject values_;
    // False when an unparsable file could not be moved aside: it is then never written over.
    bool writable_ = true;
};

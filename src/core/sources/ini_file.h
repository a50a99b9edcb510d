#pragma once

#include <QHash>
#include <QString>
#include <optional>

// A configuration file of groups and keys, read the way the tool that writes it
// reads it. Only plain keys are kept: KConfig's localised variants (key[ko]) are
// left out, as no folder setting is localised.
class IniFile {
  public:
    enum class Dialect {
        // KDE's KConfig: \s \t \n \r \\ \; \, \xHH escapes, [$e] for $HOME in values,
        // [Group][Subgroup] headers.
        KConfig,
        // Qt's QSettings: quoted values with C escapes and \xHHHH, unquoted commas
        // making a list, %XX and %UXXXX in group and key names, @String(…) and @@.
        QSettings,
        // OBS Studio's: the text between '=' and the end of the line, trimmed.
        Plain,
    };

    // Nullopt when the file cannot be read or is no text file of this kind (a NUL
    // byte, text that is not UTF-8, more than a megabyte); `why` then says which.
    static std::optional<IniFile> read(const QString& path, Dialect dialect,
                                       QString* why = nullptr);
    static std::optional<IniFile> parse(const QByteArray& text, Dialect dialect,
                                        QString* why = nullptr);

    bool hasGroup(const QString& group) const { return groups_.contains(group); }
    // Whether the key is there, whatever its value.
    bool contains(const QString& group, const QString& key) const {
        return groups_.value(group).contains(key);
    }
    // Nullopt when the group has no such key. A KConfig value marked [$e] comes back
    // with $HOME and ${HOME} replaced by `home`; with any other variable it is nullopt
    // (and `why` says so), as no shell is run to expand it.
    std::optional<QString> value(const QString& group, const QString& key,
                                 QString* why = nullptr) const;
    // Where a value marked [$e] finds the home folder.
    void setHome(const QString& home) { home_ = home; }

  private:
    struct Entry {
        QString value;
        bool expand = false;
        bool list = false;  // QSettings: an unquoted comma made it a list
    };
    QHash<QString, QHash<QString, Entry>> groups_;
    QString home_;

    void parseKConfig(const QList<QByteArray>& lines);
    void parseQSettings(const QList<QByteArray>& lines);
    void parsePlain(const QList<QByteArray>& lines);
};

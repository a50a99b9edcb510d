#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ScreenshotPrefs;
class UserDefaults;

// The user settings, persisted in the program's defaults and published on
// every assignment (also when the value does not change).
class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool includeSubfolders READ includeSubfolders WRITE setIncludeSubfolders NOTIFY
                   includeSubfoldersChanged)
    Q_PROPERTY(qint64 columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(
        qint64 videoColumns READ videoColumns WRITE setVideoColumns NOTIFY videoColumnsChanged)
    Q_PROPERTY(QString hotKey READ hotKey WRITE setHotKey NOTIFY hotKeyChanged)
    Q_PROPERTY(bool searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QStringList sourcesOff READ sourcesOff WRITE setSourcesOff NOTIFY sourcesOffChanged)
    Q_PROPERTY(
        QStringList addedFolders READ addedFolders WRITE setAddedFolders NOTIFY addedFoldersChanged)

  public:
    static constexpr qint64 kDefaultColumns = 3;
    static inline const QString kDefaultHotKey = QStringLiteral("opt+cmd+s");

    Settings(UserDefaults& d, ScreenshotPrefs& system, QObject* parent = nullptr);

    // The settings a scan needs, read as construction reads them but without
    // steering the system's screenshot tool: for uses that must change nothing.
    struct StoredFolder {
        QString folder;
        bool includeSubfolders = true;
        QStringList sourcesOff;
        QStringList addedFolders;
    };
    static StoredFolder storedFolder(const UserDefaults& d, ScreenshotPrefs& system);

    // The process-wide instance, set once by the composition root.
    static Settings& shared();
    static void setShared(Settings* settings);

    const QString& folder() const { return folder_; }
    bool includeSubfolders() const { return includeSubfolders_; }
    qint64 columns() const { return columns_; }
    qint64 videoColumns() const { return videoColumns_; }
    const QString& hotKey() const { return hotKey_; }
    // Whether the words in pictures are recognised and searched too.
    bool searchText() const { return searchText_; }
    // The screen-recording permission the desktop granted to keep, so the next
    // recording does not ask again; empty when none. Drives nothing shown.
    const QString& screenCastToken() const { return screenCastToken_; }
    // The ids of the found capture sources the user switched off; every other one is listed.
    const QStringList& sourcesOff() const { return sourcesOff_; }
    // Absolute folders the user added, listed with all their pictures and movies.
    const QStringList& addedFolders() const { return addedFolders_; }

    void setFolder(const QString& folder);
    void setIncludeSubfolders(bool on);
    void setColumns(qint64 n);
    void setVideoColumns(qint64 n);
    void setHotKey(const QString& text);
    void setSearchText(bool on);
    void setScreenCastToken(const QString& token);
    void setSourcesOff(const QStringList& ids);
    void setAddedFolders(const QStringList& folders);

    QString folderName() const;
    static QString folderName(const QString& path);

    UserDefaults& defaults() const { return d_; }
    ScreenshotPrefs& system() const { return system_; }

  Q_SIGNALS:
    // Before any field takes a new value.
    void willChange();
    void folderChanged();
    void includeSubfoldersChanged();
    void columnsChanged();
    void videoColumnsChanged();
    void hotKeyChanged();
    void searchTextChanged();
    void sourcesOffChanged();
    void addedFoldersChanged();

  private:
    // Announces, assigns, stores under `key` and publishes: every setter, alike.
    template <typename T>
    void assign(T& field, const T& value, const QString& key, void (Settings::*changed)());

    UserDefaults& d_;
    ScreenshotPrefs& system_;
    QString folder_;
    bool includeSubfolders_ = true;
    qint64 columns_ = kDefaultColumns;
    qint64 videoColumns_ = kDefaultColumns;
    QString hotKey_;
    bool searchText_ = false;
    QString screenCastToken_;
    QStringList sourcesOff_;
    QStringList addedFolders_;
};

/*
 * Holds the user's settings in memory, loads them from a UserDefaults store at construction and
 * writes each change back through it. Every setter except the screen-cast token goes through
 * assign, which emits willChange, stores the value and then emits the field's own signal. The save
 * folder is also pushed to the system screenshot tool, at construction when it differs and on
 * every setFolder. Values missing from the store, or held under another type, fall back to the
 * defaults declared in the header.
 */
#include "core/settings/settings_store.h"

#include "core/settings/screenshot_prefs.h"
#include "core/settings/user_defaults.h"

namespace {
// Not owned; set by setShared, and shared() asserts that it is non-null.
Settings* sharedSettings = nullptr;

// Keys in the defaults file; renaming one makes existing users' stored value read as absent.
const QString kFolder = QStringLiteral("folder");
const QString kIncludeSubfolders = QStringLiteral("includeSubfolders");
const QString kColumns = QStringLiteral("columns");
const QString kVideoColumns = QStringLiteral("videoColumns");
const QString kHotKey = QStringLiteral("hotKey");
const QString kSearchText = QStringLiteral("searchText");
const QString kScreenCastToken = QStringLiteral("screenCastToken");
const QString kSourcesOff = QStringLiteral("sourcesOff");
const QString kAddedFolders = QStringLiteral("addedFolders");

// Overloads chosen by the field's type, so assign can store any of its four field types with one
// call.
void store(UserDefaults& d, const QString& key, const QString& value) {
    d.setString(key, value);
}
void store(UserDefaults& d, const QString& key, bool value) {
    d.setBool(key, value);
}
void store(UserDefaults& d, const QString& key, qint64 value) {
    d.setInteger(key, value);
}
void store(UserDefaults& d, const QString& key, const QStringList& value) {
    d.setStringList(key, value);
}
}  // namespace

Settings::Settings(UserDefaults& d, ScreenshotPrefs& system, QObject* parent)
    : QObject(parent), d_(d), system_(system) {
    // Shares the reading logic with storedFolder, so a read-only caller sees the same values the
    // constructor does.
    StoredFolder stored = storedFolder(d_, system_);
    folder_ = std::move(stored.folder);
    includeSubfolders_ = stored.includeSubfolders;
    sourcesOff_ = std::move(stored.sourcesOff);
    addedFolders_ = std::move(stored.addedFolders);
    columns_ = d_.integer(kColumns).value_or(kDefaultColumns);
    videoColumns_ = d_.integer(kVideoColumns).value_or(kDefaultColumns);
    hotKey_ = d_.string(kHotKey).value_or(kDefaultHotKey);
    searchText_ = d_.boolean(kSearchText).value_or(false);
    screenCastToken_ = d_.string(kScreenCastToken).value_or(QString());

    // Paths with Korean names may come precomposed from one side and decomposed from the other.
    const QString systemFolder = system_.systemDerivishotFolder();
    // The system tool is steered only when the two paths still differ after NFC normalisation, so
    // a folder that differs only in composed versus decomposed form does not cause a synchronous
    // write.
    if (systemFolder.normalized(QString::NormalizationForm_C) !=
        folder_.normalized(QString::NormalizationForm_C))
        system_.setSystemFolder(folder_);
}

Settings::StoredFolder Settings::storedFolder(const UserDefaults& d, ScreenshotPrefs& system) {
    const std::optional<QString> folder = d.string(kFolder);
    // Without a stored folder, the system tool's current folder is used; subfolders default to
    // included, and both lists default to empty.
    return {folder ? *folder : system.systemDerivishotFolder(),
            d.boolean(kIncludeSubfolders).value_or(true),
            d.stringList(kSourcesOff).value_or(QStringList{}),
            d.stringList(kAddedFolders).value_or(QStringList{})};
}

Settings& Settings::shared() {
    Q_ASSERT(sharedSettings);
    return *sharedSettings;
}

void Settings::setShared(Settings* settings) {
    sharedSettings = settings;
}

void Settings::setFolder(const QString& folder) {
    assign(folder_, folder, kFolder, &Settings::folderChanged);
    // Runs on every call, even when the folder did not change, and setSystemFolder blocks until
    // the tools it starts have exited.
    system_.setSystemFolder(folder_);
}

void Settings::setIncludeSubfolders(bool on) {
    assign(includeSubfolders_, on, kIncludeSubfolders, &Settings::includeSubfoldersChanged);
}

void Settings::setColumns(qint64 n) {
    assign(columns_, n, kColumns, &Settings::columnsChanged);
}

void Settings::setVideoColumns(qint64 n) {
    assign(videoColumns_, n, kVideoColumns, &Settings::videoColumnsChanged);
}

void Settings::setHotKey(const QString& text) {
    assign(hotKey_, text, kHotKey, &Settings::hotKeyChanged);
}

void Settings::setSearchText(bool on) {
    assign(searchText_, on, kSearchText, &Settings::searchTextChanged);
}

// The only setter that skips an unchanged value and emits no signal; the token is stored but
// drives nothing that is shown.
void Settings::setScreenCastToken(const QString& token) {
    if (token == screenCastToken_) return;
    screenCastToken_ = token;
    store(d_, kScreenCastToken, screenCastToken_);
}

void Settings::setSourcesOff(const QStringList& ids) {
    assign(sourcesOff_, ids, kSourcesOff, &Settings::sourcesOffChanged);
}

void Settings::setAddedFolders(const QStringList& folders) {
    assign(addedFolders_, folders, kAddedFolders, &Settings::addedFoldersChanged);
}

template <typename T>
void Settings::assign(T& field, const T& value, const QString& key, void (Settings::*changed)()) {
    // Emitted before the field changes, so listeners can still read the old value; nothing
    // compares old and new, so an equal value still produces both signals and a store.
    Q_EMIT willChange();
    field = value;
    store(d_, key, field);
    Q_EMIT(this->*changed)();
}

QString Settings::folderName() const {
    return folderName(folder_);
}

QString Settings::folderName(const QString& path) {
    // Trailing slashes are dropped, except a lone leading one: "/a/b/" becomes "/a/b", and "///"
    // stops at "/".
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/') --end;
    // The root, however many slashes, is named "/".
    if (end == 1 && path.at(0) == u'/') return QStringLiteral("/");
    const QStringView trimmed = QStringView(path).left(end);
    // Takes what follows the last slash: "/a/b" gives "b"; with no slash, lastIndexOf is -1, so
    // "abc" is returned whole.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1).toString();
}

/*
 * Tests Settings, a property layer over the UserDefaults JSON store that falls back to built-in
 * defaults and to the screenshot folder reported by FixedPrefs. Each test function gets its own
 * store file under one temporary directory. Writes to the system side go through `system_.told`
 * into `log_`, together with whatever `observe_` reports at that moment, so the order of notify,
 * store, persist and system steering can be checked. `onDisk` and `inStore` render a value as
 * compact JSON, so the file and the in-memory store can be compared against the same expected
 * text.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "support/file_bytes.h"
#include "support/fixed_prefs.h"

namespace {

// The value under `key` as the file on disk holds it, in JSON, or "-" when absent.
QString onDisk(const QString& path, const QString& key) {
    // With no file, or a file that does not hold a JSON object, the parsed document's object is
    // empty, so the key reads as absent.
    const QJsonObject object = QJsonDocument::fromJson(fileBytes(path)).object();
    if (!object.contains(key)) return QStringLiteral("-");
    // QJsonDocument serializes only an object or an array, so the value is wrapped in a
    // one-element array and the surrounding brackets are cut off: [5] gives 5, and ["a"] gives
    // "a".
    const QByteArray json =
        QJsonDocument(QJsonArray{object.value(key)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The value under `key` as the store holds it (written to disk a moment later), in
// JSON, or "-" when absent.
QString inStore(const UserDefaults& d, const QString& key) {
    QJsonValue value;
    // The accessors are tried in the order string, boolean, integer, and the first one that
    // returns a value decides. A key for which all three return nothing reports "-", the same as
    // an absent key.
    if (const auto text = d.string(key))
        value = *text;
    else if (const auto flag = d.boolean(key))
        value = *flag;
    else if (const auto number = d.integer(key))
        value = *number;
    else
        return QStringLiteral("-");
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The same path in precomposed and in decomposed Unicode. The two strings differ code point by
// code point but are equal after normalization, which the folder-push rows rely on.
const QString kNfc = QStringLiteral("/Users/a/\uC2A4\uD06C\uB9B0\uC0F7");  // 스크린샷, precomposed
const QString kNfd = kNfc.normalized(QString::NormalizationForm_D);

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    QStringList log_;
    // Writes to the operating system land in `log_`, with what the test observes then.
    FixedPrefs system_;
    // Called at every system write. init resets it to an empty result, so tests that never set it
    // log "what | ".
    std::function<QString()> observe_;

    // Truncate makes the file hold exactly `json`. A failed open records the failure and returns
    // from this helper only, and the calling test goes on.
    void writeStore(const QByteArray& json) {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

  private Q_SLOTS:
    // Runs before every test function and every data row. The per-function subdirectory keeps the
    // stores apart inside the one QTemporaryDir. The remove clears a file left by an earlier row
    // of the same function, and rebuilding `system_` stops a folder changed in one row from
    // leaking into the next.
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "/defaults.json");
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile::remove(path_);
        log_.clear();
        system_ = FixedPrefs(QStringLiteral("/home/a/Pictures/Screenshots"));
        system_.steerable = true;
        // Each system write logs as "what | observation", where the observation is taken when the
        // write happens, not when the test checks the log.
        system_.told = [this](const QString& what) { log_ << what + " | " + observe_(); };
        observe_ = [] { return QString(); };
    }

    // With no file, Settings reads the defaults and the system folder without writing anything: no
    // key is stored, no file is created and the system is not told.
    void firstLaunchTakesOverSystemFolder() {
        UserDefaults d(path_);
        const Settings s(d, system_);
        QCOMPARE(s.folder(), system_.folder);
        QCOMPARE(s.includeSubfolders(), true);
        QCOMPARE(s.columns(), qint64(3));
        QCOMPARE(s.videoColumns(), qint64(3));
        QCOMPARE(s.hotKey(), QStringLiteral("opt+cmd+s"));
        QCOMPARE(s.searchText(), false);
        QCOMPARE(s.folderName(), QStringLiteral("Screenshots"));
        QCOMPARE(log_, QStringList());
        QVERIFY(d.keys().isEmpty());
        QVERIFY(!QFile::exists(path_));
        // Taken over at launch: a later change on the system side is not followed.
        system_.folder = QStringLiteral("/home/a/Elsewhere");
        QCOMPARE(s.folder(), QStringLiteral("/home/a/Pictures/Screenshots"));
        QCOMPARE(s.folderName(), QStringLiteral("Screenshots"));
    }

    void storedValuesAreRead() {
        writeStore(
            "{\"folder\": \"/home/a/Shots\", \"includeSubfolders\": false, \"columns\": 5,"
            " \"videoColumns\": 2, \"hotKey\": \"ctrl+shift+space\", \"searchText\": true}");
        // The system folder matches the stored one, so the empty log shows that nothing is pushed
        // when the two agree.
        system_.folder = "/home/a/Shots";
        UserDefaults d(path_);
        const Settings s(d, system_);
        QCOMPARE(s.folder(), QStringLiteral("/home/a/Shots"));
        QCOMPARE(s.includeSubfolders(), false);
        QCOMPARE(s.columns(), qint64(5));
        QCOMPARE(s.videoColumns(), qint64(2));
        QCOMPARE(s.hotKey(), QStringLiteral("ctrl+shift+space"));
        QCOMPARE(s.searchText(), true);
        QCOMPARE(log_, QStringList());
    }

    // A stored value of another type reads as the default, and construction leaves it
    // in the file untouched until the field is assigned.
    void mistypedValueReadsDefault_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QVariant>("assigned");
        QTest::newRow("columns as string")
            << "columns" << QByteArray("\"4\"") << QVariant(3) << QVariant(4);
        // 2.5 is not an integer, so it reads as the default 3 even though it is a number.
        QTest::newRow("columns as fraction")
            << "columns" << QByteArray("2.5") << QVariant(3) << QVariant(2);
        QTest::newRow("videoColumns as bool")
            << "videoColumns" << QByteArray("true") << QVariant(3) << QVariant(1);
        QTest::newRow("includeSubfolders as integer")
            << "includeSubfolders" << QByteArray("0") << QVariant(true) << QVariant(false);
        QTest::newRow("hotKey as integer")
            << "hotKey" << QByteArray("5") << QVariant("opt+cmd+s") << QVariant("cmd+5");
        QTest::newRow("searchText as string")
            << "searchText" << QByteArray("\"true\"") << QVariant(false) << QVariant(true);
        QTest::newRow("folder as bool")
            << "folder" << QByteArray("false") << QVariant("/home/a/Pictures/Screenshots")
            << QVariant("/tmp");
    }
    void mistypedValueReadsDefault() {
        QFETCH(QString, field);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, expected);
        QFETCH(QVariant, assigned);
        // Builds a one-key object such as {"columns": 2.5} from the row's field and raw JSON text.
        writeStore("{\"" + field.toLatin1() + "\": " + stored + "}");
        const QByteArray before = fileBytes(path_);

        UserDefaults d(path_);
        Settings s(d, system_);
        QCOMPARE(s.property(field.toLatin1()), expected);
        // Construction leaves the mistyped value exactly as written; the file is only rewritten
        // after the assignment below.
        QCOMPARE(fileBytes(path_), before);
        QCOMPARE(log_, QStringList());  // the mistyped folder is no folder: the system's is kept

        // Goes through the Qt property system by name, so one test covers every field. It returns
        // true only when the object has a property of that name and the write was accepted.
        QVERIFY(s.setProperty(field.toLatin1(), assigned));
        // Pushes the pending write out before a second store reads the same file.
        d.flush();
        UserDefaults reread(path_);
        const Settings again(reread, system_);
        QCOMPARE(again.property(field.toLatin1()), assigned);
    }

    void storedFolderIsPushedToSystem_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("same") << "/home/a/Shots"
                              << "/home/a/Shots" << false;
        QTest::newRow("different") << "/home/a/Shots"
                                   << "/home/a/Desktop" << true;
        // Compared after normalization, the two forms are the same folder, so nothing is pushed to
        // the system, in either direction.
        QTest::newRow("Korean, decomposed on the system side") << kNfc << kNfd << false;
        QTest::newRow("Korean, decomposed in the store") << kNfd << kNfc << false;
        QTest::newRow("Korean, other name") << kNfc << "/Users/a/\uC0AC\uC9C4" << true;
        // Paths are compared as text, so a trailing slash counts as a different folder and is
        // pushed.
        QTest::newRow("trailing slash") << "/home/a/Shots/"
                                        << "/home/a/Shots" << true;
    }
    void storedFolderIsPushedToSystem() {
        QFETCH(QString, stored);
        QFETCH(QString, system);
        QFETCH(bool, pushed);
        // The temporary store is gone before the next line. `before` captures what it left on
        // disk, and the last check shows that constructing Settings and pushing the folder does
        // not rewrite the file.
        UserDefaults(path_).setString("folder", stored);
        const QByteArray before = fileBytes(path_);
        system_.folder = system;

        UserDefaults d(path_);
        const Settings s(d, system_);
        QCOMPARE(s.folder(), stored);
        // The observation part is empty because `observe_` keeps its reset value in this test.
        QCOMPARE(log_, pushed ? QStringList{"setSystemFolder " + stored + " | "} : QStringList());
        QCOMPARE(fileBytes(path_), before);
    }

    // Every assignment notifies, stores, persists and (for the folder) steers the system,
    // in that order, also when the value does not change. No value is checked or clamped.
    void assignment_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("json");
        // The quotes in the path show up escaped in the file, which checks that the store writes
        // real JSON rather than pasting text.
        QTest::newRow("folder") << "folder" << QVariant("/home/a/My \"Shots\"")
                                << "\"/home/a/My \\\"Shots\\\"\"";
        QTest::newRow("folder, unchanged") << "folder" << QVariant("/home/a/Pictures/Screenshots")
                                           << "\"/home/a/Pictures/Screenshots\"";
        QTest::newRow("folder, Korean") << "folder" << QVariant(kNfd) << "\"" + kNfd + "\"";
        QTest::newRow("includeSubfolders") << "includeSubfolders" << QVariant(false) << "false";
        QTest::newRow("includeSubfolders, unchanged")
            << "includeSubfolders" << QVariant(true) << "true";
        // Values like 0 columns or -1 video columns are stored exactly as given.
        QTest::newRow("columns 0") << "columns" << QVariant(qint64(0)) << "0";
        QTest::newRow("columns 50") << "columns" << QVariant(qint64(50)) << "50";
        QTest::newRow("columns unchanged") << "columns" << QVariant(qint64(3)) << "3";
        QTest::newRow("videoColumns -1") << "videoColumns" << QVariant(qint64(-1)) << "-1";
        QTest::newRow("hotKey") << "hotKey" << QVariant("ctrl+alt+k") << "\"ctrl+alt+k\"";
        QTest::newRow("hotKey unparsable")
            << "hotKey" << QVariant("not a+key++") << "\"not a+key++\"";
        QTest::newRow("hotKey empty") << "hotKey" << QVariant("") << "\"\"";
        QTest::newRow("searchText") << "searchText" << QVariant(true) << "true";
        QTest::newRow("searchText off") << "searchText" << QVariant(false) << "false";
    }
    void assignment() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, json);
        const QByteArray name = field.toLatin1();

        UserDefaults d(path_);
        Settings s(d, system_);
        // The value before the assignment. The first willChange shows it next to "-", because the
        // fresh store holds no key yet.
        const QString before = s.property(name).toString();
        // Logged at every notification and system call, so each log line shows whether the
        // property and the store already held the new value at that step.
        const auto observe = [&] {
            return s.property(name).toString() + " | " + inStore(d, field);
        };
        observe_ = observe;
        // willChange comes first: at that moment both the property and the store still hold the
        // old value.
        connect(&s, &Settings::willChange, this, [&] { log_ << "willChange " + observe(); });
        const QMetaProperty property =
            s.metaObject()->property(s.metaObject()->indexOfProperty(name));
        // The field's own changed signal. Its name is what the expected log uses for the second
        // step.
        const QMetaMethod changed = property.notifySignal();
        QVERIFY(changed.isValid());
        const auto changedSlot = [&] {
            log_ << QString::fromLatin1(changed.name()) + " " + observe();
        };
        // The same slot is connected to all six changed signals, so an assignment that emitted
        // another field's signal would show up as an extra log line and fail the comparison.
        connect(&s, &Settings::folderChanged, this, changedSlot);
        connect(&s, &Settings::includeSubfoldersChanged, this, changedSlot);
        connect(&s, &Settings::columnsChanged, this, changedSlot);
        connect(&s, &Settings::videoColumnsChanged, this, changedSlot);
        connect(&s, &Settings::hotKeyChanged, this, changedSlot);
        connect(&s, &Settings::searchTextChanged, this, changedSlot);

        QVERIFY(property.write(&s, value));
        d.flush();
        QCOMPARE(onDisk(path_, field), json);
        // Assigning the same value again runs every step again, also rewriting a store
        // file that went missing in between.
        QVERIFY(QFile::remove(path_));
        QVERIFY(property.write(&s, value));

        // In the first round, willChange sees the old value, while the changed signal and, for the
        // folder, the system call see the new value both in the property and in the store. The
        // second round is the same except that willChange already sees the new value.
        const QString now = value.toString() + " | " + json;
        QStringList once = {"willChange " + before + " | -",
                            QString::fromLatin1(changed.name()) + " " + now};
        if (field == "folder") once << "setSystemFolder " + value.toString() + " | " + now;
        QStringList twice = once;
        twice[0] = "willChange " + now;
        QCOMPARE(log_, once + twice);
        // The file removed before the second write is back with the same JSON.
        d.flush();
        QCOMPARE(onDisk(path_, field), json);

        log_.clear();
        // Reading back into a new store checks that the value round-trips into the property's own
        // type, for example qint64 for the column counts.
        UserDefaults reread(path_);
        const Settings next(reread, system_);
        QCOMPARE(next.property(name), value);
    }

    // The two lists of the capture sources: absent, mistyped or with a non-string
    // element they read as empty; an assignment notifies, persists and reads back.
    void sourceLists_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("absent") << QByteArray("{}") << QStringList() << QStringList();
        QTest::newRow("stored")
            << QByteArray(R"({"sourcesOff": ["obs", "flameshot"], "addedFolders": ["/srv/시험"]})")
            << QStringList{"obs", "flameshot"} << QStringList{"/srv/시험"};
        QTest::newRow("a string, not a list")
            << QByteArray(R"({"sourcesOff": "obs", "addedFolders": "/srv"})") << QStringList()
            << QStringList();
        // A single non-string element, or a null, makes the whole list read as empty rather than
        // being filtered out.
        QTest::newRow("a number among strings")
            << QByteArray(R"({"sourcesOff": ["obs", 3], "addedFolders": [null]})") << QStringList()
            << QStringList();
    }
    void sourceLists() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, off);
        QFETCH(QStringList, added);
        writeStore(stored);
        UserDefaults d(path_);
        Settings s(d, system_);
        QCOMPARE(s.sourcesOff(), off);
        QCOMPARE(s.addedFolders(), added);
        // The static reader gets the same lists from the store without building a Settings object.
        QCOMPARE(Settings::storedFolder(d, system_).sourcesOff, off);
        QCOMPARE(Settings::storedFolder(d, system_).addedFolders, added);
        // Reading the lists leaves the file byte-for-byte as written, including the mistyped rows.
        QCOMPARE(fileBytes(path_), stored);

        QStringList told;
        connect(&s, &Settings::willChange, this, [&] { told << "willChange"; });
        connect(&s, &Settings::sourcesOffChanged, this,
                [&] { told << "sourcesOff " + s.sourcesOff().join(u','); });
        connect(&s, &Settings::addedFoldersChanged, this,
                [&] { told << "addedFolders " + s.addedFolders().join(u','); });
        s.setSourcesOff({"gnome-screencasts"});
        s.setAddedFolders({"/home/a/Clips", "/home/a/more clips"});
        // The same list is assigned again and still notifies a second time: no change check is
        // made.
        s.setAddedFolders({"/home/a/Clips", "/home/a/more clips"});
        QCOMPARE(told, (QStringList{"willChange", "sourcesOff gnome-screencasts", "willChange",
                                    "addedFolders /home/a/Clips,/home/a/more clips", "willChange",
                                    "addedFolders /home/a/Clips,/home/a/more clips"}));
        d.flush();
        QCOMPARE(onDisk(path_, "sourcesOff"), QStringLiteral(R"(["gnome-screencasts"])"));
        UserDefaults reread(path_);
        const Settings again(reread, system_);
        QCOMPARE(again.sourcesOff(), QStringList{"gnome-screencasts"});
        QCOMPARE(again.addedFolders(), (QStringList{"/home/a/Clips", "/home/a/more clips"}));
        // The list assignments never reach the system side.
        QCOMPARE(log_, QStringList());  // the system's tool is not told
    }

    void folderName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/Users/a/Desktop"
                               << "Desktop";
        // Trailing slashes are dropped before the last component is taken, while a path made only
        // of slashes stays "/" and an empty path stays empty.
        QTest::newRow("trailing slash") << "/Users/a/Pictures/Shots/"
                                        << "Shots";
        QTest::newRow("trailing slashes") << "/Users/a/Shots//"
                                          << "Shots";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("double root") << "//"
                                     << "/";
        QTest::newRow("top level") << "/tmp"
                                   << "tmp";
        QTest::newRow("relative") << "a/b"
                                  << "b";
        QTest::newRow("bare name") << "Shots"
                                   << "Shots";
        QTest::newRow("Korean") << "/home/a/사진/스크린샷"
                                << "스크린샷";
        QTest::newRow("blank") << "/home/a/My Shots"
                               << "My Shots";
        QTest::newRow("empty") << ""
                               << "";
    }
    void folderName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // The static helper and the getter after setFolder must agree for every path.
        QCOMPARE(Settings::folderName(path), name);
        UserDefaults d(path_);
        Settings s(d, system_);
        s.setFolder(path);
        QCOMPARE(s.folderName(), name);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

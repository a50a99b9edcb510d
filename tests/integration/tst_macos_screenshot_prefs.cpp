/*
 * Tests MacScreenshotPrefs on any Unix by giving it a reader over an in-memory key map in place of
 * the screencapture domain, and shell scripts in place of the defaults and killall tools. Each
 * script appends its name and arguments to a log file; runs() parses that log back into a list of
 * runs, so a test compares the exact argument lists started, in order. init empties the log before
 * every test. Reading the folder or type must start no tool, while each change writes keys with
 * defaults and then runs killall twice.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/macos/macos_screenshot_prefs.h"

namespace {

using Run = QStringList;  // the tool's name, then its arguments

const QString kDomain = QStringLiteral("com.apple.screencapture");
const QString kHome = QStringLiteral("/Users/a");

// A reader over a fixed set of keys; the domain holds only strings here.
MacScreenshotPrefs::DomainReader readerOf(const QMap<QString, QString>& domain) {
    // Absent keys give nullopt, so a missing key is told apart from one stored as an empty string.
    return [domain](const QString& key) -> std::optional<QString> {
        if (!domain.contains(key)) return std::nullopt;
        return domain.value(key);
    };
}

// The home field of `user` in /etc/passwd, read by hand.
QString passwdHome(const QByteArray& user) {
    // Field 0 of each line is the user name and field 5 the home; an unreadable file or no match
    // gives an empty string.
    QFile file(QStringLiteral("/etc/passwd"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() >= 6 && fields[0] == user) return QString::fromUtf8(fields[5]);
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(QList<Run>)

class TestMacScreenshotPrefs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Log file shared by every fake tool a test makes; its path is written into each script.
    QString log_;

    // A stand-in for a system tool: after a short pause, so that a caller that does not
    // wait would return before it, it appends its name and each argument to the log,
    // every one ended by a NUL, and the run ended by an RS field.
    QString fakeTool(const QString& name, const QString& tail = {}) {
        // The script logs before running tail, so a tail such as "exit 3" or "kill -9 $$" still
        // leaves its run in the log.
        const QString path = dir_.filePath("bin/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        file.write("#!/bin/sh\nsleep 0.05\n{ printf '%s\\0' " + name.toUtf8() +
                   " \"$@\"; printf '\\036\\0'; } >> '" + log_.toUtf8() + "'\n" + tail.toUtf8());
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // The tools in the order defaults, then killall.
    MacScreenshotTools fakeTools() { return {fakeTool("defaults"), fakeTool("killall")}; }

    // Splits the log at NUL bytes; a field holding only the RS byte closes a run. Empty fields are
    // dropped only at the start of a run, so the final empty field after the last NUL goes, while
    // an empty argument inside a run, as in the "empty" path row, is kept.
    QList<Run> runs() const {
        QFile file(log_);
        QList<Run> result;
        if (!file.open(QIODevice::ReadOnly)) return result;
        Run run;
        for (const QByteArray& field : file.readAll().split('\0')) {
            if (field == "\x1e") {
                result << run;
                run.clear();
            } else if (!field.isEmpty() || !run.isEmpty()) {
                run << QString::fromUtf8(field);
            }
        }
        return result;
    }

    // Four writes, in this key order, each setting the same path, followed by the two kills.
    static QList<Run> folderRuns(const QString& path) {
        QList<Run> expected;
        for (const char* key :
             {"location-last", "location-screenshot", "location-screenrecording", "location"})
            expected << Run{"defaults", "write", kDomain, key, "-string", path};
        return expected + killRuns();
    }
    static QList<Run> killRuns() {
        return {Run{"killall", "SystemUIServer"}, Run{"killall", "screencaptureui"}};
    }

  private Q_SLOTS:
    // Each test sees only the runs it caused.
    void init() {
        QVERIFY(dir_.isValid());
        log_ = dir_.filePath("runs.log");
        QFile::remove(log_);
    }

    // The system's own tools, by the paths the system gives them: the constants are
    // the contract, as they cannot run here. What can be seen is that no tool of the
    // same name earlier in PATH is ever run instead.
    void realToolsNeverLookedUpInPath() {
        // A default-built MacScreenshotTools holds absolute paths.
        const MacScreenshotTools tools;
        QCOMPARE(tools.defaults, QStringLiteral("/usr/bin/defaults"));
        QCOMPARE(tools.killall, QStringLiteral("/usr/bin/killall"));
        fakeTools();
        const QByteArray path = qgetenv("PATH");
        // Fakes with the same names are put first in PATH; an empty log afterwards shows that
        // neither was run.
        qputenv("PATH", QFile::encodeName(dir_.filePath("bin")) + ':' + path);
        MacScreenshotPrefs prefs(readerOf({}), kHome);
        QVERIFY(prefs.canSteer());
        prefs.setSystemFolder(QStringLiteral("/Users/a/Shots"));
        prefs.setSystemType(QStringLiteral("png"));
        // PATH is restored before the comparison, which returns early on failure.
        qputenv("PATH", path);
        QCOMPARE(runs(), QList<Run>());
    }

    // Each path reaches the tool as one argument, unchanged and never seen by a shell.
    void folderChangeRunsSixTools_data() {
        // Blanks, quotes, both Unicode forms of Korean, a newline, shell syntax, a leading dash
        // and an empty string must each arrive as one unchanged argument.
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/Users/a/Shots";
        QTest::newRow("blanks") << "/Users/a/My Shots  2";
        QTest::newRow("quotes") << "/Users/a/it's \"here\"";
        QTest::newRow("Korean") << "/Users/a/사진/스크린샷";
        QTest::newRow("Korean, decomposed")
            << QStringLiteral("/Users/a/스크린샷").normalized(QString::NormalizationForm_D);
        QTest::newRow("newline") << "/Users/a/two\nlines";
        QTest::newRow("shell syntax") << "/tmp/$(touch pwned)`touch pwned`;touch pwned";
        QTest::newRow("leading dash") << "-rf";
        QTest::newRow("empty") << "";
    }
    void folderChangeRunsSixTools() {
        QFETCH(QString, path);
        MacScreenshotPrefs prefs(readerOf({}), kHome, fakeTools());
        const QString cwd = QDir::currentPath();
        // Runs inside dir_, so any "touch pwned" carried out by a shell would create dir_/pwned,
        // which is checked for below.
        QDir::setCurrent(dir_.path());
        prefs.setSystemFolder(path);
        QDir::setCurrent(cwd);
        // Complete on return: every run was awaited.
        QCOMPARE(runs(), folderRuns(path));
        QVERIFY(!QFile::exists(dir_.filePath("pwned")));
    }

    void formatChangeRunsThreeTools_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("jpg") << "jpg";
        QTest::newRow("png") << "png";
    }
    // One write of the type key, then the same two kills as a folder change.
    void formatChangeRunsThreeTools() {
        QFETCH(QString, type);
        MacScreenshotPrefs prefs(readerOf({}), kHome, fakeTools());
        prefs.setSystemType(type);
        const QList<Run> expected{Run{"defaults", "write", kDomain, "type", "-string", type}};
        QCOMPARE(runs(), expected + killRuns());
    }

    // A tool that cannot be started is skipped; one that fails is not noticed.
    void brokenToolIsSkipped_data() {
        // A tool that cannot start drops its runs but not the others': with defaults broken, only
        // the kills remain; with killall missing, only the four writes. A nonzero exit or a signal
        // still leaves the full list, because the script logs first.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("killall");
        QTest::addColumn<QList<Run>>("expected");
        const QList<Run> all = folderRuns("/x");
        QTest::newRow("defaults missing") << "defaults"
                                          << "missing"
                                          << "" << killRuns();
        QTest::newRow("defaults not executable") << "defaults"
                                                 << "plain file"
                                                 << "" << killRuns();
        QTest::newRow("defaults is a folder") << "defaults"
                                              << "folder"
                                              << "" << killRuns();
        QTest::newRow("defaults fails") << "defaults"
                                        << "exit 3"
                                        << "" << all;
        QTest::newRow("killall missing") << "killall"
                                         << ""
                                         << "missing" << all.mid(0, 4);
        QTest::newRow("killall killed by a signal") << "killall"
                                                    << ""
                                                    << "kill -9 $$" << all;
        QTest::newRow("both missing") << "both"
                                      << "missing"
                                      << "missing" << QList<Run>();
    }
    void brokenToolIsSkipped() {
        QFETCH(QString, defaults);
        QFETCH(QString, killall);
        QFETCH(QList<Run>, expected);
        // "missing" returns a path that is never created, "folder" makes a folder at that path,
        // and "plain file" writes a script without the exec bit; any other value, including an
        // empty one, makes a working fake with that tail.
        const auto tool = [&](const QString& name, const QString& how) {
            const QString path = dir_.filePath("broken/" + name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (how == "missing") return path;
            if (how == "folder") {
                QDir().mkpath(path);
                return path;
            }
            if (how == "plain file") {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly)) file.write("#!/bin/sh\n");
                return path;
            }
            return fakeTool(name, how);
        };
        MacScreenshotPrefs prefs(readerOf({}), kHome,
                                 {tool("defaults", defaults), tool("killall", killall)});
        prefs.setSystemFolder("/x");
        QCOMPARE(runs(), expected);
    }

    void systemType_data() {
        // The stored type is matched without regard to case, and JPEG and jpeg become jpg; an
        // absent key or a domain that cannot be opened gives png.
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("type");
        QTest::newRow("JPEG") << true << QVariant("JPEG") << "jpg";
        QTest::newRow("jpeg") << true << QVariant("jpeg") << "jpg";
        QTest::newRow("jpg") << true << QVariant("jpg") << "jpg";
        QTest::newRow("PNG") << true << QVariant("PNG") << "png";
        QTest::newRow("HEIC") << true << QVariant("HEIC") << "heic";
        QTest::newRow("Tiff") << true << QVariant("Tiff") << "tiff";
        QTest::newRow("absent") << true << QVariant() << "png";
        QTest::newRow("unopenable domain") << false << QVariant() << "png";
    }
    void systemType() {
        QFETCH(bool, opens);
        QFETCH(QVariant, stored);
        QFETCH(QString, type);
        QMap<QString, QString> domain;
        if (stored.isValid()) domain.insert("type", stored.toString());
        // A null reader stands for a domain that cannot be opened.
        MacScreenshotPrefs prefs(opens ? readerOf(domain) : nullptr, kHome, fakeTools());
        QCOMPARE(prefs.systemType(), type);
        QCOMPARE(runs(), QList<Run>());  // reading starts no tool
    }

    void systemFolder_data() {
        // location-screenshot is read before location, and an empty value counts as unset; with
        // neither set, the folder is Desktop under the home.
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QVariantMap>("domain");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("folder");
        const QString realHome = QDir::homePath();
        QTest::newRow("empty first key, tilde in second")
            << true << QVariantMap{{"location-screenshot", ""}, {"location", "~/Pictures"}} << kHome
            << "/Users/a/Pictures";
        QTest::newRow("both set: first wins")
            << true << QVariantMap{{"location-screenshot", "/A"}, {"location", "/B"}} << kHome
            << "/A";
        QTest::newRow("only second") << true << QVariantMap{{"location", "/B"}} << kHome << "/B";
        QTest::newRow("neither") << true << QVariantMap{} << kHome << "/Users/a/Desktop";
        QTest::newRow("both empty")
            << true << QVariantMap{{"location-screenshot", ""}, {"location", ""}} << kHome
            << "/Users/a/Desktop";
        QTest::newRow("unopenable domain") << false << QVariantMap{} << kHome << "/Users/a/Desktop";
        QTest::newRow("tilde alone")
            << true << QVariantMap{{"location", "~"}} << kHome << "/Users/a";
        // Another user's home as the system's user database has it.
        const QString nobodyHome = passwdHome("nobody");
        // A failure in a _data function stops the test before any row runs.
        QVERIFY(!nobodyHome.isEmpty());
        QTest::newRow("tilde of another user")
            << true << QVariantMap{{"location", "~nobody/Shots"}} << kHome << nobodyHome + "/Shots";
        // An unknown user leaves the value untouched.
        QTest::newRow("tilde of no user")
            << true << QVariantMap{{"location", "~no-such-user-zz/Shots"}} << kHome
            << "~no-such-user-zz/Shots";
        QTest::newRow("tilde not leading")
            << true << QVariantMap{{"location", "/Users/a/~/x"}} << kHome << "/Users/a/~/x";
        QTest::newRow("Korean") << true << QVariantMap{{"location", "~/사진"}} << kHome
                                << "/Users/a/사진";
        // A home of "/" must give "/x", not "//x".
        QTest::newRow("home is root") << true << QVariantMap{{"location", "~/x"}} << "/"
                                      << "/x";
        // An empty home falls back to the real home of the user running the test.
        QTest::newRow("real home") << true << QVariantMap{} << "" << realHome + "/Desktop";
    }
    void systemFolder() {
        QFETCH(bool, opens);
        QFETCH(QVariantMap, domain);
        QFETCH(QString, home);
        QFETCH(QString, folder);
        QMap<QString, QString> strings;
        // The reader takes strings only, so each QVariant value is converted first.
        for (auto it = domain.cbegin(); it != domain.cend(); ++it)
            strings.insert(it.key(), it.value().toString());
        MacScreenshotPrefs prefs(opens ? readerOf(strings) : nullptr, home, fakeTools());
        QCOMPARE(prefs.systemDerivishotFolder(), folder);
        QCOMPARE(runs(), QList<Run>());
    }
};

QTEST_GUILESS_MAIN(TestMacScreenshotPrefs)
#include "tst_macos_screenshot_prefs.moc"

/*
 * Runs the built program, found through ZZ_BINARY, as a child process with a home, config folder
 * and time zone of its own, and checks what --list, --latest, --json, --sources and the subfolder
 * switches print and return. Where order or dates matter, the expected text comes from
 * published(), an in-process Library over the same settings file, so the program must agree with
 * what the app itself shows. initTestCase builds one shared folder that every test reads, and init
 * deletes the settings file, so a test starts with nothing stored unless it calls setStored.
 * Status 0 means success, 1 means --latest found nothing, and 2 means a usage error or a named
 * folder that is not there.
 */
#include <QtTest>

#include "core/library/shot_library.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "platform/linux/freedesktop/linux_screenshot_prefs.h"
#include "support/shot_files.h"

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Seoul uses +09:00 all year with no daylight saving, so every JSON date can be checked for that
// exact suffix.
const char* const kZone = "Asia/Seoul";

}  // namespace

// The real program's --list and --latest, run with a home of their own.
class TestListCommand : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Fake home whose .config holds the program's settings; run() points HOME and XDG_CONFIG_HOME
    // here.
    QString home_;
    // Shared shot folder; its name mixes Korean letters, a space, '#' and '%', so printed paths
    // must come through byte for byte.
    QString folder_;

    QString storePath() const { return home_ + "/.config/zivozorid/defaults.json"; }

    // The status stays -1, with empty output, if the program does not finish within 30 seconds or
    // crashes; an unset ZZ_BINARY also ends that way, because the start fails.
    Run run(const QStringList& args, const QString& workDir = {},
            const QStringList& extraEnv = {}) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_);
        env.insert("XDG_CONFIG_HOME", home_ + "/.config");
        env.insert("TZ", kZone);
        // LC_ALL would override any LANG or LANGUAGE given in extraEnv, so it is dropped from the
        // runner's own environment.
        env.remove("LC_ALL");
        for (const QString& pair : extraEnv)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        process.setProcessEnvironment(env);
        if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
        process.start(qEnvironmentVariable("ZZ_BINARY"), args);
        Run result;
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // What a library over the same store publishes for the folder in it.
    QList<Shot> published() const {
        // Builds the same settings as the program, from the stored file and the desktop's Pictures
        // folder under the fake home.
        UserDefaults store(storePath());
        LinuxScreenshotPrefs system(home_ + "/Pictures");
        Settings settings(store, system);
        Library library(settings, nullptr);
        // The spy is attached before rescan so the change signal is recorded; if none comes within
        // 10 seconds, the empty list makes callers fail on size or order.
        QSignalSpy spy(&library, &Library::shotsChanged);
        library.rescan();
        return spy.wait(10000) ? library.shots() : QList<Shot>{};
    }

    // Stores the folder and the subfolder switch that the program reads when no folder is named on
    // its command line.
    void setStored(const QString& folder, bool sub) const {
        UserDefaults store(storePath());
        store.setString("folder", folder);
        store.setBool("includeSubfolders", sub);
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariableIsEmpty("ZZ_BINARY"));
        home_ = tmp_.path() + "/home";
        // Created here but filled by the loop below; paths under it go through QFile::encodeName
        // when compared with output.
        folder_ = tmp_.path() + "/스크린샷 #1 100%";
        QVERIFY(QDir().mkpath(home_ + "/.config"));
        double latest = 0;
        // Four media files, one of them in a subfolder, one with an uppercase video extension and
        // one with quotes. Each write is retried until the file's date passes the previous file's,
        // so dates rise in this order and "it's \"b\".webp" is the newest.
        for (const char* name : {"a.png", "sub/s.jpg", "clip.MOV", "it's \"b\".webp"}) {
            const QString path = folder_ + u'/' + QString::fromUtf8(name);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QTRY_VERIFY(ShotFiles::writeNewerThan(path, latest));
            latest = ShotFiles::dateOf(path);
        }
        // A text file and a hidden image that must never be listed: lines() expects 4 shots from
        // these 6 files.
        QVERIFY(ShotFiles::write(folder_ + "/notes.txt"));
        QVERIFY(ShotFiles::write(folder_ + "/.hidden.png"));
    }

    // Each test starts without a settings file, so the program falls back to its defaults unless
    // the test stores something.
    void init() { QFile::remove(storePath()); }

    // Each expected line is the path, a tab, the date in kZone, a tab and the kind, built in
    // published()'s order, so the program must also match the app's order.
    void lines() {
        setStored(folder_, true);
        const Run r = run({"--list"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        const QList<Shot> shots = published();
        QCOMPARE(shots.size(), 4);
        QByteArray expected;
        const QTimeZone zone(kZone);
        for (const Shot& shot : shots) {
            expected += shot.url.toLocalFile().toUtf8() + '\t' +
                        shot.dateTime().toTimeZone(zone).toString("yyyy-MM-dd HH:mm:ss").toUtf8() +
                        '\t' + (shot.isVideo() ? "movie" : "image") + '\n';
        }
        QCOMPARE(r.out, expected);
        // Newest first: the file written last opens the output.
        QVERIFY(r.out.startsWith(QFile::encodeName(folder_) + "/it's \"b\".webp\t"));
        QVERIFY(r.out.contains("/clip.MOV\t"));
        QVERIFY(r.out.contains("\tmovie\n"));
    }

    // Same shots as lines(), as one JSON array with one object per shot.
    void json() {
        setStored(folder_, true);
        const Run r = run({"--list", "--json"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.endsWith('\n'));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray array = doc.array();
        const QList<Shot> shots = published();
        QCOMPARE(array.size(), shots.size());
        for (int i = 0; i < shots.size(); ++i) {
            const QJsonObject item = array[i].toObject();
            // QJsonObject::keys() returns keys sorted, so this checks that exactly these three
            // keys exist, not the order they were written in.
            QCOMPARE(item.keys(), (QStringList{"date", "kind", "path"}));
            QCOMPARE(item["path"].toString(), shots[i].url.toLocalFile());
            QCOMPARE(item["kind"].toString(), shots[i].isVideo() ? "movie" : "image");
            const QString date = item["date"].toString();
            // The offset comes from TZ, which run() sets to kZone.
            QVERIFY2(date.endsWith("+09:00"), qPrintable(date));
            const QDateTime parsed = QDateTime::fromString(date, Qt::ISODateWithMs);
            QVERIFY(parsed.isValid());
            // Comparing epoch milliseconds checks the date down to the millisecond, whatever
            // offset it was written with.
            QCOMPARE(parsed.toMSecsSinceEpoch(), shots[i].dateTime().toMSecsSinceEpoch());
        }
    }

    // The stored switch decides unless the command line does.
    void subfolders_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("listed");
        QTest::newRow("stored on") << true << "" << true;
        QTest::newRow("stored off") << false << "" << false;
        QTest::newRow("stored off, --subfolders") << false << "--subfolders" << true;
        QTest::newRow("stored on, --no-subfolders") << true << "--no-subfolders" << false;
    }
    // The stored folder points elsewhere, so only the folder named on the command line is listed.
    // With subfolders there are 4 lines; without, the 3 top-level media files.
    void subfolders() {
        QFETCH(bool, stored);
        QFETCH(QString, option);
        QFETCH(bool, listed);
        setStored(tmp_.path() + "/elsewhere", stored);
        QStringList args{"--list"};
        if (!option.isEmpty()) args << option;
        const Run r = run(args << folder_);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.contains("/sub/s.jpg\t"), listed);
        QCOMPARE(r.out.count('\n'), listed ? 4 : 3);

        // --latest follows the same switches: a newer file in a subfolder is its
        // answer only when subfolders are listed.
        const QString deeper = folder_ + "/sub/newest.png";
        // A file in the subfolder newer than every other file.
        QTRY_VERIFY(
            ShotFiles::writeNewerThan(deeper, ShotFiles::dateOf(folder_ + "/it's \"b\".webp")));
        // Reuses the same switches and folder with --latest in place of --list.
        args[0] = "--latest";
        const Run latest = run(args);
        // Removed before the comparisons, which return early on failure, so later tests never see
        // the extra file.
        QFile::remove(deeper);
        QCOMPARE(latest.status, 0);
        QCOMPARE(latest.out.endsWith("/sub/newest.png\n"), listed);
    }

    // More files than the list holds: the 600 newest, newest first, judged by the
    // dates the file system gave back rather than by another scan.
    void listHoldsThe600Newest() {
        // 640 files written with no ordering between their dates, so ties are possible and the
        // checks below allow equal dates. 640 written minus 600 listed leaves 40 out.
        const QString many = tmp_.path() + "/many";
        QStringList all;
        for (int i = 0; i < 640; ++i) {
            all << many + QStringLiteral("/n%1.png").arg(i);
            QVERIFY(ShotFiles::write(all.last()));
        }
        const Run r = run({"--list", many});
        QCOMPARE(r.status, 0);
        QStringList listed;
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.isEmpty()) listed << QFile::decodeName(line.split('\t').first());
        QCOMPARE(listed.size(), 600);
        // No path is listed twice.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), 600);
        double oldestListed = std::numeric_limits<double>::infinity();
        for (const QString& path : listed) {
            QVERIFY2(all.contains(path), qPrintable(path));
            const double date = ShotFiles::dateOf(path);
            // Each listed date must be no later than the one before it.
            QVERIFY2(date <= oldestListed, qPrintable(path + " is out of order"));
            oldestListed = date;
        }
        // None of the 40 left out may be newer than the oldest listed file.
        for (const QString& path : all)
            if (!listed.contains(path))
                QVERIFY2(ShotFiles::dateOf(path) <= oldestListed,
                         qPrintable(path + " is newer than a listed file"));
        // --latest must print the first line of the list.
        QCOMPARE(run({"--latest", many}).out, QFile::encodeName(listed.first()) + '\n');
    }

    // With nothing stored, the folder is the desktop's screenshot folder.
    void defaultFolder() {
        // The program must find this same folder from the same fake home; it is removed before the
        // comparisons so later runs do not see it.
        const QString system = LinuxScreenshotPrefs(home_ + "/Pictures").systemDerivishotFolder();
        QVERIFY(ShotFiles::write(system + "/desk.png"));
        const Run r = run({"--latest"});
        QVERIFY(QDir(system).removeRecursively());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QFile::encodeName(system) + "/desk.png\n");
    }

    // The folder is named relative to the working directory, yet the output path is absolute.
    void relativeFolder() {
        const Run r = run({"--latest", QFileInfo(folder_).fileName()}, tmp_.path());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QFile::encodeName(folder_) + "/it's \"b\".webp\n");
    }

    // With the stored folder and subfolders on, --latest prints the app's first shot.
    void latest() {
        setStored(folder_, true);
        const Run r = run({"--latest"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, QFile::encodeName(published().first().url.toLocalFile()) + '\n');
    }

    // An empty folder lists nothing with status 0, but --latest on it fails with status 1; JSON
    // output is still an empty array followed by a newline.
    void nothingToShow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        const QString missing = tmp_.path() + "/missing";
        const QString empty = tmp_.path() + "/empty";
        QTest::newRow("list empty") << QStringList{"--list", empty} << 0 << QByteArray();
        QTest::newRow("json empty")
            << QStringList{"--list", empty, "--json"} << 0 << QByteArray("[]\n");
        QTest::newRow("latest empty") << QStringList{"--latest", empty} << 1 << QByteArray();
        // A stored folder that does not exist yet (the desktop makes it with the
        // first screenshot) simply has no shots.
        QTest::newRow("list stored missing") << QStringList{"--list"} << 0 << QByteArray();
        QTest::newRow("json stored missing")
            << QStringList{"--list", "--json"} << 0 << QByteArray("[]\n");
        QTest::newRow("latest stored missing") << QStringList{"--latest"} << 1 << QByteArray();
    }
    // Rows without a folder argument read the stored folder, which does not exist; nothing may
    // appear on stderr in any row.
    void nothingToShow() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QVERIFY(QDir().mkpath(tmp_.path() + "/empty"));
        setStored(tmp_.path() + "/not yet", true);
        const Run r = run(args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, QByteArray());
    }

    // A folder named on the command line that is not there is a typing mistake.
    void namedFolderNotThere_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        const QString missing = tmp_.path() + "/missing";
        const QByteArray m = QFile::encodeName(missing);
        const QByteArray file = QFile::encodeName(folder_ + "/a.png");
        QTest::newRow("list") << QStringList{"--list", missing}
                              << "zivozorid: no such folder: " + m + '\n';
        QTest::newRow("json") << QStringList{"--list", "--json", missing}
                              << "zivozorid: no such folder: " + m + '\n';
        QTest::newRow("latest") << QStringList{"--latest", missing}
                                << "zivozorid: no such folder: " + m + '\n';
        QTest::newRow("list of a file") << QStringList{"--list", folder_ + "/a.png"}
                                        << "zivozorid: not a folder: " + file + '\n';
        QTest::newRow("latest of a file") << QStringList{"--latest", folder_ + "/a.png"}
                                          << "zivozorid: not a folder: " + file + '\n';
    }
    // Each of these is a usage failure: status 2, nothing on stdout, and one exact line on stderr.
    void namedFolderNotThere() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, err);
        const Run r = run(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, err);
    }

    // Listing is reading: the settings file is neither written nor moved aside,
    // whatever it holds, and nothing new appears beside it.
    void readingWritesNothing_data() {
        // Rows cover a valid file naming a folder, text that is not JSON, and bytes that are not
        // valid UTF-8.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("folder elsewhere than the system's")
            << QByteArray("{\"folder\": \"" + QFile::encodeName(folder_) + "\"}")
            << QStringList{"--list"};
        QTest::newRow("garbage, list") << QByteArray("{garbage") << QStringList{"--list"};
        QTest::newRow("garbage, latest") << QByteArray("{garbage") << QStringList{"--latest"};
        QTest::newRow("garbage, json") << QByteArray("\xff\xfe") << QStringList{"--list", "--json"};
    }
    // Records the file's contents, modification time and the folder's entries before the run, and
    // requires all three unchanged afterwards.
    void readingWritesNothing() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, args);
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
        }
        const QDateTime modified = QFileInfo(storePath()).lastModified();
        const QStringList around = QDir(home_ + "/.config/zivozorid").entryList(QDir::AllEntries);
        const Run r = run(args);
        // Status 1 is allowed because --latest finds nothing when the stored folder cannot be
        // used.
        QVERIFY(r.status == 0 || r.status == 1);
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        QCOMPARE(QFileInfo(storePath()).lastModified(), modified);
        QCOMPARE(QDir(home_ + "/.config/zivozorid").entryList(QDir::AllEntries), around);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{"--list", "--bogus"};
        QTest::newRow("empty folder argument") << QStringList{"--list", ""};
        QTest::newRow("latest with an option") << QStringList{"--latest", "--json"};
        QTest::newRow("latest with an unknown option") << QStringList{"--latest", "--bogus"};
        QTest::newRow("latest with --sources") << QStringList{"--latest", "--sources"};
    }
    // The usage line starts with the command that was given, so --list and --latest errors differ.
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith("usage: zivozorid " + args[0].toUtf8()), r.err);
        QVERIFY(r.err.endsWith('\n'));
    }

    // Several folders make one list, each file once; --latest is the newest of all.
    void severalFolders() {
        // o.png is made newer than every file in folder_.
        const QString other = tmp_.path() + "/other";
        QTRY_VERIFY(ShotFiles::writeNewerThan(other + "/o.png",
                                              ShotFiles::dateOf(folder_ + "/it's \"b\".webp")));
        // folder_ is named twice, once with a trailing "/./", yet each file must appear once; with
        // --no-subfolders, the 3 top-level files follow o.png, newest first.
        const Run r = run({"--list", "--no-subfolders", other, folder_, folder_ + "/./"});
        QCOMPARE(r.status, 0);
        QStringList listed;
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.isEmpty())
                listed << QFileInfo(QFile::decodeName(line.split('\t').first())).fileName();
        QCOMPARE(listed, (QStringList{"o.png", "it's \"b\".webp", "clip.MOV", "a.png"}));
        QCOMPARE(run({"--latest", folder_, other}).out, QFile::encodeName(other) + "/o.png\n");
        // One missing folder among several makes the whole run fail with status 2.
        QCOMPARE(run({"--latest", folder_, tmp_.path() + "/missing"}).status, 2);
    }

    // Without folders, the desktop tools' folders are listed too, as the panel lists
    // them; --sources says which, where from, and whether each is there.
    void desktopSources() {
        // PATH holds only a fake executable spectacle, so the Spectacle sources are detected; the
        // flameshot ini names a save folder.
        const QString bin = tmp_.path() + "/bin";
        QVERIFY(ShotFiles::write(bin + "/spectacle", "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(bin + "/spectacle",
                                      QFile::permissions(bin + "/spectacle") | QFile::ExeOwner));
        const QString flame = home_ + "/Flame";
        QVERIFY(ShotFiles::write(home_ + "/.config/flameshot/flameshot.ini",
                                 "[General]\nsavePath=" + QFile::encodeName(flame) + "\n"));
        QVERIFY(ShotFiles::write(flame + "/f.png"));
        // Only the file matching the Screenshot_ name pattern in Pictures may be listed;
        // holiday.png must not.
        QVERIFY(ShotFiles::write(home_ + "/Pictures/holiday.png"));
        QVERIFY(ShotFiles::write(home_ + "/Pictures/Screenshot_20240101_101010.png"));
        setStored(folder_, false);
        // Turns off the spectacle-videos source; --sources must still list it as off.
        UserDefaults(storePath()).setStringList("sourcesOff", {"spectacle-videos"});
        const QStringList env{"PATH=" + bin, "LANGUAGE=en"};

        const Run list = run({"--list"}, {}, env);
        QCOMPARE(list.status, 0);
        QVERIFY2(list.out.contains(QFile::encodeName(flame) + "/f.png\t"), list.out);
        QVERIFY(list.out.contains("/Pictures/Screenshot_20240101_101010.png\t"));
        QVERIFY(!list.out.contains("holiday"));
        // 3 top-level files from folder_ (subfolders off) plus f.png and the Screenshot_ file.
        QCOMPARE(list.out.count('\n'), 3 + 2);

        const Run sources = run({"--list", "--sources"}, {}, env);
        QCOMPARE(sources.status, 0);
        QCOMPARE(sources.err, QByteArray());
        const QByteArray h = QFile::encodeName(home_);
        // Each line holds the source's name, on or off, whether its folder exists, the folder, and
        // where it came from, tab-separated.
        QCOMPARE(sources.out, "settings\ton\texists\t" + QFile::encodeName(folder_) +
                                  "\tthe settings' folder\n"
                                  "spectacle-images\ton\texists\t" +
                                  h +
                                  "/Pictures\tSpectacle: the Pictures folder\n"
                                  "flameshot\ton\texists\t" +
                                  h +
                                  "/Flame\t~/.config/flameshot/flameshot.ini [General] savePath\n"
                                  "spectacle-videos\toff\tmissing\t" +
                                  h + "/Videos\tSpectacle: the Videos folder\n");

        const Run json = run({"--list", "--sources", "--json"}, {}, env);
        const QJsonArray array = QJsonDocument::fromJson(json.out).array();
        QCOMPARE(array.size(), 4);
        // The Spectacle source lists its name pattern; this JSON field has no text form in the
        // table above.
        QCOMPARE(array[1].toObject()["names"].toArray().first().toString(),
                 QStringLiteral("Screenshot_????????_??????*"));
        QCOMPARE(array[3].toObject()["on"].toBool(), false);

        // Named folders are the only sources then.
        const Run named = run({"--list", "--sources", flame}, {}, env);
        // A folder named on the command line replaces every other source and is named "added:"
        // plus its path.
        QCOMPARE(named.out, "added:" + QFile::encodeName(flame) + "\ton\texists\t" +
                                QFile::encodeName(flame) + "\tthe command line\n");
        // Removed so later tests do not pick up these desktop sources.
        QVERIFY(QDir(home_ + "/.config/flameshot").removeRecursively());
        QVERIFY(QDir(home_ + "/Pictures").removeRecursively());
    }

    // "--" ends the options, for a folder whose name starts with a dash.
    void dashFolder() {
        // With "--", "-dash" is read as a folder relative to the working directory, not as an
        // option.
        const QString dashed = tmp_.path() + "/-dash";
        QVERIFY(ShotFiles::write(dashed + "/d.png"));
        const Run r = run({"--latest", "--", "-dash"}, tmp_.path());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QFile::encodeName(dashed) + "/d.png\n");
    }
};

QTEST_GUILESS_MAIN(TestListCommand)
#include "tst_list_command.moc"

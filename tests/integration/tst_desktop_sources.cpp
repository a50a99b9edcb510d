#include <QtTest>
#include <clocale>

#include "core/sources/desktop_sources.h"
#include "support/gettext_catalogue.h"
#include "support/shot_files.h"

namespace {

using Messages = QList<QPair<QByteArray, QByteArray>>;

const Messages kKoreanShell = {{"Screenshots", "스크린샷"},
                               {"Screencasts", "스크린캐스트"},
                               {"Screenshot from %s", "스크린샷, %s"},
                               {"Screencast from %d %t", "스크린캐스트, %d %t"}};

// Each logged line, while the test looks.
QStringList* keptLines = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (keptLines && qstrcmp(context.category, "zivozorid.sources") == 0) keptLines->append(text);
}

QString describe(const CaptureSource& s, const QString& home) {
    QString folder = s.folder;
    if (folder == home || folder.startsWith(home + u'/')) folder = u'~' + folder.mid(home.size());
    return QStringLiteral("%1 %2 [%3]%4")
        .arg(s.id, folder, s.names.join(u'|'), s.subfolders ? QStringLiteral(" sub") : QString());
}

}  // namespace

// The desktop tools' folders, found from files a test writes into a home of its own.
class TestDesktopSources : public QObject {
    Q_OBJECT

    QByteArray savedLanguage_;

  private Q_SLOTS:
    void initTestCase() {
        // gettext ignores LANGUAGE under the "C" locale; C.UTF-8 is not "C" to it.
        if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) QSKIP("no C.UTF-8 locale");
        savedLanguage_ = qgetenv("LANGUAGE");
        QLoggingCategory::setFilterRules(QStringLiteral("zivozorid.sources.warning=true"));
    }
    void cleanupTestCase() { qputenv("LANGUAGE", savedLanguage_); }

    // Files: "relative/path" then a newline and the contents; "$H" stands for the home
    // folder in paths, contents and the expected lines. Programs are made executable
    // in a folder of PATH. Expected: "id ~/folder [names] sub", in the order found;
    // '#' stands for '?' where "??-" would make a trigraph.
    // Logged: a part of each line logged, one per line.
    void find_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("logged");
        const QStringList none;
        const QString pictures =
            ".config/user-dirs.dirs\nXDG_PICTURES_DIR=\"$HOME/사진\"\n"
            "XDG_VIDEOS_DIR=\"$HOME/비디오\"\n";

        QTest::newRow("nothing installed, nothing configured")
            << none << none << QByteArray("en") << none << none;

        // Spectacle, every generation.
        QTest::newRow("Spectacle 24.02, percent-encoded URLs")
            << QStringList{".config/spectaclerc\n[ImageSave]\n"
                           "imageSaveLocation=file://$H/%EC%82%AC%EC%A7%84/%EC%8A%A4%ED%81%AC%EB%A6%B0%EC%83%B7/\n"
                           "[VideoSave]\nvideoSaveLocation=file://$H/Videos/My%20Casts/\n"}
            << none << QByteArray("en")
            << QStringList{"spectacle-images ~/사진/스크린샷 []", "spectacle-videos ~/Videos/My Casts []"}
            << none;
        QTest::newRow("Spectacle 24.02, defaults with its translated folder names")
            << QStringList{pictures,
                           ".config/"
                           "spectaclerc\n[ImageSave]\ntranslatedScreenshotsFolder=스크린샷\n"
                           "[VideoSave]\ntranslatedScreencastsFolder=스크린캐스트\n"}
            << none << QByteArray("en")
            << QStringList{"spectacle-images ~/사진/스크린샷 []",
                           "spectacle-videos ~/비디오/스크린캐스트 []"}
            << none;
        QTest::newRow("Spectacle 24.02, into Pictures by year")
            << QStringList{".config/spectaclerc\n[ImageSave]\nimageSaveLocation=file://$H/Pictures\n"
                           "imageFilenameTemplate=<yyyy>/Screenshot_<title>_<yyyy><MM><dd>\n"
                           "[VideoSave]\nvideoSaveLocation[$e]=$HOME/Videos\n"}
            << none << QByteArray("en")
            << QStringList{"spectacle-images ~/Pictures [Screenshot_*_????????*] sub",
                           "spectacle-videos ~/Videos [Screencast_????????_??????*]"}
            << none;
        QTest::newRow("Spectacle 23.08")
            << QStringList{".config/spectaclerc\n[Save]\ndefaultSaveLocation=file://$H/Pictures/\n"
                           "defaultVideoSaveLocation=file://$H/Videos/Casts/\n"}
            << none << QByteArray("en")
            << QStringList{"spectacle-images ~/Pictures [Screenshot_????????_??????*]",
                           "spectacle-videos ~/Videos/Casts []"}
            << none;
        QTest::newRow("Spectacle 22.12, own names on the desktop")
            << QStringList{".config/spectaclerc\n[GuiConfig]\ncaptureMode=0\n[Save]\n"
                           "defaultSaveLocation=file://$H/Desktop/\nsaveFilenameFormat=shot-%T-%Y\n"}
            << QStringList{"spectacle"} << QByteArray("en")
            << QStringList{"spectacle-images ~/Desktop [shot-*-????*]",
                           "spectacle-videos ~/Videos [Screencast_*]"}
            << none;
        QTest::newRow("Spectacle before 21, [General]")
            << QStringList{".config/spectaclerc\n[General]\ndefault-save-location=file://$H/Shots\n"}
            << none << QByteArray("en")
            << QStringList{"spectacle-images ~/Shots []", "spectacle-videos ~/Videos [Screencast_*]"}
            << none;
        QTest::newRow("Spectacle installed, never saved")
            << none << QStringList{"spectacle"} << QByteArray("en")
            << QStringList{"spectacle-images ~/Pictures [Screenshot_????????_??????*]",
                           "spectacle-videos ~/Videos [Screencast_*]"}
            << none;

        // Flameshot, ksnip, OBS.
        QTest::newRow("Flameshot, a folder with a blank")
            << QStringList{".config/flameshot/flameshot.ini\n[General]\nsavePath=$H/Flame Shots\n"}
            << none << QByteArray("en") << QStringList{"flameshot ~/Flame Shots []"} << none;
        QTest::newRow("Flameshot, empty: the Pictures folder, by its names")
            << QStringList{".config/flameshot/flameshot.ini\n[General]\nsavePath=\n"} << none
            << QByteArray("en") << QStringList{"flameshot ~/Pictures [####-##-##_##-##*]"} << none;
        QTest::newRow("Flameshot, Qt 5's escapes, own pattern")
            << QStringList{pictures,
                           ".config/flameshot/flameshot.ini\n[General]\n"
                           "savePath=\"$H/\\xc0ac\\xc9c4\"\nfilenamePattern=shot_%Y\n"}
            << none << QByteArray("en") << QStringList{"flameshot ~/사진 [shot_????*]"} << none;
        QTest::newRow("Flameshot, before its rename")
            << QStringList{".config/Dharkael/flameshot.ini\n[General]\nsavePath=$H/old\n"} << none
            << QByteArray("en") << QStringList{"flameshot ~/old []"} << none;
        QTest::newRow("ksnip")
            << QStringList{".config/ksnip/ksnip.conf\n[Application]\nSaveDirectory=$H/ksnip shots\n"}
            << none << QByteArray("en") << QStringList{"ksnip ~/ksnip shots []"} << none;
        QTest::newRow("ksnip installed: the home folder, by its names")
            << none << QStringList{"ksnip"} << QByteArray("en")
            << QStringList{"ksnip ~ [ksnip_????*-*]"} << none;
        QTest::newRow("OBS simple")
            << QStringList{".config/obs-studio/global.ini\n[Basic]\nProfile=Untitled\nProfileDir=Untitled\n",
                           ".config/obs-studio/basic/profiles/Untitled/basic.ini\n[Output]\nMode=Simple\n"
                           "[SimpleOutput]\nFilePath=$H/Videos/OBS\n[AdvOut]\nRecFilePath=$H/wrong\n"}
            << none << QByteArray("en") << QStringList{"obs ~/Videos/OBS []"} << none;
        QTest::newRow("OBS advanced, profile in user.ini, into Videos")
            << QStringList{".config/obs-studio/global.ini\n[Basic]\nProfileDir=Untitled\n",
                           ".config/obs-studio/user.ini\n[Basic]\nProfileDir=Streaming\n",
                           ".config/obs-studio/basic/profiles/Streaming/"
                           "basic.ini\n[Output]\nMode=Advanced\n"
                           "[SimpleOutput]\nFilePath=$H/"
                           "wrong\n[AdvOut]\nRecType=Standard\nRecFilePath=$H/Videos\n"}
            << none << QByteArray("en")
            << QStringList{"obs ~/Videos [####-##-## ##-##-##*|Screenshot ####-##-## ##-##-##*]"}
            << none;
        QTest::newRow("OBS advanced, custom FFmpeg output")
            << QStringList{".config/obs-studio/basic/profiles/Untitled/basic.ini\n[Output]\nMode=Advanced\n"
                           "FilenameFormatting=rec %CCYY%MM%DD\n[AdvOut]\nRecType=FFmpeg\nFFFilePath=$H/ff\n"}
            << none << QByteArray("en") << QStringList{"obs ~/ff []"} << none;
        QTest::newRow("OBS installed, never run: the home folder")
            << none << QStringList{"obs"} << QByteArray("en")
            << QStringList{"obs ~ [####-##-## ##-##-##*|Screenshot ####-##-## ##-##-##*]"} << none;

        // GNOME.
        QTest::newRow("GNOME Shell in English, no user folders: the home folder")
            << none << QStringList{"gnome-shell"} << QByteArray("en")
            << QStringList{"gnome-screenshots ~/Screenshots []",
                           "gnome-screencasts ~/Screencasts []"}
            << none;
        QTest::newRow("GNOME Shell's Korean catalogue")
            << QStringList{pictures} << none << QByteArray("ko")
            << QStringList{"gnome-screenshots ~/사진/스크린샷 []",
                           "gnome-screencasts ~/비디오/스크린캐스트 []"}
            << none;
        QTest::newRow("no GNOME Shell, but its screencast folder")
            << QStringList{".config/user-dirs.dirs\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
                           "Videos/Screencasts/.keep\n"}
            << none << QByteArray("en") << QStringList{"gnome-screencasts ~/Videos/Screencasts []"}
            << none;
        QTest::newRow("gnome-screenshot in Korean, into Pictures by its names")
            << QStringList{pictures} << QStringList{"gnome-screenshot"} << QByteArray("ko")
            << QStringList{"gnome-screenshots ~/사진/스크린샷 []",
                           "gnome-screencasts ~/비디오/스크린캐스트 []",
                           "gnome-screenshot-tool ~/사진 [Screenshot from *|스크린샷, *|Screenshot "
                           "From *]"}
            << none;
        QTest::newRow("gnome-screenshot, its auto-save-directory")
            << QStringList{"bin/gsettings\n#!/bin/sh\n[ \"$*\" = 'get org.gnome.gnome-screenshot "
                           "auto-save-directory' ] && echo \"'file://$H/Shots%20here'\"\n"}
            << QStringList{"gnome-screenshot"} << QByteArray("en")
            << QStringList{"gnome-screenshot-tool ~/Shots here []"} << none;

        // Bad input: each skipped with one line, the others still found.
        QTest::newRow("other scheme, ~, relative, empty")
            << QStringList{".config/spectaclerc\n[ImageSave]\nimageSaveLocation=smb://server/share/\n"
                           "[VideoSave]\nvideoSaveLocation=~/Videos\n",
                           ".config/ksnip/ksnip.conf\n[Application]\nSaveDirectory=Pictures/ksnip\n",
                           ".config/obs-studio/basic/profiles/Untitled/basic.ini\n[SimpleOutput]\nFilePath=\n",
                           ".config/flameshot/flameshot.ini\n[General]\nsavePath=$H/Flame\n"}
            << none << QByteArray("en") << QStringList{"flameshot ~/Flame []"}
            << QStringList{"imageSaveLocation skipped: not a local folder (smb)",
                           "videoSaveLocation skipped: starts with ~",
                           "SaveDirectory skipped: a relative path", "FilePath skipped: empty"};
        QTest::newRow("a file that does not parse")
            << QStringList{QStringLiteral(
                               ".config/spectaclerc\n[ImageSave]\nimage\0SaveLocation=x\n"),
                           ".config/flameshot/flameshot.ini\n[General]\nsavePath=$H/Flame\n"}
            << QStringList{"spectacle"} << QByteArray("en")
            << QStringList{"spectacle-images ~/Pictures [Screenshot_????????_??????*]",
                           "spectacle-videos ~/Videos [Screencast_*]", "flameshot ~/Flame []"}
            << QStringList{"spectaclerc cannot be read (a NUL byte"};
        QTest::newRow("a list where a folder belongs, a variable other than $HOME")
            << QStringList{".config/flameshot/flameshot.ini\n[General]\nsavePath=$H/a, $H/b\n",
                           ".config/"
                           "spectaclerc\n[ImageSave]\nimageSaveLocation[$e]=$XDG_PICTURES_DIR/x\n"
                           "[VideoSave]\nvideoSaveLocation=file://$H/Casts\n"}
            << none << QByteArray("en") << QStringList{"spectacle-videos ~/Casts []"}
            << QStringList{"imageSaveLocation skipped: a variable other than $HOME",
                           "savePath skipped: a list"};
        QTest::newRow("OBS profile that leaves its folder")
            << QStringList{".config/obs-studio/global.ini\n[Basic]\nProfileDir=../../..\n"} << none
            << QByteArray("en") << none
            << QStringList{"[Basic] ProfileDir skipped: not a folder name"};
    }
    void find() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, programs);
        QFETCH(QByteArray, language);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, logged);
        for (QString& line : expected) line.replace(u'#', u'?');
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString locale = dir.filePath("locale");  // a new one makes gettext forget
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(locale));
        QVERIFY(writeGettextCatalogue(locale, "ko", "gnome-shell", kKoreanShell));
        QVERIFY(writeGettextCatalogue(locale, "ko", "gnome-screenshot",
                                      {{"Screenshot from %s", "스크린샷, %s"}}));
        qputenv("LANGUAGE", language);
        for (const QString& file : files) {
            const qsizetype newline = file.indexOf(u'\n');
            const QString path = home + u'/' + file.left(newline);
            QString text = file.mid(newline + 1);
            text.replace(QRegularExpression("\\$H(?![A-Z])"), home);
            QVERIFY(ShotFiles::write(path, text.toUtf8()));
            if (path.contains("/bin/"))
                QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
        }
        for (const QString& program : programs) {
            const QString path = home + "/bin/" + program;
            QVERIFY(ShotFiles::write(path, "#!/bin/sh\nexit 1\n"));
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
        }
        const DesktopEnvironment env{
            home, home + "/.config", {home + "/bin"}, QFile::encodeName(locale)};

        QStringList lines;
        keptLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        const QList<CaptureSource> found = DesktopSources::find(env);
        qInstallMessageHandler(previous);
        keptLines = nullptr;

        QStringList described;
        for (const CaptureSource& source : found) {
            described << describe(source, home);
            QVERIFY2(!source.origin.isEmpty() && !source.tool.isEmpty(), qPrintable(source.id));
        }
        QCOMPARE(described, expected);
        QCOMPARE(lines.size(), logged.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].contains(logged[i]), qPrintable(lines[i] + " / " + logged[i]));
    }

    // Where each was found reads as the file and key, for the command line's list.
    void origins() {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        QVERIFY(ShotFiles::write(home + "/.config/spectaclerc",
                                 "[ImageSave]\nimageSaveLocation=file:///srv/shots\n"));
        const QList<CaptureSource> found =
            DesktopSources::find({home, home + "/.config", {}, QFile::encodeName(dir.path())});
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].origin,
                 QStringLiteral("~/.config/spectaclerc [ImageSave] imageSaveLocation"));
        QCOMPARE(found[0].tool, QStringLiteral("Spectacle 스크린샷"));
        QCOMPARE(found[1].origin, QStringLiteral("Spectacle: the Videos folder's \"Screencasts\""));
    }
};

QTEST_GUILESS_MAIN(TestDesktopSources)
#include "tst_desktop_sources.moc"

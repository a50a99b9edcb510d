// Steering the desktop's screenshot tools: one key rewritten with the rest of the
// file kept, the values as each tool reads them, KDE's own writer run for real, and
// a file that may not be written left as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/freedesktop/flameshot_folder.h"
#include "platform/linux/freedesktop/ini_key_edit.h"
#include "platform/linux/freedesktop/spectacle_folder.h"
#include "support/file_bytes.h"
#include "support/unprivileged.h"

namespace {

// A path with blanks, non-ASCII letters and the signs # ? % that a URL must escape; kKoreanUrl
// holds the exact bytes that spectacleUrl and spectacleGenerations expect Spectacle's location
// keys to contain for it.
const QString kKorean = QStringLiteral("/home/a/my shots/스크린샷 #1?%");
const QByteArray kKoreanUrl =
    "file:///home/a/my%20shots/%EC%8A%A4%ED%81%AC%EB%A6%B0%EC%83%B7%20%231%3F%25";

// Makes the parent folders first, so callers can name files in folders that do not exist yet. It
// reports success only if the file opened and every byte was written. An existing file is
// truncated, because WriteOnly implies Truncate.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where KDE's writer is not looked for: the file is rewritten by the program itself.
QStringList noTools(const QTemporaryDir& dir) {
    // The folder is made but left empty, so any search limited to it finds no executable. Passing
    // it as the tool list makes the program rewrite the file itself.
    const QString empty = dir.filePath(QStringLiteral("no-tools"));
    QDir().mkpath(empty);
    return {empty};
}

// Empty when kwriteconfig5 is not on the executable path. spectacleGenerations then fails its
// writer rows with a message instead of skipping them.
QString kwriteconfig() {
    return QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5"));
}

}  // namespace

class TstToolSteering : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each row gives a file's bytes before and after Save/key is set to "new". Together the rows
    // pin where a missing group or key is added, which neighbouring lines must keep their bytes,
    // and which line endings are used.
    void rewrite_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing file") << QByteArray() << QByteArray("[Save]\nkey=new\n");
        // A missing group is appended at the end. Here the unfinished last line is closed and one
        // blank line is added before [Save]. In the next row the file already ends with a blank
        // line, so none is added.
        QTest::newRow("missing group, last line without its end")
            << QByteArray("# mine\n[General]\nx=1")
            << QByteArray("# mine\n[General]\nx=1\n\n[Save]\nkey=new\n");
        QTest::newRow("missing group after a blank line")
            << QByteArray("[General]\nx=1\n\n")
            << QByteArray("[General]\nx=1\n\n[Save]\nkey=new\n");
        // Only an exact key= line inside [Save] changes. keyX, key[de], the commented #key, and
        // key in [General] and [Later] all keep their bytes.
        QTest::newRow("key present, the rest kept")
            << QByteArray(
                   "# top\n[General]\nkey=other group\n\n[Save]\n; why\nkeyX=1\n"
                   "key[de]=localised\n#key=commented\nkey=old\nz=2\n\n[Later]\nkey=3\n")
            << QByteArray(
                   "# top\n[General]\nkey=other group\n\n[Save]\n; why\nkeyX=1\n"
                   "key[de]=localised\n#key=commented\nkey=new\nz=2\n\n[Later]\nkey=3\n");
        // The old value's trailing blanks go with it ("  old  " becomes "new"), but the
        // indentation and the blanks around '=' stay.
        QTest::newRow("blanks around the sign kept")
            << QByteArray("[Save]\n  key =  old  \n") << QByteArray("[Save]\n  key =  new\n");
        // A missing key goes after the group's last entry, not after its trailing blank line, so
        // the blank line still separates [Save] from [Other].
        QTest::newRow("missing key: at the group's end, before its blank line")
            << QByteArray("[Save]\na=1\n\n[Other]\nb=2\n")
            << QByteArray("[Save]\na=1\nkey=new\n\n[Other]\nb=2\n");
        // A group header that appears twice counts as one group: key is set in both [Save]
        // sections, while [Other]'s key=2 is left alone.
        QTest::newRow("every line of the key in the group")
            << QByteArray("[Save]\nkey=1\n[Other]\nkey=2\n[Save]\nkey=3\n")
            << QByteArray("[Save]\nkey=new\n[Other]\nkey=2\n[Save]\nkey=new\n");
        // The added line takes the file's own CRLF ending, not a bare newline.
        QTest::newRow("CRLF file")
            << QByteArray("[General]\r\nx=1\r\n[Save]\r\na=1\r\n")
            << QByteArray("[General]\r\nx=1\r\n[Save]\r\na=1\r\nkey=new\r\n");
        // A header that ends the file without a newline is closed before the key is added under
        // it.
        QTest::newRow("empty group at the end")
            << QByteArray("[A]\nx=1\n[Save]") << QByteArray("[A]\nx=1\n[Save]\nkey=new\n");
    }
    // Besides the exact bytes, reading the result back must give "new", so withValue and value
    // agree on which line is the key.
    void rewrite() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QCOMPARE(IniKeyEdit::withValue(before, "Save", "key", "new"), after);
        QCOMPARE(IniKeyEdit::value(after, "Save", "key"), QByteArray("new"));
    }

    // Through the file: made with its folder when missing, and a link to a kept
    // configuration stays a link, its target rewritten with its mode.
    void writeKeepsLinkAndMode() {
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("a/b/toolrc"));
        // write returns an empty string on success; a message means failure, as the folder case at
        // the end checks.
        QCOMPARE(IniKeyEdit::write(made, "G", "k", "v"), QString());
        QCOMPARE(fileBytes(made), QByteArray("[G]\nk=v\n"));

        // The real file is readable and writable by its owner only, and config/toolrc is a
        // symbolic link to it. After the write the link must still be a link, and the new text
        // must land in the target.
        const QString kept = dir.filePath(QStringLiteral("dotfiles/toolrc"));
        QVERIFY(writeFile(kept, "# kept\n[G]\nk=old\n"));
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
        const QString link = dir.filePath(QStringLiteral("config/toolrc"));
        QDir().mkpath(QFileInfo(link).absolutePath());
        QVERIFY(QFile::link(kept, link));
        QCOMPARE(IniKeyEdit::write(link, "G", "k", "new"), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(kept), QByteArray("# kept\n[G]\nk=new\n"));
        // Owner, group and others as they were (Qt adds the running user's own).
        QCOMPARE(QFile::permissions(kept) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

        // A folder standing where the file should be must produce a message, not an empty string.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dir.rc"))));
        QVERIFY(
            !IniKeyEdit::write(dir.filePath(QStringLiteral("dir.rc")), "G", "k", "v").isEmpty());
    }

    void spectacleUrl() {
        QCOMPARE(SpectacleFolder::urlOf(kKorean), kKoreanUrl);
        QCOMPARE(SpectacleFolder::urlOf(QStringLiteral("/srv/shots")),
                 QByteArray("file:///srv/shots"));
    }

    // Each generation's keys, by KDE's writer and without it.
    void spectacleGenerations_data() {
        QTest::addColumn<bool>("withWriter");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QList<QByteArray>>("written");  // "Group/key"
        QTest::addColumn<QList<QByteArray>>("untouched");
        // Two key layouts. With no file, all four keys are written. A file in one layout gets only
        // that layout's keys, and the other layout's keys must read as before, which means they
        // are not added.
        const QList<QByteArray> current = {"ImageSave/imageSaveLocation",
                                           "VideoSave/videoSaveLocation"};
        const QList<QByteArray> before = {"Save/defaultSaveLocation",
                                          "Save/defaultVideoSaveLocation"};
        // Every row runs twice: once through kwriteconfig5, and once with noTools so the program
        // rewrites the file.
        for (const bool writer : {true, false}) {
            const char* how = writer ? "kwriteconfig5: " : "rewritten: ";
            QTest::addRow("%sno file", how)
                << writer << QByteArray() << current + before << QList<QByteArray>();
            QTest::addRow("%s22.12", how)
                << writer
                << QByteArray(
                       "[General]\nlaunchAction=UseLastUsedCapturemode\n\n[Save]\n"
                       "defaultSaveLocation=file:///home/a/Pictures\n"
                       "saveFilenameFormat=Screenshot_%Y%M%D\n")
                << before << current;
            QTest::addRow("%s24.02", how)
                << writer
                << QByteArray(
                       "[General]\nlaunchAction=UseLastUsedCapturemode\n\n[ImageSave]\n"
                       "imageSaveLocation=file:///home/a/Pictures/Screenshots\n"
                       "imageFilenameTemplate=Screenshot_<yyyy><MM><dd>\n")
                << current << before;
        }
    }
    void spectacleGenerations() {
        QFETCH(bool, withWriter);
        QFETCH(QByteArray, before);
        QFETCH(QList<QByteArray>, written);
        QFETCH(QList<QByteArray>, untouched);
        if (withWriter)
            QVERIFY2(!kwriteconfig().isEmpty(), "kwriteconfig5 (libkf5config-bin) is needed");
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        // Writer rows pass an empty tool list and rewrite rows pass the empty folder, so the same
        // expectations are checked down both paths.
        SpectacleFolder spectacle(config, QStringLiteral("KDE"),
                                  withWriter ? QStringList() : noTools(dir));
        // An existing configuration file alone makes present() true, even when no tool can be
        // found.
        if (!before.isEmpty()) {
            QVERIFY(writeFile(spectacle.configPath(), before));
            QVERIFY(spectacle.present());
        }
        QCOMPARE(spectacle.setSaveFolder(kKorean), QString());
        const QByteArray after = fileBytes(spectacle.configPath());
        for (const QByteArray& entry : written) {
            const QList<QByteArray> gk = entry.split('/');
            QCOMPARE(IniKeyEdit::value(after, gk[0], gk[1]), kKoreanUrl);
        }
        for (const QByteArray& entry : untouched) {
            const QList<QByteArray> gk = entry.split('/');
            QCOMPARE(IniKeyEdit::value(after, gk[0], gk[1]),
                     IniKeyEdit::value(before, gk[0], gk[1]));
        }
        // The other keys stay, and without KDE's writer every other byte too.
        QCOMPARE(IniKeyEdit::value(after, "General", "launchAction"),
                 IniKeyEdit::value(before, "General", "launchAction"));
        // Only the rewrite path is held to exact bytes. The expected bytes come from applying
        // withValue to the original for each written key in turn. Output from kwriteconfig5 is
        // checked key by key only.
        if (!withWriter) {
            QByteArray expected = before;
            for (const QByteArray& entry : written) {
                const QList<QByteArray> gk = entry.split('/');
                expected = IniKeyEdit::withValue(expected, gk[0], gk[1], kKoreanUrl);
            }
            QCOMPARE(after, expected);
        }
    }

    // The desktop value is a colon-separated list, and KDE anywhere in it makes Spectacle the
    // desktop's own tool ("X-Generic:KDE" counts). An empty value counts as none.
    void spectacleIsKdesOwn_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("own");
        QTest::newRow("KDE") << "KDE" << true;
        QTest::newRow("listed second") << "X-Generic:KDE" << true;
        QTest::newRow("GNOME") << "ubuntu:GNOME" << false;
        QTest::newRow("none") << "" << false;
    }
    void spectacleIsKdesOwn() {
        QFETCH(QString, desktop);
        QFETCH(bool, own);
        QTemporaryDir dir;
        QCOMPARE(SpectacleFolder(dir.path(), desktop).isDesktopTool(), own);
        // Neither installed nor configured: not offered.
        QVERIFY(!SpectacleFolder(dir.path(), desktop, noTools(dir)).present());
    }

    // What Qt's own settings reader (Flameshot's) makes of the written value.
    void flameshotValue_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("Korean and blanks") << kKorean;
        QTest::newRow("hex digits after an escape") << QStringLiteral("/home/a/사진1a/é0F");
        QTest::newRow("list and key signs") << QStringLiteral("/home/a/a,b;c=d");
        QTest::newRow("quotes and backslashes") << QStringLiteral("/home/a/\"x\"\\y");
        QTest::newRow("blank at the end") << QStringLiteral("/home/a/shots ");
        QTest::newRow("at sign first") << QStringLiteral("@home");
    }
    void flameshotValue() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // With no tools found and no file yet, Flameshot is not offered. Writing its configuration
        // file makes it present.
        FlameshotFolder flameshot(dir.path(), noTools(dir));
        QVERIFY(!flameshot.present());
        // The other keys and the [Shortcuts] group are written so the check can show they survive
        // the rewrite.
        QVERIFY(writeFile(flameshot.configPath(),
                          "[General]\ncontrastOpacity=188\n"
                          "filenamePattern=%F_%H-%M\n\n[Shortcuts]\nTYPE_COPY=Ctrl+C\n"));
        QVERIFY(flameshot.present());
        QCOMPARE(flameshot.setSaveFolder(folder), QString());
        const QByteArray after = fileBytes(flameshot.configPath());
        // Qt 5 reads bytes outside ASCII as Latin-1: only escapes survive it.
        for (const char c : after) QVERIFY(uchar(c) < 0x80);
        // QSettings maps [General] keys to top-level names, which is why savePath and
        // filenamePattern are read without a group prefix.
        QSettings read(flameshot.configPath(), QSettings::IniFormat);
        QCOMPARE(read.value(QStringLiteral("savePath")).toString(), folder);
        QCOMPARE(read.value(QStringLiteral("filenamePattern")).toString(),
                 QStringLiteral("%F_%H-%M"));
        QCOMPARE(read.value(QStringLiteral("Shortcuts/TYPE_COPY")).toString(),
                 QStringLiteral("Ctrl+C"));
    }

    // A configuration the user may not write: said so, and kept as it was.
    void readOnlyFileKept() {
        // Every check below is skipped when reranAsNobody() returns true.
        if (reranAsNobody()) return;
        QTemporaryDir dir;
        // texts[0] is used for both Spectacle objects and texts[1] for Flameshot, matching the key
        // each tool edits.
        const QList<QByteArray> texts = {"# mine\n[Save]\ndefaultSaveLocation=file:///old\n",
                                         "[General]\nsavePath=/old\n"};
        // Each tool gets its own subfolder, so the listing check later sees only that tool's file.
        SpectacleFolder withWriter(dir.filePath(QStringLiteral("a")), {});
        SpectacleFolder rewritten(dir.filePath(QStringLiteral("b")), {}, noTools(dir));
        FlameshotFolder flameshot(dir.filePath(QStringLiteral("c")), noTools(dir));
        const QList<std::pair<SteerableTool*, QString>> tools = {
            {&withWriter, withWriter.configPath()},
            {&rewritten, rewritten.configPath()},
            {&flameshot, flameshot.configPath()}};
        for (const auto& [tool, path] : tools) {
            const QByteArray before = tool == &flameshot ? texts[1] : texts[0];
            QVERIFY(writeFile(path, before));
            // The owner and others may read but nobody may write, so setSaveFolder must fail on
            // both the writer path and the rewrite path.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
            const QString problem = tool->setSaveFolder(QStringLiteral("/srv/new"));
            QVERIFY2(!problem.isEmpty(), qPrintable(tool->name() + " said nothing"));
            QCOMPARE(fileBytes(path), before);
            // The listing includes hidden files, so any temporary or leftover file written next to
            // the configuration would make this fail.
            QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QFileInfo(path).fileName()});
        }
    }
};

// No GUI is needed, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TstToolSteering)
#include "tst_tool_steering.moc"

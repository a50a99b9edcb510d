// The file actions on real files: the freedesktop trash and putting back,
// the clipboard's forms, and reveal's fallback.
#include <unistd.h>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/library/selection.h"
#include "platform/linux/freedesktop/linux_workspace.h"
#include "support/file_bytes.h"
#include "support/library_fixture.h"
#include "support/shot_files.h"
#include "ui/files/file_actions.h"

namespace {

// A folder of shots with a library over it and a trash of its own.
struct Env : LibraryFixture {
    // Lies under the fixture's home; XDG_DATA_HOME points here, so the freedesktop home trash is
    // data/Trash.
    QString data = home + QStringLiteral("/data");
    // The selection FileActions works on; trashing must empty it.
    Selection sel;
    // The real Linux workspace, installed as FileActions' workspace for as long as this object
    // lives.
    LinuxWorkspace workspace;
    std::unique_ptr<FileActions> actions;

    // XDG_DATA_HOME is set after workspace is built, so the trash location has to be looked up
    // when trashing, not when the workspace is made.
    Env() {
        // The data folder is left missing on purpose: the trash must make it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        FileActions::setWorkspace(&workspace);
        // Made after setWorkspace() so it works through this workspace.
        actions = std::make_unique<FileActions>(library, sel);
    }
    // Clears the static pointer in the destructor body, which runs before workspace is destroyed.
    ~Env() { FileActions::setWorkspace(nullptr); }

    // The home trash keeps moved files under files/ and one .trashinfo per file under info/.
    QString trash() const { return data + QStringLiteral("/Trash"); }
};

}  // namespace

class TestFileActions : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Names with a space, Hangul, '#', '%' and a newline test how Path= is encoded and that each
    // file arrives under its own name.
    void trashWritesInfoClearsSelectionAndUndoPutsBack() {
        Env env;
        const QStringList names{QStringLiteral("a b.png"), QStringLiteral("스크린샷 #1.png"),
                                QStringLiteral("100%.mp4"), QStringLiteral("두\n줄.png")};
        for (const QString& n : names) QVERIFY(env.writePicture(n, Qt::blue));
        QVERIFY(env.rescanned(names.size()));
        QList<QUrl> urls;
        for (const QString& n : names) urls << env.url(n);
        env.sel.setUrls(QSet<QUrl>(urls.begin(), urls.end()));
        // Taken before trashing, for the check below that no trash folder appears here.
        const QString cwd = QDir::currentPath();

        env.actions->trash(urls);
        QVERIFY(env.sel.urls().isEmpty());
        QVERIFY(env.listed(0));
        for (const QString& n : names) {
            QVERIFY(!QFile::exists(env.path(n)));
            QVERIFY(QFile::exists(env.trash() + QStringLiteral("/files/") + n));
            // Path= holds the original path percent-encoded with '/' left bare, e.g. 100%.mp4 is
            // written as 100%25.mp4.
            const QByteArray info = fileBytes(env.trash() + QStringLiteral("/info/") + n +
                                              QStringLiteral(".trashinfo"));
            QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(env.path(n), "/")),
                     info.constData());
            QVERIFY(info.contains("DeletionDate="));
        }
        // Qt 6.4 would have made a trash in the current directory.
        QVERIFY(!QFile::exists(cwd + QStringLiteral("/files")));

        // One trash gives one undo; after it nothing is left to undo.
        QVERIFY(env.actions->canUndo());
        env.actions->undoTrash();
        QVERIFY(!env.actions->canUndo());
        for (const QString& n : names) {
            QVERIFY(QFile::exists(env.path(n)));
            QVERIFY(!QFile::exists(env.trash() + QStringLiteral("/info/") + n +
                                   QStringLiteral(".trashinfo")));
        }
        QVERIFY(env.listed(names.size()));
    }

    // While the red shot is in the trash, new files take shot.png and shot (2).png, so undo must
    // put it back as shot (3).png and leave both untouched.
    void undoNeverOverwritesANewFile() {
        Env env;
        QVERIFY(env.writePicture(QStringLiteral("shot.png"), Qt::red));
        env.actions->trash({env.url(QStringLiteral("shot.png"))});
        QVERIFY(!QFile::exists(env.path(QStringLiteral("shot.png"))));
        QVERIFY(ShotFiles::write(env.path(QStringLiteral("shot.png")), "newer"));
        QVERIFY(ShotFiles::write(env.path(QStringLiteral("shot (2).png")), "also taken"));

        env.actions->undoTrash();
        QCOMPARE(fileBytes(env.path(QStringLiteral("shot.png"))), QByteArray("newer"));
        QCOMPARE(fileBytes(env.path(QStringLiteral("shot (2).png"))), QByteArray("also taken"));
        QCOMPARE(QImage(env.path(QStringLiteral("shot (3).png"))).pixelColor(0, 0),
                 QColor(Qt::red));
    }

    // A url whose file never existed goes in with a real one; trashing still moves the real file
    // and clears the selection, and undo brings back only that one.
    void vanishedFilesAreSkipped() {
        Env env;
        QVERIFY(env.writePicture(QStringLiteral("here.png"), Qt::blue));
        env.sel.setUrls({env.url(QStringLiteral("gone.png"))});
        env.actions->trash(
            {env.url(QStringLiteral("gone.png")), env.url(QStringLiteral("here.png"))});
        QVERIFY(env.sel.urls().isEmpty());
        QVERIFY(!QFile::exists(env.path(QStringLiteral("here.png"))));
        env.actions->undoTrash();
        QVERIFY(QFile::exists(env.path(QStringLiteral("here.png"))));
        QVERIFY(!QFile::exists(env.path(QStringLiteral("gone.png"))));
    }

    // Needs /dev/shm to be a mount root on a device other than the temp folder's; otherwise the
    // test is skipped.
    void otherFileSystemUsesItsOwnTrash() {
        const QString shm = QStringLiteral("/dev/shm");
        if (QStorageInfo(shm).rootPath() != shm ||
            QStorageInfo(shm).device() == QStorageInfo(QDir::tempPath()).device())
            QSKIP("no second file system at /dev/shm");
        Env env;
        QTemporaryDir there(shm + QStringLiteral("/zz-trash-XXXXXX"));
        const QString file = there.filePath(QStringLiteral("far away.png"));
        QVERIFY(ShotFiles::writePicture(file, Qt::blue));
        // Calls the workspace directly; each returned entry records where the file went and its
        // info file.
        const auto gone = env.workspace.trash({QUrl::fromLocalFile(file)});
        QCOMPARE(gone.size(), 1);
        // A file off the home file system goes to the top-directory trash .Trash-<uid> at that
        // mount's root.
        const QString topTrash = shm + QStringLiteral("/.Trash-%1").arg(::getuid());
        QVERIFY2(gone.at(0).inTrash.startsWith(topTrash + QStringLiteral("/files/")),
                 qPrintable(gone.at(0).inTrash));
        QVERIFY(QFile::exists(gone.at(0).info));
        QVERIFY(!QFile::exists(file));
        // restore() answers the original paths it put back.
        QCOMPARE(env.workspace.restore(gone), QStringList{file});
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(gone.at(0).info));
    }

    // image says whether the clipboard also carries the picture itself: only for a single file
    // that really is a picture.
    void clipboardForms_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("image");
        QTest::newRow("one picture") << QStringList{"a.png"} << true;
        QTest::newRow("one movie") << QStringList{"a.mp4"} << false;
        QTest::newRow("a picture name that is no picture") << QStringList{"fake.png"} << false;
        QTest::newRow("several pictures") << QStringList{"a.png", "b c.png"} << false;
    }

    void clipboardForms() {
        QFETCH(QStringList, names);
        QFETCH(bool, image);
        Env env;
        QList<QUrl> urls;
        QStringList paths;
        for (const QString& n : names) {
            // Only these two names get real pictures; the rest are written as plain text.
            if (n == QStringLiteral("a.png") || n == QStringLiteral("b c.png"))
                QVERIFY(env.writePicture(n, Qt::blue));
            else
                QVERIFY(ShotFiles::write(env.path(n), "not a picture"));
            urls << env.url(n);
            paths << env.path(n);
        }
        // The caller owns the returned QMimeData.
        std::unique_ptr<QMimeData> data(FileActions::clipboardData(urls));
        QCOMPARE(data->hasImage(), image);
        if (image) QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(40, 30));
        QCOMPARE(data->urls(), urls);
        // The GNOME form is "copy" followed by one encoded url per line, with no trailing newline.
        QByteArray gnome = "copy";
        for (const QUrl& u : urls) gnome += '\n' + u.toEncoded();
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")), gnome);
        // The text form lists the local paths one per line.
        QCOMPARE(data->text(), paths.join(u'\n'));
        // The picture comes first, as image editors look for it first.
        if (image)
            QVERIFY(data->formats().indexOf(QStringLiteral("application/x-qt-image")) <
                    data->formats().indexOf(QStringLiteral("text/uri-list")));
    }

    void revealFallsBackToTheFolder() {
        // No session bus here: the folder is opened instead, through xdg-open.
        Env env;
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("log"));
        const QString tool = bin.filePath(QStringLiteral("xdg-open"));
        // A fake xdg-open that appends each of its arguments to log, one per line.
        QVERIFY(ShotFiles::write(
            tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(log) + "'\n"));
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // The fake's folder goes first in PATH so it is found before any real xdg-open.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // Without a session bus address, reveal has no file manager to ask and falls back to
        // opening the folder.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY(env.writePicture(QStringLiteral("a.png"), Qt::blue));
        env.actions->reveal({env.url(QStringLiteral("a.png"))});
        env.actions->open({env.url(QStringLiteral("a.png"))});
        qputenv("PATH", path);
        if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        // Two logged lines plus the empty piece after the last newline make 3.
        QTRY_COMPARE(fileBytes(log).split('\n').size(), 3);
        QStringList got = QString::fromUtf8(fileBytes(log)).trimmed().split(u'\n');
        // Sorted, as the two launches may write in either order.
        got.sort();
        // reveal opened the folder and open() the picture itself.
        QCOMPARE(got, (QStringList{env.folder, env.path(QStringLiteral("a.png"))}));
    }
};

QTEST_MAIN(TestFileActions)
#include "tst_file_actions.moc"

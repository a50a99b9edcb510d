// Unpacking and verifying update bundles on Linux: archives made by the release
// tooling and by hand, signatures by minisign, bundles tampered with after signing.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/linux/update/linux_update_installer.h"
#include "platform/linux/update/zip_extract.h"
#include "support/update_bundles.h"

using namespace UpdateBundles;

namespace {
// Each value names one change made to a bundle after it is signed in verify(). Unsigned skips
// signing and OtherKey signs with the second key; every value except None must be refused.
enum class Tamper {
    None,
    ExtraFile,
    ChangedByte,
    ChangedMode,
    RemovedFile,
    Link,
    Fifo,
    EditedManifest,
    EditedComment,
    OtherKey,
    Unsigned
};

// Append mode creates the file if it is missing, so append(path, "") makes an empty file. A
// failing QVERIFY here returns only from this helper; the failure stays recorded against the test
// row.
void append(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(data);
}
}  // namespace

// QFETCH and addColumn can only carry types registered here, so the Tamper and entry-list columns
// need these declarations.
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(QList<UpdateBundles::ZipEntry>)

class TstLinuxUpdateInstaller : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Key path returned by makeKey; the installer and makeBundle are given this path with ".pub"
    // appended.
    QString ours_;
    // A second key, never given to the installer: bundles it signs must be refused, yet team()
    // must still report its id.
    QString theirs_;
    // Bumped by each fresh() call, so every call gets its own numbered parent folder and data rows
    // never share a bundle.
    int serial_ = 0;

    // Makes a new parent folder and returns a path inside it without creating that path; e.g. the
    // third call returns dir_/3/zivozorid.
    QString fresh(const QString& name = QStringLiteral("zivozorid")) {
        const QString parent = dir_.filePath(QString::number(++serial_));
        QDir().mkpath(parent);
        return parent + u'/' + name;
    }

  private Q_SLOTS:
    // Both keys are made once and shared by every test. A failed check inside a helper returns
    // only from that helper, so the final check stops the run here rather than letting later tests
    // use half-made keys.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        ours_ = makeKey(dir_.path(), QStringLiteral("ours"));
        theirs_ = makeKey(dir_.path(), QStringLiteral("theirs"));
        QVERIFY(!QTest::currentTestFailed());
    }

    // Only the untouched, signed bundle is accepted; each other row covers one way a bundle can
    // change after signing.
    void verify_data() {
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as signed") << Tamper::None << true;
        QTest::newRow("extra file") << Tamper::ExtraFile << false;
        QTest::newRow("changed byte") << Tamper::ChangedByte << false;
        QTest::newRow("changed mode") << Tamper::ChangedMode << false;
        QTest::newRow("removed file") << Tamper::RemovedFile << false;
        QTest::newRow("link added") << Tamper::Link << false;
        QTest::newRow("fifo added") << Tamper::Fifo << false;
        QTest::newRow("manifest edited") << Tamper::EditedManifest << false;
        QTest::newRow("trusted comment edited") << Tamper::EditedComment << false;
        QTest::newRow("signed by another key") << Tamper::OtherKey << false;
        QTest::newRow("unsigned") << Tamper::Unsigned << false;
    }
    // The order matters: build, sign unless the row is Unsigned, then tamper, so the signature
    // covers the bundle as built and each change comes after it.
    void verify() {
        QFETCH(Tamper, tamper);
        QFETCH(bool, accepted);
        const QString bundle = fresh();
        makeBundle(bundle, 2, ours_ + QStringLiteral(".pub"));
        // For OtherKey the bundle is signed with theirs_, but the installer below only holds the
        // public key of ours_.
        if (tamper != Tamper::Unsigned) sign(bundle, tamper == Tamper::OtherKey ? theirs_ : ours_);
        QVERIFY(!QTest::currentTestFailed());
        const QString manifest = bundle + QStringLiteral("/share/zivozorid/manifest");
        switch (tamper) {
            case Tamper::ExtraFile:
                // Adds a file that the signed manifest does not list.
                append(bundle + QStringLiteral("/bin/helper"), "#!/bin/sh\n");
                break;
            case Tamper::ChangedByte: {
                QFile file(bundle + QStringLiteral("/bin/zivozorid"));
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Overwrites the second-to-last byte of the program in place, so the file keeps
                // its size and mode and only its contents differ.
                file.seek(file.size() - 2);
                file.write("9");
                break;
            }
            case Tamper::ChangedMode:
                // Adds the world-write bit while leaving the contents alone, so a refusal shows
                // that file modes are checked as well as bytes.
                QFile::setPermissions(
                    bundle + QStringLiteral("/bin/zivozorid"),
                    QFile::permissions(bundle + QStringLiteral("/bin/zivozorid")) |
                        QFileDevice::WriteOther);
                break;
            case Tamper::RemovedFile:
                // Deletes a listed file whose name contains a space.
                QVERIFY(QFile::remove(bundle + QStringLiteral("/share/doc/zivozorid/read me.txt")));
                break;
            case Tamper::Link:
                // Adds a symlink pointing outside the bundle.
                QVERIFY(
                    QFile::link(QStringLiteral("/etc/passwd"), bundle + QStringLiteral("/bin/p")));
                break;
            case Tamper::Fifo:
                // Adds a named pipe at bin/f; mkfifo returns 0 on success.
                QCOMPARE(::mkfifo(QFile::encodeName(bundle + QStringLiteral("/bin/f")).constData(),
                                  0644),
                         0);
                break;
            case Tamper::EditedManifest:
                // Adds a manifest line for bin/helper and creates that file, so the tree and the
                // manifest change together after signing and only the signature can show the edit.
                append(manifest,
                       "644 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 "
                       "bin/helper\n");
                append(bundle + QStringLiteral("/bin/helper"), "");
                break;
            case Tamper::EditedComment: {
                QFile file(manifest + QStringLiteral(".minisig"));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QByteArray text = file.readAll();
                file.close();
                // Inserts an x at the start of the trusted comment in the .minisig file;
                // minisign's global signature covers the trusted comment, so the edit must make
                // verification fail.
                text.replace("trusted comment: ", "trusted comment: x");
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(text);
                break;
            }
            default:
                break;
        }
        // The installer trusts only the public key of ours_.
        LinuxUpdateInstaller installer(ours_ + QStringLiteral(".pub"));
        QCOMPARE(installer.verify(bundle), accepted);
    }

    // The same signed bundle passes with the key and fails when the key file does not exist, so a
    // missing key leads to refusal rather than to skipping the check.
    void programWithoutKeyAcceptsNothing() {
        const QString bundle = fresh();
        makeBundle(bundle, 2, ours_ + QStringLiteral(".pub"));
        sign(bundle, ours_);
        QVERIFY(LinuxUpdateInstaller(ours_ + QStringLiteral(".pub")).verify(bundle));
        QVERIFY(!LinuxUpdateInstaller(dir_.filePath(QStringLiteral("missing.pub"))).verify(bundle));
    }

    // team() reports whichever key signed the bundle, even one the installer does not trust, and
    // nullopt for an unsigned bundle.
    void teamIsTheSignersKeyId() {
        const QString a = fresh(), b = fresh(), none = fresh();
        makeBundle(a, 1);
        makeBundle(b, 1);
        makeBundle(none, 1);
        sign(a, ours_);
        sign(b, theirs_);
        LinuxUpdateInstaller installer(ours_ + QStringLiteral(".pub"));
        QCOMPARE(installer.team(a), std::optional(keyId(ours_)));
        QCOMPARE(installer.team(b), std::optional(keyId(theirs_)));
        QVERIFY(installer.team(a) != installer.team(b));
        QCOMPARE(installer.team(none), std::nullopt);
    }

    // A release's zip, unpacked, verifies: the zip keeps the modes the manifest lists.
    void releaseZipRoundTrip() {
        // The bundle's folder name contains a space, so it must survive zipping and unpacking.
        const QString bundle = fresh(QStringLiteral("zivozorid app"));
        makeBundle(bundle, 3, ours_ + QStringLiteral(".pub"));
        sign(bundle, ours_);
        const QString zipPath = dir_.filePath(QStringLiteral("release.zip"));
        // Zips the folder "zivozorid app" from the bundle's parent folder into release.zip.
        zip(QFileInfo(bundle).absolutePath(), QStringLiteral("zivozorid app"), zipPath);
        const QString work = fresh(QStringLiteral("work"));
        QDir().mkpath(work);
        QVERIFY(!QTest::currentTestFailed());
        LinuxUpdateInstaller installer(ours_ + QStringLiteral(".pub"));
        // Unpacks and then verifies; the executable check shows that the zip kept the program's
        // mode bits.
        QVERIFY(installer.unpack(zipPath, work));
        QVERIFY(installer.verify(work + QStringLiteral("/zivozorid app")));
        QVERIFY(QFileInfo(work + QStringLiteral("/zivozorid app/bin/zivozorid")).isExecutable());
    }

    // Each row is an archive that tries to write outside the work folder or to place a link inside
    // it. escape is the path that must not appear afterwards. @ABS@ stands for an absolute path
    // that is only known once the test runs.
    void hostileArchives_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QString>("escape");  // relative to the work folder
        QTest::newRow("dot-dot") << QList<ZipEntry>{{ZipEntry::File, "zz/a", "a"},
                                                    {ZipEntry::File, "zz/../../outside/evil", "x"}}
                                 << "../outside/evil";
        QTest::newRow("absolute") << QList<ZipEntry>{{ZipEntry::File, "@ABS@/evil", "x"}}
                                  << "../outside/evil";
        QTest::newRow("link out, then through it")
            << QList<ZipEntry>{{ZipEntry::Link, "zz/out", "../../outside"},
                               {ZipEntry::File, "zz/out/evil", "x"}}
            << "../outside/evil";
        QTest::newRow("link in the bundle")
            << QList<ZipEntry>{{ZipEntry::Link, "zz/bin", "/usr/bin"}} << "zz/bin";
    }
    void hostileArchives() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QString, escape);
        const QString base = fresh(QStringLiteral("case"));
        const QString work = base + QStringLiteral("/work");
        QDir().mkpath(work);
        QDir().mkpath(base + QStringLiteral("/outside"));
        // Swaps @ABS@ for the absolute path of this case's outside folder, so the "absolute" row
        // writes to the same place the dot-dot row aims at.
        for (ZipEntry& e : entries)
            e.name.replace("@ABS@", QFile::encodeName(base + QStringLiteral("/outside")));
        const QString zipPath = base + QStringLiteral("/u.zip");
        writeZip(zipPath, entries);
        // Extraction must fail as a whole.
        QVERIFY(!extractZip(zipPath, work));
        // Both checks are needed: exists() follows links and is false for a dangling one, so a
        // left-behind link that points nowhere is caught only by isSymLink().
        QVERIFY2(!QFileInfo(work + u'/' + escape).exists() &&
                     !QFileInfo(work + u'/' + escape).isSymLink(),
                 qPrintable(escape));
    }

    // An explicit folder entry followed by a file whose folder name has a space must extract with
    // its contents intact.
    void plainArchiveUnpacks() {
        const QString work = fresh(QStringLiteral("work"));
        QDir().mkpath(work);
        const QString zipPath = work + QStringLiteral("/u.zip");
        writeZip(zipPath, {{ZipEntry::Folder, "zz/", {}}, {ZipEntry::File, "zz/a b/c", "data"}});
        QVERIFY(extractZip(zipPath, work));
        QFile file(work + QStringLiteral("/zz/a b/c"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("data"));
    }

    // 100000 bytes are written and the archive is then cut in half; a zip keeps its central
    // directory at the end of the file, so the cut archive lacks it and must be refused.
    void brokenArchiveIsRefused() {
        const QString work = fresh(QStringLiteral("work"));
        QDir().mkpath(work);
        const QString zipPath = work + QStringLiteral("/u.zip");
        writeZip(zipPath, {{ZipEntry::File, "zz/a", QByteArray(100000, 'a')}});
        QFile file(zipPath);
        QVERIFY(file.resize(file.size() / 2));
        QVERIFY(!extractZip(zipPath, work));
    }
};

QTEST_GUILESS_MAIN(TstLinuxUpdateInstaller)
#include "tst_linux_update_installer.moc"

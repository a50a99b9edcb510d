/*
 * Builds fixtures for update tests: minisign key pairs, a small bundle tree, its signature through
 * the project's sign-bundle script, and zip archives. The zips are made either with the zip tool
 * or directly with libarchive. A typical test calls makeKey(), then makeBundle() with the .pub
 * path so the bundle trusts that key, then sign() with the secret key, then zip(). writeZip()
 * stands apart: it writes the given entries as they are, with no files on disk behind them.
 */
#include "support/update_bundles.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "support/run_tool.h"

namespace {
// Parent folders are made first. If the open fails, QVERIFY2 fails the test and returns from this
// helper before anything is written. Permissions are set after closing, so a mode without write
// never blocks the write.
void writeFile(const QString& path, const QByteArray& data, QFileDevice::Permissions perms) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(data);
    file.close();
    file.setPermissions(perms);
}

// Read and write for the owner, read for group and others, which is 0644.
const auto kReadable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther;
// kReadable plus execute for everyone, which is 0755.
const auto kRunnable =
    kReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
}  // namespace

QString UpdateBundles::makeKey(const QString& dir, const QString& name) {
    // The secret key lies at dir/name and the public key at dir/name.pub.
    const QString key = dir + u'/' + name;
    // -G generates a pair, -W stores it without a password, and -f overwrites an existing pair.
    runTool(QStringLiteral("minisign"),
            {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"),
             key + QStringLiteral(".pub"), QStringLiteral("-s"), key});
    return key;
}

QString UpdateBundles::keyId(const QString& secretKey) {
    QFile file(secretKey + QStringLiteral(".pub"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // "untrusted comment: minisign public key 123456789ABCDEF": minisign drops
    // leading zeros there, the key id itself has 16 digits.
    return QString::fromLatin1(file.readLine().trimmed().split(' ').last())
        .rightJustified(16, u'0');
}

void UpdateBundles::makeBundle(const QString& bundle, int build, const QString& publicKey) {
    // The script echoes its build number, so running the installed program shows which bundle it
    // came from.
    writeFile(bundle + QStringLiteral("/bin/zivozorid"),
              "#!/bin/sh\necho build " + QByteArray::number(build) + "\n", kRunnable);
    // The version and build both derive from `build`. For example, build 7 writes {"version":
    // "1.7", "build": "7"}.
    writeFile(bundle + QStringLiteral("/share/zivozorid/info.json"),
              "{\"version\": \"1." + QByteArray::number(build) + "\", \"build\": \"" +
                  QByteArray::number(build) + "\"}\n",
              kReadable);
    writeFile(bundle + QStringLiteral("/share/doc/zivozorid/read me.txt"), "hello\n", kReadable);
    if (!publicKey.isEmpty()) {
        QFile key(publicKey);
        // An unreadable key file fails the test here, before anything is copied.
        QVERIFY(key.open(QIODevice::ReadOnly));
        writeFile(bundle + QStringLiteral("/share/zivozorid/update.pub"), key.readAll(), kReadable);
    }
}

void UpdateBundles::sign(const QString& bundle, const QString& secretKey) {
    // The script path comes from ZZ_SOURCE_DIR, so that variable must be set in the test
    // environment.
    runTool(qEnvironmentVariable("ZZ_SOURCE_DIR") + QStringLiteral("/scripts/sign-bundle"),
            {bundle, secretKey});
}

void UpdateBundles::zip(const QString& parent, const QString& name, const QString& zipPath) {
    QProcess process;
    // Running from `parent` makes the archive's paths start at `name` rather than at an absolute
    // folder.
    process.setWorkingDirectory(parent);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -q keeps it quiet, -r recurses into the folder, and -X leaves out extra file attributes.
    process.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                          QStringLiteral("-X"), zipPath, name});
    // Waits up to 60 s. A timeout or a nonzero exit fails the test with the tool's output.
    QVERIFY2(process.waitForFinished(60000) && process.exitCode() == 0,
             qPrintable(process.readAll()));
}

void UpdateBundles::writeZip(const QString& zipPath, const QList<ZipEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    QVERIFY(archive_write_open_filename(a, QFile::encodeName(zipPath).constData()) == ARCHIVE_OK);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        // Folders and links carry no body; only File entries get a size and data written after the
        // header.
        if (e.kind == ZipEntry::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.kind == ZipEntry::Link) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            // For a link, `data` holds its target path, not its content.
            archive_entry_set_symlink(entry, e.data.constData());
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size goes into the header written next.
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(a, entry);
        if (e.kind == ZipEntry::File)
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        // Each entry is freed once its header and data are written.
        archive_entry_free(entry);
    }
    // Closing finishes the archive, and freeing then releases the writer.
    archive_write_close(a);
    archive_write_free(a);
}

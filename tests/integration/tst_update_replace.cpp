// The replacement script of each backend, run for real by /bin/sh on bundles whose
// paths hold blanks, quotes, dollars and backquotes: it waits for the program to
// exit, puts the new bundle in place, starts it, and on failure keeps the old one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "core/update/updater.h"
#include "platform/linux/update/linux_update_installer.h"
#include "platform/macos/macos_update_installer.h"
#include "support/file_bytes.h"

namespace {
const QString kHostile = QStringLiteral("a b'c\"d$(touch pwned)`touch pwned2`$HOME;x");

bool writeScript(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray quoted(const QString& path) {
    return "'" + path.toUtf8().replace("'", "'\\''") + "'";
}
}  // namespace

class TstUpdateReplace : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int serial_ = 0;

  private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void replace_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("newExists");
        QTest::newRow("linux") << "linux" << true;
        QTest::newRow("linux, copy fails") << "linux" << false;
        QTest::newRow("macos") << "macos" << true;
        QTest::newRow("macos, copy fails") << "macos" << false;
    }
    void replace() {
        QFETCH(QString, backend);
        QFETCH(bool, newExists);
        const QString root = dir_.filePath(QString::number(++serial_));
        const QString parent = root + u'/' + kHostile;
        const QString installed = parent + QStringLiteral("/zz ") + kHostile;
        const QString offered = root + QStringLiteral("/KWBUpdate-1/") + kHostile;
        const QString marker = root + QStringLiteral("/started");
        // Each program, when started, says which one it is.
        QVERIFY(writeScript(installed + QStringLiteral("/bin/zivozorid"),
                            "echo old >> " + quoted(marker) + "\n"));
        QVERIFY(writeScript(installed + QStringLiteral("/data"), "old data\n"));
        if (newExists) {
            QVERIFY(writeScript(offered + QStringLiteral("/bin/zivozorid"),
                                "echo new >> " + quoted(marker) + "\n"));
            QVERIFY(writeScript(offered + QStringLiteral("/data"), "new data\n"));
        }

        std::unique_ptr<UpdateInstaller> installer;
        if (backend == u"linux") {
            installer = std::make_unique<LinuxUpdateInstaller>(QString());
        } else {
            // Stand-ins for ditto (a plain recursive copy) and open (runs the bundle's program).
            MacUpdateTools tools;
            tools.ditto = root + QStringLiteral("/tools/dit'to");
            tools.open = root + QStringLiteral("/tools/open");
            QVERIFY(writeScript(tools.ditto, "[ $# -eq 2 ] && cp -R -p -- \"$1\" \"$2\"\n"));
            QVERIFY(writeScript(tools.open, "[ $# -eq 1 ] && exec \"$1/bin/zivozorid\"\n"));
            installer = std::make_unique<MacUpdateInstaller>(tools);
        }

        QProcess running;
        running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QVERIFY(Updater::launchReplacement(installer->replacementScript(), running.processId(),
                                           installed, offered));
        // Nothing moves while the program runs.
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(fileBytes(installed + QStringLiteral("/data")),
                 QByteArray("#!/bin/sh\nold data\n"));
        running.kill();
        QVERIFY(running.waitForFinished());

        // The shell creates the marker before echo writes to it: wait for the line itself.
        const QByteArray which = newExists ? "new" : "old";
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(marker), which + "\n", 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QFileInfo(installed).fileName()}, 20000);
        QCOMPARE(fileBytes(marker), which + "\n");
        QCOMPARE(fileBytes(installed + QStringLiteral("/data")), "#!/bin/sh\n" + which + " data\n");
        QVERIFY(QFileInfo(installed + QStringLiteral("/bin/zivozorid")).isExecutable());
        // No part of a path ran as a command.
        for (const QString& where : {QDir::currentPath(), root, parent})
            for (const QString& name : {QStringLiteral("pwned"), QStringLiteral("pwned2")})
                QVERIFY2(!QFile::exists(where + u'/' + name), qPrintable(where));
    }
};

QTEST_GUILESS_MAIN(TstUpdateReplace)
#include "tst_update_replace.moc"

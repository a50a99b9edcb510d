// The macOS update backend's command lines, run against stand-in tools that record
// their arguments, and its reading of codesign's report.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/macos/macos_update_installer.h"

// Each slot points MacUpdateTools at scripts written into dir_, so the installer runs those
// scripts instead of the system tools. runs() then reads back what they were called with. dir_
// lives as long as the test object, so the scripts and the log are shared by every slot.
class TstMacosUpdateInstaller : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A tool that logs its name and arguments, one per line, prints `out` to standard
    // error and exits with `status`.
    QString fakeTool(const QString& name, const QByteArray& out = {}, int status = 0) {
        // Scripts go under bin/ in the temporary folder, and mkpath creates that folder on the
        // first call.
        const QString path = dir_.filePath(QStringLiteral("bin/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // If the script can't be written, the tool path comes back empty, and the test fails at
        // its later comparison rather than here.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        // Each call appends the tool's name and then each argument on its own line. The quoted
        // "$a" keeps an argument with a space, such as "/t/A B.app", on one line. `out` is pasted
        // between single quotes, so it must hold no single quote.
        file.write("#!/bin/sh\n{ echo " + name.toUtf8() +
                   "; for a; do printf '%s\\n' \"$a\"; done; } >> '" + log().toUtf8() +
                   "'\nprintf '%s' '" + out + "' >&2\nexit " + QByteArray::number(status) + "\n");
        file.close();
        // Without the owner's execute bit the installer could not start the script.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    QString log() const { return dir_.filePath(QStringLiteral("log")); }
    // The result is one entry per logged line, and an absent log (no tool ran) gives an empty
    // list. SkipEmptyParts drops the trailing newline's empty part, but it would also drop an
    // empty argument.
    QStringList runs() const {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        // The scripts append to the log, so clearing it before every slot and every data row keeps
        // each comparison to that run's own calls.
        QFile::remove(log());
    }

    void unpackRunsDitto() {
        MacUpdateTools tools;
        tools.ditto = fakeTool(QStringLiteral("ditto"));
        MacUpdateInstaller(tools).unpack(QStringLiteral("/t/KWBUpdate-1/u.zip"),
                                         QStringLiteral("/t/KWBUpdate-1"));
        QCOMPARE(runs(),
                 (QStringList{"ditto", "-x", "-k", "/t/KWBUpdate-1/u.zip", "/t/KWBUpdate-1"}));
    }

    void verifyRunsCodesign_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("verified");
        QTest::newRow("valid") << 0 << true;
        QTest::newRow("invalid") << 1 << false;
    }
    // Both rows print the same complaint to standard error, so only the exit status separates
    // them: 0 gives true and 1 gives false.
    void verifyRunsCodesign() {
        QFETCH(int, status);
        QFETCH(bool, verified);
        MacUpdateTools tools;
        tools.codesign =
            fakeTool(QStringLiteral("codesign"), "a sealed resource is missing", status);
        QCOMPARE(MacUpdateInstaller(tools).verify(QStringLiteral("/t/A B.app")), verified);
        QCOMPARE(runs(), (QStringList{"codesign", "--verify", "--deep", "--strict", "/t/A B.app"}));
    }

    void missingToolVerifiesNothing() {
        MacUpdateTools tools;
        // This path is never created, so the tool can't start; verify() gives false and team()
        // gives nullopt.
        tools.codesign = dir_.filePath(QStringLiteral("bin/absent"));
        MacUpdateInstaller installer(tools);
        QVERIFY(!installer.verify(QStringLiteral("/t/A.app")));
        QCOMPARE(installer.team(QStringLiteral("/t/A.app")), std::nullopt);
    }

    // codesign -dv writes its report to standard error and may fail; the team is read anyway.
    void teamFromCodesignReport() {
        MacUpdateTools tools;
        tools.codesign =
            fakeTool(QStringLiteral("codesign"),
                     "Executable=/t/A.app/Contents/MacOS/A\nTeamIdentifier=AB12CD34EF\n", 1);
        QCOMPARE(MacUpdateInstaller(tools).team(QStringLiteral("/t/A.app")),
                 std::optional(QStringLiteral("AB12CD34EF")));
        QCOMPARE(runs(), (QStringList{"codesign", "-dv", "/t/A.app"}));
    }

    void teamOf_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("team");  // empty: none
        QTest::newRow("present") << "Identifier=x\nTeamIdentifier=ABC\n"
                                 << "ABC";
        QTest::newRow("first line wins") << "TeamIdentifier=ONE\nTeamIdentifier=TWO\n"
                                         << "ONE";
        QTest::newRow("not set") << "TeamIdentifier=not set\nTeamIdentifier=LATER\n"
                                 << "";
        QTest::newRow("empty value") << "TeamIdentifier=\nTeamIdentifier=LATER\n"
                                     << "";
        QTest::newRow("missing") << "Identifier=x\nAuthority=y\n"
                                 << "";
        QTest::newRow("indented is not a match") << " TeamIdentifier=ABC\n"
                                                 << "";
        QTest::newRow("blank lines") << "\n\nTeamIdentifier=Z9\n\n"
                                     << "Z9";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void teamOf() {
        QFETCH(QString, report);
        QFETCH(QString, team);
        // In the rows, only a TeamIdentifier line starting at column 0 counts, and the first such
        // line decides. "not set" or an empty value gives none, even when a later line has a team.
        const std::optional<QString> got = MacUpdateInstaller::teamOf(report);
        // An empty string in the table stands for nullopt, so the value and its presence are
        // checked apart. A returned optional holding "" would fail the second check.
        QCOMPARE(got.value_or(QString()), team);
        QCOMPARE(got.has_value(), !team.isEmpty());
    }

    void scriptUsesTheTools() {
        MacUpdateTools tools;
        // Default tools are expected to be /usr/bin/ditto and /usr/bin/open, quoted. The script
        // copies its third argument onto its second and then opens the second.
        const QString script = MacUpdateInstaller(tools).replacementScript();
        QVERIFY(script.contains(QStringLiteral("'/usr/bin/ditto' \"$3\" \"$2\"")));
        QVERIFY(script.contains(QStringLiteral("'/usr/bin/open' \"$2\"")));
    }
};

QTEST_GUILESS_MAIN(TstMacosUpdateInstaller)
#include "tst_macos_update_installer.moc"

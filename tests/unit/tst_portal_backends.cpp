// Whether the session's own portal backend offers global shortcuts, from the backends'
// description files as xdg-desktop-portal 1.16 reads them.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/portal/portal_backends.h"

namespace {

// The interface to look for. A backend offers it only if its Interfaces entry lists exactly this
// name.
const QString kShortcuts = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");

// As Debian 12's packages install them.
const QByteArray kKde =
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.kde\n"
    "Interfaces=org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.ScreenCast;"
    "org.freedesktop.impl.portal.Settings;org.freedesktop.impl.portal.GlobalShortcuts\n"
    "UseIn=KDE\n";
// The wlr backend does not list the interface.
const QByteArray kWlr =
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.wlr\n"
    "Interfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.ScreenCast;\n"
    "UseIn=wlroots;sway;Wayfire;river;phosh;Hyprland;\n";
// This GNOME backend does not list the interface either.
const QByteArray kGnome =
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome\n"
    "Interfaces=org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.ScreenCast;\n"
    "UseIn=gnome\n";
// A later GNOME's, which has the interface.
const QByteArray kGnome48 =
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome\n"
    "Interfaces=org.freedesktop.impl.portal.ScreenCast;"
    "org.freedesktop.impl.portal.GlobalShortcuts;\n"
    "UseIn=gnome\n";
// The interface named in another group, and a longer name that only starts with it.
const QByteArray kOdd =
    "[other]\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts\n"
    "[portal]\nInterfaces=org.freedesktop.impl.portal.GlobalShortcutsV2\n"
    "UseIn=sway\n";

}  // namespace

class TstPortalBackends : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The desktop names are split on ':' with empty parts dropped. Only a backend whose UseIn
    // names one of the desktops counts, so KDE's backend offering the interface does not help
    // GNOME or sway.
    void desktopOwnOffers_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QList<QByteArray>>("portals");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("offered");
        QTest::newRow("Plasma") << "KDE" << QList{kKde, kWlr} << false << true;
        QTest::newRow("GNOME 43 beside KDE's") << "GNOME" << QList{kKde, kGnome} << false << false;
        QTest::newRow("sway beside KDE's") << "sway" << QList{kKde, kWlr} << false << false;
        // "GNOME" matches UseIn=gnome, so names are compared regardless of case. One of several
        // names is enough.
        QTest::newRow("GNOME 48, several names")
            << "ubuntu:GNOME" << QList{kKde, kGnome48} << false << true;
        // With no desktop name there is no backend of its own, so the answer is false.
        QTest::newRow("no desktop named") << "" << QList{kKde} << false << false;
        // The name in another group and the longer name that only starts with it are both ignored.
        QTest::newRow("only near misses") << "sway" << QList{kOdd} << false << false;
        // With a portals configuration file for the desktop present, the answer is true even
        // though the GNOME backend lacks the interface.
        QTest::newRow("configured frontend") << "GNOME" << QList{kKde, kGnome} << true << true;
    }
    void desktopOwnOffers() {
        QFETCH(QString, desktop);
        QFETCH(QList<QByteArray>, portals);
        QFETCH(bool, config);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString portalDir = dir.filePath(QStringLiteral("portals"));
        const QString configDir = dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(portalDir) && QDir().mkpath(configDir));
        // Writes each description as 0.portal, 1.portal and so on, and checks that every byte was
        // written.
        for (qsizetype i = 0; i < portals.size(); ++i) {
            QFile f(portalDir + QStringLiteral("/%1.portal").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(portals.at(i)) == portals.at(i).size());
        }
        if (config) {
            // The configuration file's name is the lower-cased desktop name followed by
            // "-portals.conf".
            QFile f(configDir + QStringLiteral("/gnome-portals.conf"));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[preferred]\ndefault=gnome\n") > 0);
        }
        // The portal and configuration folders are passed as one-entry search lists.
        QCOMPARE(PortalBackends::desktopOwnOffers(
                     kShortcuts, desktop.split(u':', Qt::SkipEmptyParts), {portalDir}, {configDir}),
                 offered);
    }
};

QTEST_GUILESS_MAIN(TstPortalBackends)
#include "tst_portal_backends.moc"

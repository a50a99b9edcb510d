/*
 * Tests how LinuxScreenshotPrefs names the system screenshot folder: it takes the translation of
 * "Screenshots" from a gettext catalogue under a given locale root and joins it onto a Pictures
 * folder that is either passed in or read from the user's XDG folders. A helper writes a minimal
 * .mo catalogue into a fresh temporary directory for each case. Each case sets LANGUAGE, and the
 * XDG case also sets HOME and XDG_CONFIG_HOME, before building a prefs object. initTestCase
 * records those variables once, and cleanup puts them back after every case, so no case sees
 * another's environment.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <clocale>

#include "platform/linux/freedesktop/linux_screenshot_prefs.h"

namespace {

// Writes a gettext catalogue (.mo) for the domain "gnome-shell" holding one message,
// "Screenshots", under <root>/<language>/LC_MESSAGES.
bool writeCatalogue(const QString& root, const QString& language, const QByteArray& translation) {
    // This is the place gettext looks for the domain "gnome-shell" in that language, below the
    // given root.
    const QString path = root + "/" + language + "/LC_MESSAGES/gnome-shell.mo";
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // Sorted by original, as the reader searches them by bisection.
    const QList<QByteArray> originals = {"", "Screenshots"};
    const QList<QByteArray> translations = {"Content-Type: text/plain; charset=UTF-8\n",
                                            translation};
    const quint32 count = quint32(originals.size());
    // The header is the seven 4-byte words written below, so it takes 28 bytes and the first table
    // begins right after it.
    const quint32 originalTable = 28;
    // Each table entry is a length and an offset, 8 bytes. With two messages the translation table
    // starts at 44 and the strings at 60.
    const quint32 translationTable = originalTable + 8 * count;
    QByteArray head, strings;
    quint32 next = translationTable + 8 * count;
    const auto word = [](QByteArray& out, quint32 value) {
        out.append(reinterpret_cast<const char*>(&value), 4);  // the reader takes either byte order
    };
    // The last header word is the offset where the strings begin, 60 here, taken before the loop
    // advances next.
    for (quint32 value : {0x950412deu, 0u, count, originalTable, translationTable, 0u, next})
        word(head, value);
    QByteArray tables;
    // Entries are written originals first, then translations, and the strings follow in that same
    // order. The empty original gets offset 60, "Screenshots" gets 61, and the Content-Type text
    // gets 73.
    for (const QList<QByteArray>* list : {&originals, &translations}) {
        for (const QByteArray& text : *list) {
            word(tables, quint32(text.size()));
            word(tables, next);
            strings += text + '\0';
            next += quint32(text.size()) + 1;
        }
    }
    QFile file(path);
    // This fails if the file cannot be opened or nothing is written. A false return makes the
    // calling QVERIFY fail.
    return file.open(QIODevice::WriteOnly) && file.write(head + tables + strings) > 0;
}

}  // namespace

class TestLinuxScreenshotPrefs : public QObject {
    Q_OBJECT

    QByteArray savedLanguage_, savedHome_, savedConfig_;

    // A null value stands for a variable that was not set at the start, so it is removed rather
    // than set to an empty string.
    static void setEnv(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

  private Q_SLOTS:
    void initTestCase() {
        // gettext ignores LANGUAGE under the "C" locale; C.UTF-8 is not "C" to it and is
        // built into every glibc this program runs on.
        if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) QSKIP("no C.UTF-8 locale");
        savedLanguage_ = qgetenv("LANGUAGE");
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        // An unset LANGUAGE is kept as a null array, so cleanup unsets it instead of leaving it
        // set but empty.
        if (!qEnvironmentVariableIsSet("LANGUAGE")) savedLanguage_ = QByteArray();
    }
    void cleanup() {
        setEnv("LANGUAGE", savedLanguage_);
        setEnv("HOME", savedHome_);
        setEnv("XDG_CONFIG_HOME", savedConfig_);
    }

    void translatedFolderName_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QByteArray>("translation");
        QTest::addColumn<QString>("name");
        const QByteArray korean = QStringLiteral("스크린샷").toUtf8();
        QTest::newRow("Korean") << QByteArray("ko") << "ko" << korean << "스크린샷";
        // The regional code ko_KR has no catalogue of its own, and the expected result comes from
        // the plain "ko" one.
        QTest::newRow("Korean, by region") << QByteArray("ko_KR") << "ko" << korean << "스크린샷";
        QTest::newRow("Korean second in the list")
            << QByteArray("de:ko") << "ko" << korean << "스크린샷";
        QTest::newRow("other language") << QByteArray("fr") << "ko" << korean << "Screenshots";
        QTest::newRow("no catalogue") << QByteArray("ko") << "" << QByteArray() << "Screenshots";
        // The expected result for translations that hold a slash or are exactly ".." is the
        // untranslated name, so they never lead outside Pictures.
        QTest::newRow("translation with a slash")
            << QByteArray("ko") << "ko" << QByteArray("../../etc") << "Screenshots";
        QTest::newRow("translation is dot dot")
            << QByteArray("ko") << "ko" << QByteArray("..") << "Screenshots";
        QTest::newRow("translation with blanks")
            << QByteArray("de") << "de" << QByteArray("Bildschirmfotos 2") << "Bildschirmfotos 2";
    }
    void translatedFolderName() {
        QFETCH(QByteArray, language);
        QFETCH(QString, catalogue);
        QFETCH(QByteArray, translation);
        QFETCH(QString, name);
        // A folder of its own for every case, which also makes gettext forget earlier answers.
        QTemporaryDir dir;
        const QString locale = dir.filePath("locale");
        QVERIFY(QDir().mkpath(locale));
        if (!catalogue.isEmpty()) QVERIFY(writeCatalogue(locale, catalogue, translation));
        // LANGUAGE is set only after the catalogue exists, and before the prefs object is built.
        qputenv("LANGUAGE", language);

        // The Pictures folder is passed in here, so the XDG files are not involved in this test.
        LinuxScreenshotPrefs prefs(dir.filePath("Pictures"), QFile::encodeName(locale));
        QCOMPARE(prefs.translatedFolderName(), name);
        QCOMPARE(prefs.systemDerivishotFolder(), dir.filePath("Pictures/" + name));
    }

    // Without an explicit folder, Pictures comes from the user's XDG folders.
    void picturesFromXdg_data() {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QString>("pictures");  // below the home folder, or absolute
        QTest::newRow("Korean Pictures")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/사진\"\n") << "사진";
        QTest::newRow("among others") << QByteArray(
                                             "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/바탕화면\"\n"
                                             "XDG_PICTURES_DIR=\"$HOME/Images\"\n")
                                      << "Images";
        QTest::newRow("absolute") << QByteArray("XDG_PICTURES_DIR=\"/srv/pics\"\n") << "/srv/pics";
        QTest::newRow("no user-dirs file") << QByteArray() << "Pictures";
    }
    void picturesFromXdg() {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, pictures);
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString config = dir.filePath("config");
        const QString locale = dir.filePath("locale");
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(config));
        // The Korean catalogue is present in every row, so each expected folder ends in its
        // translation.
        QVERIFY(writeCatalogue(locale, "ko", QStringLiteral("스크린샷").toUtf8()));
        // With no user-dirs file written, the expected Pictures folder is home/Pictures.
        if (!userDirs.isEmpty()) {
            QFile file(config + "/user-dirs.dirs");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs);
        }
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("LANGUAGE", "ko");

        LinuxScreenshotPrefs prefs({}, QFile::encodeName(locale));
        // The column is read relative to the home folder unless it starts with '/'. For example,
        // "Images" becomes home/Images.
        const QString base = pictures.startsWith('/') ? pictures : home + "/" + pictures;
        QCOMPARE(prefs.systemDerivishotFolder(), base + "/스크린샷");
        // Without an explicit folder the prefs are expected to refuse steering. The following
        // setSystemFolder call must leave the derived folder unchanged.
        QVERIFY(!prefs.canSteer());
        prefs.setSystemFolder(dir.filePath("elsewhere"));
        QCOMPARE(prefs.systemDerivishotFolder(), base + "/스크린샷");
    }
};

QTEST_GUILESS_MAIN(TestLinuxScreenshotPrefs)
#include "tst_linux_screenshot_prefs.moc"

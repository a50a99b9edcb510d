/*
 * Tests IniFile parsing and lookup in the KConfig, QSettings and Plain dialects. Each value row
 * parses the bytes in one dialect, sets the home directory to "/h", reads one group and key, and
 * compares the result with the expected text, where an invalid QVariant means no value is
 * expected. notText checks that every dialect refuses input that is not UTF-8 text and reports
 * why, and that read refuses a folder.
 */
#include <QtTest>

#include "core/sources/ini_file.h"

// Lets the dialect be a data column.
Q_DECLARE_METATYPE(IniFile::Dialect)

// The three dialects of the desktop tools' configuration files, as their own
// readers take them.
class TestIniFile : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void value_data() {
        QTest::addColumn<IniFile::Dialect>("dialect");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");  // invalid: no value
        using D = IniFile::Dialect;
        // A default QVariant is invalid and stands for "no value".
        const QVariant none;
        QTest::newRow("KConfig escapes")
            << D::KConfig << QByteArray("[S]\nk= \\sa\\tb\\\\c\\;d\\,e\\x41\\s \n") << "S"
            << "k" << QVariant(" a\tb\\c;d,eA ");
        // The \x bytes join the surrounding UTF-8 text into one decoded string, as the expected
        // value shows.
        QTest::newRow("KConfig UTF-8, \\x bytes")
            << D::KConfig << QByteArray("[S]\nk=/사진/caf\\xc3\\xa9\n") << "S"
            << "k" << QVariant("/사진/café");
        // Localised keys such as k[ko] are separate entries, so only the plain k is read, wherever
        // it stands.
        QTest::newRow("KConfig localised variant is another entry")
            << D::KConfig << QByteArray("[S]\nk[ko]=/ko\nk=/plain\nk[de]=/de\n") << "S"
            << "k" << QVariant("/plain");
        QTest::newRow("KConfig only localised")
            << D::KConfig << QByteArray("[S]\nk[ko]=/ko\n") << "S"
            << "k" << none;
        // With the [$e] marker, both ${HOME} and $HOME expand to the home set later: "/h" + "/a/"
        // + "/h" gives "/h/a//h".
        QTest::newRow("KConfig [$e] with $HOME")
            << D::KConfig << QByteArray("[S]\nk[$e]=${HOME}/a/$HOME\n") << "S"
            << "k" << QVariant("/h/a//h");
        QTest::newRow("KConfig $HOME without [$e] stays")
            << D::KConfig << QByteArray("[S]\nk=$HOME/a\n") << "S"
            << "k" << QVariant("$HOME/a");
        // [$i] markers are dropped, and consecutive bracket names in one header form the nested
        // group "A/B".
        QTest::newRow("KConfig nested group, immutable marker")
            << D::KConfig << QByteArray("[$i]\n[A][B][$i]\nk=v\n") << "A/B"
            << "k" << QVariant("v");
        // A group may be reopened, and the last assignment to a key wins.
        QTest::newRow("KConfig last of two wins")
            << D::KConfig << QByteArray("[S]\nk=1\n[T]\n[S]\nk=2\n") << "S"
            << "k" << QVariant("2");
        QTest::newRow("KConfig comment") << D::KConfig << QByteArray("[S]\n#k=1\n") << "S"
                                         << "k" << none;

        // Quotes keep a comma inside the value.
        QTest::newRow("QSettings quoted, with a comma")
            << D::QSettings << QByteArray("[General]\nk=\"/a, b\"\n") << "General"
            << "k" << QVariant("/a, b");
        // An unquoted comma makes a list, which value does not return as text.
        QTest::newRow("QSettings unquoted comma is a list")
            << D::QSettings << QByteArray("[General]\nk=/a, /b\n") << "General"
            << "k" << none;
        // Keys above the first header belong to General.
        QTest::newRow("QSettings keys before a group are General")
            << D::QSettings << QByteArray("k=v\n[Other]\nk=w\n") << "General"
            << "k" << QVariant("v");
        // An escaped \x takes the hex digits that follow it, so a literal digit after it must be
        // escaped too; here it is written \x31.
        QTest::newRow("QSettings Qt 5's \\x, a hex digit after it escaped too")
            << D::QSettings << QByteArray("[G]\nk=\"/\\xc0ac\\xc9c4\\x31\"\n") << "G"
            << "k" << QVariant("/사진1");
        QTest::newRow("QSettings C escapes")
            << D::QSettings << QByteArray("[G]\nk=a\\tb\\\"c\\\\\n") << "G"
            << "k" << QVariant("a\tb\"c\\");
        // In keys, %U with four hex digits and %XX with two are decoded.
        QTest::newRow("QSettings %U and %XX in a key")
            << D::QSettings << QByteArray("[G]\ncaf%U00E9%20x=v\n") << "G"
            << "café x" << QVariant("v");
        // A backslash in a key is the path separator and reads as "/".
        QTest::newRow("QSettings key path") << D::QSettings << QByteArray("[G]\na\\b=v\n") << "G"
                                            << "a/b" << QVariant("v");
        // A leading @@ stands for a literal @.
        QTest::newRow("QSettings @@ is a leading @")
            << D::QSettings << QByteArray("[G]\nk=@@home\n") << "G"
            << "k" << QVariant("@home");
        QTest::newRow("QSettings @String")
            << D::QSettings << QByteArray("[G]\nk=@String(/x)\n") << "G"
            << "k" << QVariant("/x");
        // A serialised @Variant is not text, so there is no value.
        QTest::newRow("QSettings a variant is no text")
            << D::QSettings << QByteArray("[G]\nk=@Variant(\\0\\0\\0\\x7f)\n") << "G"
            << "k" << none;
        // A trailing backslash joins the next line, with no line break kept.
        QTest::newRow("QSettings continued line")
            << D::QSettings << QByteArray("[G]\nk=/a\\\n/b\n") << "G"
            << "k" << QVariant("/a/b");
        // An empty value is an empty string, not a missing one.
        QTest::newRow("QSettings empty") << D::QSettings << QByteArray("[G]\nk=\n") << "G"
                                         << "k" << QVariant("");

        // Plain takes CRLF line ends and trims blanks around the key, the "=" and the value, but
        // keeps inner blanks and backslashes as written.
        QTest::newRow("OBS plain, blanks inside kept")
            << D::Plain << QByteArray("[SimpleOutput]\r\nFilePath = /a b\\c \r\n") << "SimpleOutput"
            << "FilePath" << QVariant("/a b\\c");
        QTest::newRow("absent group") << D::Plain << QByteArray("[A]\nk=v\n") << "B"
                                      << "k" << none;
    }
    void value() {
        QFETCH(IniFile::Dialect, dialect);
        QFETCH(QByteArray, text);
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // parse returns nothing on failure, and every row here must parse.
        std::optional<IniFile> ini = IniFile::parse(text, dialect);
        QVERIFY(ini);
        // Home is set only after parsing, yet the [$e] row still expands to it.
        ini->setHome("/h");
        const std::optional<QString> read = ini->value(group, key);
        // Presence is compared first; text is compared only when a value was found.
        QCOMPARE(read.has_value(), value.isValid());
        if (read) QCOMPARE(*read, value.toString());
    }

    void notText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        // The explicit length keeps the bytes after the NUL, which the C-string constructor would
        // cut off.
        QTest::newRow("NUL byte") << QByteArray("[G]\nk=v\0w\n", 10)
                                  << "a NUL byte: not a text file";
        QTest::newRow("Latin-1") << QByteArray("[G]\nk=caf\xe9\n") << "not UTF-8 text";
    }
    void notText() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        for (const IniFile::Dialect d :
             {IniFile::Dialect::KConfig, IniFile::Dialect::QSettings, IniFile::Dialect::Plain}) {
            QString said;
            // Each dialect must refuse the input and give the same reason.
            QVERIFY(!IniFile::parse(text, d, &said));
            QCOMPARE(said, why);
        }
        QTemporaryDir dir;
        QString said;
        // Reading a folder fails with some reason; the wording is not checked.
        QVERIFY(!IniFile::read(dir.path(), IniFile::Dialect::Plain, &said));  // a folder
        QVERIFY(!said.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"

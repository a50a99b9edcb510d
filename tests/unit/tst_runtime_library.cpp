#include <QtTest>

#include "core/runtime/runtime_library.h"

namespace {

struct Table {
    double (*cos)(double) = nullptr;
    size_t (*strlen)(const char*) = nullptr;
};

}  // namespace

// The loader behind every library opened on first use: a table comes back only
// when every library opened and every function was found.
class TestRuntimeLibrary : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void load_data() {
        QTest::addColumn<QStringList>("libraries");
        QTest::addColumn<QByteArray>("strlenSymbol");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("loads");
        QTest::newRow("each function from the library that has it")
            << QStringList{"m", "c"} << QByteArray("strlen") << true << true;
        QTest::newRow("library missing")
            << QStringList{"zivozorid-absent"} << QByteArray("strlen") << true << false;
        QTest::newRow("second library missing")
            << QStringList{"m", "zivozorid-absent"} << QByteArray("strlen") << true << false;
        QTest::newRow("function missing")
            << QStringList{"m", "c"} << QByteArray("zivozorid_absent") << true << false;
        QTest::newRow("refused after resolving")
            << QStringList{"m", "c"} << QByteArray("strlen") << false << false;
    }

    void load() {
        QFETCH(QStringList, libraries);
        QFETCH(QByteArray, strlenSymbol);
        QFETCH(bool, accept);
        QFETCH(bool, loads);
        // libm.so.6 and libc.so.6; the absent one under a major no library has.
        std::vector<QByteArray> names;
        std::vector<RuntimeLibrary::Soname> sonames;
        for (const QString& name : libraries) names.push_back(name.toLatin1());
        for (const QByteArray& name : names)
            sonames.push_back({name.constData(), name.startsWith("zivozorid") ? 99 : 6});
        bool filled = false;
        const std::unique_ptr<Table> table = RuntimeLibrary::load<Table>(
            sonames, lcLibraries(), [&](RuntimeLibrary& library, Table& t) {
                filled = true;
                library.resolve(t.cos, "cos");
                library.resolve(t.strlen, strlenSymbol.constData());
                return accept;
            });
        QCOMPARE(bool(table), loads);
        // Nothing is looked up in a set of libraries that did not all open.
        QCOMPARE(filled, !libraries.join(' ').contains("absent"));
        if (table) {
            QCOMPARE(table->cos(0.0), 1.0);
            QCOMPARE(table->strlen("zivo"), size_t(4));
        }
    }
};

QTEST_GUILESS_MAIN(TestRuntimeLibrary)
#include "tst_runtime_library.moc"

// The hot key's text form (parse, string, pretty), the capture of Qt key events into
// it, and when the action runs.
#include <QTest>

#include "core/settings/hot_key.h"
#include "support/fake_hot_key_backend.h"

namespace {

using Parsed = std::optional<std::pair<quint32, quint32>>;

}  // namespace

// QTest data columns and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(Parsed)
Q_DECLARE_METATYPE(std::optional<QString>)

class TstHotKey : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // keyCodes maps key names to codes. A QSet built from the values drops duplicates, so equal
    // sizes prove that no two names share a code. The spot checks cover names that need escaping
    // or quoting in source, and f1.
    void tableHasSixtySixDistinctCodes() {
        const auto& codes = HotKey::keyCodes();
        QCOMPARE(codes.size(), 66);
        QSet<quint32> distinct(codes.cbegin(), codes.cend());
        QCOMPARE(distinct.size(), 66);
        QCOMPARE(codes.value(QStringLiteral("\\")), 42u);
        QCOMPARE(codes.value(QStringLiteral("`")), 50u);
        QCOMPARE(codes.value(QStringLiteral("'")), 39u);
        QCOMPARE(codes.value(QStringLiteral("f1")), 122u);
    }

    // The expected pair is the key code, then the modifier mask. The rows fix the bits: cmd
    // 0x0100, shift 0x0200, opt 0x0800, ctrl 0x1000. For example, "all four" is
    // 0x1000|0x0800|0x0200|0x0100 = 0x1b00.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Parsed>("expected");
        QTest::newRow("default") << "opt+cmd+s" << Parsed({1, 0x0900});
        QTest::newRow("case does not matter") << "CMD+Shift+F12" << Parsed({111, 0x0300});
        // Modifiers and key may come in any order.
        QTest::newRow("order") << "s+cmd" << Parsed({1, 0x0100});
        // Empty pieces between, before or after the pluses are skipped.
        QTest::newRow("empty pieces") << "cmd++s+" << Parsed({1, 0x0100});
        // A repeated modifier sets its bit only once: cmd twice plus ctrl gives 0x1100.
        QTest::newRow("repeated modifier") << "cmd+cmd+ctrl+s" << Parsed({1, 0x1100});
        QTest::newRow("all four") << "ctrl+opt+shift+cmd+space" << Parsed({49, 0x1b00});
        // With no key piece there is no result, whether the text is empty, all pluses or a
        // modifier alone.
        QTest::newRow("empty") << "" << Parsed();
        QTest::newRow("only pluses") << "+++" << Parsed();
        QTest::newRow("modifier alone") << "cmd" << Parsed();
        QTest::newRow("escape not in table") << "cmd+esc" << Parsed();
        // Each non-modifier piece replaces the key, and the last one must be in the table. "a"
        // then "zz" fails, while "zz" then "a" gives code 0.
        QTest::newRow("last key piece decides") << "cmd+a+zz" << Parsed();
        QTest::newRow("later valid key wins") << "zz+cmd+a" << Parsed({0, 0x0100});
        // A key with no modifier still parses, with mask 0, even though string refuses to produce
        // such text.
        QTest::newRow("no modifier") << "f5" << Parsed({96, 0});
        QTest::newRow("backslash") << "ctrl+\\" << Parsed({42, 0x1000});
        // Pieces are not trimmed, so "cmd " and " s" match nothing.
        QTest::newRow("spaces are not trimmed") << "cmd + s" << Parsed();
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(Parsed, expected);
        QCOMPARE(HotKey::parse(text), expected);
    }

    // string goes the other way, from a code and event flags to text, always in the order ctrl,
    // opt, shift, cmd, then the key name.
    void string_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<std::optional<QString>>("expected");
        // Flag bits outside the four modifiers, used to show that string ignores them.
        const quint64 caps = 0x10000, fn = 0x800000, pad = 0x200000;
        QTest::newRow("cmd opt s") << 1 << (HotKey::kFlagCommand | HotKey::kFlagOption)
                                   << std::optional<QString>("opt+cmd+s");
        QTest::newRow("all four") << 1
                                  << (HotKey::kFlagCommand | HotKey::kFlagOption |
                                      HotKey::kFlagShift | HotKey::kFlagControl)
                                  << std::optional<QString>("ctrl+opt+shift+cmd+s");
        // Without one of the four modifiers, string gives no text, even when other bits are set.
        QTest::newRow("no modifier") << 1 << quint64(0) << std::optional<QString>();
        QTest::newRow("caps lock only") << 1 << caps << std::optional<QString>();
        // Codes with no name in the table give no text.
        QTest::newRow("escape") << 53 << HotKey::kFlagCommand << std::optional<QString>();
        QTest::newRow("gap in table") << 10 << HotKey::kFlagCommand << std::optional<QString>();
        QTest::newRow("other bits ignored")
            << 126 << (HotKey::kFlagCommand | fn | pad) << std::optional<QString>("cmd+up");
        QTest::newRow("ctrl shift f5") << 96 << (HotKey::kFlagControl | HotKey::kFlagShift)
                                       << std::optional<QString>("ctrl+shift+f5");
    }
    void string() {
        QFETCH(int, code);
        QFETCH(quint64, flags);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(HotKey::string(quint16(code), flags), expected);
    }

    // Every table code with the control flag must give text that parses back to the same code,
    // with kControlKey as the mask. This ties the event flag kFlagControl to the parsed mask.
    void stringParsesBack() {
        for (auto it = HotKey::keyCodes().cbegin(); it != HotKey::keyCodes().cend(); ++it) {
            const auto text = HotKey::string(quint16(*it), HotKey::kFlagControl);
            QVERIFY(text);
            QCOMPARE(HotKey::parse(*text), Parsed({*it, HotKey::kControlKey}));
        }
    }

    // pretty shows modifiers and some named keys as symbols, upper-cases other pieces, joins them
    // with no separator and drops empty pieces.
    void pretty_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << "opt+cmd+s" << QStringLiteral("⌥⌘S");
        QTest::newRow("space") << "ctrl+shift+space" << QStringLiteral("⌃⇧Space");
        QTest::newRow("return") << "cmd+return" << QStringLiteral("⌘↩");
        // Names are matched case-sensitively here, so "Cmd" is not taken as a modifier and is only
        // upper-cased.
        QTest::newRow("not lower-cased") << "Cmd+A" << QStringLiteral("CMDA");
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("f12 and bracket") << "ctrl+f12+[" << QStringLiteral("⌃F12[");
        QTest::newRow("arrows and tab") << "left+right+up+down+tab" << QStringLiteral("←→↑↓⇥");
        QTest::newRow("empty pieces") << "+shift++f5+" << QStringLiteral("⇧F5");
    }
    void pretty() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(HotKey::pretty(text), shown);
    }

    // Qt's key events, as the settings window captures them without a scan-code table.
    void captureFromQtKeys_data() {
        // keyCodeOf turns a Qt key and modifiers into a table code, and eventFlags turns the Qt
        // modifiers into the bits string reads. Alt maps to opt and Meta to cmd.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::optional<QString>>("expected");
        const int alt = Qt::AltModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier,
                  ctrl = Qt::ControlModifier;
        QTest::newRow("alt super s")
            << int(Qt::Key_S) << (alt | meta) << std::optional<QString>("opt+cmd+s");
        QTest::newRow("plain s") << int(Qt::Key_S) << 0 << std::optional<QString>();
        QTest::newRow("shift left")
            << int(Qt::Key_Left) << shift << std::optional<QString>("shift+left");
        // The shifted symbol is mapped back to the digit key that produces it.
        QTest::newRow("shifted digit")
            << int(Qt::Key_Exclam) << (ctrl | shift) << std::optional<QString>("ctrl+shift+1");
        // Backtab, which Qt reports for shift+tab, is captured as tab.
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << (ctrl | shift)
                                 << std::optional<QString>("ctrl+shift+tab");
        // Keypad keys, keypad Enter and F13 get no code, so there is no text.
        QTest::newRow("keypad digit")
            << int(Qt::Key_1) << (ctrl | int(Qt::KeypadModifier)) << std::optional<QString>();
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << ctrl << std::optional<QString>();
        QTest::newRow("f13") << int(Qt::Key_F13) << ctrl << std::optional<QString>();
        QTest::newRow("grave") << int(Qt::Key_QuoteLeft) << meta << std::optional<QString>("cmd+`");
    }
    void captureFromQtKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(std::optional<QString>, expected);
        const HotKey hotKey;
        const auto mods = Qt::KeyboardModifiers(modifiers);
        const auto code = hotKey.keyCodeOf(key, mods, 0);
        // Without a code there is nothing to format, and the expected value is empty.
        const auto text = code ? HotKey::string(quint16(*code), HotKey::eventFlags(mods))
                               : std::optional<QString>();
        QCOMPARE(text, expected);
    }

    // The backend is held as a raw pointer before ownership moves into HotKey, so the test can
    // inspect it while hotKey lives. registerKey hands the parsed pair to the backend.
    void actionRunsOnALaterTurn() {
        auto backend = std::make_unique<FakeHotKeyBackend>();
        FakeHotKeyBackend* raw = backend.get();
        HotKey hotKey(std::move(backend));
        hotKey.registerKey(QStringLiteral("opt+cmd+s"));
        QCOMPARE(raw->grabbed, Parsed({1, 0x0900}));

        // processEvents drains anything the actionless press may have queued, so that press cannot
        // be counted once the action is set.
        raw->pressed();  // no action set: nothing happens, later either
        QCoreApplication::processEvents();
        int runs = 0;
        hotKey.action = [&runs] { ++runs; };
        raw->pressed();
        // The action does not run inside pressed itself; it runs on a later turn of the event
        // loop, which QTRY_COMPARE spins.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }

    // Registering text that fails to parse drops the key registered before it: isRegistered turns
    // false and the backend's grab is cleared.
    void unparsableTextLeavesNoKey() {
        auto backend = std::make_unique<FakeHotKeyBackend>();
        FakeHotKeyBackend* raw = backend.get();
        HotKey hotKey(std::move(backend));
        hotKey.registerKey(QStringLiteral("ctrl+f5"));
        QVERIFY(hotKey.isRegistered());
        hotKey.registerKey(QStringLiteral("ctrl+esc"));
        QVERIFY(!hotKey.isRegistered());
        QCOMPARE(raw->grabbed, Parsed());
    }
};

// Runs on a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TstHotKey)
#include "tst_hot_key.moc"

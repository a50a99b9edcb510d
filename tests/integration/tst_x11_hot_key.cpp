// The X11 key grab on a private Xvfb: real presses from xdotool, every lock variant,
// re-registration, and a key another client holds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "core/settings/hot_key.h"
#include "platform/platform.h"

// Passed to posix_spawnp so Xvfb inherits this process's environment.
extern char** environ;

namespace {

// True only when xdotool exits with status 0.
bool xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A second X client, as another program holding keys would be.
struct OtherClient {
    // xcb_connect with no display name uses DISPLAY, which main sets before any test runs; grabs
    // go on the first screen's root window.
    OtherClient() : c(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        syms = xcb_key_symbols_alloc(c);
    }
    ~OtherClient() {
        xcb_key_symbols_free(syms);
        xcb_disconnect(c);
    }
    // The first keycode bound to the keysym, or 0 when the layout has none; the returned list is
    // freed here.
    xcb_keycode_t keycode(xcb_keysym_t sym) const {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
        const xcb_keycode_t first = codes ? *codes : 0;
        free(codes);
        return first;
    }
    // True when every grab succeeded.
    bool grab(xcb_keycode_t key, const QList<quint16>& modifiers) {
        bool ok = true;
        for (const quint16 m : modifiers) {
            xcb_generic_error_t* error = xcb_request_check(
                c,
                xcb_grab_key_checked(c, 1, root, m, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            ok = ok && !error;
            free(error);
        }
        return ok;
    }
    // The modifiers and locks the server holds down now.
    quint16 state() const {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        free(reply);
        return mask;
    }
    void ungrabAll() {
        // Releases every grab this connection holds on the root, whatever key and modifiers.
        xcb_ungrab_key(c, XCB_GRAB_ANY, root, XCB_MOD_MASK_ANY);
        xcb_flush(c);
    }
    xcb_connection_t* c;
    xcb_window_t root;
    xcb_key_symbols_t* syms;
};

constexpr xcb_keysym_t kF5 = 0xffc2;

}  // namespace

class TstX11HotKey : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each test gets a fresh HotKey, and fails with the backend's reason when the grab is
    // unavailable.
    void init() {
        hotKey_ = std::make_unique<HotKey>(Platform::makeHotKeyBackend());
        QVERIFY2(hotKey_->unavailableReason().isEmpty(), qPrintable(hotKey_->unavailableReason()));
        presses_ = 0;
        hotKey_->action = [this] { ++presses_; };
    }
    // Destroying the HotKey before the next test releases whatever it still holds.
    void cleanup() { hotKey_.reset(); }

    // The text is in the app's notation and the press in xdotool's: the rows pair opt+cmd with
    // alt+super.
    void pressRunsTheAction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("press");
        QTest::addColumn<QStringList>("locks");  // toggled on for the press, then off again
        QTest::newRow("default") << "opt+cmd+s" << QStringList{"alt+super+s"} << QStringList{};
        QTest::newRow("numlock on")
            << "opt+cmd+s" << QStringList{"alt+super+s"} << QStringList{"Num_Lock"};
        QTest::newRow("capslock on")
            << "opt+cmd+s" << QStringList{"alt+super+s"} << QStringList{"Caps_Lock"};
        QTest::newRow("both locks")
            << "opt+cmd+s" << QStringList{"alt+super+s"} << QStringList{"Num_Lock", "Caps_Lock"};
        QTest::newRow("ctrl shift f5")
            << "ctrl+shift+f5" << QStringList{"ctrl+shift+F5"} << QStringList{};
        QTest::newRow("punctuation") << "ctrl+`" << QStringList{"ctrl+grave"} << QStringList{};
        QTest::newRow("no modifier") << "f5" << QStringList{"F5"} << QStringList{};
    }
    void pressRunsTheAction() {
        QFETCH(QString, text);
        QFETCH(QStringList, press);
        QFETCH(QStringList, locks);
        hotKey_->registerKey(text);
        QVERIFY(hotKey_->isRegistered());
        // Toggles the same locks a second time, even when a check fails, so the next row starts
        // with them off.
        const auto unlock = qScopeGuard([&locks] {
            for (const QString& lock : locks) xdotool({QStringLiteral("key"), lock});
        });
        quint16 lockMask = 0;
        for (const QString& lock : locks) {
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
            // Num_Lock is checked as Mod2 and Caps_Lock as Lock.
            lockMask |= lock == u"Num_Lock" ? XCB_MOD_MASK_2 : XCB_MOD_MASK_LOCK;
        }
        // Confirms the server really has the locks on before pressing.
        QCOMPARE(OtherClient().state() & lockMask, lockMask);
        QVERIFY(xdotool(QStringList{QStringLiteral("key")} + press));
        QTRY_COMPARE_WITH_TIMEOUT(presses_, 1, 10000);
    }

    // X delivers in order: once the right key has arrived, a wrong one sent before
    // it would have been seen.
    void otherModifiersDoNotRunIt() {
        hotKey_->registerKey(QStringLiteral("opt+cmd+s"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+s"), QStringLiteral("alt+s"),
                         QStringLiteral("ctrl+alt+super+s"), QStringLiteral("alt+super+d")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+super+s")}));
        QTRY_COMPARE_WITH_TIMEOUT(presses_, 1, 10000);
        // Lets any late event arrive, so a second count would show.
        QCoreApplication::processEvents();
        QCOMPARE(presses_, 1);
    }

    void reRegisteringMovesTheGrab() {
        hotKey_->registerKey(QStringLiteral("opt+cmd+s"));
        // Registering the same key twice and then another leaves only the last grab: alt+super+s
        // no longer counts, and the F5 press gives the single hit.
        hotKey_->registerKey(QStringLiteral("opt+cmd+s"));
        hotKey_->registerKey(QStringLiteral("ctrl+shift+f5"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+super+s")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+F5")}));
        QTRY_COMPARE_WITH_TIMEOUT(presses_, 1, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(presses_, 1);

        // The old key is free again for any program.
        OtherClient other;
        // Mod1 with Mod4 is the mask for opt+cmd; another client can take it only if the grab was
        // released.
        QVERIFY(other.grab(other.keycode('s'), {XCB_MOD_MASK_1 | XCB_MOD_MASK_4}));
        other.ungrabAll();
    }

    // Text that cannot be parsed leaves no hot key at all: the earlier F5 grab is released too, so
    // another client can take it.
    void unparsableTextAfterAValidOneLeavesNone() {
        hotKey_->registerKey(QStringLiteral("ctrl+shift+f5"));
        hotKey_->registerKey(QStringLiteral("ctrl+shift+esc"));
        QVERIFY(!hotKey_->isRegistered());
        OtherClient other;
        QVERIFY(other.grab(other.keycode(kF5), {XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT}));
        other.ungrabAll();
    }

    // Another program holding the plain variant: no hot key, and no variant of ours left.
    void keyHeldElsewhereLeavesNone() {
        OtherClient holder;
        const xcb_keycode_t f5 = holder.keycode(kF5);
        const quint16 mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        QVERIFY(holder.grab(f5, {mods}));
        hotKey_->registerKey(QStringLiteral("ctrl+shift+f5"));
        QVERIFY(!hotKey_->isRegistered());
        holder.ungrabAll();

        OtherClient after;
        // The plain variant and its Caps Lock, Num Lock and combined forms are all free, so the
        // failed registration gave back every variant it had taken.
        QVERIFY(
            after.grab(f5, {mods, quint16(mods | XCB_MOD_MASK_LOCK), quint16(mods | XCB_MOD_MASK_2),
                            quint16(mods | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}));
        after.ungrabAll();
    }

    // Captured key events carry X keycodes; each names its table key again.
    void scanCodesNameTheTableKeys() {
        const auto backend = Platform::makeHotKeyBackend();
        QVERIFY(backend->knowsScanCodes());
        OtherClient x;
        for (auto it = HotKey::keyCodes().cbegin(); it != HotKey::keyCodes().cend(); ++it) {
            const QString name = it.key();
            xcb_keysym_t sym = name.size() == 1 ? name.at(0).unicode() : 0;
            if (name.startsWith(u'f') && name.size() > 1) sym = 0xffbe + name.mid(1).toUInt() - 1;
            if (name == u"space") sym = 0x20;
            if (name == u"return") sym = 0xff0d;
            if (name == u"tab") sym = 0xff09;
            if (name == u"left") sym = 0xff51;
            if (name == u"up") sym = 0xff52;
            if (name == u"right") sym = 0xff53;
            if (name == u"down") sym = 0xff54;
            const xcb_keycode_t keycode = x.keycode(sym);
            // Keycode 0 means the layout has no key for that name.
            QVERIFY2(keycode, qPrintable(name));
            QCOMPARE(backend->keyCodeOfScanCode(keycode), std::optional<quint32>(*it));
        }
        QCOMPARE(backend->keyCodeOfScanCode(x.keycode(0xff1b)), std::nullopt);  // Escape
        QCOMPARE(backend->keyCodeOfScanCode(x.keycode(0xffb1)), std::nullopt);  // keypad 1
    }

  private:
    std::unique_ptr<HotKey> hotKey_;
    int presses_ = 0;
};

// The grab needs a real X server: a private Xvfb for this program alone.
int main(int argc, char** argv) {
    // With -displayfd, Xvfb writes its display number and a newline to the pipe's write end, which
    // it inherits through the spawn.
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const std::string fd = std::to_string(fds[1]);
    const char* args[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp",      nullptr};
    pid_t xvfb = 0;
    if (posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
        std::fputs("Xvfb could not be started\n", stderr);
        return 1;
    }
    // With the parent's write end closed, the read ends if Xvfb exits without writing, leaving the
    // display empty.
    close(fds[1]);
    std::string display;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') display += ch;
    close(fds[0]);
    if (display.empty()) return 1;
    // DISPLAY and the xcb platform must be set before QApplication starts, so that Qt and every
    // OtherClient use this Xvfb.
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int status = 1;
    {
        QApplication app(argc, argv);
        TstX11HotKey test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Stops Xvfb and waits for it, so no server outlives the run.
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return status;
}

#include "tst_x11_hot_key.moc"

/*
 * Turns a hot key from the settings table into a passive X key grab on the root window and reports
 * matching presses. grab turns the key name into a keysym and then into every keycode that carries
 * it, and maps the table's modifier bits to X masks by finding which modifier slot Alt, Super and
 * NumLock occupy. It grabs each keycode four times, once per CapsLock and NumLock combination. The
 * keycodes, the mask and the lock mask that grab keeps are what ungrab releases and what
 * nativeEventFilter compares key presses against. The filter is installed on the first successful
 * grab and removed in the destructor.
 */
#include "platform/linux/x11/x11_hot_key.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>
#include <memory>

#include "core/settings/hot_key.h"

namespace {

// Warnings and above show by default; the refused-grab message below is debug and stays hidden
// unless the category is enabled.
Q_LOGGING_CATEGORY(lcHotKey, "zivozorid.hotkey", QtWarningMsg)

constexpr quint32 kReturn = 0xff0d, kTab = 0xff09, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53,
                  kDown = 0xff54, kF1 = 0xffbe;
// The keysyms of the left Alt, left Super and NumLock keys, looked up in the modifier mapping to
// learn which modifier bit each one sets.
constexpr quint32 kAltL = 0xffe9, kSuperL = 0xffeb, kNumLock = 0xff7f;

// Single characters of the table are Latin-1 keysyms with the same value.
quint32 keysymOf(const QString& name) {
    if (name.size() == 1) return name.at(0).unicode();
    if (name == u"return") return kReturn;
    if (name == u"tab") return kTab;
    if (name == u"space") return 0x20;
    if (name == u"left") return kLeft;
    if (name == u"right") return kRight;
    if (name == u"up") return kUp;
    if (name == u"down") return kDown;
    // Function keys count up from kF1, e.g. "f5" gives kF1 + 4.
    if (name.startsWith(u'f')) return kF1 + name.mid(1).toUInt() - 1;
    // An unknown name gives 0, which grab treats as no keysym and refuses.
    return 0;
}

// The inverse of keysymOf for the table's names. Upper-case letters are folded first, so the
// keysym of "A" names the same key as "a".
QString nameOfKeysym(quint32 sym) {
    if (sym >= 'A' && sym <= 'Z') sym += 'a' - 'A';
    // Printable ASCII except space becomes the character itself; space falls through to the
    // switch.
    if (sym > 0x20 && sym < 0x7f) return QString(QChar(sym));
    switch (sym) {
        case kReturn:
            return QStringLiteral("return");
        case kTab:
            return QStringLiteral("tab");
        case 0x20:
            return QStringLiteral("space");
        case kLeft:
            return QStringLiteral("left");
        case kRight:
            return QStringLiteral("right");
        case kUp:
            return QStringLiteral("up");
        case kDown:
            return QStringLiteral("down");
        default:
            break;
    }
    // Only F1 to F12 map back, e.g. kF1 + 11 gives "f12".
    if (sym >= kF1 && sym < kF1 + 12) return QStringLiteral("f%1").arg(sym - kF1 + 1);
    // Any other keysym gives an empty name, which keyCodeOfScanCode does not find in the table.
    return {};
}

// Frees xcb replies and keycode lists, which the library allocates with malloc, when the owning
// pointer goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using CPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace

// The key-symbol table is allocated once for the connection. root_ stays 0 when the setup lists no
// screen, and grab then refuses.
X11HotKey::X11HotKey(xcb_connection_t* connection)
    : c_(connection), syms_(xcb_key_symbols_alloc(connection)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    root_ = screen ? screen->root : 0;
}

// Grabs are released first, while the stored keycodes and the connection are still in place.
X11HotKey::~X11HotKey() {
    ungrab();
    // At shutdown the application may already be gone, and then there is no filter list to remove
    // from.
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_key_symbols_free(syms_);
}

// Finds which of the eight X modifier slots holds a keycode of keysym and returns that slot's bit,
// e.g. slot 3 gives 1 << 3. fallback is returned when the key has no keycode, the mapping cannot
// be read or no slot holds the key.
quint16 X11HotKey::modifierOf(quint32 keysym, quint16 fallback) const {
    const CPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(syms_, keysym));
    const CPtr<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!codes || !map) return fallback;
    const xcb_keycode_t* mapped = xcb_get_modifier_mapping_keycodes(map.get());
    // The mapping is eight rows of per keycodes each; row mod starts at mod * per.
    const int per = map->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < per; ++i) {
            const xcb_keycode_t kc = mapped[mod * per + i];
            // Zero entries in the mapping are empty slots and never match; the keycode list ends
            // at a zero.
            for (const xcb_keycode_t* k = codes.get(); kc && *k; ++k) {
                if (*k == kc) return quint16(1u << mod);
            }
        }
    }
    return fallback;
}

bool X11HotKey::grab(quint32 keyCode, quint32 modifiers) {
    // Any previous grab is released first, so a failure leaves nothing grabbed.
    ungrab();
    if (!root_) return false;
    const quint32 sym = keysymOf(HotKey::keyName(keyCode));
    const CPtr<xcb_keycode_t> codes(sym ? xcb_key_symbols_get_keycode(syms_, sym) : nullptr);
    // A keysym that no keycode produces gives null or an empty list, so the key cannot be typed on
    // this layout.
    if (!codes || !*codes.get()) return false;

    quint16 mods = 0;
    if (modifiers & HotKey::kControlKey) mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKey::kOptionKey) mods |= modifierOf(kAltL, XCB_MOD_MASK_1);
    if (modifiers & HotKey::kShiftKey) mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKey::kCmdKey) mods |= modifierOf(kSuperL, XCB_MOD_MASK_4);
    // NumLock's slot is looked up so that its variants can be grabbed and later masked out of key
    // states.
    const quint16 numLock = modifierOf(kNumLock, XCB_MOD_MASK_2);
    lockMask_ = XCB_MOD_MASK_LOCK | numLock;
    // X matches a grab's modifiers exactly, so the same key is grabbed with neither, either and
    // both of CapsLock and NumLock.
    const quint16 variants[] = {0, XCB_MOD_MASK_LOCK, numLock,
                                quint16(XCB_MOD_MASK_LOCK | numLock)};

    // All checked requests are sent before any is checked, so the round trips overlap.
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t* k = codes.get(); *k; ++k) {
        // Keycodes are stored before the grabs are known to succeed, so ungrab can release partial
        // grabs after a refusal.
        keycodes_.push_back(*k);
        for (const quint16 v : variants)
            cookies.push_back(xcb_grab_key_checked(c_, 1, root_, quint16(mods | v), *k,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    modifiers_ = mods;
    // Another program holding any variant (BadAccess) means the key is not ours.
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const CPtr<xcb_generic_error_t> error(xcb_request_check(c_, cookie)); error) {
            qCDebug(lcHotKey) << "grab refused, X error" << error->error_code;
            refused = true;
        }
    }
    if (refused) {
        ungrab();
        return false;
    }
    // The filter is installed once and kept across later grabs; nativeEventFilter ignores events
    // while keycodes_ is empty.
    if (!filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return true;
}

void X11HotKey::ungrab() {
    if (keycodes_.empty()) return;
    // Rebuilds the same four variants grab used: the NumLock bit is lockMask_ without the Lock
    // bit.
    const quint16 variants[] = {0, XCB_MOD_MASK_LOCK, quint16(lockMask_ & ~XCB_MOD_MASK_LOCK),
                                lockMask_};
    for (const unsigned char kc : keycodes_) {
        for (const quint16 v : variants) xcb_ungrab_key(c_, kc, root_, quint16(modifiers_ | v));
    }
    // No reply is awaited, so the flush sends the ungrab requests now instead of leaving them in
    // the output buffer.
    xcb_flush(c_);
    keycodes_.clear();
    modifiers_ = 0;
}

// Maps an 8-bit X keycode to the table's key code. The keysym in column 0 gives a name such as "a"
// or "f3", which is looked up in HotKey::keyCodes; zero or anything above 255 gives nothing.
std::optional<quint32> X11HotKey::keyCodeOfScanCode(quint32 scanCode) const {
    if (scanCode == 0 || scanCode > 255) return std::nullopt;
    const QString name =
        nameOfKeysym(xcb_key_symbols_get_keysym(syms_, xcb_keycode_t(scanCode), 0));
    const auto it = HotKey::keyCodes().constFind(name);
    if (it == HotKey::keyCodes().cend()) return std::nullopt;
    return *it;
}

// Runs on every native event. It returns true only for a grabbed key press, so Qt does not handle
// that press further.
bool X11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events that a client sent with SendEvent; masking it off makes those count
    // too.
    const uint8_t type = event->response_type & 0x7f;
    // A keyboard mapping change refreshes the key-symbol table for later grabs and scan-code
    // lookups; the event is not consumed.
    if (type == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(syms_, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        return false;
    }
    if (type != XCB_KEY_PRESS || keycodes_.empty()) return false;
    const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->event != root_) return false;
    // Only the eight core modifier bits count, minus CapsLock and NumLock. For example, Control
    // with NumLock on equals a Control-only grab, and pointer-button bits are dropped.
    const quint16 held = key->state & 0xff & ~lockMask_;
    if (held != modifiers_) return false;
    for (const unsigned char kc : keycodes_) {
        if (kc == key->detail) {
            // pressed may be unset; the key is consumed either way.
            if (pressed) pressed();
            return true;
        }
    }
    return false;
}

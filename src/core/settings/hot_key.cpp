/*
 * Reads and writes a single system-wide hot key as text such as "opt+cmd+s", turns it into a key
 * code and modifier mask for a HotKeyBackend, and turns captured Qt key events back into that
 * text. A key name resolves to a code through kTable; the same table answers the reverse lookup
 * and the capture path. A backend press is posted to the main loop through context_, so `action`
 * runs later, and never after the HotKey is gone. The shared instance is a raw pointer that the
 * HotKey does not own; it must be set with setShared before shared() is called.
 */
#include "core/settings/hot_key.h"

#include <QMetaObject>

namespace {

// Not owned; the destructor clears it when the instance it points at goes away, so shared() then
// asserts instead of touching a dead object.
HotKey* sharedHotKey = nullptr;

// One table row: the lower-case name used in hot-key text, and the key code passed to the backend.
struct Entry {
    const char* name;
    quint32 code;
};

// Virtual key codes of physical key positions, named after the US layout.
constexpr Entry kTable[] = {
    {"a", 0},      {"s", 1},    {"d", 2},      {"f", 3},       {"h", 4},      {"g", 5},
    {"z", 6},      {"x", 7},    {"c", 8},      {"v", 9},       {"b", 11},     {"q", 12},
    {"w", 13},     {"e", 14},   {"r", 15},     {"y", 16},      {"t", 17},     {"1", 18},
    {"2", 19},     {"3", 20},   {"4", 21},     {"6", 22},      {"5", 23},     {"=", 24},
    {"9", 25},     {"7", 26},   {"-", 27},     {"8", 28},      {"0", 29},     {"]", 30},
    {"o", 31},     {"u", 32},   {"[", 33},     {"i", 34},      {"p", 35},     {"return", 36},
    {"l", 37},     {"j", 38},   {"'", 39},     {"k", 40},      {";", 41},     {"\\", 42},
    {",", 43},     {"/", 44},   {"n", 45},     {"m", 46},      {".", 47},     {"tab", 48},
    {"space", 49}, {"`", 50},   {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126},
    {"f1", 122},   {"f2", 120}, {"f3", 99},    {"f4", 118},    {"f5", 96},    {"f6", 97},
    {"f7", 98},    {"f8", 100}, {"f9", 101},   {"f10", 109},   {"f11", 103},  {"f12", 111},
};

// Keys Qt reports for a shifted US key, back to the unshifted key's name.
constexpr std::pair<int, char> kShifted[] = {
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Underscore, '-'}, {Qt::Key_Plus, '='},
    {Qt::Key_BraceLeft, '['},  {Qt::Key_BraceRight, ']'}, {Qt::Key_Bar, '\\'},
    {Qt::Key_Colon, ';'},      {Qt::Key_QuoteDbl, '\''},  {Qt::Key_Less, ','},
    {Qt::Key_Greater, '.'},    {Qt::Key_Question, '/'},   {Qt::Key_AsciiTilde, '`'},
};

}  // namespace

// Falls back to a backend whose grab always fails, so registerKey leaves isRegistered() false.
HotKey::HotKey() : HotKey(std::make_unique<NullHotKeyBackend>(QString())) {}

HotKey::HotKey(std::unique_ptr<HotKeyBackend> backend) : backend_(std::move(backend)) {
    // The backend may call this outside the main loop's turn, so the call is queued on context_;
    // when context_ is destroyed with this HotKey, queued calls still pending are dropped.
    backend_->pressed = [this] {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (action) action();
            },
            Qt::QueuedConnection);
    };
}

HotKey::~HotKey() {
    // The backend still holds this lambda, which captures `this`; clearing it stops a late press
    // from reaching a destroyed HotKey.
    backend_->pressed = nullptr;
    if (sharedHotKey == this) sharedHotKey = nullptr;
}

HotKey& HotKey::shared() {
    Q_ASSERT(sharedHotKey);
    return *sharedHotKey;
}

void HotKey::setShared(HotKey* hotKey) {
    sharedHotKey = hotKey;
}

void HotKey::registerKey(const QString& text) {
    // Any previous key is released first, so text that fails to parse, or a grab the system
    // refuses, leaves no hot key at all rather than the old one.
    unregister();
    const auto parsed = parse(text);
    if (!parsed) return;
    registered_ = backend_->grab(parsed->first, parsed->second);
}

void HotKey::unregister() {
    if (!registered_) return;
    backend_->ungrab();
    registered_ = false;
}

const QHash<QString, quint32>& HotKey::keyCodes() {
    // Built once on first use from kTable and shared by parse, keyCodeOfQtKey and capture.
    static const QHash<QString, quint32> codes = [] {
        QHash<QString, quint32> h;
        for (const Entry& e : kTable) h.insert(QString::fromLatin1(e.name), e.code);
        return h;
    }();
    return codes;
}

// Linear search of kTable; every code in the table is distinct, so the result is unique, and an
// unknown code gives an empty string.
QString HotKey::keyName(quint32 keyCode) {
    for (const Entry& e : kTable) {
        if (e.code == keyCode) return QString::fromLatin1(e.name);
    }
    return {};
}

std::optional<std::pair<quint32, quint32>> HotKey::parse(const QString& text) {
    quint32 mask = 0;
    std::optional<quint32> key;
    // Matching ignores case and skips empty pieces, so "Opt++Cmd+S" is read like "opt+cmd+s".
    const QStringList pieces = text.toLower().split(u'+', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // Modifiers accumulate in any order and repeat harmlessly; a key name replaces any earlier
        // key, so "cmd+a+s" names s, while an unknown piece clears the key, so "cmd+s+foo" fails.
        if (piece == u"cmd")
            mask |= kCmdKey;
        else if (piece == u"shift")
            mask |= kShiftKey;
        else if (piece == u"opt")
            mask |= kOptionKey;
        else if (piece == u"ctrl")
            mask |= kControlKey;
        else if (const auto it = keyCodes().constFind(piece); it != keyCodes().cend())
            key = *it;
        else
            key.reset();
    }
    // A text made only of modifiers, such as "cmd+shift", names no key and fails.
    if (!key) return std::nullopt;
    return std::pair{*key, mask};
}

// Words always come out as ctrl, opt, shift, cmd, then the key: Option and Command flags with key
// code 1 give "opt+cmd+s", which parse reads back.
std::optional<QString> HotKey::string(quint16 keyCode, quint64 flags) {
    const QString name = keyName(keyCode);
    if (name.isEmpty()) return std::nullopt;
    QStringList words;
    if (flags & kFlagControl) words << QStringLiteral("ctrl");
    if (flags & kFlagOption) words << QStringLiteral("opt");
    if (flags & kFlagShift) words << QStringLiteral("shift");
    if (flags & kFlagCommand) words << QStringLiteral("cmd");
    // A bare key is refused, so a captured press without any modifier never becomes a hot key.
    if (words.isEmpty()) return std::nullopt;
    words << name;
    return words.join(u'+');
}

// Turns each piece into its symbol, or upper-cases it: "opt+cmd+s" becomes "⌥⌘S". The lookup is
// case-sensitive, so it expects the lower-case text that string() produces.
QString HotKey::pretty(const QString& text) {
    static const QHash<QString, QString> symbols{
        {QStringLiteral("ctrl"), QStringLiteral("⌃")},
        {QStringLiteral("opt"), QStringLiteral("⌥")},
        {QStringLiteral("shift"), QStringLiteral("⇧")},
        {QStringLiteral("cmd"), QStringLiteral("⌘")},
        {QStringLiteral("space"), QStringLiteral("Space")},
        {QStringLiteral("left"), QStringLiteral("←")},
        {QStringLiteral("right"), QStringLiteral("→")},
        {QStringLiteral("up"), QStringLiteral("↑")},
        {QStringLiteral("down"), QStringLiteral("↓")},
        {QStringLiteral("return"), QStringLiteral("↩")},
        {QStringLiteral("tab"), QStringLiteral("⇥")},
    };
    QString out;
    for (const QString& piece : text.split(u'+', Qt::SkipEmptyParts))
        out += symbols.value(piece, piece.toUpper());
    return out;
}

quint64 HotKey::eventFlags(Qt::KeyboardModifiers modifiers) {
    // Qt names the Super (logo) key Meta on X11 and Wayland: it plays command's part.
    quint64 flags = 0;
    if (modifiers & Qt::ControlModifier) flags |= kFlagControl;
    if (modifiers & Qt::AltModifier) flags |= kFlagOption;
    if (modifiers & Qt::ShiftModifier) flags |= kFlagShift;
    if (modifiers & Qt::MetaModifier) flags |= kFlagCommand;
    return flags;
}

std::optional<quint32> HotKey::keyCodeOfQtKey(int key) {
    QString name;
    // Letters and digits map by their character, lower-cased for letters; F1 to F12 become "f1" to
    // "f12", matching the table's names.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        name = QChar(key).toLower();
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        name = QStringLiteral("f%1").arg(key - Qt::Key_F1 + 1);
    else {
        switch (key) {
            case Qt::Key_Return:
                name = QStringLiteral("return");
                break;
            case Qt::Key_Tab:
            // Shift+Tab arrives as Backtab and still names the tab key.
            case Qt::Key_Backtab:
                name = QStringLiteral("tab");
                break;
            case Qt::Key_Space:
                name = QStringLiteral("space");
                break;
            case Qt::Key_Left:
                name = QStringLiteral("left");
                break;
            case Qt::Key_Right:
                name = QStringLiteral("right");
                break;
            case Qt::Key_Up:
                name = QStringLiteral("up");
                break;
            case Qt::Key_Down:
                name = QStringLiteral("down");
                break;
            // Unshifted punctuation keys use their own character, which is the table's name for
            // them.
            case Qt::Key_Equal:
            case Qt::Key_Minus:
            case Qt::Key_BracketLeft:
            case Qt::Key_BracketRight:
            case Qt::Key_Apostrophe:
            case Qt::Key_Semicolon:
            case Qt::Key_Backslash:
            case Qt::Key_Comma:
            case Qt::Key_Slash:
            case Qt::Key_Period:
            case Qt::Key_QuoteLeft:
                name = QChar(key);
                break;
            default:
                // A shifted key reports the symbol it typed, for example Key_Exclam; kShifted maps
                // that back to the key underneath ('1', code 18). A key found nowhere leaves the
                // name empty, and the lookup below answers nothing.
                for (const auto& [shifted, base] : kShifted) {
                    if (shifted == key) name = QChar::fromLatin1(base);
                }
        }
    }
    const auto it = keyCodes().constFind(name);
    if (it == keyCodes().cend()) return std::nullopt;
    return *it;
}

std::optional<quint32> HotKey::keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers,
                                         quint32 nativeScanCode) const {
    // Keypad keys are never hot keys, even where they type a digit.
    if (modifiers & Qt::KeypadModifier) return std::nullopt;
    // When the backend can read scan codes, the key's position decides, whatever layout typed it;
    // otherwise it falls back to Qt's key, read through the US table.
    if (backend_->knowsScanCodes()) return backend_->keyCodeOfScanCode(nativeScanCode);
    return keyCodeOfQtKey(qtKey);
}

/*
 * Reads a configuration file of at most a megabyte and refuses it when it holds a NUL byte or
 * invalid UTF-8. The text is split into trimmed lines, and one of three dialect parsers fills a
 * map from group name to key to entry. KConfig and QSettings names and values go through their own
 * unescaping helpers, while Plain takes text as it stands. value() later looks an entry up and
 * refuses lists. It expands $HOME only in KConfig entries marked [$e], using the folder given
 * earlier to setHome.
 */
#include "core/sources/ini_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QUtf8StringView>

namespace {

// The largest file read() accepts, one megabyte.
constexpr qint64 kMaxBytes = 1 << 20;

// Callers may pass null for why, and the message is then dropped.
void say(QString* why, const QString& text) {
    if (why) *why = text;
}

// Gives the value of one hex digit, or -1, which every caller tests before using it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// KConfig's escapes, in the UTF-8 bytes of a key or value.
QString unescapeKConfig(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    // Works on bytes and decodes UTF-8 only at the end, so \xHH escapes can build a multi-byte
    // character from its bytes: \xc3\xa9 gives é.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A lone backslash at the end is kept as it is.
        if (c != '\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            case ';':
                out += ';';
                break;
            case ',':
                out += ',';
                break;
            case 'x':
                // Needs two hex digits. Otherwise the backslash and x stay literal and what
                // follows is read as plain text, so \x4 at the end stays \x4.
                if (i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
                    out += char(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            // An unknown escape keeps both the backslash and the character.
            default:
                out += '\\';
                out += e;
                break;
        }
    }
    return QString::fromUtf8(out);
}

// QSettings' %XX and %UXXXX in group and key names; its '\' is the key path separator.
QString decodeQtName(const QByteArray& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // %UXXXX is tried first: four hex digits after U give one UTF-16 unit, so %U00E9 gives é.
        // With a bad digit, ok turns false and the text falls through to the %XX check.
        if (c == '%' && i + 2 < raw.size() && raw[i + 1] == 'U' && i + 5 < raw.size()) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                const int d = hexDigit(raw[i + k]);
                ok = ok && d >= 0;
                code = code * 16 + std::max(d, 0);
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
                continue;
            }
        }
        // %XX turns two hex digits into one character up to U+00FF, so %20 gives a space.
        if (c == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 &&
            hexDigit(raw[i + 2]) >= 0) {
            out += QChar(char16_t(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2])));
            i += 2;
            continue;
        }
        // A backslash in a Qt name separates key levels. It becomes '/', the same separator
        // groupOf joins header parts with.
        if (c == '\\') {
            out += u'/';
            continue;
        }
        // Names are ASCII as Qt writes them; anything else is taken as UTF-8.
        const qsizetype start = i;
        while (i + 1 < raw.size() && raw[i + 1] != '%' && raw[i + 1] != '\\') ++i;
        out += QString::fromUtf8(raw.mid(start, i - start + 1));
    }
    return out;
}

// A QSettings value: elements separated by unquoted commas, each with C escapes,
// quoted parts kept as written.
QStringList unescapeQtValue(const QByteArray& raw) {
    QStringList items;
    QString current;
    QByteArray bytes;  // UTF-8 not yet turned into `current`
    bool quoted = false;
    // Plain bytes collect in `bytes` and are decoded only when an escape yields a code unit or an
    // item ends, so UTF-8 sequences stay whole. Every path that appends to `current` flushes first
    // to keep the order.
    const auto flushBytes = [&] {
        current += QString::fromUtf8(bytes);
        bytes.clear();
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Quotes only toggle the quoted state and are dropped; a comma inside them stays part of
        // the item.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Items before a comma are trimmed, so a, b gives a and b.
        if (c == ',' && !quoted) {
            flushBytes();
            items.append(current.trimmed());
            current.clear();
            continue;
        }
        if (c != '\\' || i + 1 >= raw.size()) {
            bytes += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
            case 'a':
                bytes += '\a';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'v':
                bytes += '\v';
                break;
            case 'x': {
                // As many hex digits as follow: Qt escapes a hex digit that comes next.
                uint code = 0;
                int digits = 0;
                // At most eight digits are read. A code above 0xffff, or \x with no digit, adds
                // nothing.
                while (i + 1 < raw.size() && hexDigit(raw[i + 1]) >= 0 && digits < 8) {
                    code = code * 16 + uint(hexDigit(raw[++i]));
                    ++digits;
                }
                flushBytes();
                if (digits > 0 && code <= 0xffff) current += QChar(char16_t(code));
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                uint code = uint(e - '0');
                // Octal digits are taken while the code is below 0x1000, so \101 gives A.
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7' &&
                       code < 0x1000)
                    code = code * 8 + uint(raw[++i] - '0');
                flushBytes();
                current += QChar(char16_t(code));
                break;
            }
            default:
                bytes += e;
                break;  // \" \' \\ \? and any other: the character itself
        }
    }
    flushBytes();
    // A value without commas stays untrimmed here; the last item of a list is trimmed like the
    // others.
    items.append(items.isEmpty() ? current : current.trimmed());
    return items;
}

// One header line: "[a][b]" gives "a/b"; KConfig's "[$i]" markers are no part of it.
std::optional<QString> groupOf(const QByteArray& line, bool kconfig) {
    QStringList parts;
    qsizetype at = 0;
    // Each bracketed part is one level. With kconfig set, [a][$i] gives a. A missing ] or no parts
    // gives nullopt, and text after the last ] is ignored.
    while (at < line.size() && line[at] == '[') {
        const qsizetype end = line.indexOf(']', at);
        if (end < 0) return std::nullopt;
        const QByteArray part = line.mid(at + 1, end - at - 1);
        if (!(kconfig && part.startsWith('$')))
            parts.append(kconfig ? unescapeKConfig(part) : decodeQtName(part));
        at = end + 1;
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(u'/');
}

QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        // Every line is trimmed on both ends, so indented keys and headers are found and values
        // lose trailing spaces.
        if (line.endsWith('\r')) line.chop(1);
        line = line.trimmed();
    }
    return lines;
}

}  // namespace

std::optional<IniFile> IniFile::read(const QString& path, Dialect dialect, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(why, file.errorString());
        return std::nullopt;
    }
    // One byte past the limit is asked for, so the check below can tell an over-long file from one
    // of exactly a megabyte.
    const QByteArray text = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        say(why, file.errorString());
        return std::nullopt;
    }
    if (text.size() > kMaxBytes) {
        say(why, QStringLiteral("larger than a megabyte"));
        return std::nullopt;
    }
    return parse(text, dialect, why);
}

std::optional<IniFile> IniFile::parse(const QByteArray& text, Dialect dialect, QString* why) {
    // Both checks run on the whole text before any line is parsed, so a failing file yields no
    // partial IniFile.
    if (text.contains('\0')) {
        say(why, QStringLiteral("a NUL byte: not a text file"));
        return std::nullopt;
    }
    if (!QUtf8StringView(text).isValidUtf8()) {
        say(why, QStringLiteral("not UTF-8 text"));
        return std::nullopt;
    }
    IniFile ini;
    const QList<QByteArray> lines = splitLines(text);
    switch (dialect) {
        case Dialect::KConfig:
            ini.parseKConfig(lines);
            break;
        case Dialect::QSettings:
            ini.parseQSettings(lines);
            break;
        case Dialect::Plain:
            ini.parsePlain(lines);
            break;
    }
    return ini;
}

void IniFile::parseKConfig(const QList<QByteArray>& lines) {
    // Keys before any header go into a group named <default>.
    QString group = QStringLiteral("<default>");
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            if (const std::optional<QString> name = groupOf(line, true)) {
                group = *name;
                // A header with no keys still creates its group, so hasGroup finds it.
                groups_[group];
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // A line without '=', or starting with it, is skipped.
        if (eq <= 0) continue;
        QByteArray key = line.left(eq).trimmed();
        Entry entry;
        // Options after the key: [$e] and friends, or a locale, which makes another entry.
        bool localised = false;
        // Options are peeled off from the right. For Path[$e][de], [de] marks the entry localised
        // and it is dropped. Path[$e]=$HOME/x keeps Path with expand set.
        while (key.endsWith(']')) {
            const qsizetype open = key.lastIndexOf('[');
            // A bracket at the key's very start ends the peeling and stays in the name.
            if (open <= 0) break;
            const QByteArray option = key.mid(open + 1, key.size() - open - 2);
            if (option.startsWith('$'))
                entry.expand = entry.expand || option.contains('e');
            else
                localised = true;
            key = key.left(open).trimmed();
        }
        if (localised || key.isEmpty()) continue;
        entry.value = unescapeKConfig(line.mid(eq + 1).trimmed());
        // A later duplicate key replaces an earlier one in the same group.
        groups_[group].insert(unescapeKConfig(key), entry);
    }
}

void IniFile::parseQSettings(const QList<QByteArray>& lines) {
    // Keys before any header belong to General.
    QString group = QStringLiteral("General");
    QByteArray pending;  // a value continued with a backslash at the line's end
    QString pendingKey;
    for (QByteArray line : lines) {
        // While a value continues, the next line is appended whole, so no comment or header check
        // is made on it.
        if (!pendingKey.isNull()) {
            line = pending + line;
        } else {
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
            if (line.startsWith('[')) {
                if (const std::optional<QString> name = groupOf(line, false)) {
                    group = *name;
                    groups_[group];
                }
                continue;
            }
        }
        const qsizetype eq = pendingKey.isNull() ? line.indexOf('=') : -1;
        if (pendingKey.isNull() && eq <= 0) continue;
        const QString key =
            pendingKey.isNull() ? decodeQtName(line.left(eq).trimmed()) : pendingKey;
        QByteArray raw = pendingKey.isNull() ? line.mid(eq + 1).trimmed() : line;
        if (raw.endsWith('\\') && !raw.endsWith("\\\\")) {
            raw.chop(1);
            pending = raw;
            pendingKey = key;
            continue;
        }
        pending.clear();
        pendingKey = QString();
        const QStringList items = unescapeQtValue(raw);
        Entry entry;
        // More than one item makes a list, which value() then refuses.
        entry.list = items.size() > 1;
        // As QVariant(QStringList).toString(): the one element, or nothing.
        entry.value = entry.list ? QString() : items.value(0);
        // Only unquoted values carry Qt's type markers. @@ stands for a literal leading @, and
        // @String(x) gives x. Any other @ form is flagged as a list, so value() refuses it.
        if (!raw.startsWith('"')) {
            if (entry.value.startsWith(u"@@"))
                entry.value.remove(0, 1);
            else if (entry.value.startsWith(u"@String(") && entry.value.endsWith(u')'))
                entry.value = entry.value.mid(8, entry.value.size() - 9);
            else if (entry.value.startsWith(u'@'))
                entry.list = true;  // a variant of another type: no text
        }
        groups_[group].insert(key, entry);
    }
}

void IniFile::parsePlain(const QList<QByteArray>& lines) {
    // Keys before any header go into the group with an empty name. Names and values are taken
    // without unescaping.
    QString group;
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        // A header needs ] at the line's end, and the text between the brackets is trimmed.
        if (line.startsWith('[') && line.endsWith(']')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
            groups_[group];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        Entry entry;
        entry.value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        groups_[group].insert(QString::fromUtf8(line.left(eq).trimmed()), entry);
    }
}

std::optional<QString> IniFile::value(const QString& group, const QString& key,
                                      QString* why) const {
    // A missing group or key gives nullopt without setting why; only lists and unexpanded
    // variables say why.
    const auto g = groups_.constFind(group);
    if (g == groups_.constEnd()) return std::nullopt;
    const auto e = g->constFind(key);
    if (e == g->constEnd()) return std::nullopt;
    if (e->list) {
        say(why, QStringLiteral("a list, not one value"));
        return std::nullopt;
    }
    // Entries without [$e], or with no $, come back as stored.
    if (!e->expand || !e->value.contains(u'$')) return e->value;
    QString text = e->value;
    // ${HOME} is replaced first, then $HOME followed by no name character. $HOME/x becomes the
    // home folder followed by /x, while $HOMEDIR is left, so the value is nullopt.
    text.replace(QStringLiteral("${HOME}"), home_);
    static const QRegularExpression homeVar(QStringLiteral("\\$HOME(?![A-Za-z0-9_])"));
    text.replace(homeVar, home_);
    if (text.contains(u'$')) {
        say(why, QStringLiteral("a variable other than $HOME"));
        return std::nullopt;
    }
    return text;
}

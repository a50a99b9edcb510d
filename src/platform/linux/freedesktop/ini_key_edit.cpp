/*
 * Edits a single key of an INI text and leaves every other byte as it was. splitLines breaks the
 * text into bodies and their line ends, and headerOf and valueStart recognise group headers and
 * key lines. withValue rewrites or inserts lines in that list, then joins it back byte for byte.
 * value and hasGroup read with the same rules. write reads the file, applies withValue and saves
 * through QSaveFile only when the text changed.
 */
#include "platform/linux/freedesktop/ini_key_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

struct Line {
    QByteArray body;  // without its end
    QByteArray end;   // "\n", "\r\n" or nothing (the file's last line)
};

QList<Line> splitLines(const QByteArray& text) {
    // "a\r\nb" gives {"a","\r\n"} and {"b",""}; a text ending in a newline yields no empty last
    // line, and an empty text yields no lines.
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf('\n', start);
        if (nl < 0) {
            lines.append({text.mid(start), {}});
            break;
        }
        // The nl > start test keeps the look-back inside this line, and off index -1 when the text
        // starts with a newline.
        const bool crlf = nl > start && text.at(nl - 1) == '\r';
        const qsizetype bodyEnd = crlf ? nl - 1 : nl;
        lines.append({text.mid(start, bodyEnd - start), crlf ? "\r\n" : "\n"});
        start = nl + 1;
    }
    return lines;
}

// The group a header line opens, or nothing for any other line.
std::optional<QByteArray> headerOf(const QByteArray& body) {
    const QByteArray t = body.trimmed();
    // Blanks around the brackets are allowed: "  [General] " opens General.
    if (!t.startsWith('[') || !t.endsWith(']')) return std::nullopt;
    return t.mid(1, t.size() - 2);
}

bool isComment(const QByteArray& t) {
    return t.startsWith('#') || t.startsWith(';');
}

// Where the value of `key` starts in the line, or -1 when the line holds another key.
qsizetype valueStart(const QByteArray& body, const QByteArray& key) {
    const QByteArray t = body.trimmed();
    if (t.isEmpty() || isComment(t)) return -1;
    // The '=' is found in the untrimmed line and the key compared trimmed, so " savePath = /x"
    // matches savePath, with its value starting at '/'.
    const qsizetype eq = body.indexOf('=');
    if (eq < 0 || body.left(eq).trimmed() != key) return -1;
    qsizetype at = eq + 1;
    while (at < body.size() && (body.at(at) == ' ' || body.at(at) == '\t')) ++at;
    return at;
}

}  // namespace

QByteArray IniKeyEdit::withValue(const QByteArray& text, const QByteArray& group,
                                 const QByteArray& key, const QByteArray& value) {
    QList<Line> lines = splitLines(text);
    // New lines take CRLF as soon as the text holds one anywhere.
    const QByteArray newline = text.contains("\r\n") ? "\r\n" : "\n";
    bool inGroup = false;
    bool found = false;
    qsizetype groupEnd = -1;  // the line after the group's last non-blank line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        if (const auto header = headerOf(line.body)) {
            inGroup = *header == group;
            // groupEnd starts right after the group's first header, so an empty group still gets
            // its key directly below the header.
            if (inGroup && groupEnd < 0) groupEnd = i + 1;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype at = valueStart(line.body, key);
        if (at >= 0) {
            // Everything from the value's start is replaced, a trailing comment on the line
            // included; every matching line in the group is rewritten, not only the first.
            line.body = line.body.left(at) + value;
            found = true;
        }
        // groupEnd follows the group's last non-blank line, across repeated sections too. In
        // "[G]\na=1\n\n[H]" it ends at 2, so the new key lands before the blank line.
        if (!line.body.trimmed().isEmpty() && groupEnd >= 0 && groupEnd <= i) groupEnd = i + 1;
    }
    if (!found) {
        // The last line may lack its end; what follows it starts a line of its own.
        if (!lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = newline;
        if (groupEnd >= 0) {
            lines.insert(groupEnd, {key + '=' + value, newline});
        } else {
            // A blank line separates the new group from a last line with content; an empty text
            // starts directly with the header.
            if (!lines.isEmpty() && !lines.last().body.trimmed().isEmpty())
                lines.append({{}, newline});
            lines.append({'[' + group + ']', newline});
            lines.append({key + '=' + value, newline});
        }
    }
    QByteArray out;
    out.reserve(text.size() + key.size() + value.size() + group.size() + 8);
    for (const Line& line : std::as_const(lines)) out += line.body + line.end;
    return out;
}

std::optional<QByteArray> IniKeyEdit::value(const QByteArray& text, const QByteArray& group,
                                            const QByteArray& key) {
    std::optional<QByteArray> result;
    bool inGroup = false;
    for (const Line& line : splitLines(text)) {
        if (const auto header = headerOf(line.body)) {
            inGroup = *header == group;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype at = valueStart(line.body, key);
        // Each match overwrites the result, so the last line of the key wins; trimming drops
        // trailing blanks from the value.
        if (at >= 0) result = line.body.mid(at).trimmed();
    }
    return result;
}

bool IniKeyEdit::hasGroup(const QByteArray& text, const QByteArray& group) {
    for (const Line& line : splitLines(text))
        if (headerOf(line.body) == group) return true;
    return false;
}

QString IniKeyEdit::write(const QString& path, const QByteArray& group, const QByteArray& key,
                          const QByteArray& value) {
    const QFileInfo info(path);
    QByteArray before;
    if (info.exists()) {
        if (info.isDir()) return QStringLiteral("%1 is a folder").arg(path);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
        before = in.readAll();
    } else if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("cannot make %1").arg(info.absolutePath());
    }
    const QByteArray after = withValue(before, group, key, value);
    // Unchanged text leaves the file untouched; a missing file is always written, since withValue
    // adds the group to an empty text.
    if (after == before && info.exists()) return {};
    // Refuses a file the user may not write, follows a link to its target and
    // keeps the file's permissions.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
    // Without a commit the QSaveFile discards its temporary copy, leaving the original as it was.
    if (out.write(after) != after.size() || !out.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
    return {};
}

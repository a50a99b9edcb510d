/*
 * Builds an fnmatch wildcard from a tool's file-name template. Each style has a table of known
 * tokens that become runs of ?. Any other placeholder of that style becomes one *, and wildcard
 * characters are escaped in brackets. Only the part after the last slash is matched, and a slash
 * after the first character marks that files go into subfolders. A trailing * is added for the
 * extension or a counter.
 */
#include "core/sources/name_patterns.h"

#include <array>
#include <utility>

namespace {

using Table = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// Long tokens first, so that %CCYY is not read as %C.
const Table kObs = {{u"%CCYY", u"????"}, {u"%YY", u"??"}, {u"%MM", u"??"}, {u"%DD", u"??"},
                    {u"%hh", u"??"},     {u"%mm", u"??"}, {u"%ss", u"??"}, {u"%%", u"%"}};
const Table kStrftime = {{u"%Y", u"????"},     {u"%F", u"?\?\?\?-?\?-?\?"},
                         {u"%T", u"??:??:??"}, {u"%y", u"??"},
                         {u"%m", u"??"},       {u"%d", u"??"},
                         {u"%H", u"??"},       {u"%M", u"??"},
                         {u"%S", u"??"},       {u"%%", u"%"}};
const Table kSpectacleFormat = {{u"%Y", u"????"}, {u"%y", u"??"}, {u"%M", u"??"},
                                {u"%D", u"??"},   {u"%H", u"??"}, {u"%h", u"??"},
                                {u"%m", u"??"},   {u"%S", u"??"}, {u"%%", u"%"}};
const Table kSpectacleTemplate = {{u"<yyyy>", u"????"}, {u"<yy>", u"??"}, {u"<MM>", u"??"},
                                  {u"<dd>", u"??"},     {u"<HH>", u"??"}, {u"<hh>", u"??"},
                                  {u"<mm>", u"??"},     {u"<ss>", u"??"}};
const Table kKsnip = {{u"$Y", u"????"}};
const Table kPrintf = {{u"%%", u"%"}};

// A value outside the enum falls back to the printf table.
const Table& tableOf(NamePatterns::Style style) {
    switch (style) {
        case NamePatterns::Style::Strftime:
            return kStrftime;
        case NamePatterns::Style::SpectacleFormat:
            return kSpectacleFormat;
        case NamePatterns::Style::SpectacleTemplate:
            return kSpectacleTemplate;
        case NamePatterns::Style::Ksnip:
            return kKsnip;
        case NamePatterns::Style::Obs:
            return kObs;
        case NamePatterns::Style::Printf:
            return kPrintf;
    }
    return kPrintf;
}

// How long the unknown placeholder starting at `at` is; 0 where none starts there.
qsizetype unknownPlaceholder(QStringView text, qsizetype at, NamePatterns::Style style) {
    const QChar c = text[at];
    const bool more = at + 1 < text.size();
    switch (style) {
        // A template placeholder runs to the next >, so <title> gives 7. A < with no > is literal
        // text.
        case NamePatterns::Style::SpectacleTemplate: {
            if (c != u'<') return 0;
            const qsizetype end = text.indexOf(u'>', at);
            return end < 0 ? 0 : end - at + 1;
        }
        case NamePatterns::Style::Ksnip:
            return c == u'$' && more && text[at + 1].isLetter() ? 2 : 0;
        // % followed by a run of capitals counts whole, so %FPS gives 4. Otherwise % and the next
        // character give 2.
        case NamePatterns::Style::Obs: {
            if (c != u'%' || !more) return 0;
            qsizetype end = at + 1;
            while (end < text.size() && text[end].isUpper()) ++end;  // %FPS %CRES %ORES %VF
            return end - at > 2 ? end - at : 2;
        }
        case NamePatterns::Style::Strftime:
            // %E and %O modify the letter after them.
            if (c != u'%' || !more) return 0;
            // %Ey or %Oy gives 3, and a %E at the very end gives 2.
            return (text[at + 1] == u'E' || text[at + 1] == u'O') && at + 2 < text.size() ? 3 : 2;
        default:
            // In the other styles, % and one character give 2.
            return c == u'%' && more ? 2 : 0;
    }
}

// Wildcard characters are wrapped in brackets, so * becomes [*] and matches only itself.
QString escaped(QChar c) {
    if (c == u'*' || c == u'?' || c == u'[' || c == u'\\') return QStringLiteral("[") + c + u']';
    return QString(c);
}

}  // namespace

NamePatterns::Wildcard NamePatterns::fromTemplate(const QString& pattern, Style style) {
    Wildcard result;
    QString text = pattern.trimmed();
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash >= 0) {
        // A slash at position 0 alone leaves subfolders off.
        result.subfolders = slash > 0;
        text = text.mid(slash + 1);
    }
    if (text.isEmpty()) return result;
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        bool matched = false;
        for (const auto& [token, wildcard] : tableOf(style)) {
            const QStringView t(token);
            if (QStringView(text).mid(at).startsWith(t)) {
                out += QStringView(wildcard);
                at += t.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // Adjacent unknown placeholders give one *, so %FPS%VF with Obs gives *.
        if (const qsizetype skip = unknownPlaceholder(text, at, style)) {
            if (!out.endsWith(u'*')) out += u'*';
            at += skip;
            continue;
        }
        out += escaped(text[at]);
        ++at;
    }
    // The extension, and a counter where a name is taken, follow.
    if (!out.endsWith(u'*')) out += u'*';
    result.name = out;
    return result;
}

/*
 * Prepares typed search text once with query() and tests each shot's name and picture words
 * against it, ignoring case.
 */
#include "core/library/shot_filter.h"

namespace ShotFilter {

QString trimBlanks(const QString& text) {
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

QString query(const QString& typed) {
    return trimBlanks(typed).normalized(QString::NormalizationForm_C);
}

bool matches(const QString& query, const QString& name, const QString& words) {
    if (query.isEmpty()) return true;
    // The name is composed on every call, so a decomposed é in a file name still matches a
    // composed query.
    if (name.normalized(QString::NormalizationForm_C).contains(query, Qt::CaseInsensitive))
        return true;
    return !words.isEmpty() && words.contains(query, Qt::CaseInsensitive);
}

}  // namespace ShotFilter

#pragma once

#include <QString>

// How the search text picks shots: by name and, where known, by the words found
// in the picture, with one normalisation for both.
namespace ShotFilter {

// The text without the blanks at its ends: spaces of every kind and tabs, but
// not line breaks.
QString trimBlanks(const QString& text);

// The search text as it is matched: trimmed and canonically composed. Empty
// matches everything.
QString query(const QString& typed);

// Whether `name` or the already composed `words` hold `query` (from query()),
// ignoring case. Names may be stored decomposed, as some file systems do.
bool matches(const QString& query, const QString& name, const QString& words = {});

}  // namespace ShotFilter

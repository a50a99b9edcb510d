#pragma once

#include <QFont>
#include <QString>

#include "core/library/shot.h"

// The text of a cell's tooltip, and tooltip text that reads well: lines no wider
// than a short paragraph, broken between words or, inside a long word (a file name
// without spaces), anywhere, and shown exactly as written even when it looks like
// markup.
namespace TipText {

// The widest a line may be, in points.
constexpr int kWidth = 360;

// What a cell's tooltip says of its shot: the file name with its extension, a
// line break, and the date as "yyyy-MM-dd HH:mm:ss" in local time.
QString of(const Shot& shot);

// `text` with its lines broken to `width` in `font`, in the form a tooltip label
// shows as written: plain text, or escaped markup when Qt would take it for markup.
QString wrapped(const QString& text, const QFont& font, int width = kWidth);

}  // namespace TipText

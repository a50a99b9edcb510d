#pragma once

#include <QFont>
#include <QString>

// Tooltip text that reads well: lines no wider than a short paragraph, broken
// between words or, inside a long word (a file name without spaces), anywhere,
// and shown exactly as written even when it looks like markup.
namespace TipText {

// The widest a line may be, in points.
constexpr int kWidth = 360;

// `text` with its lines broken to `width` in `font`, in the form a tooltip label
// shows as written: plain text, or escaped markup when Qt would take it for markup.
QString wrapped(const QString& text, const QFont& font, int width = kWidth);

}  // namespace TipText

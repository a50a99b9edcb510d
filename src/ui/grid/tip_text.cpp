/*
 * Builds a grid cell's tooltip text and wraps tooltip text to a width. Each paragraph is laid out
 * with QTextLayout and cut where that layout breaks its lines. When Qt would read the joined
 * result as markup, it is escaped into a pre-formatted paragraph instead.
 */
#include "ui/grid/tip_text.h"

#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>

namespace TipText {

namespace {

QStringList linesOf(const QString& paragraph, const QFont& font, int width) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the same width, so a word too long for it is broken anywhere.
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // An empty paragraph yields no line, so one empty line is added to keep blank lines in the
    // text.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

}  // namespace

QString of(const Shot& shot) {
    // One pattern for every cell: 24-hour clock, local time.
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return shot.fileName() + u'\n' + shot.dateTime().toLocalTime().toString(format);
}

QString wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) lines << linesOf(paragraph, font, width);
    const QString plain = lines.join(u'\n');
    if (!Qt::mightBeRichText(plain)) return plain;
    return QStringLiteral("<p style='white-space:pre'>%1</p>")
        .arg(plain.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

}  // namespace TipText

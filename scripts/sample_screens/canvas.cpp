/*
 * Provides the fonts, single-line text, wrapped paragraphs, coloured runs, rounded boxes, title
 * bars and avatars that the scenes and the desktop background are drawn with; each call paints
 * straight onto the caller's QPainter. text and runs set the painter's font and pen and leave them
 * set, so the next caller inherits them. box, the window buttons and avatar's disc instead wrap
 * their render-hint, pen and brush changes in save and restore. paragraph reports the height it
 * used, so callers stack blocks by adding that value to a running y.
 */
#include "canvas.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>

namespace Canvas {

namespace {
// Shared by the three public font helpers: the pixel size is rounded to a whole pixel, so a
// request of 13.5 px gives 14 px, and the weight int is cast straight to QFont::Weight.
QFont font(const QString& family, qreal px, int weight) {
    QFont f(family);
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    // Without hinting, glyphs are not snapped to the pixel grid, so text keeps the same
    // proportions when the top bar scales its fonts.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
}  // namespace

QFont sans(qreal px, int weight) {
    return font(QStringLiteral("Noto Sans CJK KR"), px, weight);
}
QFont mono(qreal px) {
    return font(QStringLiteral("DejaVu Sans Mono"), px, QFont::Normal);
}
QFont serif(qreal px, int weight) {
    return font(QStringLiteral("Noto Serif CJK KR"), px, weight);
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& font, const QColor& colour,
          int flags) {
    p.setFont(font);
    p.setPen(colour);
    // TextSingleLine is always OR-ed in, so a newline in `s` never starts a second line; text
    // wider than `r` is clipped by `r` instead.
    p.drawText(r, flags | Qt::TextSingleLine, s);
}

qreal paragraph(QPainter& p, const QRectF& r, const QString& s, const QFont& font,
                const QColor& colour, qreal spacing) {
    QTextLayout layout(s, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Every line gets the same slot height, the font's line height times `spacing`, whatever the
    // glyphs inside it; for a 24 px line height and a spacing of 1.5 the slot is 36 px.
    const qreal step = QFontMetricsF(font).height() * spacing;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(r.width());
        // The line is centred in its slot, so extra spacing splits evenly above and below the text
        // rather than all falling under it.
        line.setPosition(QPointF(0, y + (step - line.height()) / 2));
        y += step;
    }
    layout.endLayout();
    p.setPen(colour);
    layout.draw(&p, r.topLeft());
    // The returned height is lines times slot height, for example three lines at 36 px give 108;
    // r.height() plays no part, so a paragraph can run past the bottom of `r`.
    return y;
}

void runs(QPainter& p, QPointF origin, const QList<Run>& line, const QFont& font) {
    p.setFont(font);
    const QFontMetricsF m(font);
    qreal x = origin.x();
    for (const auto& [s, colour] : line) {
        p.setPen(colour);
        // drawText with a point takes a baseline, so adding the ascent turns `origin` into the top
        // of the line; x then moves on by each run's advance so the runs sit edge to edge.
        p.drawText(QPointF(x, origin.y() + m.ascent()), s);
        x += m.horizontalAdvance(s);
    }
}

void box(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A fully transparent border, which is the header's default, means no outline at all rather
    // than an invisible one-pixel pen.
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

QRectF window(QPainter& p, const QRectF& outer, const QString& title, bool dark) {
    // The bar is a fixed 38 px tall at any window size, and the returned client area starts
    // exactly below it.
    constexpr qreal kBar = 38;
    const QRectF bar(outer.left(), outer.top(), outer.width(), kBar);
    p.fillRect(bar, dark ? QColor(0x30, 0x30, 0x34) : QColor(0xeb, 0xeb, 0xed));
    p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1),
               dark ? QColor(0x1c, 0x1c, 0x1f) : QColor(0xd0, 0xd0, 0xd4));
    text(p, bar, title, sans(15, QFont::DemiBold),
         dark ? QColor(0xe6, 0xe6, 0xea) : QColor(0x2e, 0x2e, 0x33), Qt::AlignCenter);
    // Minimise, maximise and close, as GNOME puts them.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor mark = dark ? QColor(0xdd, 0xdd, 0xe0) : QColor(0x3a, 0x3a, 0x40);
    const QColor disc = dark ? QColor(0x45, 0x45, 0x4a) : QColor(0xdb, 0xdb, 0xde);
    for (int i = 0; i < 3; ++i) {
        // Buttons are placed from the right edge leftwards, 34 px apart: i = 0 is the rightmost
        // and draws a cross, i = 1 a square and i = 2 a single low stroke.
        const QPointF c(bar.right() - 24 - i * 34, bar.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(c, 11, 11);
        p.setPen(QPen(mark, 1.6));
        p.setBrush(Qt::NoBrush);
        if (i == 0) {
            p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
            p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
        } else if (i == 1) {
            p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
        } else {
            p.drawLine(c + QPointF(-4, 4), c + QPointF(4, 4));
        }
    }
    p.restore();
    // The rectangle returned is `outer` with its top 38 px removed, so a 1600 × 1000 window leaves
    // a 1600 × 962 area starting at y = 38.
    return QRectF(outer.left(), outer.top() + kBar, outer.width(), outer.height() - kBar);
}

void avatar(QPainter& p, QPointF centre, qreal radius, const QColor& colour,
            const QString& letter) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.restore();
    // The letter is centred in the disc's bounding square, with its pixel size set to 0.9 of the
    // radius; an empty `letter` leaves just the coloured disc.
    text(p, QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), letter,
         sans(radius * 0.9, QFont::Medium), Qt::white, Qt::AlignCenter);
}

}  // namespace Canvas

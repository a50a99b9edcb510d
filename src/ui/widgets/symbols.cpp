/*
 * Builds each pictogram once as a filled path in a 100 x 100 design square, mostly by uniting
 * strokes of centre lines, and scales a copy into whatever box a caller gives. draw fills that
 * path, icon wraps draw so the colour is read from the application palette each time it paints,
 * and SymbolLabel shows one symbol in the secondary tone.
 */
#include "ui/widgets/symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

#include "ui/widgets/drawn_icon.h"

namespace Symbols {
namespace {

// Every symbol is designed in a 100 x 100 square.
constexpr qreal kDesign = 100.0;

// Returns the outline of the stroke, not the line, so callers can unite it with other shapes and
// fill it with no pen.
QPainterPath stroked(const QPainterPath& centre, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centre);
}

QPainterPath magnifier() {
    QPainterPath ring;
    ring.addEllipse(QPointF(41, 41), 29, 29);
    QPainterPath handle;
    handle.moveTo(63, 63);
    handle.lineTo(88, 88);
    return stroked(ring, 9).united(stroked(handle, 12));
}

QPainterPath play() {
    QPainterPath triangle;
    triangle.moveTo(24, 14);
    triangle.lineTo(24, 86);
    triangle.lineTo(84, 50);
    triangle.closeSubpath();
    // Rounding the corners the way the platform's filled glyphs are.
    return triangle.united(stroked(triangle, 12));
}

QPainterPath gear() {
    constexpr int kTeeth = 8;
    constexpr qreal kOuter = 47, kRoot = 37;
    QPainterPath outline;
    auto at = [](qreal r, qreal degrees) {
        const qreal a = qDegreesToRadians(degrees);
        return QPointF(50 + r * qCos(a), 50 + r * qSin(a));
    };
    // Each tooth spans 45 degrees: the root arc from c - 22.5 to c - 13 in 3 degree steps, a flank
    // out to the tip from c - 8 to c + 8, then down and along the root to c + 22.5, where the next
    // tooth begins.
    const qreal step = 360.0 / kTeeth;
    for (int i = 0; i < kTeeth; ++i) {
        const qreal c = i * step;
        const QPointF first = at(kRoot, c - step / 2);
        if (i == 0)
            outline.moveTo(first);
        else
            outline.lineTo(first);
        for (qreal d = c - step / 2; d < c - 13; d += 3) outline.lineTo(at(kRoot, d));
        outline.lineTo(at(kRoot, c - 13));
        outline.lineTo(at(kOuter, c - 8));
        outline.lineTo(at(kOuter, c + 8));
        outline.lineTo(at(kRoot, c + 13));
        for (qreal d = c + 13; d < c + step / 2; d += 3) outline.lineTo(at(kRoot, d));
    }
    outline.closeSubpath();
    // Soft tooth tips: the outline widened a little with round joins.
    QPainterPath body = outline.united(stroked(outline, 4));
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 15, 15);
    return body.subtracted(hole);
}

QPainterPath record() {
    QPainterPath p;
    // With odd-even filling the three circles give a ring between radii 39 and 47, an empty band
    // down to 25 and a solid disc inside.
    p.setFillRule(Qt::OddEvenFill);
    p.addEllipse(QPointF(50, 50), 47, 47);
    p.addEllipse(QPointF(50, 50), 39, 39);
    p.addEllipse(QPointF(50, 50), 25, 25);
    return p;
}

QPainterPath dashedRect() {
    // Rounded corners stay whole; the straight edges between them are dashed.
    constexpr qreal l = 8, t = 20, r = 92, b = 80, rad = 12, corner = 10;
    QPainterPath centre;
    auto cornerArc = [&](QPointF start, QRectF arc, qreal from, QPointF end) {
        centre.moveTo(start);
        centre.arcTo(arc, from, 90);
        centre.lineTo(end);
    };
    // arcTo first draws a line to the arc's start, so each corner is a 90 degree arc with a 10
    // unit leg on either side; the top left one runs from (30, 20) to (20, 20), round to (8, 32)
    // and down to (8, 42).
    cornerArc({l + rad + corner, t}, {l, t, 2 * rad, 2 * rad}, 90, {l, t + rad + corner});
    cornerArc({r, t + rad + corner}, {r - 2 * rad, t, 2 * rad, 2 * rad}, 0, {r - rad - corner, t});
    cornerArc({l, b - rad - corner}, {l, b - 2 * rad, 2 * rad, 2 * rad}, 180,
              {l + rad + corner, b});
    cornerArc({r - rad - corner, b}, {r - 2 * rad, b - 2 * rad, 2 * rad, 2 * rad}, 270,
              {r, b - rad - corner});
    // Two dashes on each long edge, none needed on the short ones.
    const qreal x0 = l + rad + corner, x1 = r - rad - corner;
    // The open stretch from 30 to 70 is cut into five parts of 8; dashes fill the second and
    // fourth, 38 to 46 and 54 to 62.
    const qreal gap = (x1 - x0) / 5;
    for (int i : {1, 3}) {
        for (qreal y : {t, b}) {
            centre.moveTo(x0 + gap * i, y);
            centre.lineTo(x0 + gap * (i + 1), y);
        }
    }
    return stroked(centre, 7, Qt::FlatCap);
}

QPainterPath stop() {
    QPainterPath p;
    p.addRoundedRect(QRectF(14, 14, 72, 72), 14, 14);
    return p;
}

const QPainterPath& designed(Symbol symbol) {
    // In the order of the enumeration.
    static const QPainterPath paths[] = {magnifier(), play(),       gear(),
                                         record(),    dashedRect(), stop()};
    return paths[int(symbol)];
}

}  // namespace

QPainterPath path(Symbol symbol, const QRectF& box) {
    const qreal side = qMin(box.width(), box.height());
    QTransform t;
    // The square of the box's shorter side is centred in it: a 40 x 20 box at (0, 0) gives a scale
    // of 0.2, and the design's corners land at (10, 0) and (30, 20).
    t.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    t.scale(side / kDesign, side / kDesign);
    return t.map(designed(symbol));
}

void draw(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color) {
    // Saved and restored so the pen, brush and hint do not leak into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path(symbol, box));
    painter.restore();
}

QIcon icon(Symbol symbol, QPalette::ColorRole role, qreal alpha) {
    return drawnIcon(
        [symbol, role, alpha](QPainter& painter, const QRectF& rect, QIcon::Mode mode) {
            QColor c = QGuiApplication::palette().color(role);
            // The role's own alpha is kept and multiplied; a disabled icon gets 40% of it.
            c.setAlphaF(c.alphaF() * alpha * (mode == QIcon::Disabled ? 0.4 : 1.0));
            const qreal side = qMin(rect.width(), rect.height());
            // Centred on the middle pixel of the integer box, as the panel has always
            // shown it.
            const QPoint centre = rect.toRect().center();
            // For a 17 x 17 rect the middle pixel is (8, 8) and the square covers it exactly; for
            // 16 x 16 it is (7, 7) and the square sits half a pixel up and to the left.
            draw(painter, symbol,
                 QRectF(centre.x() + 0.5 - side / 2, centre.y() + 0.5 - side / 2, side, side), c);
        });
}

QColor faded(QColor color, qreal alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QColor secondary(const QPalette& palette) {
    QColor c = palette.color(QPalette::WindowText);
    // Unlike faded, this replaces the colour's alpha with 0.5 instead of multiplying it.
    c.setAlphaF(0.5);
    return c;
}

}  // namespace Symbols

SymbolLabel::SymbolLabel(Symbols::Symbol symbol, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size) {
    setFixedSize(size, size);
}

QSize SymbolLabel::sizeHint() const {
    return {size_, size_};
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Symbols::draw(p, symbol_, rect(), Symbols::secondary(palette()));
}

/*
 * Draws the tray ring with its fill dot, and the recording badge, as vectors. Each painter
 * function maps the 18-point design square into its target, draws, and restores the painter. The
 * icon functions wrap them in a drawn icon that repaints at any requested size.
 */
#include "ui/tray/status_icon.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/drawn_icon.h"
#include "ui/widgets/symbols.h"

namespace {

// Saves the painter and maps the 18-point design square onto the middle of `target`.
void enterDesign(QPainter& painter, const QRectF& target) {
    // The smaller side decides the scale, so a wide target keeps the design square and centres it.
    const double side = std::min(target.width(), target.height());
    const double scale = side / StatusIcon::kSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.center().x() - side / 2, target.center().y() - side / 2);
    painter.scale(scale, scale);
}

}  // namespace

void StatusIcon::paint(QPainter& painter, const QRectF& target, double fill, const QColor& color,
                       const QColor& outline) {
    enterDesign(painter, target);
    constexpr double kStroke = 1.4;
    constexpr double kOutline = 0.9;
    const QRectF ring(2.5, 2.5, kSize - 5, kSize - 5);
    // The dot grows from 0 to 4.5 points radius, and a fill at or below 0.01 draws no dot; fill
    // 0.5 gives a radius of 0.5 × (9 − 4.5) = 2.25.
    const double r = fill > 0.01 ? fill * (kSize * 0.5 - 4.5) : 0;
    painter.setBrush(Qt::NoBrush);
    // The outline pass draws the ring and dot wider underneath, so the coloured pass on top leaves
    // a 0.9-point rim on each side.
    if (outline.isValid()) {
        painter.setPen(QPen(outline, kStroke + 2 * kOutline));
        painter.drawEllipse(ring);
        if (r > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(outline);
            painter.drawEllipse(QPointF(kSize / 2, kSize / 2), r + kOutline, r + kOutline);
        }
    }
    painter.setPen(QPen(color, kStroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (r > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(kSize / 2, kSize / 2), r, r);
    }
    painter.restore();
}

QIcon StatusIcon::icon(double fill, const QColor& color, const QColor& outline) {
    return drawnIcon([fill, color, outline](QPainter& p, const QRectF& r, QIcon::Mode) {
        paint(p, r, fill, color, outline);
    });
}

void StatusIcon::paintRecording(QPainter& painter, const QRectF& target, const QString& text) {
    enterDesign(painter, target);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Symbols::kSystemRed);
    // The dot of 8 points, over the time.
    painter.drawEllipse(QRectF(kSize / 2 - 4, 0.5, 8, 8));
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box(0.5, 9.5, kSize - 1, kSize - 10);
    const QRectF bounds = path.boundingRect();
    if (!bounds.isEmpty()) {
        // The same factor on both axes keeps the glyphs' proportions; the text fills the box's
        // width or height, whichever it reaches first.
        const double k = std::min(box.width() / bounds.width(), box.height() / bounds.height());
        QTransform t;
        t.translate(box.center().x(), box.center().y());
        t.scale(k, k);
        t.translate(-bounds.center().x(), -bounds.center().y());
        painter.drawPath(t.map(path));
    }
    painter.restore();
}

QIcon StatusIcon::recordingIcon(const QString& elapsedText) {
    return drawnIcon([elapsedText](QPainter& p, const QRectF& r, QIcon::Mode) {
        paintRecording(p, r, elapsedText);
    });
}

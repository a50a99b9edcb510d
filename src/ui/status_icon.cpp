/*
 * Draws the tray icon as vectors. paint draws a ring and an optional centre dot, scaled from the
 * 18-unit design to any rectangle. icon wraps a RingEngine so that QIcon calls paint at each
 * requested size instead of scaling a bitmap.
 */
#include "ui/status_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class RingEngine : public QIconEngine {
  public:
    RingEngine(double fill, QColor color) : fill_(fill), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        StatusIcon::paint(*painter, rect, fill_, color_);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // The pixmap starts transparent so that only the ring and the dot cover the tray's
        // background.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new RingEngine(fill_, color_); }

  private:
    double fill_;
    QColor color_;
};

}  // namespace

void StatusIcon::paint(QPainter& painter, const QRectF& target, double fill, const QColor& color) {
    const double side = std::min(target.width(), target.height());
    const double scale = side / kSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A square of the shorter side is centred in the target, so a 36x18 rect draws at scale 1 in
    // its middle 18x18.
    painter.translate(target.center().x() - side / 2, target.center().y() - side / 2);
    painter.scale(scale, scale);
    QPen pen(color, 1.4);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(2.5, 2.5, kSize - 5, kSize - 5));
    // A fill of 0.01 or less draws no dot; at a fill of 1 the radius is 18*0.5-4.5 = 4.5 units.
    if (fill > 0.01) {
        const double r = fill * (kSize * 0.5 - 4.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(kSize / 2, kSize / 2), r, r);
    }
    painter.restore();
}

QIcon StatusIcon::icon(double fill, const QColor& color) {
    return QIcon(new RingEngine(fill, color));
}

/*
 * Builds icons whose engine calls the stored drawing function on every paint, so nothing is cached
 * at a fixed size.
 */
#include "ui/widgets/drawn_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class DrawnIconEngine : public QIconEngine {
  public:
    explicit DrawnIconEngine(IconDrawing draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        draw_(*painter, rect, mode);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // Starts transparent so that only what the drawing paints shows.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    // Each clone holds its own copy of the drawing function.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }

  private:
    IconDrawing draw_;
};

}  // namespace

QIcon drawnIcon(IconDrawing draw) {
    return QIcon(new DrawnIconEngine(std::move(draw)));
}

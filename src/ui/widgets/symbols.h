#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>
#include <QWidget>

class QPainter;

// The program's own pictograms, drawn as vector paths so they are crisp at any
// size and scale factor and take their colour from the palette.
namespace Symbols {

enum class Symbol { Magnifier, Play, Gear, Record, DashedRect, Stop };

// The filled outline of `symbol` fitted into `box` (a square works best).
QPainterPath path(Symbol symbol, const QRectF& box);

// Fills the symbol antialiased in `color`.
void draw(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);

// An icon that draws the symbol at whatever size and scale it is asked for, in the
// application palette's `role` colour at `alpha`, read at the time of drawing.
QIcon icon(Symbol symbol, QPalette::ColorRole role = QPalette::WindowText, qreal alpha = 1.0);

// The platform's red, for everything about recording.
inline const QColor kSystemRed{255, 59, 48};

// `color` with its opacity multiplied by `alpha`.
QColor faded(QColor color, qreal alpha);

// The "secondary" tone: the palette's text colour, faded.
QColor secondary(const QPalette& palette);

}  // namespace Symbols

// A fixed-size picture of one symbol in the secondary tone.
class SymbolLabel : public QWidget {
    Q_OBJECT
  public:
    SymbolLabel(Symbols::Symbol symbol, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Symbols::Symbol symbol_;
    int size_;
};

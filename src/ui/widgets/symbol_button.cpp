/*
 * Draws an icon-only tool button wholly by itself, without the style's button frame: the
 * constructor fixes the size policy and look, sizeHint pads the icon size, and paintEvent lays an
 * optional rounded light under the centred icon.
 */
#include "ui/widgets/symbol_button.h"

#include <QPainter>

#include "ui/widgets/symbols.h"

SymbolButton::SymbolButton(const QIcon& icon, int size, Look look, QWidget* parent)
    : QToolButton(parent), look_(look) {
    setIcon(icon);
    setIconSize(QSize(size, size));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // WA_Hover makes entering and leaving repaint the button, which paintEvent needs to show or
    // drop the light.
    if (look_ == Look::Lit) {
        setAutoRaise(true);
        setAttribute(Qt::WA_Hover);
    } else {
        setCursor(Qt::PointingHandCursor);
    }
}

QSize SymbolButton::sizeHint() const {
    // A 16 px icon asks for 24 x 24 when Lit and 20 x 20 when Plain.
    const int margin = look_ == Look::Lit ? 8 : 4;
    return iconSize() + QSize(margin, margin);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (look_ == Look::Lit && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        // The light is the text colour at 7% under the pointer and at 14% while pressed.
        p.setBrush(Symbols::faded(palette().color(QPalette::WindowText), isDown() ? 0.14 : 0.07));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    QIcon::Mode mode = QIcon::Normal;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (look_ == Look::Plain && isDown())
        mode = QIcon::Active;
    const QSize s = iconSize();
    const QRect box(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    icon().paint(&p, box, Qt::AlignCenter, mode);
}

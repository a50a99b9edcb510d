/*
 * Renders a desktop background into an RGB32 image: a diagonal three-colour gradient, three radial
 * glows that fade to transparent, five translucent wavy bands, and a dark top bar. The bar's
 * height sets a scale for its two labels, the left-hand label and the date and time of `now`
 * formatted with a Korean locale. The image is built fresh on each call and returned by value.
 */
#include "desktop.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "canvas.h"

QImage desktopBackground(QSize size, int bar, const QDateTime& now) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, QColor(0x1b, 0x2a, 0x5c));
    base.setColorAt(0.55, QColor(0x3b, 0x2f, 0x7a));
    base.setColorAt(1, QColor(0x0f, 0x5e, 0x7a));
    p.fillRect(image.rect(), base);
    // Soft light in a few places, then folds of colour across.
    const QList<std::tuple<qreal, qreal, qreal, QColor>> glows{
        {0.78, 0.30, 0.55, QColor(0xff, 0x8a, 0x9a, 120)},
        {0.15, 0.85, 0.50, QColor(0x3f, 0xd0, 0xc9, 110)},
        {0.45, 0.10, 0.40, QColor(0x8b, 0x7c, 0xff, 90)}};
    for (const auto& [x, y, r, colour] : glows) {
        // Each glow is positioned in fractions of the image size, with its radius a fraction of
        // the width, and fades to the same colour at zero alpha so its edge blends away.
        QRadialGradient g(x * w, y * h, r * w);
        g.setColorAt(0, colour);
        QColor clear = colour;
        clear.setAlpha(0);
        g.setColorAt(1, clear);
        p.fillRect(image.rect(), g);
    }
    for (int k = 0; k < 5; ++k) {
        QPainterPath fold(QPointF(0, h));
        for (int i = 0; i <= 120; ++i) {
            const qreal t = i / 120.0;
            // Band k sits at 0.52 + 0.08·k of the height, so from 0.52 down to 0.84 for k = 4,
            // with a slow and a fast sine added; each later band is a little more opaque (alpha 10
            // + 4·k).
            const qreal y = h * (0.52 + 0.08 * k) + h * 0.09 * std::sin(t * 5.2 + k * 0.9) +
                            h * 0.03 * std::sin(t * 13 + k * 2.3);
            fold.lineTo(t * w, y);
        }
        fold.lineTo(w, h);
        p.fillPath(fold, QColor(255, 255, 255, 10 + 4 * k));
    }
    // The top bar.
    const qreal scale = bar / 28.0;
    // Sizes in the bar are designed for a 28 px bar and multiplied by bar / 28, so a 56 px bar
    // doubles the 13 px labels to 26 px.
    p.fillRect(QRectF(0, 0, w, bar), QColor(0x16, 0x16, 0x19));
    Canvas::text(p, QRectF(18 * scale, 0, 200 * scale, bar), QStringLiteral("활동"),
                 Canvas::sans(13 * scale, QFont::Medium), QColor(0xee, 0xee, 0xef));
    // The locale supplies the weekday and AM/PM names that the "ddd" and "AP" parts of the format
    // produce.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    // Beside the tray, which takes the bar's right end.
    Canvas::text(p, QRectF(0, 0, w - 44 * scale, bar),
                 korean.toString(now, QStringLiteral("M월 d일 (ddd) AP h:mm")),
                 Canvas::sans(13 * scale, QFont::Medium), QColor(0xee, 0xee, 0xef),
                 Qt::AlignRight | Qt::AlignVCenter);
    return image;
}

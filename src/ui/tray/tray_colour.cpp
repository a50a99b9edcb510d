/*
 * Picks the ring colour for the tray. backgroundOf samples a screenshot of the icon's square, and
 * choose walks the clues in a fixed order down to the palette. outline adds a contrasting rim only
 * when neither tray colour was known.
 */
#include "ui/tray/tray_colour.h"

#include <cmath>

QColor TrayColour::against(const QColor& background) {
    // Relative luminance after sRGB linearisation; 0.179 is where black and white
    // contrast equally.
    const auto linear = [](double c) {
        // Undoes the sRGB curve so that luminance is computed on linear light; a channel of 0.5
        // becomes about 0.214.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = background.toRgb();
    const double l =
        0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    return l > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

std::optional<QColor> TrayColour::backgroundOf(const QImage& icon) {
    // Corners are sampled one pixel in from each edge, so an image smaller than 4 by 4 gives no
    // answer.
    if (icon.width() < 4 || icon.height() < 4) return std::nullopt;
    const int r = icon.width() - 2;
    const int b = icon.height() - 2;
    double red = 0, green = 0, blue = 0;
    for (const QPoint p : {QPoint(1, 1), QPoint(r, 1), QPoint(1, b), QPoint(r, b)}) {
        const QColor c = icon.pixelColor(p);
        red += c.redF();
        green += c.greenF();
        blue += c.blueF();
    }
    return QColor::fromRgbF(float(red / 4), float(green / 4), float(blue / 4));
}

QColor TrayColour::choose(const Clues& clues, const QPalette& palette) {
    // A foreground that the tray states wins outright; a seen background only yields black or
    // white.
    if (clues.trayForeground && clues.trayForeground->isValid()) return *clues.trayForeground;
    if (clues.trayBackground && clues.trayBackground->isValid())
        return against(*clues.trayBackground);
    if (clues.desktop.split(u':').contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return QColor(Qt::white);
    if (clues.prefersDark) return *clues.prefersDark ? QColor(Qt::white) : QColor(Qt::black);
    if (clues.wayland) return QColor(Qt::white);
    return palette.color(QPalette::WindowText);
}

QColor TrayColour::outline(const Clues& clues, const QColor& ring) {
    const bool told = (clues.trayForeground && clues.trayForeground->isValid()) ||
                      (clues.trayBackground && clues.trayBackground->isValid());
    return told ? QColor() : against(ring);
}

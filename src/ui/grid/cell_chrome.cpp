/*
 * Draws the cell parts that many cells share into pixmaps sized in device pixels, and keeps each
 * one under a string key built from its kind, device size, ratio, colour and text, so a later
 * request with the same key gets the kept pixmap without drawing. Each of background, playMark and
 * badge first looks up its key; on a miss it paints into a transparent premultiplied image and
 * hands the result to keep(). Only keep() removes pictures, and it empties the whole store at once
 * when it holds more than kPictureLimit.
 */
#include "ui/grid/cell_chrome.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <vector>

#include "ui/grid/cell_shape.h"
#include "ui/widgets/symbols.h"

namespace {

constexpr qreal kPlaySize = 18;
// Extent of the play mark's shadow blur in points; the mark is padded by twice this on each side
// so the blur has room to fade out.
constexpr qreal kShadowRadius = 3;
constexpr qreal kShadowAlpha = 0.33;
constexpr qreal kBadgePadX = 4;
constexpr qreal kBadgePadY = 1;
constexpr qreal kBadgeRadius = 4;
constexpr qreal kBadgeFontSize = 10;
// Small pictures kept at once; they are cheap to make again.
constexpr qsizetype kPictureLimit = 512;

// A Gaussian blur of the alpha channel of a black, premultiplied image.
void blurAlpha(QImage& image, qreal sigma) {
    // The kernel reaches three standard deviations each way and has at least one tap per side;
    // e.g. sigma 3 (the play mark at ratio 2) gives radius 9 and 19 weights.
    const int radius = qMax(1, qCeil(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        total += kernel[i + radius];
    }
    // Normalised to sum to one, so an area of even alpha keeps its value.
    for (float& k : kernel) k /= total;

    const int w = image.width(), h = image.height();
    // Alpha is copied out as floats so that the horizontal pass writes to tmp and the vertical
    // pass reads tmp, and neither pass reads what it has just written.
    std::vector<float> alpha(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    // Horizontal pass; taps beyond the image's edge add nothing, so the shadow thins toward the
    // border instead of wrapping around.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int xx = x + k;
                if (xx >= 0 && xx < w) sum += alpha[size_t(y) * w + xx] * kernel[k + radius];
            }
            tmp[size_t(y) * w + x] = sum;
        }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < h) sum += tmp[size_t(yy) * w + x] * kernel[k + radius];
            }
            // The colour stays black and only alpha carries the blur, which keeps the pixel valid
            // as premultiplied.
            line[x] = qRgba(0, 0, 0, qBound(0, qRound(sum), 255));
        }
    }
}

// Sized in pixels, not points, so the badge's height in logical points is fixed.
QFont badgeFont() {
    QFont f;
    f.setPixelSize(int(kBadgeFontSize));
    f.setWeight(QFont::DemiBold);
    return f;
}

// Digits all take the widest digit's advance, so that badges of equal length
// line up like the platform's monospaced digits.
qreal badgeTextWidth(const QFontMetricsF& fm, const QString& text, qreal digit) {
    qreal w = 0;
    for (QChar c : text) w += c.isDigit() ? digit : fm.horizontalAdvance(c);
    return w;
}

// The largest advance among '0' to '9', which is the width every digit of a badge is given.
qreal widestDigit(const QFontMetricsF& fm) {
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = qMax(digit, fm.horizontalAdvance(QLatin1Char(c)));
    return digit;
}

// E.g. a background of 200x125 device pixels at ratio 2 in opaque white gives
// "b:200x125@2#ffffffff:". Parts a kind does not use keep their defaults, so those parts never
// tell two pictures of that kind apart.
QString pictureKey(char kind, const QSize& size, qreal dpr, QRgb color = 0,
                   const QString& text = {}) {
    return QStringLiteral("%1:%2x%3@%4#%5:%6")
        .arg(QLatin1Char(kind))
        .arg(size.width())
        .arg(size.height())
        .arg(dpr)
        .arg(color, 0, 16)
        .arg(text);
}

}  // namespace

// Past 512 pictures the whole store is emptied rather than the oldest picked out, because each
// picture is cheap to draw again; the reference is to the entry just inserted, and callers copy it
// into their result.
const QPixmap& CellChrome::keep(const QString& key, QPixmap picture) {
    if (pictures_.size() > kPictureLimit) pictures_.clear();
    return *pictures_.insert(key, std::move(picture));
}

// The rounded rectangle spans the logical size device/dpr, with CellShape's corner radius in
// points.
QPixmap CellChrome::background(const QSize& device, qreal dpr, const QColor& color) {
    const QString key = pictureKey('b', device, dpr, color.rgba());
    if (auto it = pictures_.constFind(key); it != pictures_.cend()) return *it;
    QImage img(device, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(QPointF(), QSizeF(device) / dpr), CellShape::kRadius,
                      CellShape::kRadius);
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    // Set on the pixmap too, so that it paints at its logical size.
    pm.setDevicePixelRatio(dpr);
    return keep(key, std::move(pm));
}

// The picture is the 18-point mark plus 6 points of margin on each side, 30 points in all, so
// 60x60 device pixels at ratio 2.
QPixmap CellChrome::playMark(qreal dpr) {
    const qreal margin = kShadowRadius * 2;
    const qreal side = kPlaySize + 2 * margin;
    const QSize dev = CellShape::deviceSize(QSizeF(side, side), dpr);
    const QString key = pictureKey('p', dev, dpr);
    if (auto it = pictures_.constFind(key); it != pictures_.cend()) return *it;

    const QPainterPath mark =
        Symbols::path(Symbols::Symbol::Play, QRectF(margin, margin, kPlaySize, kPlaySize));
    // The shadow starts as the mark's exact shape in black and is then blurred in place.
    QImage shadow(dev, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(mark, Qt::black);
    }
    // The platform's shadow radius is the blur's extent; half of it as the
    // standard deviation gives the same soft edge.
    blurAlpha(shadow, kShadowRadius * dpr / 2);

    QImage img(dev, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The shadow goes underneath at about a third of full strength, and the white mark goes on top
    // in the same place, so the shadow shows evenly around its edges.
    p.setOpacity(kShadowAlpha);
    p.drawImage(QPointF(), shadow);
    p.setOpacity(1);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(mark, Qt::white);
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    pm.setDevicePixelRatio(dpr);
    return keep(key, std::move(pm));
}

// Font and padding never change, so text and ratio are enough for the key.
QPixmap CellChrome::badge(const QString& text, qreal dpr) {
    const QString key = pictureKey('t', QSize(), dpr, 0, text);
    if (auto it = pictures_.constFind(key); it != pictures_.cend()) return *it;

    const QFont font = badgeFont();
    const QFontMetricsF fm(font);
    const qreal digit = widestDigit(fm);
    // Width is the text with digits at a fixed width plus 4 points on each side; height is the
    // font's line height plus 1 point above and below.
    const QSizeF size(badgeTextWidth(fm, text, digit) + 2 * kBadgePadX,
                      fm.height() + 2 * kBadgePadY);
    // Rounded up so that the antialiased edge is not cut off.
    const QSize dev(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    QImage img(dev, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    // 0.6 of 255 rounds to 153.
    p.setBrush(QColor(0, 0, 0, qRound(255 * 0.6)));
    p.drawRoundedRect(QRectF(QPointF(), size), kBadgeRadius, kBadgeRadius);
    p.setPen(Qt::white);
    p.setFont(font);
    // Drawn one character at a time so that each digit sits in a cell as wide as the widest digit,
    // not in its own advance.
    qreal x = kBadgePadX;
    const qreal baseline = kBadgePadY + fm.ascent();
    for (QChar c : text) {
        const qreal advance = c.isDigit() ? digit : fm.horizontalAdvance(c);
        // Centre each character in its cell, as tabular digits are.
        p.drawText(QPointF(x + (advance - fm.horizontalAdvance(c)) / 2, baseline), QString(c));
        x += advance;
    }
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    pm.setDevicePixelRatio(dpr);
    return keep(key, std::move(pm));
}

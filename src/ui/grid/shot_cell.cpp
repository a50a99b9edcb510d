#include "ui/grid/shot_cell.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <vector>

#include "core/previews/thumbs.h"
#include "ui/grid/shot_list_model.h"
#include "ui/widgets/symbols.h"

namespace {

constexpr qreal kPlaySize = 18;
constexpr qreal kShadowRadius = 3;
constexpr qreal kShadowAlpha = 0.33;
constexpr qreal kBadgeInset = 5;
constexpr qreal kBadgePadX = 4;
constexpr qreal kBadgePadY = 1;
constexpr qreal kBadgeRadius = 4;
constexpr qreal kBadgeFontSize = 10;
constexpr qreal kBackgroundAlpha = 0.05;
// Small pictures of cell chrome kept at once; they are cheap to make again.
constexpr qsizetype kPictureLimit = 512;

// A Gaussian blur of the alpha channel of a black, premultiplied image.
void blurAlpha(QImage& image, qreal sigma) {
    const int radius = qMax(1, qCeil(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        total += kernel[i + radius];
    }
    for (float& k : kernel) k /= total;

    const int w = image.width(), h = image.height();
    std::vector<float> alpha(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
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
            line[x] = qRgba(0, 0, 0, qBound(0, qRound(sum), 255));
        }
    }
}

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

qreal widestDigit(const QFontMetricsF& fm) {
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = qMax(digit, fm.horizontalAdvance(QLatin1Char(c)));
    return digit;
}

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

// Below this ratio of fitted to source width the picture is shrunk with Qt's
// area-averaging scaler; above it bilinear filtering is as good and faster.
constexpr qreal kBilinearDown = 0.6;

// How much of each pixel of a corner square of side ceil(r) lies inside a circle of
// radius r centred on the square's inner corner, as 0...255; 4 x 4 samples a pixel.
const QList<quint8>& cornerCoverage(qreal r, int side) {
    static QHash<qint64, QList<quint8>> cache;
    const qint64 key = qint64(qRound(r * 64)) << 16 | side;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QList<quint8> cov(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const qreal px = x + (sx + 0.5) / 4 - r, py = y + (sy + 0.5) / 4 - r;
                    // Outside the arc's quadrant (beyond the centre) counts as inside.
                    if (px >= 0 || py >= 0 || px * px + py * py <= r * r) ++inside;
                }
            cov[y * side + x] = quint8(inside * 255 / 16);
        }
    return *cache.insert(key, cov);
}

// Whether a premultiplied picture has no see-through pixel.
bool allOpaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// Rounds off the corners of a cell of `cell` device pixels in a premultiplied
// picture placed at `offset` inside it, in place.
void roundCorners(QImage& picture, const QSize& cell, QPoint offset, qreal r) {
    const int side = qCeil(r);
    const QList<quint8>& cov = cornerCoverage(r, side);
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner & 1, bottom = corner & 2;
        for (int j = 0; j < side; ++j) {
            const int cy = bottom ? cell.height() - 1 - j : j;
            const int py = cy - offset.y();
            if (py < 0 || py >= picture.height()) continue;
            QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(py));
            for (int i = 0; i < side; ++i) {
                const int cx = right ? cell.width() - 1 - i : i;
                const int px = cx - offset.x();
                if (px < 0 || px >= picture.width()) continue;
                const uint c = cov[j * side + i];
                if (c == 255) continue;
                const QRgb v = line[px];
                line[px] = qRgba(qRed(v) * c / 255, qGreen(v) * c / 255, qBlue(v) * c / 255,
                                 qAlpha(v) * c / 255);
            }
        }
    }
}

QSize deviceSize(const QSizeF& logical, qreal dpr) {
    return QSize(qMax(1, qRound(logical.width() * dpr)), qMax(1, qRound(logical.height() * dpr)));
}

}  // namespace

ShotCell::ShotCell(QObject* parent) : QStyledItemDelegate(parent) {}

void ShotCell::beginFrame() {
    budgeted_ = true;
    deferred_ = false;
    spentNs_ = 0;
}

QString ShotCell::tip(const Shot& shot) {
    // One pattern for every cell: 24-hour clock, local time.
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return shot.fileName() + u'\n' + shot.dateTime().toLocalTime().toString(format);
}

QRectF ShotCell::fit(const QSizeF& image, const QRectF& cell) {
    if (image.isEmpty()) return {};
    const QSizeF s = image.scaled(cell.size(), Qt::KeepAspectRatio);
    return QRectF(cell.x() + (cell.width() - s.width()) / 2,
                  cell.y() + (cell.height() - s.height()) / 2, s.width(), s.height());
}

QPixmap ShotCell::prepare(const QImage& image, const QSize& cell, qreal dpr, bool* opaque) {
    if (opaque) *opaque = false;
    if (image.isNull() || cell.isEmpty()) return {};
    const QSize dev = deviceSize(cell, dpr);
    const QSize fitted = image.size().scaled(dev, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int dx = (dev.width() - fitted.width()) / 2;
    const int dy = (dev.height() - fitted.height()) / 2;
    const qreal r = kRadius * dpr;
    // Only a picture that reaches into the cell's corners needs them rounded off.
    const bool corners = dx < r && dy < r;

    QImage scaled;
    if (fitted.width() < image.width() * kBilinearDown) {
        // Shrinking a lot: every source pixel must count, or fine text shimmers.
        scaled = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (corners || scaled.hasAlphaChannel())
            scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        // Near the source size bilinear filtering looks the same and costs a third.
        scaled =
            QImage(fitted, corners || image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
        QPainter p(&scaled);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(), fitted), image);
    }
    const bool solid = !scaled.hasAlphaChannel() || allOpaque(scaled);
    if (opaque) *opaque = solid;
    if (corners)
        roundCorners(scaled, dev, QPoint(dx, dy), r);
    else if (solid && scaled.hasAlphaChannel())
        scaled.convertTo(QImage::Format_RGB32);  // copied, not blended, when painted
    QPixmap pm = QPixmap::fromImage(std::move(scaled));
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QRegion ShotCell::covered(const QRect& rect, const QModelIndex& index, qreal dpr) const {
    const auto* model = qobject_cast<const ShotListModel*>(index.model());
    if (!model || rect.isEmpty()) return {};
    const ShotListModel::Cell& cell = model->cell(index.row());
    const QSize dev = deviceSize(rect.size(), dpr);
    // A picture of another size is painted stretched over the background.
    if (!cell.opaque || cell.pixmap.isNull() || cell.preparedFor != dev) return {};
    const QSize pm = cell.pixmap.size();
    const QRectF picture(rect.x() + (dev.width() - pm.width()) / 2 / dpr,
                         rect.y() + (dev.height() - pm.height()) / 2 / dpr, pm.width() / dpr,
                         pm.height() / dpr);
    // A logical pixel more on every side: where the device pixels fall depends on
    // rounding the painter does.
    const QRect inner(QPoint(qCeil(picture.left()) + 1, qCeil(picture.top()) + 1),
                      QPoint(qFloor(picture.right()) - 2, qFloor(picture.bottom()) - 2));
    if (inner.isEmpty()) return {};
    // The cell's corners are rounded off in the picture, or are the background's.
    const int corner = qCeil(kRadius) + 1;
    QRegion region(inner & rect.adjusted(corner, 0, -corner, 0));
    region += inner & rect.adjusted(0, corner, 0, -corner);
    return region;
}

QSize ShotCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (option.rect.isValid()) return option.rect.size();
    return QSize(160, qRound(160 / kRatio));
}

const QPixmap& ShotCell::background(const QSize& device, qreal dpr, const QColor& color) const {
    const QString key = pictureKey('b', device, dpr, color.rgba());
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return *it;
    if (pictures_.size() > kPictureLimit) pictures_.clear();
    QImage img(device, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(QPointF(), QSizeF(device) / dpr), kRadius, kRadius);
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    pm.setDevicePixelRatio(dpr);
    return *pictures_.insert(key, pm);
}

const QPixmap& ShotCell::playMark(qreal dpr) const {
    const qreal margin = kShadowRadius * 2;
    const qreal side = kPlaySize + 2 * margin;
    const QSize dev = deviceSize(QSizeF(side, side), dpr);
    const QString key = pictureKey('p', dev, dpr);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return *it;
    if (pictures_.size() > kPictureLimit) pictures_.clear();

    const QPainterPath mark =
        Symbols::path(Symbols::Symbol::Play, QRectF(margin, margin, kPlaySize, kPlaySize));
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
    p.setOpacity(kShadowAlpha);
    p.drawImage(QPointF(), shadow);
    p.setOpacity(1);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(mark, Qt::white);
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    pm.setDevicePixelRatio(dpr);
    return *pictures_.insert(key, pm);
}

const QPixmap& ShotCell::badge(const QString& text, qreal dpr) const {
    const QString key = pictureKey('t', QSize(), dpr, 0, text);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return *it;
    if (pictures_.size() > kPictureLimit) pictures_.clear();

    const QFont font = badgeFont();
    const QFontMetricsF fm(font);
    const qreal digit = widestDigit(fm);
    const QSizeF size(badgeTextWidth(fm, text, digit) + 2 * kBadgePadX,
                      fm.height() + 2 * kBadgePadY);
    const QSize dev(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    QImage img(dev, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, qRound(255 * 0.6)));
    p.drawRoundedRect(QRectF(QPointF(), size), kBadgeRadius, kBadgeRadius);
    p.setPen(Qt::white);
    p.setFont(font);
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
    return *pictures_.insert(key, pm);
}

void ShotCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
    const QRect r = option.rect;
    if (r.isEmpty()) return;
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QSize dev = deviceSize(r.size(), dpr);

    QColor faint = option.palette.color(QPalette::Text);
    faint.setAlphaF(kBackgroundAlpha);
    const QPixmap& back = background(dev, dpr, faint);

    const auto* model = qobject_cast<const ShotListModel*>(index.model());
    if (!model) {
        painter->drawPixmap(r.topLeft(), back);
    } else {
        const int row = index.row();
        const Shot& shot = model->shot(row);
        ShotListModel::Cell& cell = model->cell(row);

        const bool stale = !cell.pixmap.isNull();
        if (cell.preparedFor != dev && (!moving_ || !stale)) {
            const QImage source = cell.delivered.isNull()
                                      ? Thumbs::cached(shot.url, qMax(dev.width(), dev.height()))
                                      : cell.delivered;
            if (source.isNull()) {
                model->requestThumb(row, qMax(dev.width(), dev.height()));
            } else if (budgeted_ && spentNs_ >= kFrameBudgetNs) {
                deferred_ = true;
            } else {
                QElapsedTimer spent;
                spent.start();
                cell.pixmap = prepare(source, r.size(), dpr, &cell.opaque);
                cell.preparedFor = dev;
                cell.delivered = QImage();
                spentNs_ += spent.nsecsElapsed();
            }
        }

        if (cell.pixmap.isNull()) {
            painter->drawPixmap(r.topLeft(), back);
        } else if (cell.preparedFor == dev) {
            // Device pixel offsets, so that the picture lands on whole pixels.
            const QSize pm = cell.pixmap.size();
            const int dx = (dev.width() - pm.width()) / 2, dy = (dev.height() - pm.height()) / 2;
            if (cell.opaque) {
                // Only the letter-box strips of the background can show.
                auto strip = [&](const QRect& part) {
                    if (part.isEmpty()) return;
                    painter->drawPixmap(QRectF(r.topLeft() + QPointF(part.topLeft()) / dpr,
                                               QSizeF(part.size()) / dpr),
                                        back, QRectF(part));
                };
                if (dy > 0) {
                    strip(QRect(0, 0, dev.width(), dy));
                    strip(QRect(0, dy + pm.height(), dev.width(), dev.height() - dy - pm.height()));
                }
                if (dx > 0) {
                    strip(QRect(0, dy, dx, pm.height()));
                    strip(QRect(dx + pm.width(), dy, dev.width() - dx - pm.width(), pm.height()));
                }
            } else {
                painter->drawPixmap(r.topLeft(), back);
            }
            painter->drawPixmap(QPointF(r.x() + dx / dpr, r.y() + dy / dpr), cell.pixmap);
        } else {
            // Stale size: stretch what there is until it is made anew.
            painter->drawPixmap(r.topLeft(), back);
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(fit(cell.pixmap.size(), r), cell.pixmap, cell.pixmap.rect());
            painter->restore();
        }

        if (shot.isVideo()) {
            const QPixmap& mark = playMark(dpr);
            const QSizeF markSize = QSizeF(mark.size()) / dpr;
            painter->drawPixmap(
                QPointF(r.x() + qRound((r.width() - markSize.width()) / 2 * dpr) / dpr,
                        r.y() + qRound((r.height() - markSize.height()) / 2 * dpr) / dpr),
                mark);
            model->requestDuration(row);
            if (!cell.duration.isEmpty()) {
                const QPixmap& b = badge(cell.duration, dpr);
                const QSizeF bs = QSizeF(b.size()) / dpr;
                painter->drawPixmap(QPointF(r.x() + r.width() - kBadgeInset - bs.width(),
                                            r.y() + r.height() - kBadgeInset - bs.height()),
                                    b);
            }
        }
    }

    if (option.state & QStyle::State_Selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), kBorder));
        const qreal half = kBorder / 2;
        painter->drawRoundedRect(QRectF(r).adjusted(half, half, -half, -half), kRadius - half,
                                 kRadius - half);
        painter->restore();
    }
}

/*
 * Paints a shot cell in layers: a faint background pixmap from CellChrome, then the cell's picture
 * from CellPictures, then a play mark and duration badge for videos, and finally a border when the
 * cell is selected. A picture prepared for the cell's exact device size is drawn unscaled at whole
 * device-pixel offsets. A picture of any other size is stretched over the full background.
 * covered() repeats paint's placement arithmetic so the view can leave the opaque picture pixels
 * unfilled.
 */
#include "ui/grid/shot_cell.h"

#include <QPainter>
#include <QtMath>

#include "ui/grid/cell_chrome.h"
#include "ui/grid/cell_pictures.h"
#include "ui/grid/cell_shape.h"
#include "ui/grid/shot_list_model.h"

namespace {

// Logical pixels between the duration badge and the cell's right and bottom edges.
constexpr qreal kBadgeInset = 5;
// Alpha applied to the palette's text colour to make the background tint.
constexpr qreal kBackgroundAlpha = 0.05;

}  // namespace

ShotCell::ShotCell(const CellPictures& pictures, CellChrome& chrome, QObject* parent)
    : QStyledItemDelegate(parent), pictures_(pictures), chrome_(&chrome) {}

// Example: a 400x200 image in a 160x100 cell scales to 160x80, placed 10 below the top. An empty
// image gives an empty rect.
QRectF ShotCell::fit(const QSizeF& image, const QRectF& cell) {
    if (image.isEmpty()) return {};
    const QSizeF s = image.scaled(cell.size(), Qt::KeepAspectRatio);
    return QRectF(cell.x() + (cell.width() - s.width()) / 2,
                  cell.y() + (cell.height() - s.height()) / 2, s.width(), s.height());
}

// Returns empty in the same cases where paint() draws the whole background under the picture, so
// the view fills those cells itself.
QRegion ShotCell::covered(const QRect& rect, const QModelIndex& index, qreal dpr) const {
    const auto* model = qobject_cast<const ShotListModel*>(index.model());
    if (!model || rect.isEmpty()) return {};
    const CellPictures::Picture* cell = pictures_.find(model->shot(index.row()).url);
    const QSize dev = CellShape::deviceSize(rect.size(), dpr);
    // A picture of another size is painted stretched over the background.
    if (!cell || !cell->opaque || cell->pixmap.isNull() || cell->preparedFor != dev) return {};
    const QSize pm = cell->pixmap.size();
    // Same integer device-pixel offsets as paint(), converted to logical units. Example: dev
    // 320x200, pixmap 320x180, dpr 2 gives dy 10 device pixels, which is 5 logical.
    const QRectF picture(rect.x() + (dev.width() - pm.width()) / 2 / dpr,
                         rect.y() + (dev.height() - pm.height()) / 2 / dpr, pm.width() / dpr,
                         pm.height() / dpr);
    // A logical pixel more on every side: where the device pixels fall depends on
    // rounding the painter does.
    const QRect inner(QPoint(qCeil(picture.left()) + 1, qCeil(picture.top()) + 1),
                      QPoint(qFloor(picture.right()) - 2, qFloor(picture.bottom()) - 2));
    if (inner.isEmpty()) return {};
    // The cell's corners are rounded off in the picture, or are the background's.
    const int corner = qCeil(CellShape::kRadius) + 1;
    // A horizontal band without the corner columns and a vertical band without the corner rows;
    // their union leaves out only the four corner squares.
    QRegion region(inner & rect.adjusted(corner, 0, -corner, 0));
    region += inner & rect.adjusted(0, corner, 0, -corner);
    return region;
}

// With no layout rect yet, it falls back to a 160-wide cell with its height taken from the cell
// ratio.
QSize ShotCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (option.rect.isValid()) return option.rect.size();
    return QSize(160, qRound(160 / CellShape::kRatio));
}

void ShotCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
    const QRect r = option.rect;
    if (r.isEmpty()) return;
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Must match the size CellPictures prepared for, or the stretched path is taken.
    const QSize dev = CellShape::deviceSize(r.size(), dpr);

    QColor faint = option.palette.color(QPalette::Text);
    faint.setAlphaF(kBackgroundAlpha);
    const QPixmap back = chrome_->background(dev, dpr, faint);

    const auto* model = qobject_cast<const ShotListModel*>(index.model());
    if (!model) {
        painter->drawPixmap(r.topLeft(), back);
    } else {
        const int row = index.row();
        const Shot& shot = model->shot(row);
        const CellPictures::Picture* cell = pictures_.find(shot.url);

        if (!cell || cell->pixmap.isNull()) {
            painter->drawPixmap(r.topLeft(), back);
        } else if (cell->preparedFor == dev) {
            // Device pixel offsets, so that the picture lands on whole pixels.
            const QSize pm = cell->pixmap.size();
            // Integer division puts any odd leftover pixel on the right or bottom side.
            const int dx = (dev.width() - pm.width()) / 2, dy = (dev.height() - pm.height()) / 2;
            if (cell->opaque) {
                // Only the letter-box strips of the background can show.
                auto strip = [&](const QRect& part) {
                    if (part.isEmpty()) return;
                    painter->drawPixmap(QRectF(r.topLeft() + QPointF(part.topLeft()) / dpr,
                                               QSizeF(part.size()) / dpr),
                                        back, QRectF(part));
                };
                // The top and bottom strips span the full width. The side strips cover only the
                // picture's height, so no pixels are painted twice.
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
            painter->drawPixmap(QPointF(r.x() + dx / dpr, r.y() + dy / dpr), cell->pixmap);
        } else {
            // Stale size: stretch what there is until it is made anew.
            painter->drawPixmap(r.topLeft(), back);
            // save and restore keep the smoothing hint from leaking into the badge and border
            // painting.
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(fit(cell->pixmap.size(), r), cell->pixmap, cell->pixmap.rect());
            painter->restore();
        }

        if (shot.isVideo()) {
            const QPixmap mark = chrome_->playMark(dpr);
            const QSizeF markSize = QSizeF(mark.size()) / dpr;
            // Centred, then rounded to whole device pixels so the mark stays crisp.
            painter->drawPixmap(
                QPointF(r.x() + qRound((r.width() - markSize.width()) / 2 * dpr) / dpr,
                        r.y() + qRound((r.height() - markSize.height()) / 2 * dpr) / dpr),
                mark);
            const QString duration = model->duration(row);
            if (!duration.isEmpty()) {
                const QPixmap b = chrome_->badge(duration, dpr);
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
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), CellShape::kBorder));
        // Insetting by half the pen width keeps the stroke inside r. Shrinking the radius by the
        // same amount lets it follow the cell's rounded outline.
        const qreal half = CellShape::kBorder / 2;
        painter->drawRoundedRect(QRectF(r).adjusted(half, half, -half, -half),
                                 CellShape::kRadius - half, CellShape::kRadius - half);
        painter->restore();
    }
}

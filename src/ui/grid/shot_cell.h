#pragma once

#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QStyledItemDelegate>

#include "core/library/shot.h"

// Paints one grid cell: the thumbnail fitted on a faint rounded background, the
// play mark and duration badge of a movie, and the accent border of a selected
// cell (QStyle::State_Selected). It asks for thumbnails and durations only for
// the cells it paints, which are the ones on screen.
class ShotCell : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr qreal kRatio = 1.6;  // width : height
    static constexpr qreal kRadius = 8;
    static constexpr qreal kBorder = 3;

    explicit ShotCell(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The file name with its extension, a line break, and the date as
    // "yyyy-MM-dd HH:mm:ss" in local time.
    static QString tip(const Shot& shot);

    // Where an image of `image` size shows in `cell`: whole, centred, aspect kept.
    static QRectF fit(const QSizeF& image, const QRectF& cell);

    // The preview made ready for painting into a cell of `cell` logical size at
    // `dpr`: scaled smoothly to fit and clipped to the cell's rounded corners.
    // `opaque` tells whether the picture hides what is under it (but for its
    // rounded corners).
    static QPixmap prepare(const QImage& image, const QSize& cell, qreal dpr,
                           bool* opaque = nullptr);

    // What painting the cell of `index` at `rect` now (at `dpr`) covers with opaque
    // picture pixels: its ready, opaque picture less the rounded corners, rounded
    // inwards to whole logical pixels. Empty when what it paints lets the
    // background show. The view fills the rest of the cell beforehand.
    QRegion covered(const QRect& rect, const QModelIndex& index, qreal dpr) const;

    // While the grid animates its layout, cells paint what they have, stretched,
    // instead of making every picture anew for every frame.
    void setMoving(bool moving) { moving_ = moving; }

    // Making pictures for painting is spread over frames: within one frame (from
    // beginFrame() on) cells get a picture made (anew for a new cell size, or for
    // the first time) only while the frame has spent less than this on pictures;
    // the rest paint theirs stretched, or their background, and deferred() asks
    // for another frame.
    static constexpr qint64 kFrameBudgetNs = 2'000'000;
    void beginFrame();
    bool deferred() const { return deferred_; }

  private:
    const QPixmap& background(const QSize& device, qreal dpr, const QColor& color) const;
    const QPixmap& playMark(qreal dpr) const;
    const QPixmap& badge(const QString& text, qreal dpr) const;

    bool moving_ = false;
    bool budgeted_ = false;
    mutable bool deferred_ = false;
    mutable qint64 spentNs_ = 0;
    mutable QHash<QString, QPixmap> pictures_;
};

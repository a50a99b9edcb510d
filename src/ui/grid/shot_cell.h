#pragma once

#include <QRegion>
#include <QStyledItemDelegate>

class CellChrome;
class CellPictures;

// Paints one grid cell: the thumbnail fitted on a faint rounded background, the
// play mark and duration badge of a movie, and the accent border of a selected
// cell (QStyle::State_Selected). It paints what the grid has made ready: the
// cell's picture (CellPictures) and the movie's duration (the model's); what a
// cell still lacks the grid asks for before it paints.
class ShotCell : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // Both belong to the grid; Qt paints through a const method, so the chrome
    // cache it keeps filling is reached through a pointer.
    ShotCell(const CellPictures& pictures, CellChrome& chrome, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where an image of `image` size shows in `cell`: whole, centred, aspect kept.
    static QRectF fit(const QSizeF& image, const QRectF& cell);

    // What painting the cell of `index` at `rect` now (at `dpr`) covers with opaque
    // picture pixels: its ready, opaque picture less the rounded corners, rounded
    // inwards to whole logical pixels. Empty when what it paints lets the
    // background show. The view fills the rest of the cell beforehand.
    QRegion covered(const QRect& rect, const QModelIndex& index, qreal dpr) const;

  private:
    const CellPictures& pictures_;
    CellChrome* chrome_;
};

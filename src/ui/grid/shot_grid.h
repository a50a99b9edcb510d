#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QVariantAnimation>

#include "core/library/shot.h"
#include "ui/grid/cell_chrome.h"
#include "ui/grid/cell_pictures.h"
#include "ui/grid/drag_area.h"

class Selection;
class ShotCell;
class ShotListModel;

// The grid of shot cells: C equal columns 10 apart, rows 10 apart, 12 of padding
// on every side, each cell 1.6 times as wide as high. It scrolls vertically by
// the pixel and never by itself, paints only the cells in view, and marks the
// cells whose URLs the selection holds.
//
// Only the geometry of a fixed grid is needed, so it is laid out here directly
// rather than through QListView, whose grid works in whole-pixel pitches that
// start at its spacing and which lays every item out again on each change.
class ShotGrid : public QAbstractItemView {
    Q_OBJECT
  public:
    static constexpr int kPadding = 12;
    static constexpr int kGap = 10;
    static constexpr int kMinCellWidth = 10;
    static constexpr int kAnimationMs = 280;
    // Rows beyond the viewport whose pending pictures are still wanted.
    static constexpr int kNearRows = 2;

    ShotGrid(ShotListModel& model, Selection& selection, QWidget* parent = nullptr);

    ShotListModel& shots() const { return model_; }
    // The pictures the cells paint, made ready before each frame.
    const CellPictures& pictures() const { return pictures_; }
    // Drops them all, as when the panel has been hidden for a while.
    void releasePictures() { pictures_.release(); }

    // The number of columns asked for; fewer are laid out only when they would
    // not fit at the smallest cell width. `animate` moves the cells to their new
    // places with an ease-out instead of at once.
    void setColumns(int columns, bool animate = false);
    int columns() const { return columns_; }
    // The columns and the cell size actually laid out at the current width.
    int laidOutColumns() const { return layout_.cols; }
    QSize cellSize() const { return {layout_.cellW, layout_.cellH}; }
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

    // The mouse surface over the cells.
    DragArea& surface() { return surface_; }
    // Where keys that type text go (the search field); none keeps them here.
    void setTypingTarget(QWidget* target) { typingTarget_ = target; }
    // The cell the keyboard is at: the last one clicked or moved to.
    QUrl cursor() const { return cursor_; }
    // The selected files in display order.
    QList<QUrl> selectedInOrder() const;
    // Scrolls just enough to show the whole cell.
    void reveal(int row);
    // Moves the keyboard's cell to `row` and selects it alone, or with `extend`
    // the run from the anchor to it.
    void moveTo(int row, bool extend);
    // Takes the keyboard, with a cell selected to start from.
    void enter();

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  Q_SIGNALS:
    // Double click on a cell.
    void activated(const QUrl& url);
    // Right click (or the menu key) on a cell: the files the menu acts on, and
    // where it opens on screen.
    void contextMenuRequested(const QList<QUrl>& urls, const QPoint& globalPos);
    // A press moved far enough: the files to drag out, from `pos` in the viewport.
    void dragRequested(const QList<QUrl>& urls, const QPoint& pos);
    // The keyboard's cell changed.
    void cursorMoved(const QUrl& url);

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    struct Layout {
        int cols = 1;
        int cellW = 0;
        int cellH = 0;
        int left = kPadding;
        int contentHeight = 0;
        QRect rect(int row) const;
    };
    Layout layoutFor(int columns, int width, int count) const;
    // Where row `row` is drawn now, in content coordinates (before scrolling).
    QRect placeOf(int row) const;
    void relayout();
    void rowsChanged();
    std::optional<QUrl> urlAt(const QPoint& point) const;
    // Hides the tooltip once the cell under it holds another file.
    void dropStaleTip();
    bool forwardTyping(QEvent* event);

    ShotListModel& model_;
    Selection& selection_;
    CellPictures pictures_;
    CellChrome chrome_;
    ShotCell* cell_;
    int columns_ = 3;
    Layout layout_;
    QList<QRect> fromRects_;  // where each cell was when the animation started
    QVariantAnimation animation_;
    bool inRelayout_ = false;
    quint64 frame_ = 0;
    DragArea surface_;
    QUrl cursor_;
    QPointer<QWidget> typingTarget_;
    // The tooltip last shown: for which file, where in the viewport, what it says.
    struct Tip {
        Shot shot;
        QPoint at;
        QString text;
    } tip_;
};

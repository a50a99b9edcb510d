/*
 * Works out, with no state kept, which cell index a navigation key leads to in a grid filled row
 * by row, stopping at the grid's edges.
 */
#include "ui/grid/grid_keys.h"

#include <Qt>
#include <algorithm>

int GridKeys::target(int key, int row, int count, int columns, int pageRows) {
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                            key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
                            key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Any other key, or an empty grid, gives -1.
    if (!navigation || count <= 0) return -1;
    const int last = count - 1;
    if (key == Qt::Key_End) return last;
    // Home, and every key from no row or from a row past the end, leads to cell 0.
    if (row < 0 || row > last) return 0;
    // Zero or negative sizes count as one, so the divisions below never divide by zero.
    columns = std::max(1, columns);
    const int page = std::max(1, pageRows) * columns;
    switch (key) {
        case Qt::Key_Left:
            return std::max(0, row - 1);
        case Qt::Key_Right:
            return std::min(last, row + 1);
        case Qt::Key_Up:
            return row >= columns ? row - columns : row;
        case Qt::Key_Down:
            // Into a shorter last row: its last cell.
            return row / columns < last / columns ? std::min(last, row + columns) : row;
        case Qt::Key_PageUp:
            // E.g. with 4 columns and 3 page rows, row 9 is within the first page (12 cells), so
            // it goes to 9 % 4 = 1.
            return row >= page ? row - page : row % columns;
        case Qt::Key_PageDown: {
            if (row + page <= last) return row + page;
            // The same column of the last row, or the last cell when that row is short.
            const int lastRowStart = last / columns * columns;
            // E.g. with 4 columns, 3 page rows and 10 cells, from row 1: 13 > 9, the last row
            // starts at 8, so the result is 9.
            return std::min(last, lastRowStart + row % columns);
        }
        default:
            return 0;
    }
}

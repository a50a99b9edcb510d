#pragma once

// Where the navigation keys of a file grid lead.
namespace GridKeys {
// The row that `key` (Qt::Key_Left, Right, Up, Down, Home, End, PageUp,
// PageDown) moves to from `row` in a grid of `count` cells in `columns`
// columns, `pageRows` rows to a screen; -1 for any other key. From no row yet
// (`row` < 0) every key but End leads to the first cell. The moves stop at the
// grid's edges.
int target(int key, int row, int count, int columns, int pageRows);
}  // namespace GridKeys

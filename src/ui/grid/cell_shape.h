#pragma once

#include <QSize>
#include <QSizeF>
#include <QtGlobal>

// The shape every cell of the grid has, whoever draws or lays it out.
namespace CellShape {

constexpr qreal kRatio = 1.6;  // width : height
constexpr qreal kRadius = 8;
constexpr qreal kBorder = 3;

// The size in device pixels of `logical` points at `dpr`, at least one pixel each way.
inline QSize deviceSize(const QSizeF& logical, qreal dpr) {
    return QSize(qMax(1, qRound(logical.width() * dpr)), qMax(1, qRound(logical.height() * dpr)));
}

}  // namespace CellShape

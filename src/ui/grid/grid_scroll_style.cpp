/*
 * Changes only scroll bars and passes every other control on to the base style. It fixes the bar's
 * thickness and the handle's minimum length, lays out the handle and the two page areas along the
 * whole bar with no arrow buttons, and paints only a rounded handle. drawComplexControl takes the
 * handle's rectangle from subControlRect, so what is painted matches the layout.
 */
#include "ui/grid/grid_scroll_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <algorithm>

int GridScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (metric == PM_ScrollBarExtent) return kExtent;
    if (metric == PM_ScrollBarSliderMin) return kMinLength;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect GridScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl sub, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // The handle's share of the bar is one page of the whole content; e.g. a 400-pixel bar with
    // range 900 and page step 100 gives 400*100/1000 = 40. With no range, the handle fills the
    // bar.
    int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
    // At least 28 pixels long, but never longer than the bar.
    handle = std::min(length, std::max(handle, kMinLength));
    // Where the handle starts within the length left free, counted from the far end when
    // upsideDown is set.
    const int at = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                           length - handle, bar->upsideDown);
    // Along the bar: the part before the handle, the handle, the part after it.
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                          : QRect(r.x(), r.y() + from, r.width(), size);
    };
    switch (sub) {
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSlider:
            return span(at, handle);
        case SC_ScrollBarSubPage:
            return span(0, at);
        case SC_ScrollBarAddPage:
            return span(at + handle, length - at - handle);
        default:
            // Arrows and every other part get an empty rectangle.
            return {};
    }
}

void GridScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // When there is nothing to scroll, nothing is drawn.
    if (bar->maximum <= bar->minimum) return;
    // Brighter while pressed, or while the pointer is over the handle itself rather than the page
    // areas.
    const bool hot = (bar->state & State_Sunken) || ((bar->state & State_MouseOver) &&
                                                     (bar->activeSubControls & SC_ScrollBarSlider));
    QColor colour = bar->palette.color(QPalette::WindowText);
    colour.setAlphaF(hot ? kHotAlpha : kAlpha);
    const QRect slot = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int across = horizontal ? slot.height() : slot.width();
    // Centres the thin handle across the slot: a 14-pixel slot gives an inset of 3 on each side,
    // which leaves 8 pixels; the handle is also shortened by 2 pixels at each end.
    const int inset = std::max(0, (across - kThickness) / 2);
    const QRectF handle = horizontal ? QRectF(slot).adjusted(2, inset, -2, -inset)
                                     : QRectF(slot).adjusted(inset, 2, -inset, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // Half the shorter side, so that both ends are full semicircles.
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

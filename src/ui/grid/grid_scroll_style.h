#pragma once

#include <QProxyStyle>

// The grid's scroll bar, drawn the same under every widget style: no arrows and
// no groove, only a rounded handle in the text colour, half see-through, so it
// stands out from the panel's background in light and dark palettes alike
// (a plain style draws its handle in the button colour, which is the panel's own).
class GridScrollStyle : public QProxyStyle {
    Q_OBJECT
  public:
    static constexpr int kExtent = 14;
    static constexpr int kThickness = 7;
    static constexpr int kMinLength = 28;
    // The handle's share of the text colour, at rest and under the pointer.
    static constexpr double kAlpha = 0.5;
    static constexpr double kHotAlpha = 0.7;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

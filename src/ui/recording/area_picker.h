#pragma once

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

// Lets the user drag out a rectangle on any screen before an area recording: every
// screen is dimmed by an overlay, the dragged rectangle is cut clear with a white
// outline. Only one picking is under way at a time.
namespace AreaPicker {

using Completion = std::function<void(std::optional<QRectF>)>;

// Rectangles of this many points or less in either direction are refused.
constexpr double kMinSide = 8;

// Starts a picking; a picking under way ends without its completion being called.
// `completion` runs at most once, on the main thread, after the overlay is gone,
// with the rectangle in the capture tool's coordinates or with none.
void pick(Completion completion);
// Ends the picking with a rectangle in global coordinates (Qt's: y down), or none.
void finish(const std::optional<QRectF>& global);
// Ends the picking with none.
void cancel();

bool isPicking();
// The overlay windows of the picking under way, one per screen, primary first.
QList<QWidget*> windows();

// `global` as the capture tool takes it (origin at the primary screen's top-left),
// or none when it is 8 points or less in either direction.
std::optional<QRectF> toCaptureCoordinates(const QRectF& global, const QRect& primary);

}  // namespace AreaPicker

// The overlay of one screen.
class AreaView : public QWidget {
    Q_OBJECT
  public:
    explicit AreaView(const QRect& screenGeometry);

    std::optional<QRectF> picked() const { return rect_; }
    // A picture of the screen, for where windows cannot be see-through.
    void setBackdrop(QPixmap backdrop);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::optional<QPointF> start_;
    std::optional<QRectF> rect_;
    QPixmap backdrop_;
    QPointF origin_;
};

/*
 * Draws a row of labelled segments on a rounded track, with a raised thumb under the current one.
 * Mouse presses and Left/Right keys go through choose, which animates the thumb from where it
 * stands and emits activated. setCurrent moves it without animation or signal. Every segment's
 * geometry comes from segmentRect, so painting, hit-testing and the animation endpoints agree.
 */
#include "ui/widgets/segmented_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/symbols.h"

namespace {
constexpr int kTrackPad = 2;
constexpr qreal kTrackRadius = 7;
constexpr qreal kThumbRadius = 5.5;
}  // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent), labels_(labels) {
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    slide_.setDuration(160);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&slide_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SegmentedControl::setCurrent(int index) {
    // Out-of-range and unchanged indices are ignored; stopping the slide makes paint use the new
    // segment's rect at once.
    if (index < 0 || index >= labels_.size() || index == current_) return;
    current_ = index;
    slide_.stop();
    update();
}

void SegmentedControl::choose(int index) {
    // This check also absorbs Left on the first segment, Right on the last, and presses outside
    // every segment, which arrive as -1.
    if (index < 0 || index >= labels_.size() || index == current_) return;
    // Starting from the thumb's current animated position keeps a quick second choice from jumping
    // back to the old segment.
    const QRectF from = slide_.state() == QAbstractAnimation::Running
                            ? slide_.currentValue().toRectF()
                            : QRectF(segmentRect(current_));
    current_ = index;
    slide_.stop();
    slide_.setStartValue(from);
    slide_.setEndValue(QRectF(segmentRect(index)));
    slide_.start();
    update();
    Q_EMIT activated(index);
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (const QString& l : labels_) widest = qMax(widest, fm.horizontalAdvance(l));
    // Each segment gets the widest label plus 32 pixels; three labels of widest 40 give 3 × 72 + 4
    // = 220 pixels of width.
    return {int(labels_.size()) * (widest + 32) + 2 * kTrackPad, fm.height() + 12};
}

QSize SegmentedControl::minimumSizeHint() const {
    // Layouts are asked not to shrink it below its natural size.
    return sizeHint();
}

QRect SegmentedControl::segmentRect(int index) const {
    const QRect track = rect().adjusted(kTrackPad, kTrackPad, -kTrackPad, -kTrackPad);
    // Edges come from integer division of the track width, so adjacent segments share borders with
    // no gap; with width 100 and 3 labels they run 0–33, 33–66 and 66–100. n is at least 1 so that
    // no labels never divides by zero.
    const int n = qMax(1, int(labels_.size()));
    const int left = track.left() + track.width() * index / n;
    const int right = track.left() + track.width() * (index + 1) / n;
    return QRect(left, track.top(), right - left, track.height());
}

int SegmentedControl::segmentAt(const QPoint& pos) const {
    for (int i = 0; i < labels_.size(); ++i)
        if (segmentRect(i).contains(pos)) return i;
    return -1;
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor text = pal.color(QPalette::WindowText);
    // The palette counts as dark when the window colour's lightness is below 128; this picks the
    // fill strengths and the thumb colour.
    const bool dark = pal.color(QPalette::Window).lightness() < 128;

    p.setPen(Qt::NoPen);
    p.setBrush(Symbols::faded(text, dark ? 0.10 : 0.07));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius, kTrackRadius);

    // Hairline dividers between segments that neither touch the raised one.
    for (int i = 1; i < labels_.size(); ++i) {
        if (i == current_ || i - 1 == current_) continue;
        const QRect r = segmentRect(i);
        p.setBrush(Symbols::faded(text, 0.15));
        p.drawRect(QRectF(r.left() - 0.5, r.top() + 5, 1, r.height() - 10));
    }

    if (hover_ >= 0 && hover_ != current_) {
        p.setBrush(Symbols::faded(text, 0.05));
        p.drawRoundedRect(QRectF(segmentRect(hover_)), kThumbRadius, kThumbRadius);
    }

    // Uses the same rule as choose for the thumb's position while it slides.
    const QRectF thumb = slide_.state() == QAbstractAnimation::Running
                             ? slide_.currentValue().toRectF()
                             : QRectF(segmentRect(current_));
    const QColor raised =
        dark ? pal.color(QPalette::Button).lighter(135) : pal.color(QPalette::Base);
    // A faint copy half a pixel lower acts as the thumb's shadow.
    p.setBrush(Symbols::faded(Qt::black, dark ? 0.35 : 0.10));
    p.drawRoundedRect(thumb.translated(0, 0.5), kThumbRadius, kThumbRadius);
    p.setBrush(raised);
    p.drawRoundedRect(thumb, kThumbRadius, kThumbRadius);

    for (int i = 0; i < labels_.size(); ++i) {
        QFont f = font();
        if (i == current_) f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(i == current_ ? text : Symbols::faded(text, 0.72));
        p.drawText(segmentRect(i), Qt::AlignCenter, labels_.at(i));
    }

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal.color(QPalette::Highlight), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kTrackRadius, kTrackRadius);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    choose(segmentAt(event->position().toPoint()));
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event) {
    const int h = segmentAt(event->position().toPoint());
    if (h != hover_) {
        hover_ = h;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedControl::leaveEvent(QEvent* event) {
    // Clearing hover on leave removes the hover tint, which mouse moves alone would leave behind.
    hover_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            choose(current_ - 1);
            break;
        case Qt::Key_Right:
            choose(current_ + 1);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

/*
 * Builds the recording controls row: two symbol buttons that start a full-screen or an area
 * recording, and a red capsule that stops a recording and shows its running time. RecordButtons
 * reads everything it shows from the Recorder. refresh() runs once at construction and again on
 * each of the recorder's recording, elapsed-time and unavailable-reason signals, switching which
 * buttons are visible, enabling the start buttons and setting the capsule's text. Clicks go
 * straight back to the recorder, with the onRecord callback run first for the two start buttons.
 */
#include "ui/recording/record_buttons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/recording/derivi_recorder.h"
#include "ui/widgets/drawn_icon.h"
#include "ui/widgets/symbol_button.h"
#include "ui/widgets/symbols.h"

namespace {

// The symbol in `color` (read when drawn), darker while its button is pressed.
QIcon pressableSymbol(Symbols::Symbol symbol, std::function<QColor()> color) {
    // The colour is asked for each time the icon is drawn, so a palette change shows at the next
    // repaint; darker(130) gives a colour at 1/1.3 of the original brightness.
    return drawnIcon(
        [symbol, color = std::move(color)](QPainter& p, const QRectF& box, QIcon::Mode mode) {
            QColor c = color();
            if (mode == QIcon::Active) c = c.darker(130);
            Symbols::draw(p, symbol, box, c);
        });
}

// The stop symbol and the running time in white on a red capsule.
class StopCapsule : public QAbstractButton {
  public:
    // Pixel layout shared by sizeHint() and paintEvent(): horizontal and vertical padding, gap
    // between symbol and text, the symbol's square side and the text's pixel size. Both methods
    // must use the same numbers or the text is clipped.
    static constexpr int kPadX = 9, kPadY = 4, kGap = 5, kSymbol = 10, kTextSize = 13;

    explicit StopCapsule(QWidget* parent) : QAbstractButton(parent) {
        // NoFocus keeps the capsule out of the tab chain, and a click on it does not take focus
        // from the header.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(kTextSize);
        f.setWeight(QFont::DemiBold);
        setFont(f);
    }

    QSize sizeHint() const override {
        const QFontMetrics m(font());
        // Sized for the widest time of its length, so the capsule does not twitch
        // as the digits change.
        QString widest = text();
        // For "1:07" the widest form is "0:00"; the maximum of both advances is kept because '0'
        // need not be the widest digit in a proportional font.
        for (QChar& ch : widest)
            if (ch.isDigit()) ch = u'0';
        const int textWidth = std::max(m.horizontalAdvance(widest), m.horizontalAdvance(text()));
        // Width is 2*9 + 10 + 5 + textWidth, e.g. 63 for 30-pixel text; height is 8 plus the
        // taller of the 10-pixel symbol and the font's line height.
        return {kPadX * 2 + kSymbol + kGap + textWidth,
                kPadY * 2 + std::max(kSymbol, int(m.height()))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath capsule;
        // A corner radius of half the height gives semicircular ends, turning the rounded
        // rectangle into a capsule.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, isDown() ? Symbols::kSystemRed.darker(120) : Symbols::kSystemRed);
        // The symbol sits kPadX from the left edge, centred vertically: in a 24-pixel-high capsule
        // its top is at (24 - 10) / 2 = 7.
        const QRectF symbol(kPadX, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
        Symbols::draw(p, Symbols::Symbol::Stop, symbol, Qt::white);
        p.setPen(Qt::white);
        p.setFont(font());
        // The text box starts after the symbol and the gap and ends at the right padding, which
        // matches the width sizeHint() reserved.
        p.drawText(
            QRectF(kPadX + kSymbol + kGap, 0, width() - kPadX * 2 - kSymbol - kGap, height()),
            Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

RecordButtons::RecordButtons(Recorder& recorder, std::function<void()> onRecord, QWidget* parent)
    : QWidget(parent), recorder_(recorder), onRecord_(std::move(onRecord)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    full_ = new SymbolButton(
        pressableSymbol(Symbols::Symbol::Record, [] { return Symbols::kSystemRed; }), 16,
        SymbolButton::Look::Plain, this);
    full_->setToolTip(QStringLiteral("화면 기록"));
    // The colour lambda is stored inside the icon. The QPointer lets it fall back to a default
    // QPalette if this widget is destroyed before the icon is drawn.
    QPointer<QWidget> self(this);
    area_ = new SymbolButton(
        pressableSymbol(Symbols::Symbol::DashedRect,
                        [self] { return Symbols::secondary(self ? self->palette() : QPalette()); }),
        15, SymbolButton::Look::Plain, this);
    area_->setToolTip(QStringLiteral("영역 골라 기록"));
    stop_ = new StopCapsule(this);
    stop_->setToolTip(QStringLiteral("기록 중단"));
    for (QAbstractButton* b : {full_, area_, stop_}) row->addWidget(b, 0, Qt::AlignVCenter);

    // An empty onRecord_ is skipped, and the recording still starts.
    connect(full_, &QAbstractButton::clicked, this, [this] {
        if (onRecord_) onRecord_();
        recorder_.startFull();
    });
    connect(area_, &QAbstractButton::clicked, this, [this] {
        if (onRecord_) onRecord_();
        recorder_.startArea();
    });
    // Stop goes straight to the recorder's slot with the recorder as context. This widget only
    // follows the result through isRecordingChanged.
    connect(stop_, &QAbstractButton::clicked, &recorder_, &Recorder::stop);
    connect(&recorder_, &Recorder::isRecordingChanged, this, &RecordButtons::refresh);
    connect(&recorder_, &Recorder::elapsedChanged, this, &RecordButtons::refresh);
    connect(&recorder_, &Recorder::unavailableReasonChanged, this, &RecordButtons::refresh);
    // Run once here so the buttons match the recorder's state before any signal arrives.
    refresh();
}

void RecordButtons::refresh() {
    const bool recording = recorder_.isRecording();
    full_->setVisible(!recording);
    area_->setVisible(!recording);
    stop_->setVisible(recording);
    // Where recording cannot work the buttons say why instead.
    const QString& reason = recorder_.unavailableReason();
    // A non-empty reason disables both start buttons and puts the reason in their tooltips; the
    // stop capsule's enabled state is not touched.
    full_->setEnabled(reason.isEmpty());
    area_->setEnabled(reason.isEmpty());
    full_->setToolTip(reason.isEmpty() ? QStringLiteral("화면 기록") : reason);
    area_->setToolTip(reason.isEmpty() ? QStringLiteral("영역 골라 기록") : reason);
    // The elapsed text is set even while the capsule is hidden. updateGeometry() makes the layout
    // ask sizeHint() again, since the width follows the text's length, and update() repaints.
    stop_->setText(recorder_.elapsedText());
    stop_->updateGeometry();
    stop_->update();
}

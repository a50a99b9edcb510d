/*
 * A bottom strip, hidden at the start. announce writes the count into it, shows it and starts its
 * single-shot timer. dismiss stops the timer and hides the strip, and is reached from the timer,
 * from the button, or from outside. The button dismisses before emitting undoRequested.
 */
#include "ui/panel/undo_notice.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

UndoNotice::UndoNotice(QWidget* parent, int showMs)
    : QWidget(parent), label_(new QLabel(this)), button_(new QPushButton(this)) {
    setObjectName(QStringLiteral("UndoNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(label_, 1);
    button_->setText(QStringLiteral("되돌리기"));
    // Reached with Tab like any other control; Enter and Space press it.
    button_->setFocusPolicy(Qt::StrongFocus);
    // autoDefault lets Enter press the button while it has focus.
    button_->setAutoDefault(true);
    row->addWidget(button_);
    timer_.setSingleShot(true);
    timer_.setInterval(showMs);
    connect(&timer_, &QTimer::timeout, this, &UndoNotice::dismiss);
    connect(button_, &QPushButton::clicked, this, [this] {
        dismiss();
        // dismiss runs first, so the notice is already gone when receivers of undoRequested act.
        Q_EMIT undoRequested();
    });
    hide();
}

void UndoNotice::announce(int count) {
    label_->setText(QStringLiteral("%1개를 휴지통으로 옮겼어요").arg(count));
    setAccessibleName(label_->text());
    show();
    // A new announce restarts the timer, so the full showMs counts from the latest trash.
    timer_.start();
    // Screen readers say it although the focus stays where it was.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void UndoNotice::dismiss() {
    timer_.stop();
    hide();
}

QString UndoNotice::text() const {
    // Hidden means dismissed or never announced, and the text reads empty in both cases.
    return isHidden() ? QString() : label_->text();
}

void UndoNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor shade = palette().color(QPalette::WindowText);
    shade.setAlphaF(0.06);
    p.fillRect(rect(), shade);
    shade.setAlphaF(0.12);
    p.fillRect(QRect(0, 0, width(), 1), shade);
}

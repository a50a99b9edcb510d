/*
 * Builds one grouped form block: an optional bold header label, a rounded, bordered frame holding
 * the rows, and an optional small footer label below it. addRow() moves each row into the frame
 * and puts a thin horizontal line before every row except the first. The label-and-control
 * overload first wraps its pair in a new row widget.
 */
#include "ui/settings/form_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        title->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(title);
    }
    auto* box = new QFrame(this);
    // The object-name selector limits the style sheet to this frame, so the border and background
    // are not applied to the child widgets.
    box->setObjectName(QStringLiteral("formBox"));
    box->setStyleSheet(
        QStringLiteral("#formBox { background: palette(base); border: 1px solid palette(mid);"
                       " border-radius: 8px; }"));
    box_ = box;
    rows_ = new QVBoxLayout(box);
    rows_->setContentsMargins(12, 6, 12, 6);
    rows_->setSpacing(6);
    layout->addWidget(box);
    if (!footer.isEmpty()) setFooter(footer);
}

void FormSection::setFooter(const QString& text) {
    // The footer is made on the first call, at the end of the outer layout below the box; later
    // calls only change its text.
    if (!footer_) {
        footer_ = smallLabel(this);
        footer_->setWordWrap(true);
        footer_->setContentsMargins(10, 0, 10, 0);
        layout()->addWidget(footer_);
    }
    footer_->setText(text);
}

void FormSection::addRow(QWidget* row) {
    // A separator goes in only when the box already holds something, so the first row has none
    // above it.
    if (rows_->count() > 0) {
        auto* line = new QFrame(box_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setForegroundRole(QPalette::Midlight);
        rows_->addWidget(line);
    }
    // Reparenting into the box makes the section own the row even when it was created without a
    // parent.
    row->setParent(box_);
    rows_->addWidget(row);
}

QWidget* FormSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(label, row));
    // The stretch pushes the control to the row's right edge.
    h->addStretch(1);
    h->addWidget(control);
    addRow(row);
    return row;
}

QLabel* FormSection::smallLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    // PlaceholderText gives the palette's muted grey used for the footer.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

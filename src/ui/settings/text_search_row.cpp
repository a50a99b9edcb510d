/*
 * Builds a settings row: a checkbox bound both ways to the searchText setting, a progress label
 * beside it and a wrapping problem label below. Changes to the setting and progress or problem
 * signals from the indexer all lead to refresh, which rewrites both labels from the current state.
 */
#include "ui/settings/text_search_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/settings/settings_store.h"
#include "core/text/text_indexer.h"
#include "ui/settings/form_section.h"

namespace {
// Plain text, so the indexer's problem messages and counts are shown as they are and never read as
// rich text.
QLabel* smallLabel(QWidget* parent) {
    QLabel* label = FormSection::smallLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

TextSearchRow::TextSearchRow(Settings& s, const TextIndexer& indexer, QWidget* parent)
    : QWidget(parent), s_(s), indexer_(indexer) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    toggle_ = new QCheckBox(kTitle, this);
    toggle_->setChecked(s_.searchText());
    toggle_->setToolTip(
        QStringLiteral("스크린샷에 적힌 글자로도 찾아요. 처음 한 번 사진을 읽느라 "
                       "컴퓨터가 한가할 때 시간이 걸려요."));
    line->addWidget(toggle_);
    line->addStretch(1);
    progress_ = smallLabel(this);
    line->addWidget(progress_);
    column->addLayout(line);
    problem_ = smallLabel(this);
    problem_->setWordWrap(true);
    column->addWidget(problem_);

    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) { s_.setSearchText(on); });
    connect(&s_, &Settings::searchTextChanged, this, [this] {
        // The blocker stops setChecked from emitting toggled, so matching the box to an outside
        // change does not write the same value back into the settings.
        const QSignalBlocker block(toggle_);
        toggle_->setChecked(s_.searchText());
        refresh();
    });
    connect(&indexer_, &TextIndexer::progressChanged, this, &TextSearchRow::refresh);
    connect(&indexer_, &TextIndexer::problemChanged, this, &TextSearchRow::refresh);
    refresh();
}

QString TextSearchRow::progressText() const {
    return progress_->text();
}

QString TextSearchRow::problemText() const {
    return problem_->text();
}

void TextSearchRow::refresh() {
    // While busy, 12 done out of 40 reads "12 / 40"; when idle the label is cleared.
    progress_->setText(indexer_.busy()
                           ? QStringLiteral("%1 / %2").arg(indexer_.done()).arg(indexer_.total())
                           : QString());
    // A problem shows only while search is on, and hiding the empty label keeps the row from
    // holding a blank line.
    const QString problem = s_.searchText() ? indexer_.problem() : QString();
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
}

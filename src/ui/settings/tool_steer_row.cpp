/*
 * A checkbox row that pushes the settings folder into an outside tool with setSaveFolder while it
 * is checked. The push happens when the box is switched on and on each folder change, and any
 * error returned appears in a label that stays hidden until needed.
 */
#include "ui/settings/tool_steer_row.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/settings/settings_store.h"
#include "core/settings/steerable_tool.h"
#include "ui/settings/form_section.h"

ToolSteerRow::ToolSteerRow(Settings& s, SteerableTool& tool, QWidget* parent)
    : QWidget(parent), s_(s), tool_(tool) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    toggle_ = new QCheckBox(tool_.name() + QStringLiteral("도 이 폴더에 저장"), this);
    toggle_->setChecked(tool_.isDesktopTool());
    column->addWidget(toggle_);
    problem_ = FormSection::smallLabel(this);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->hide();
    column->addWidget(problem_);

    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        // Switching off calls nothing on the tool.
        if (on) steer();
    });
    connect(&s_, &Settings::folderChanged, this, [this] {
        if (toggle_->isChecked()) steer();
    });
}

QString ToolSteerRow::problemText() const {
    return problem_->text();
}

void ToolSteerRow::steer() {
    // An empty string counts as success and clears any earlier message; otherwise the tool's name
    // is put before the reason.
    const QString problem = tool_.setSaveFolder(s_.folder());
    problem_->setText(problem.isEmpty()
                          ? QString()
                          : tool_.name() + QStringLiteral(" 설정을 바꾸지 못했어요: ") + problem);
    problem_->setVisible(!problem.isEmpty());
}

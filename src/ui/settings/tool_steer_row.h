#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class Settings;
class SteerableTool;

// "Spectacle도 이 폴더에 저장": while on, the folder picked in the settings window is
// written into the tool's configuration too. On at first when the tool is the
// desktop's own; switching it on writes the current folder at once. A write that
// failed says so under the switch.
class ToolSteerRow : public QWidget {
    Q_OBJECT
  public:
    ToolSteerRow(Settings& s, SteerableTool& tool, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    // Why the last write failed, else empty.
    QString problemText() const;

  private:
    void steer();

    Settings& s_;
    SteerableTool& tool_;
    QCheckBox* toggle_ = nullptr;
    QLabel* problem_ = nullptr;
};

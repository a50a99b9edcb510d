#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class Recorder;

// The browser header's recording controls: "화면 기록" and "영역 골라 기록" while
// idle, the red stop capsule with the running time while a recording runs.
class RecordButtons : public QWidget {
    Q_OBJECT
  public:
    // `onRecord` runs just before a recording is started from here.
    RecordButtons(Recorder& recorder, std::function<void()> onRecord, QWidget* parent = nullptr);

    QAbstractButton* fullButton() const { return full_; }
    QAbstractButton* areaButton() const { return area_; }
    QAbstractButton* stopButton() const { return stop_; }

  private:
    void refresh();

    Recorder& recorder_;
    std::function<void()> onRecord_;
    QAbstractButton* full_;
    QAbstractButton* area_;
    QAbstractButton* stop_;
};

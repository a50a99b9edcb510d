#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// Runs `release` once `watched` has stayed hidden for `afterMs`: a panel nobody
// looks at gives back the memory its pictures hold, and makes them again (from
// the disk cache) when it is shown. One timer, running only while hidden.
class HiddenRelease : public QObject {
  public:
    HiddenRelease(QWidget* watched, int afterMs, std::function<void()> release);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTimer timer_;
    std::function<void()> release_;
};

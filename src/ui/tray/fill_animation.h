#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Moves a value from where it stands to 0 or 1 in 0.35 s, cubic ease-out, in
// 1/60 s ticks. A new target restarts from the current value. No timer runs
// while nothing moves.
class FillAnimation : public QObject {
    Q_OBJECT
  public:
    static constexpr double kDuration = 0.35;
    static constexpr int kTickMs = 1000 / 60;

    explicit FillAnimation(QObject* parent = nullptr);

    double fill() const { return fill_; }
    bool isRunning() const { return timer_.isActive(); }
    void animateTo(double target);

  Q_SIGNALS:
    void filled(double fill);

  private:
    void tick();

    double fill_ = 0;
    double from_ = 0;
    double target_ = 0;
    QElapsedTimer clock_;
    QTimer timer_;
};

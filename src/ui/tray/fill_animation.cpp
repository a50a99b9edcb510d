/*
 * animateTo restarts a clock from the current fill; each tick derives the fill from elapsed time
 * and emits it.
 */
#include "ui/tray/fill_animation.h"

#include <cmath>

FillAnimation::FillAnimation(QObject* parent) : QObject(parent) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FillAnimation::tick);
}

void FillAnimation::animateTo(double target) {
    timer_.stop();
    if (std::fabs(target - fill_) <= 0.001) return;
    from_ = fill_;
    target_ = target;
    clock_.start();
    timer_.start();
}

void FillAnimation::tick() {
    const double t = std::min(1.0, clock_.nsecsElapsed() * 1e-9 / kDuration);
    // This is an ease-out curve: at t = 0.5 the value has covered 1 − 0.125, or 87.5%, of the way.
    fill_ = from_ + (target_ - from_) * (1 - std::pow(1 - t, 3));
    if (t >= 1) timer_.stop();
    Q_EMIT filled(fill_);
}

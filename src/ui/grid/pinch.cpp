#include "ui/grid/pinch.h"

#include <cmath>

int Pinch::feed(Phase phase, double magnification) {
    if (phase == Phase::Began) sum_ = 0;
    // A broken delta must not stall the sum for the rest of the gesture.
    if (!std::isfinite(magnification)) magnification = 0;
    sum_ += magnification;
    int step = 0;
    if (sum_ > kSpread) {
        step = -1;
        sum_ = 0;
    } else if (sum_ < kSqueeze) {
        step = 1;
        sum_ = 0;
    }
    if (phase == Phase::Ended || phase == Phase::Cancelled) sum_ = 0;
    return step;
}

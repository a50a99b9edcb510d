#pragma once

// Turns a stream of magnify events into column steps. Spreading the fingers by
// more than 0.18 in total asks for one column fewer, pinching by more than 0.15
// for one more; the sum starts again after each step and with each gesture.
class Pinch {
  public:
    enum class Phase { Began, Changed, Ended, Cancelled };

    static constexpr double kSpread = 0.18;
    static constexpr double kSqueeze = -0.15;

    // -1: one column fewer; +1: one column more; 0: no step.
    int feed(Phase phase, double magnification);

    double sum() const { return sum_; }

  private:
    double sum_ = 0;
};

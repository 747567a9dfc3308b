#pragma once
// Moves one value toward a target with a one-pole recursion, one step per
// Update, and reports when it has converged: a step that moves the value by
// less than 10^-precision snaps it onto the target exactly.
// [any thread] one owner at a time; nothing here allocates or locks, so every
// member is safe on the audio thread.

class ParamSmoother {
public:
    // Current = target = 0 with no value yet: the first Update jumps to the
    // target. Coefficient 0.9, precision 10.
    ParamSmoother();
    // Current = target = initialValue. coefficient: weight of the current
    // value in each step (0 jumps, 1 never moves). precision: decimal digits
    // of the convergence threshold.
    ParamSmoother(double initialValue, double coefficient, int precision);
    virtual ~ParamSmoother() = default;

    // Current = target = value; the next SetTargetValue also moves the current
    // value, until an Update has run.
    void ResetToValue(double value);
    // Back to the default-constructed state; coefficient and precision stay.
    void Reset();

    void SetSmoothCoeff(double coefficient) { mCoeff = coefficient; }
    // Before the first Update after a construction or a reset the current
    // value jumps there too. A NaN or infinite value is ignored: once taken,
    // it would stay in the recursion for good.
    void SetTargetValue(double value);

    // One step: current = (1 - c) target + c current, or target when there is
    // no value yet; stable when the step moved it by less than the threshold,
    // and then current = target.
    void Update();

    double GetCurrentValue() const { return mCurrent; }
    double GetTargetValue() const { return mTarget; }
    bool IsStable() const { return mStable; }

private:
    bool mHasValue;
    double mCoeff;
    double mCurrent;
    double mTarget;
    bool mStable = false;
    bool mFirstPending = true;
    double mThreshold; // 10^-precision
};

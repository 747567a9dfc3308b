/*
 * A one-pole smoother whose flags govern the first steps. mHasValue makes the first Update jump to
 * the target, mFirstPending lets targets set before that Update move the current value too, and
 * mStable reports convergence after each step.
 */
#include "toolkit/ParamSmoother.h"

#include <cmath>

ParamSmoother::ParamSmoother() : ParamSmoother(0.0, 0.9, 10) {
    mHasValue = false;
}

ParamSmoother::ParamSmoother(double initialValue, double coefficient, int precision)
    : mHasValue(true), mCoeff(coefficient), mCurrent(initialValue), mTarget(initialValue),
      mThreshold(std::pow(10.0, -static_cast<double>(precision))) {}

void ParamSmoother::ResetToValue(double value) {
    mCurrent = mTarget = value;
    mHasValue = true;
    mStable = false;
    mFirstPending = true;
}

void ParamSmoother::Reset() {
    ResetToValue(0.0);
    // Cleared after ResetToValue so the next Update jumps straight to the target.
    mHasValue = false;
}

void ParamSmoother::SetTargetValue(double value) {
    if (!std::isfinite(value)) return;
    mTarget = value;
    if (mFirstPending) mCurrent = value;
}

void ParamSmoother::Update() {
    const double old = mCurrent;
    const double next = mHasValue ? (1.0 - mCoeff) * mTarget + mCoeff * old : mTarget;
    mCurrent = next;
    mHasValue = true;
    // With precision 10 the threshold is 1e-10, so a step of 5e-11 counts as stable and snaps
    // current onto target.
    mStable = mThreshold > std::fabs(next - old);
    if (mStable) mCurrent = mTarget;
    mFirstPending = false;
}

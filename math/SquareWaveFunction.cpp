/*
 * Evaluates a stepped wave and its first two derivatives from a list of segments. The constructor
 * lays down the initial level, then for each transition a step and the level it leads to.
 * SetParameter or SetInput stores the time and GetOutput asks the first segment holding it, so the
 * time must be set before the output is read.
 */
#include "math/SquareWaveFunction.h"

#include <cmath>
#include <limits>

#include "base/Check.h"

double ASquareWaveSegmentStepBase::ValueAt(double t, int order) const {
  if (order < 0 || order > 2) return 0.0;
  const double s = t - start_, r = end_ - t;
  if (s <= 0.0) return order == 0 ? from_ : 0.0;
  if (r <= 0.0) return order == 0 ? to_ : 0.0;
  // A / (A + B) = 1 / (1 + exp(w)) with w = 1/s - 1/r. Written this way the
  // step stays finite for short transitions, where A and B both underflow
  // and the plain quotient is 0/0.
  const double w = 1.0 / s - 1.0 / r;
  // Using -|w| keeps e between 0 and 1, so it cannot overflow; both branches for g are the same
  // quotient. Halfway through a step of length 1, s = r = 0.5 gives w = 0, e = 1, g = 0.5, then q
  // = 0.25, h = 8 and a slope of 2 * delta_.
  const double e = std::exp(-std::fabs(w));
  const double g = w > 0.0 ? e / (1.0 + e) : 1.0 / (1.0 + e);
  if (order == 0) return from_ + delta_ * g;
  const double q = e / ((1.0 + e) * (1.0 + e));  // g (1 - g)
  // Close to either end e underflows to zero while h may be infinite; returning here avoids 0 *
  // infinity, which is NaN.
  if (q == 0.0) return 0.0;
  const double h = 1.0 / (s * s) + 1.0 / (r * r);  // -dw/dt
  const double g1 = q * h;
  if (order == 1) return delta_ * g1;
  const double g2 = g1 * (1.0 - 2.0 * g) * h + q * 2.0 * (1.0 / (r * r * r) - 1.0 / (s * s * s));
  return delta_ * g2;
}

ASquareWaveFunctionOneDim::ASquareWaveFunctionOneDim(const double* T, int n, const double* values, int valueCount,
                                                     const double* durations, int durationCount, double initialValue)
    : n_(n), T_(T), targets_(n), durations_(n), initialValue_(initialValue) {
  OSMIRA_DEMAND(n == 0 || (valueCount >= 1 && durationCount >= 1), "a square wave needs targets and durations");
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    targets_[i] = values[i % valueCount];
    durations_[i] = durations[i % durationCount];
    // Touching transitions pass: T = 1, 2 with durations of 1 leaves an empty hold [1, 1) between
    // them. After an error the segments are still built.
    if (i >= 1 && T[i - 1] > T[i] - durations_[i]) SetError("Insufficient time-spacing between state transitions");
  }
  if (n == 0) {
    segments_.push_back(std::make_unique<ASquareWaveSegmentConst>(-kInfinity, kInfinity, initialValue));
    return;
  }
  segments_.push_back(std::make_unique<ASquareWaveSegmentConst>(-kInfinity, T[0] - durations_[0], initialValue));
  for (int i = 0; i < n; ++i) {
    const double held = segments_.back()->HeldValue(), start = T[i] - durations_[i];
    if (held < targets_[i])
      segments_.push_back(std::make_unique<ASquareWaveSegmentStepUpExp>(start, T[i], held, targets_[i]));
    else if (held > targets_[i])
      segments_.push_back(std::make_unique<ASquareWaveSegmentStepDownExp>(start, T[i], held, targets_[i]));
    else
      segments_.push_back(std::make_unique<ASquareWaveSegmentConst>(start, T[i], held));
    const double next = i + 1 < n ? T[i + 1] - durations_[i + 1] : kInfinity;
    segments_.push_back(std::make_unique<ASquareWaveSegmentConst>(T[i], next, targets_[i]));
  }
}

bool ASquareWaveFunctionOneDim::SetParameter(double t) {
  t_ = t;
  return true;
}

bool ASquareWaveFunctionOneDim::SetInput(const double* x, int inputIndex) {
  if (inputIndex != 0) return false;
  return SetParameter(x[0]);
}

bool ASquareWaveFunctionOneDim::GetOutput(double* out, int order) {
  for (const auto& segment : segments_)
    if (segment->Contains(t_)) {
      out[0] = segment->ValueAt(t_, order);
      return true;
    }
  return false;
}

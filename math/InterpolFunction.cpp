/*
 * Evaluation takes two steps: SetParameter records where the curve stands, and GetOutput computes
 * the outputs from that state. The linear interpolation computes its slopes once at construction,
 * so a query needs only an interval search and one multiplication per column. The constant one
 * ignores the parameter.
 */
#include "math/InterpolFunction.h"

#include <algorithm>
#include <limits>

#include "base/Check.h"

AInterpolFunction::AInterpolFunction(int n, const double* T, const double* data, int m)
    : n_(n), nMinus1_(n - 1), m_(m), T_(T), data_(data), t_(std::numeric_limits<double>::quiet_NaN()) {
  OSMIRA_DEMAND(n >= 1 && m >= 0, "an interpolation needs at least one point");
  range_ = T[n - 1] - T[0];
  // With one point the range is zero, so both bounds equal T[0] and only that exact value is
  // accepted.
  upper_ = T[n - 1] + range_ * 1e-12 / n;
  lower_ = T[0] - range_ * 1e-12 / n;
}

bool AInterpolFunction::CheckParameter() const {
  // The negated comparison also rejects NaN.
  for (int k = 0; k + 1 < n_; ++k)
    if (!(T_[k] < T_[k + 1])) return false;
  return true;
}

bool AInterpolFunction::SetParameter(double t) {
  // Stored even when the range test fails.
  t_ = t;
  return t >= lower_ && t <= upper_;
}

bool AInterpolFunction::SetInput(const double* x, int inputIndex) {
  if (inputIndex != 0) return false;
  return SetParameter(x[0]);
}

bool AConstInterpolFunction::GetOutput(double* out, int order) {
  for (int l = 0; l < m_; ++l) out[l] = order == 0 ? Data(0, l) : 0.0;
  return true;
}

APiecewiseLinearInterpol::APiecewiseLinearInterpol(int n, const double* T, const double* data, int m)
    : APiecewiseInterpolFunction(n, T, data, m), slopes_(static_cast<size_t>(n) * m, 0.0) {
  for (int l = 0; l < m; ++l)
    for (int k = 0; k + 1 < n; ++k) slopes_[k + l * n] = (Data(k + 1, l) - Data(k, l)) / (T[k + 1] - T[k]);
}

bool APiecewiseLinearInterpol::SetParameter(double t) {
  t_ = t;
  const int last = nMinus1_;
  if (last >= 1) {
    // Successive parameters are usually close: walk from the last interval.
    int a = std::clamp(interval_, 0, last - 1);
    while (true) {
      // Intervals are half-open: with T = 0, 1, 2, 4, t = 1 belongs to interval 1. Strictly
      // increasing T keeps the walk from oscillating.
      if (t < T_[a] && a > 0)
        --a;
      else if (t >= T_[a + 1] && a < last - 1)
        ++a;
      else
        break;
    }
    interval_ = a;
  }
  if (last >= 1 && T_[0] <= t && t < T_[last]) {
    valuePoint_ = slopePoint_ = interval_;
    dt_ = t - T_[interval_];
  } else {
    // Beyond the data the end value holds; the last point's slopes are zero.
    valuePoint_ = t >= T_[last] ? last : 0;
    slopePoint_ = last;
    dt_ = 0.0;
  }
  return true;
}

bool APiecewiseLinearInterpol::GetOutput(double* out, int order) {
  for (int l = 0; l < m_; ++l) {
    // Between (1, 10) and (3, 14), t = 2 gives 10 + 2 * 1 = 12.
    if (order == 0)
      out[l] = Data(valuePoint_, l) + Slope(slopePoint_, l) * dt_;
    else if (order == 1)
      out[l] = Slope(slopePoint_, l);
    else
      out[l] = 0.0;
  }
  return true;
}

#include "math/InternParamInterpol.h"

#include <algorithm>
#include <cmath>

#include "base/Check.h"

namespace {

/// k! / (k - j)!, 0 for j > k.
double FallingFactorial(int k, int j) {
  if (j > k) return 0.0;
  double f = 1.0;
  for (int i = 0; i < j; ++i) f *= k - i;
  return f;
}

// Regula falsi only has to get within 1 % of the range; on a curve whose
// parameter barely moves it could creep on for ever, so it gets a bound
// after which Newton takes over.
constexpr int kMaxBracketSteps = 200;
constexpr int kMaxNewtonSteps = 100;

}  // namespace

AInternParamInterpolFunction::AInternParamInterpolFunction(int n, const double* T, const double* data, int m, double u0,
                                                           double u1)
    : AInterpolFunction(n, T, data, m),
      u_((u1 - u0) / 2),
      u1_(u1),
      u0_(u0),
      middle_((u0 + u1) / 2),
      span_(u1 - u0),
      scratch_(m) {}

bool AInternParamInterpolFunction::Residual(double u, double t, double& r) {
  double Tu = 0.0;
  if (!SetInternalParameter(u) || !EvaluateInternal(&Tu, scratch_.data(), 0)) return false;
  r = Tu - t;
  return true;
}

bool AInternParamInterpolFunction::Residual(double u, double t, double& r, Bracket& bracket) {
  if (!Residual(u, t, r)) return false;
  if (r < 0) {
    bracket.uLow = u;
    bracket.rLow = r;
  } else {
    bracket.uHigh = u;
    bracket.rHigh = r;
  }
  return true;
}

bool AInternParamInterpolFunction::SetParameter(double t) {
  t_ = t;
  if (!(t >= lower_ && t <= upper_)) return false;
  double r = 0.0;
  // At or beyond an end point (within the bounds) the curve's own end is the
  // answer: a B-spline is evaluated a little inside its last knot, so the
  // search below would never bring the residual under its tolerance there.
  if (t <= T_[0] || t >= T_[n_ - 1]) {
    if (!Residual(t <= T_[0] ? u0_ : u1_, t, r)) return false;
    t_ = r + t;
    return true;
  }
  double u = StartParameter(t);
  Bracket bracket{u0_, T_[0] - t, u1_, T_[n_ - 1] - t};
  if (!Residual(u, t, r, bracket)) return false;
  // T(u) rises with u, so a parameter within the bounds always has its u:
  // where Newton's search gives up, bisection of the bracket still finds it.
  if (range_ > 0.0 && !FindByNewton(t, u, r, bracket) && !FindByBisection(t, u, r, bracket)) return false;
  // The curve stays where it was evaluated last, which is u as the curve
  // took it (a B-spline moves it off its knots).
  t_ = r + t;
  return true;
}

double AInternParamInterpolFunction::StartParameter(double) const { return u_ >= u0_ && u_ <= u1_ ? u_ : middle_; }

bool AInternParamInterpolFunction::FindByNewton(double t, double& u, double& r, Bracket& bracket) {
  // Newton's first step must not end above the residual of the start.
  double reference = std::fabs(r);
  for (int step = 0; std::fabs(r) / range_ > 0.01 && step < kMaxBracketSteps; ++step) {
    // Kept inside the curve: a bracket end may lie just beyond t when t is
    // within the tolerance outside the points.
    u = std::clamp(bracket.uLow - bracket.rLow * (bracket.uHigh - bracket.uLow) / (bracket.rHigh - bracket.rLow), u0_,
                   u1_);
    if (!Residual(u, t, r, bracket)) return false;
  }
  for (int step = 0; std::fabs(r) / range_ > 1e-12; ++step) {
    if (step == kMaxNewtonSteps) return false;
    // The curve is at u: its own slope there makes the steps quadratic; a
    // difference quotient over a fixed share of the span (one knot interval
    // of a long B-spline) is the fall-back where the slope is unusable.
    double slope = 0.0;
    if (!EvaluateInternal(&slope, scratch_.data(), 1) || !(slope != 0.0 && std::isfinite(slope))) {
      const double delta = u > middle_ ? -span_ * 1e-4 : span_ * 1e-4;
      double rDelta = 0.0;
      if (!Residual(u + delta, t, rDelta, bracket)) return false;
      slope = (rDelta - r) / delta;
      if (!(slope != 0.0 && std::isfinite(slope))) return false;
    }
    const double uOld = u;
    // The clamped step: back-tracking then stays between uOld and the bound.
    const double full = std::clamp(uOld - r / slope, u0_, u1_) - uOld;
    u = uOld + full;
    if (!Residual(u, t, r, bracket)) return false;
    for (double s = 0.5; std::fabs(r) > reference; s *= 0.5) {
      if (s < 0.001) return false;
      u = uOld + s * full;
      if (!Residual(u, t, r, bracket)) return false;
    }
    reference = std::fabs(r);
  }
  return true;
}

bool AInternParamInterpolFunction::FindByBisection(double t, double& u, double& r, Bracket& bracket) {
  while (std::fabs(r) / range_ > 1e-12) {
    u = 0.5 * (bracket.uLow + bracket.uHigh);
    if (!(u > bracket.uLow && u < bracket.uHigh)) return false;  // nothing left to halve
    if (!Residual(u, t, r, bracket)) return false;
  }
  return true;
}

bool AInternParamInterpolFunction::GetOutput(double* out, int order) {
  double d1 = 0.0, d2 = 0.0;
  switch (order) {
    case 0:
      return EvaluateInternal(&d1, out, 0);
    case 1:
      if (!EvaluateInternal(&d1, out, 1)) return false;
      for (int l = 0; l < m_; ++l) out[l] /= d1;
      return true;
    case 2:
      if (!EvaluateInternal(&d1, scratch_.data(), 1) || !EvaluateInternal(&d2, out, 2)) return false;
      for (int l = 0; l < m_; ++l) out[l] = out[l] / (d1 * d1) - d2 * scratch_[l] / (d1 * d1 * d1);
      return true;
    default:
      EvaluateInternal(&d1, out, order);
      return false;
  }
}

ABezierInterpol::ABezierInterpol(int n, const double* T, const double* data, int m)
    : AInternParamInterpolFunction(n, T, data, m, 0.0, 1.0), binomial_(n), upPowers_(n), downPowers_(n) {
  const int degree = n - 1;
  for (int k = 0; k < n; ++k) {
    double c = 1.0;
    for (int j = 1; j <= degree; ++j) {
      c *= j;
      if (j <= k) c /= j;
      if (j <= degree - k) c /= j;
    }
    binomial_[k] = c;
  }
  leibniz_.push_back({1.0});
}

const std::vector<double>& ABezierInterpol::GetLeibnizRow(int order) {
  while (static_cast<int>(leibniz_.size()) <= order) {
    const std::vector<double>& previous = leibniz_.back();
    std::vector<double> row(previous.size() + 1, 0.0);
    for (size_t j = 0; j < previous.size(); ++j) {
      row[j] += previous[j];
      row[j + 1] += previous[j];
    }
    leibniz_.push_back(std::move(row));
  }
  return leibniz_[order];
}

bool ABezierInterpol::SetInternalParameter(double u) {
  u_ = u;
  const int last = n_ - 1;
  std::fill(upPowers_.begin(), upPowers_.end(), 0.0);
  std::fill(downPowers_.begin(), downPowers_.end(), 0.0);
  for (int k = 0; k <= last; ++k) {
    upPowers_[k] = k == 0 ? 1.0 : upPowers_[k - 1] * u;
    if (std::fabs(binomial_[k] * upPowers_[k]) < 1e-12) break;
  }
  for (int k = last; k >= 0; --k) {
    downPowers_[k] = k == last ? 1.0 : downPowers_[k + 1] * (1.0 - u);
    if (std::fabs(binomial_[k] * downPowers_[k]) < 1e-12) break;
  }
  return true;
}

bool ABezierInterpol::EvaluateInternal(double* parameter, double* values, int order) {
  const int last = n_ - 1;
  const std::vector<double>& leibniz = GetLeibnizRow(order);
  *parameter = 0.0;
  std::fill(values, values + m_, 0.0);
  for (int k = 0; k <= last; ++k) {
    const int p = last - k;
    double sum = 0.0;
    for (int j = 0; j <= order; ++j) {
      const int i = order - j;
      if (j > k || i > p) continue;
      // (1 - u)^(p - i) is stored at index last - (p - i).
      const double up = FallingFactorial(k, j) * upPowers_[k - j];
      const double down = (i % 2 ? -1.0 : 1.0) * FallingFactorial(p, i) * downPowers_[last - (p - i)];
      sum += leibniz[j] * up * down;
    }
    const double weight = binomial_[k] * sum;
    if (std::fabs(weight) <= 1e-12) continue;
    for (int l = 0; l < m_; ++l) values[l] += weight * Data(k, l);
    *parameter += weight * T_[k];
  }
  return true;
}

ABsplineInterpol::ABsplineInterpol(int n, const double* T, const double* data, int k, int m)
    : AInternParamInterpolFunction(n, T, data, m, 0.0, n - k + 1.0),
      k_(k),
      end_(n - k + 1),
      triangle_(static_cast<size_t>(k) * k),
      left_(k),
      right_(k),
      rows_(2 * static_cast<size_t>(k)) {
  OSMIRA_DEMAND(k >= 2 && k <= n, "a B-spline interpolation needs 2 <= order <= points");
  knots_.assign(n + k, static_cast<double>(end_));
  for (int i = 0; i < k; ++i) knots_[i] = 0.0;
  for (int i = k; i <= n; ++i) knots_[i] = i - k + 1;
  derivatives_.assign(3 * static_cast<size_t>(k), 0.0);
  greville_.resize(n);
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = j + 1; i <= j + k - 1; ++i) sum += knots_[i];
    greville_[j] = sum / (k - 1);
  }
}

double ABsplineInterpol::StartParameter(double t) const {
  const double* upper = std::upper_bound(T_, T_ + n_, t);
  if (upper == T_) return u0_;
  if (upper == T_ + n_) return u1_;
  const auto j = static_cast<size_t>(upper - T_ - 1);
  const double share = (t - T_[j]) / (T_[j + 1] - T_[j]);
  // Not increasing points (refused by the owner) give no usable share.
  if (!(share >= 0.0 && share <= 1.0)) return AInternParamInterpolFunction::StartParameter(t);
  return greville_[j] + share * (greville_[j + 1] - greville_[j]);
}

bool ABsplineInterpol::SetInternalParameter(double u) {
  const double c = std::floor(u);
  // Knots are integers: keep u off them, and inside the last interval.
  if (u - c < 1e-12) u += 1e-12;
  if (c == end_) u = end_ - 1e-12;
  if (u != u_) evaluated_ = -1;
  u_ = u;
  // Interval i of the knots holds the k basis functions i ... i + k - 1.
  first_ = std::clamp(static_cast<int>(std::floor(u)), 0, end_ - 1);
  return true;
}

void ABsplineInterpol::EvaluateBasis(int order) {
  // The triangle of the basis functions of rising degree in the knot
  // interval of u, with the knot differences below its diagonal; the
  // derivatives come from its last column (de Boor's recurrence differenced).
  // A setting of t asks for the value, then the slope, then the curvature at
  // one u, so the rows are kept until u moves.
  const int degree = k_ - 1;
  const int span = first_ + degree;
  const double u = u_;
  const double* t = knots_.data();
  auto ndu = [this](int row, int column) -> double& { return triangle_[row * k_ + column]; };
  ndu(0, 0) = 1.0;
  for (int j = 1; j <= degree; ++j) {
    left_[j] = u - t[span + 1 - j];
    right_[j] = t[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu(j, r) = right_[r + 1] + left_[j - r];
      const double share = ndu(r, j - 1) / ndu(j, r);
      ndu(r, j) = saved + right_[r + 1] * share;
      saved = left_[j - r] * share;
    }
    ndu(j, j) = saved;
  }
  const int highest = std::min(order, degree);
  if (derivatives_.size() < static_cast<size_t>((order + 1) * k_)) derivatives_.resize((order + 1) * k_);
  for (int j = 0; j <= degree; ++j) Derivative(0, j) = ndu(j, degree);
  for (int d = highest + 1; d <= order; ++d)
    for (int j = 0; j <= degree; ++j) Derivative(d, j) = 0.0;
  double* a[2] = {rows_.data(), rows_.data() + k_};
  for (int r = 0; r <= degree; ++r) {
    a[0][0] = 1.0;
    for (int d = 1; d <= highest; ++d) {
      double* previous = a[(d - 1) % 2];
      double* next = a[d % 2];
      double sum = 0.0;
      const int rd = r - d, pd = degree - d;
      if (r >= d) {
        next[0] = previous[0] / ndu(pd + 1, rd);
        sum = next[0] * ndu(rd, pd);
      }
      const int j1 = rd >= -1 ? 1 : -rd;
      const int j2 = r - 1 <= pd ? d - 1 : degree - r;
      for (int j = j1; j <= j2; ++j) {
        next[j] = (previous[j] - previous[j - 1]) / ndu(pd + 1, rd + j);
        sum += next[j] * ndu(rd + j, pd);
      }
      if (r <= pd) {
        next[d] = -previous[d - 1] / ndu(pd + 1, r);
        sum += next[d] * ndu(r, pd);
      }
      Derivative(d, r) = sum;
    }
  }
  double factor = degree;
  for (int d = 1; d <= highest; ++d) {
    for (int j = 0; j <= degree; ++j) Derivative(d, j) *= factor;
    factor *= degree - d;
  }
  evaluated_ = order;
}

bool ABsplineInterpol::EvaluateInternal(double* parameter, double* values, int order) {
  if (order < 0) return false;
  // The slope is nearly always asked for next, at the same u.
  if (order > evaluated_) EvaluateBasis(std::max(order, 1));
  const double* weights = &Derivative(order, 0);
  double sum = 0.0;
  for (int j = 0; j < k_; ++j) sum += weights[j] * T_[first_ + j];
  *parameter = sum;
  for (int l = 0; l < m_; ++l) {
    const double* column = &data_[first_ + static_cast<size_t>(l) * n_];
    double value = 0.0;
    for (int j = 0; j < k_; ++j) value += weights[j] * column[j];
    values[l] = value;
  }
  return true;
}

/*
 * Stores a design problem's values, bounds, outputs and gradients, and folds one problem's
 * constraints into another's objective. Forward differences run through the virtual SetDesign and
 * Evaluate, so a subclass's analysis is repeated for the base point and for each shifted variable.
 * The penalty wrapper hands design values to the wrapped problem, runs its analysis and sums
 * penalties from its outputs; both designs agree only while values enter through the wrapper's
 * setters.
 */
#include "math/opt/OptProb.h"

#include <algorithm>
#include <cmath>

namespace AMath::Opt {

COptProb::COptProb(uint64_t designCount, uint64_t equalityCount, uint64_t inequalityCount)
    : designCount_(designCount),
      equalityCount_(equalityCount),
      inequalityCount_(inequalityCount),
      outputCount_(1 + equalityCount + inequalityCount),
      design_(designCount, 0.0),
      upper_(designCount, 0.0),
      lower_(designCount, 0.0),
      bounded_(designCount, 0),
      outputs_(outputCount_, 0.0),
      gradients_(outputCount_ * designCount, 0.0) {}

COptProb::~COptProb() = default;

void COptProb::SetDesign(const double* values) { std::copy(values, values + designCount_, design_.begin()); }

void COptProb::SetDesignVariable(uint64_t i, double value) { design_[i] = value; }

bool COptProb::Evaluate() { return false; }

bool COptProb::FiniteDifferenceGradients(const double* steps) {
  if (!steps) return false;
  bool ok = Evaluate();
  if (!ok) return false;
  // Copies are needed: every Evaluate below overwrites outputs_, and every SetDesign overwrites
  // design_.
  const std::vector<double> base = outputs_;
  const std::vector<double> x0 = design_;
  std::vector<double> x = x0;
  for (uint64_t i = 0; i < designCount_; ++i) {
    x[i] = x0[i] + steps[i];
    SetDesign(x.data());
    ok = Evaluate();
    if (!ok) break;
    // Fills column i of the row-major gradients: with 3 variables, output 1 and variable 2 land at
    // element 1 * 3 + 2 = 5.
    for (uint64_t j = 0; j < outputCount_; ++j) gradients_[j * designCount_ + i] = (outputs_[j] - base[j]) / steps[i];
    // Undoes this shift, so that the next SetDesign passes a point with a single variable moved.
    x[i] = x0[i];
  }
  // The design values return exactly; a subclass's model is not set back:
  // the solvers set the design again before they evaluate.
  design_ = x0;
  // Also reached after a failed step; the gradient columns before the failing variable then
  // already hold new values.
  outputs_ = base;
  return ok;
}

bool COptProb::FiniteDifferenceGradients(double step) {
  if (step == 0.0) return false;
  const std::vector<double> steps(designCount_, step);
  return FiniteDifferenceGradients(steps.data());
}

void COptProb::SetDesignBounds(uint64_t i, double lower, double upper) {
  bounded_[i] = 1;
  lower_[i] = lower;
  upper_[i] = upper;
}

COptProbUnconstrainedBase::COptProbUnconstrainedBase(COptProb& wrapped)
    : COptProb(wrapped.GetDesignCount(), 0, 0), wrapped_(wrapped) {}

COptProbUnconstrainedPolynomial::COptProbUnconstrainedPolynomial(COptProb& wrapped, double weight, int power)
    : COptProbUnconstrainedBase(wrapped), weight_(weight), power_(power) {}

void COptProbUnconstrainedPolynomial::SetDesign(const double* values) {
  COptProb::SetDesign(values);
  wrapped_.SetDesign(values);
}

void COptProbUnconstrainedPolynomial::SetDesignVariable(uint64_t i, double value) {
  COptProb::SetDesignVariable(i, value);
  wrapped_.SetDesignVariable(i, value);
}

bool COptProbUnconstrainedPolynomial::Evaluate() {
  // On failure outputs_[0] keeps the objective of an earlier evaluation.
  if (!wrapped_.Evaluate()) return false;
  UpdatePenalizedObjective();
  return true;
}

bool COptProbUnconstrainedPolynomial::EvaluateGradients() {
  const bool ok = wrapped_.EvaluateGradients();
  if (ok) UpdatePenalizedGradients();
  return ok;
}

double COptProbUnconstrainedPolynomial::Power(double q) const {
  return power_ == 2 ? q * q : std::pow(q, static_cast<double>(power_));
}

void COptProbUnconstrainedPolynomial::UpdatePenalizedObjective() {
  const double* out = wrapped_.GetOutputs();
  double objective = out[0];
  const uint64_t equalities = wrapped_.GetEqualityCount();
  // Equality rows count whatever their sign: weight 10, power 2 and h = -0.5 add 10 * 0.25 = 2.5.
  // The inequality rows that follow add nothing at or below 0.
  for (uint64_t k = 1; k <= equalities; ++k) objective += weight_ * Power(out[k]);
  for (uint64_t k = equalities + 1; k < wrapped_.GetOutputCount(); ++k)
    if (out[k] > 0.0) objective += weight_ * Power(out[k]);
  if (includeBounds_) {
    const double* lower = wrapped_.GetLowerBounds();
    const double* upper = wrapped_.GetUpperBounds();
    // Only flagged bounds count: an unbounded variable has the placeholder
    // bounds 0 and 0, which are no limits (the nonlinear-equation problems
    // of force-dependent kinematics have none).
    for (uint64_t i = 0; i < designCount_; ++i) {
      if (!wrapped_.IsBounded(i)) continue;
      // The distance is in the variable's own units, not scaled by its range: x = 0.5 under a
      // lower bound of 1 with weight 100 and power 2 adds 25.
      if (design_[i] < lower[i]) objective += weight_ * Power(lower[i] - design_[i]);
      if (design_[i] > upper[i]) objective += weight_ * Power(design_[i] - upper[i]);
    }
  }
  outputs_[0] = objective;
}

}  // namespace AMath::Opt

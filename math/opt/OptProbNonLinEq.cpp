/*
 * Passes design values on to the equation system as its unknowns and copies the system's residual
 * back as equality outputs.
 */
#include "math/opt/OptProbNonLinEq.h"

#include <algorithm>

namespace AMath::Opt {

COptProbNonLinEq::COptProbNonLinEq(CNonLinEq& system)
    : COptProb(system.GetNumberOfUnknowns(), system.GetNumberOfEquations(), 0),
      system_(system),
      equationCount_(system.GetNumberOfEquations()),
      residual_(system.GetResidual()) {
  outputs_[0] = 0.0;
}

void COptProbNonLinEq::SetDesign(const double* values) {
  COptProb::SetDesign(values);
  system_.SetUnknowns(values);
}

void COptProbNonLinEq::SetDesignVariable(uint64_t i, double value) {
  COptProb::SetDesignVariable(i, value);
  system_.SetUnknown(i, value);
}

bool COptProbNonLinEq::Evaluate() {
  const bool ok = system_.EvaluateResidual();
  // Starts at output 1 because output 0 is the objective, set to 0 at construction and not touched
  // here; a failed evaluation leaves the old residuals.
  if (ok) std::copy(residual_.GetData(), residual_.GetData() + equationCount_, outputs_.begin() + 1);
  return ok;
}

}  // namespace AMath::Opt

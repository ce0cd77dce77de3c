#pragma once
/// Hock-Schittkowski test problems as design problems, with the optima
/// SciPy's SLSQP finds for them (ref/HsReference.inc, ref/make_opt_refs.py).

#include <functional>
#include <string>
#include <vector>

#include "math/opt/OptProb.h"

namespace osmira::test {

/// One problem: outputs(x, out) writes the objective, then h (= 0), then g (<= 0).
struct HsDefinition {
  std::string name;
  int equalities;
  int inequalities;
  std::function<void(const double* x, double* out)> outputs;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> start;
};

/// An optimum found by SLSQP.
struct HsReference {
  const char* name;
  std::vector<double> x;
  double objective;
};

const HsDefinition& FindHsDefinition(const std::string& name);
const HsReference& FindHsReference(const std::string& name);

/// The problem with its bounds and start design; gradients by forward
/// differences, as the optimisation study computes them.
class HsProblem : public AMath::Opt::COptProb {
 public:
  explicit HsProblem(const HsDefinition& definition);
  bool Evaluate() override;
  bool EvaluateGradients() override { return FiniteDifferenceGradients(1e-7); }

 private:
  const HsDefinition& definition_;
};

}  // namespace osmira::test

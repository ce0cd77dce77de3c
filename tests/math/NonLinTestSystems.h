#pragma once
/// Equation systems for the nonlinear-solver tests: a square system from two
/// functions (residual and dense Jacobian) with evaluation counters, held
/// dense or sparse, and the Moré-Garbow-Hillstrom systems with the reference
/// roots that SciPy's root found (tests/math/ref/mgh_roots.txt).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/opt/NonLinEq.h"

namespace osmira::test {

using ResidualFn = std::function<void(const double* x, double* f)>;
using JacobianFn = std::function<void(const double* x, AMath::LinAlg::MatrixFC<double>& j)>;

/// F(x) = 0 of m equations in n unknowns with an analytic Jacobian (none
/// when `jacobian` is empty); sparse problems hold it as a MatrixCCS of the
/// dense Jacobian's non-zero entries.
class TestEquations : public AMath::Opt::CNonLinEqWithJac {
 public:
  TestEquations(size_t m, size_t n, ResidualFn residual, JacobianFn jacobian, bool sparse = false);
  ~TestEquations() override;

  bool EvaluateResidual() override;
  bool EvaluateJacobianAnalytically() override;

  /// Makes the residual fail from the given evaluation on (1-based; 0: never).
  void FailResidualFrom(int evaluation) { failFrom_ = evaluation; }
  int GetResidualCount() const { return residualCount_; }
  int GetJacobianCount() const { return jacobianCount_; }

 private:
  ResidualFn residualFn_;
  JacobianFn jacobianFn_;
  AMath::LinAlg::MatrixFC<double> dense_;
  std::unique_ptr<AMath::LinAlg::MatrixCCS<double>> sparseJac_;
  int residualCount_ = 0;
  int jacobianCount_ = 0;
  int failFrom_ = 0;
};

/// One line of mgh_roots.txt.
struct MghReference {
  std::string name;
  size_t n = 0;
  /// "x0", "10x0", "100x0" or the name of a further start.
  std::string label;
  std::vector<double> start;
  bool scipySuccess = false;
  std::vector<double> root;
  double residual = 0.0;
};

/// Every reference line, in file order.
const std::vector<MghReference>& GetMghReferences();
const MghReference& GetMghReference(const std::string& name, const std::string& label = "x0");
/// The system of that name as an n-unknown test problem.
std::unique_ptr<TestEquations> MakeMghSystem(const std::string& name, size_t n, bool sparse = false);

/// The folder of the math test sources (for reference and golden files).
std::string MathTestDir();

}  // namespace osmira::test

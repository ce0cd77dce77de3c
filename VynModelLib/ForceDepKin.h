#pragma once
/// Force-dependent kinematics: the residual of the force-dependent
/// components (their reactions as functions of their prescribed values) as
/// an equation system for the Complex optimiser, and the work arrays of the
/// per-step solves of the inverse-dynamics operation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/MatrixFC.h"
#include "math/opt/NonLinEq.h"
#include "math/opt/OptProb.h"
#include "math/opt/OptProbNonLinEq.h"
#include "math/opt/OptSolverComplex.h"

class VynMechOprInvDynAnl;

/// n equations in the n force-dependent coordinates of the operation's
/// study: the residual is their reactions after kinematics and force solve.
class CNonLinEqFDK : public AMath::Opt::CNonLinEqWithJac {
 public:
  CNonLinEqFDK(VynMechOprInvDynAnl& operation, size_t n, size_t positionCount, double step);
  ~CNonLinEqFDK() override;

  /// Also prescribes the values to the study.
  void SetUnknowns(const double* x) override;
  /// Prescribes the unknowns, then evaluates with the evaluation flag as
  /// the small-step flag.
  bool EvaluateResidual() override;
  void SetStepFlag(int flag) override;
  void SetEvaluationMode(bool smallStep) { SetStepFlag(smallStep ? 1 : 0); }
  /// The study's positions become the operation's saved start positions.
  void SaveState();
  /// Finite differences around the coordinates measured from the current
  /// positions, with the stored residual as the unperturbed one.
  bool EvaluateJacobian() override;

  void SetTime(double t) { t_ = t; }
  double GetTime() const { return t_; }
  size_t GetPositionCount() const { return positionCount_; }
  const AMath::LinAlg::MatrixFC<double>& GetJacobianMatrix() const { return *jacobian_; }

 private:
  VynMechOprInvDynAnl& operation_;
  double t_ = 0.0;
  double step_;
  size_t positionCount_;
  std::unique_ptr<AMath::LinAlg::MatrixFC<double>> jacobian_;
};

/// Everything a force-dependent step works in, sized once per run: the
/// coordinates and correction, the residuals, the Jacobian with its pivot
/// orders, the positions the perturbations start from, and the Complex
/// solver's objects in creation order.
struct AFDKWork {
  size_t n = 0;
  size_t positionCount = 0;
  std::vector<double> x, dx, f, tol, x0, xPerturbed, fPlus, fMinus, jacobian, positions, x1, x2;
  std::vector<int> rows, columns;
  /// Residual evaluations so far, for the benchmark's count of the cost.
  uint64_t evaluations = 0;
  std::unique_ptr<CNonLinEqFDK> equations;
  std::unique_ptr<AMath::Opt::COptProbNonLinEq> problem;
  std::unique_ptr<AMath::Opt::COptProbUnconstrainedPolynomial> objective;
  std::unique_ptr<AMath::Opt::COptSolverComplexPenalty> solver;

  AFDKWork(size_t n, size_t positionCount);
  ~AFDKWork();
  /// Drops the Complex objects, the solver first.
  void ReleaseComplex();
};

namespace fdk {

double MaxAbs(const double* v, size_t n);
double SumAbs(const double* v, size_t n);
/// Writes a printf-style line to "VYNSCRIPT" at ERROR or, with warning, at
/// WARNING.
void Log(bool warning, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace fdk

#pragma once
/// The ground of the solvers that work on a kinematic optimisation problem:
/// the solver base that moves the problem's time with the model's and holds
/// the hard constraints' multipliers as part of the solution, and the KKT
/// conditions of a problem as a square nonlinear equation system with a
/// sparse analytic Jacobian, on which fall-back nonlinear solvers can be
/// created.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/opt/NonLinEq.h"
#include "mech/KinOptProblem.h"
#include "mech/KinematicSolver.h"

namespace AMech {

/// A kinematic solver over a model and an optimisation problem on it (both
/// owned by the caller, outliving the solver).
class CKinOptSolver : public CKinematicSolver {
 public:
  CKinOptSolver(CKinematicModel& model, CKinOptProblem& problem) : CKinematicSolver(model), problem_(problem) {}
  ~CKinOptSolver() override = default;

  /// The model's and the problem's time; the three analyses become "not
  /// completed" and the problem forgets its cached quantities.
  void SetTime(double t) override;

  virtual void SetMultipliers(const double* lambda) = 0;
  virtual void SetMultiplierVelocities(const double* lambdaDot) = 0;
  virtual void SetMultiplierAccelerations(const double* lambdaDdot) = 0;
  virtual void GetMultipliers(double* lambda) const = 0;
  virtual void GetMultiplierVelocities(double* lambdaDot) const = 0;
  virtual void GetMultiplierAccelerations(double* lambdaDdot) const = 0;

  CKinOptProblem& GetProblem() { return problem_; }

 protected:
  CKinOptProblem& problem_;
};

/// The KKT conditions F(x) = [grad f + Jh^T lambda; Phi_h] = 0 of a problem
/// in x = [q; lambda], N = n + mh equations and unknowns; the Jacobian is the
/// problem's KKT matrix in compressed columns.
class CNonLinEqKKTOptProblem : public AMath::Opt::CNonLinEqWithJac {
 public:
  /// Neither is owned.
  CNonLinEqKKTOptProblem(CKinOptProblem& problem, CKinematicModel& model);
  ~CNonLinEqKKTOptProblem() override;

  /// The unknowns; the problem's positions and multipliers from them, and the
  /// coordinates as the problem reports them back.
  void SetUnknowns(const double* x) override;
  /// The problem's KKT residual; false when the problem fails.
  bool EvaluateResidual() override;
  /// Rebuilds the compressed-column Jacobian; false (and no Jacobian) when
  /// the problem fails, after writing its text.
  bool EvaluateJacobianAnalytically() override;

 private:
  CKinOptProblem& problem_;
  size_t nq_, mh_;
  CTensor2 kkt_;
  /// Triplets, sized by the entry count of the matrices seen.
  std::vector<size_t> rows_, cols_;
  std::vector<double> values_;
};

}  // namespace AMech

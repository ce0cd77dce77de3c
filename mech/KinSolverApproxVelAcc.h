#pragma once
/// Velocities and accelerations of an over-determinate model without the
/// time derivatives of its KKT conditions: the positions are solved again
/// at t +- h (and t +- 2h), the soft-constraint values' rates estimated by
/// central differences, and the rates found by an equality-constrained
/// least-squares fit in which the velocity-level soft constraints follow the
/// estimates and the hard ones hold exactly. Positions and multipliers come
/// from the wrapped optimisation solver unchanged.

#include <vector>

#include "math/MatrixF.h"
#include "math/MatrixFC.h"
#include "mech/KinSolverOptNewtonRaphson.h"

namespace AMech {

/// Workspace of SolveConstrainedLeastSquares, kept between calls.
struct CConstrainedLSWork {
  AMath::LinAlg::MatrixFC<double> K, z;
  AMath::LinAlg::MatrixFC<int> ipiv;
  std::vector<double> lapack;
};

/// x minimising |A1 x + r|^2 subject to A2 x = e, from M = A1^T A1 (lower
/// triangle of the nv x nv column-major matrix used) and c = A1^T r; A2 is
/// row-major mhv x nv. Solves the KKT system [[M, A2^T], [A2, 0]] by the
/// symmetric indefinite solver; returns its LAPACK result (0: success).
int SolveConstrainedLeastSquares(const AMath::LinAlg::MatrixFC<double>& M, const double* c, const double* A2,
                                 const double* e, int nv, int mhv, double* x, CConstrainedLSWork& work);

class CKinSolver_ApproximateVelAccAnal : public CKinOptSolver {
 public:
  /// The wrapped solver is not owned.
  explicit CKinSolver_ApproximateVelAccAnal(CKinSolver_Optimization_NewtonRaphson& wrapped);
  ~CKinSolver_ApproximateVelAccAnal() override;

  void SetPositions(const double* q) override { wrapped_.SetPositions(q); }
  void SetVelocities(const double* v) override { wrapped_.SetVelocities(v); }
  void SetAccelerations(const double* a) override { wrapped_.SetAccelerations(a); }
  void GetPositions(double* q) const override { wrapped_.GetPositions(q); }
  void GetVelocities(double* v) const override { wrapped_.GetVelocities(v); }
  void GetAccelerations(double* a) const override { wrapped_.GetAccelerations(a); }
  double GetKinematicError() const override { return wrapped_.GetKinematicError(); }
  t_ErrVal DoPositionAnalysis() override;
  t_ErrVal DoVelocityAnalysis() override;
  t_ErrVal DoAccelerationAnalysis() override;
  void SetSingleIteration(int flag) override { wrapped_.SetSingleIteration(flag); }
  void SetMultipliers(const double* lambda) override { wrapped_.SetMultipliers(lambda); }
  void SetMultiplierVelocities(const double* d) override { wrapped_.SetMultiplierVelocities(d); }
  void SetMultiplierAccelerations(const double* d) override { wrapped_.SetMultiplierAccelerations(d); }
  void GetMultipliers(double* lambda) const override { wrapped_.GetMultipliers(lambda); }
  void GetMultiplierVelocities(double* d) const override { wrapped_.GetMultiplierVelocities(d); }
  void GetMultiplierAccelerations(double* d) const override { wrapped_.GetMultiplierAccelerations(d); }

  /// The time step of the central differences; it must be positive and
  /// finite, or the rate analyses are refused.
  double perturbation = 0.001;

 private:
  /// The wrapped solver's positions at tau, started from the step's.
  t_ErrVal SolveAt(double tau);
  /// The soft values after a solve at tau.
  t_ErrVal SoftValuesAt(double tau, std::vector<double>& s);
  /// M = A1^T A1 and c = A1^T r, then the constrained fit into x.
  bool Fit(const double* e, double* x);

  CKinSolver_Optimization_NewtonRaphson& wrapped_;
  int n_, nv_, mh_, ms_, msv_, mhv_;
  std::vector<double> s0_, sPlus_, sMinus_, sPlus2_, sMinus2_, ds_, dds_;
  std::vector<double> qAtT_, lambdaAtT_, zeroRates_, A2_, b1_, b2_, c1_, c2_, rates_;
  /// A1 row-major msv x nv, which is A1^T column-major.
  AMath::LinAlg::MatrixFC<double> A1T_, M_, r_, c_;
  CConstrainedLSWork work_;
};

}  // namespace AMech

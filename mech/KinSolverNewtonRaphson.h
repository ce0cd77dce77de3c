#pragma once
/// The kinematic solver for determinate models: a damped Newton-Raphson
/// iteration on all position-level constraints, then the velocity- and
/// acceleration-level constraints solved with one factorisation.
///
/// A square Jacobian is factorised sparsely; the complete-pivoting
/// elimination decides rank, consistency and the solution whenever the
/// system is not square or the sparse factor meets a pivot below the pivot
/// tolerance. A model that hands its Jacobians over by rows never has them
/// written into a dense array unless that elimination is needed, so a large
/// determinate model costs memory by its non-zeros. Every model query's status is tested: the first failing one is
/// returned as the analysis' status. The Jacobian arrays hold zeros where the
/// model writes nothing, so a model may write only its non-zero entries.
/// Texts go to the solver's log stream.

#include <memory>
#include <vector>

#include "mech/KinSparseLU.h"
#include "mech/KinematicSolver.h"

namespace AMech {

class CKinSolver_NewtonRaphson : public CKinematicSolver {
 public:
  /// Sizes every array from the model's counts; the model is not owned.
  explicit CKinSolver_NewtonRaphson(CKinematicModel& model);
  ~CKinSolver_NewtonRaphson() override;

  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override;
  void SetAccelerations(const double* a) override;
  void GetPositions(double* q) const override;
  void GetVelocities(double* v) const override;
  void GetAccelerations(double* a) const override;
  double GetKinematicError() const override { return kinError_; }
  t_ErrVal DoPositionAnalysis() override;
  t_ErrVal DoVelocityAnalysis() override;
  t_ErrVal DoAccelerationAnalysis() override;
  /// Stored only; these analyses do not consult it.
  virtual void SetForceDepIterationFlag(bool on) { forceDepIteration_ = on; }

  /// Largest absolute constraint value at which the iteration stops.
  double tolerance = 1e-10;
  /// The Newton step factor each position analysis starts with.
  double initialRelaxation = 1.0;
  int iterationLimit = 100;
  /// Consecutive rank-deficient iterations tolerated.
  int attemptLimit = 5;
  /// Pivots below it count as zero.
  double pivotTolerance = 1e-16;
  /// A row and column swap is made only past this multiple of the diagonal.
  double pivotRatio = 1.05;

  double GetMerit() const { return merit_; }
  bool GetForceDepIterationFlag() const { return forceDepIteration_; }
  /// Position and velocity factorisations done by the sparse LU so far.
  int GetNumSparseFactorizations() const { return sparseFactorizations_; }

 private:
  /// The constraint values at the model's positions, with error and merit.
  t_ErrVal Evaluate();
  /// Reads and factorises the position Jacobian; `solved` tells whether the
  /// sparse LU already overwrote the work vector with the step.
  t_ErrVal FactorizePositions(int& rank, bool& solved);
  /// The dense rows x columns array, zero where `rows` has no entry (from
  /// the rows when given); "insufficient memory" when it cannot be had.
  t_ErrVal DenseFromRows(const CSparseRows* rows, int m, int n, std::vector<double>& dense, bool& dirty);
  /// Fills rows (m x n) through read while the model offers its Jacobian by
  /// rows and sets found to them; leaves found null, and stops asking, once
  /// the model answers that it has none.
  t_ErrVal ReadRows(bool& offered, CSparseRows& rows, int m, int n, t_ErrVal (CKinematicModel::*read)(CSparseRows&),
                    const CSparseRows*& found);
  t_ErrVal FailStepLength(double lambda);
  void MoveAlongStep(double factor);

  int n_, nv_, m_, mv_;
  std::vector<double> q_, work_, v_, a_, phi_;
  /// Allocated at the first dense use only.
  std::vector<double> posJac_, velJac_;
  CSparseRows posRows_, velRows_;
  /// Cleared when the model answers that it has no rows to give.
  bool posRowsOffered_ = true, velRowsOffered_ = true;
  std::vector<int> colPerm_, rowPerm_;
  int velRank_ = 0;
  double kinError_ = 0.0;
  double merit_ = 0.0;
  bool forceDepIteration_ = false;
  std::unique_ptr<CNonLinEqKinModel> system_;
  detail::CKinSparseLU posLU_, velLU_;
  bool posJacDirty_ = false, velJacDirty_ = false;
  bool velSparse_ = false;
  int sparseFactorizations_ = 0;
};

}  // namespace AMech

#pragma once
/// The common protocol of the kinematic solvers (set time and coordinates,
/// run the position, velocity and acceleration analyses in order, read the
/// coordinates and the remaining error back), the statuses of the last three
/// analyses, and the adapter that presents a model's position-level
/// constraints to the nonlinear equation solvers.
///
/// Status protocol: an analysis sets its status empty only when it succeeds;
/// a failing one returns its error and leaves the status "not completed".

#include <memory>
#include <vector>

#include "math/ErrVal.h"
#include "math/MatrixFC.h"
#include "math/opt/NonLinEq.h"
#include "math/opt/NonLinEqSolver.h"
#include "mech/KinematicModel.h"
#include "mech/MechObject.h"

namespace AMech {

/// Root of the kinematic solvers, identification problems and solvers.
class CKinematicSolverBase : public CMechObject {
 public:
  ~CKinematicSolverBase() override = default;
};

/// A model's position-level constraints Phi(q) = 0 as a nonlinear equation
/// system: GetNumConstraints equations in GetNumCoordinates unknowns, with
/// the model's analytic Jacobian held column-major as dPhi_i/dq_j at (i, j),
/// allocated at the first analytic evaluation.
class CNonLinEqKinModel : public AMath::Opt::CNonLinEqWithJac {
 public:
  /// The model is not owned.
  explicit CNonLinEqKinModel(CKinematicModel& model);
  ~CNonLinEqKinModel() override;

  /// The unknowns, then the model's positions.
  void SetUnknowns(const double* x) override;
  /// The model's constraint values; true when the model succeeded.
  bool EvaluateResidual() override;
  /// The model's row-major Jacobian, transposed into the column-major
  /// matrix; true when the model succeeded.
  bool EvaluateJacobianAnalytically() override;

  CKinematicModel& GetModel() { return model_; }

 private:
  CKinematicModel& model_;
  std::vector<double> rowMajor_;
};

/// A kinematic solver over one model (not owned).
class CKinematicSolver : public CKinematicSolverBase {
 public:
  explicit CKinematicSolver(CKinematicModel& model);
  /// Deletes the fall-back solvers in order, then the primary one.
  ~CKinematicSolver() override;

  /// The model's time; all three statuses become "not completed".
  virtual void SetTime(double t);
  virtual void SetPositions(const double* q);
  virtual void SetVelocities(const double* v);
  virtual void SetAccelerations(const double* a);
  virtual void GetPositions(double* q) const = 0;
  virtual void GetVelocities(double* v) const = 0;
  virtual void GetAccelerations(double* a) const = 0;
  /// The largest absolute constraint value of the last evaluation.
  virtual double GetKinematicError() const = 0;
  virtual t_ErrVal DoPositionAnalysis() = 0;
  virtual t_ErrVal DoVelocityAnalysis() = 0;
  virtual t_ErrVal DoAccelerationAnalysis() = 0;
  virtual void SetSingleIteration(int flag) { singleIteration_ = flag; }
  /// Takes ownership.
  virtual void AddFallbackSolver(AMath::Opt::CNonLinEqSolver* solver);
  /// Takes ownership; a solver set before is deleted.
  virtual void SetPrimarySolver(AMath::Opt::CNonLinEqSolver* solver);
  /// A new solver on the nonlinear system, owned by the caller: 0 plain
  /// Newton, 1 relaxed Newton, 2 golden-section Newton, 3 continuation with
  /// constant step, 4 continuation with constant rough step; null for any
  /// other type or without a nonlinear system.
  virtual AMath::Opt::CNonLinEqSolver* CreateFallbackSolver(int type);

  const t_ErrVal& GetPositionStatus() const { return posStatus_; }
  const t_ErrVal& GetVelocityStatus() const { return velStatus_; }
  const t_ErrVal& GetAccelerationStatus() const { return accStatus_; }
  CKinematicModel& GetModel() { return model_; }
  AMath::Opt::CNonLinEqSolver* GetPrimarySolver() { return primary_.get(); }
  size_t GetNumFallbackSolvers() const { return fallbacks_.size(); }

 protected:
  CKinematicModel& model_;
  t_ErrVal posStatus_;
  t_ErrVal velStatus_;
  t_ErrVal accStatus_;
  int singleIteration_ = 0;
  std::unique_ptr<AMath::Opt::CNonLinEqSolver> primary_;
  std::vector<std::unique_ptr<AMath::Opt::CNonLinEqSolver>> fallbacks_;
  /// Set by a subclass to a system of its own; not owned.
  AMath::Opt::CNonLinEqWithJac* nonLinEq_ = nullptr;
};

}  // namespace AMech

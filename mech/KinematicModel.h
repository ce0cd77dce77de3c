#pragma once
/// The interface between a mechanical study and the kinematic solvers and
/// problems: numbered coordinates, numbered constraints, dense constraint
/// quantities and sparse derivative tensors. An operation a model does not
/// provide answers "Function not available" (returned, never thrown) and
/// leaves its outputs untouched.
///
/// Calling order: SetTime before SetPositions when both change; every reading
/// operation describes the state last set; velocity-level quantities need
/// the velocities, acceleration-level ones the velocities and accelerations.
/// Dense Jacobians are row-major, one row per constraint; a model whose
/// Jacobians are sparse may also hand them over by rows (CSparseRows), which
/// the solvers then use instead of an array of rows x columns.

#include <vector>

#include "math/ErrVal.h"
#include "math/MatrixFR.h"
#include "mech/MechObject.h"
#include "mech/SparseTensor.h"

namespace AMech {

using CTensor2 = CSparseTensor<2, double>;
using CTensor3 = CSparseTensor<3, double>;
using CTensor4 = CSparseTensor<4, double>;

/// A Jacobian by rows: row i's column indices (ascending, no repeats) and
/// values at starts[i] .. starts[i + 1]. An index may carry a zero: the
/// pattern is what the model can write, so it stays the same from step to
/// step.
struct CSparseRows {
  int rows = 0, columns = 0;
  std::vector<int> starts, indices;
  std::vector<double> values;

  /// Empty rows of the given shape; the storage is kept.
  void Reset(int rowCount, int columnCount) {
    rows = rowCount;
    columns = columnCount;
    starts.assign(1, 0);
    indices.clear();
    values.clear();
  }
  /// Appends an entry to the current row.
  void Add(int column, double value) {
    indices.push_back(column);
    values.push_back(value);
  }
  /// Closes the current row.
  void EndRow() { starts.push_back(static_cast<int>(indices.size())); }
  /// True when every row was closed.
  bool IsComplete() const { return static_cast<int>(starts.size()) == rows + 1; }
};

/// The kinematic model: counts, state, constraint values and derivatives.
class CKinematicModel : public CMechObject {
 public:
  CKinematicModel() = default;
  ~CKinematicModel() override = default;

  // Counts. Only the coordinates and parameters must be given.
  virtual int GetNumCoordinates() const = 0;
  virtual int GetNumVelocities() const { return GetNumCoordinates(); }
  virtual int GetNumParameters() const = 0;
  virtual int GetNumConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumVelocityConstraints() const { return GetNumVelocities(); }
  virtual int GetSingleStepTermStep() const { return 0; }
  virtual int GetNumSoftConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumSoftVelocityConstraints() const { return GetNumVelocities(); }
  virtual int GetNumHardConstraints() const { return GetNumCoordinates(); }
  /// Falls back on the position coordinates, as the study code expects.
  virtual int GetNumHardVelocityConstraints() const { return GetNumCoordinates(); }
  virtual int GetNumDesignMeasures() const { return 0; }
  virtual int GetNumSingleStepTerms() const { return 0; }

  // State. Time in seconds.
  virtual void SetTime(double t) { time_ = t; }
  virtual void SetPositions(const double* q) = 0;
  virtual void SetVelocities(const double* v) = 0;
  virtual void SetAccelerations(const double* a) = 0;
  virtual void SetParameters(const double* p) = 0;
  virtual double GetTime() const { return time_; }
  virtual void GetPositions(double* q) const = 0;
  virtual void GetPositionRates(double* qDot) const = 0;
  virtual void GetVelocities(double* v) const = 0;
  virtual void GetAccelerations(double* a) const = 0;

  // Dense constraint quantities.
  virtual t_ErrVal GetConstraintValues(double* phi) { return NotAvailable(phi); }
  /// The velocity-level constraints' time derivative at the current v.
  virtual t_ErrVal GetConstraintVelocities(double* phiDot) { return NotAvailable(phiDot); }
  /// Minus the second time derivative of the velocity-level constraints at
  /// the current accelerations.
  virtual t_ErrVal GetAccelerationRHS(double* rhs) { return NotAvailable(rhs); }
  virtual t_ErrVal GetSoftConstraintVelocities(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetHardConstraintVelocities(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftAccelerationRHS(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetHardAccelerationRHS(double* out) { return NotAvailable(out); }
  virtual int GetNumForceDepConstraints() const { return 0; }
  virtual const std::vector<int>* GetNonForceDepConstraintIndices() const { return nullptr; }
  /// dPhi/dq, GetNumConstraints x GetNumCoordinates, row-major.
  virtual t_ErrVal GetConstraintJacobian(double* jac) { return NotAvailable(jac); }
  /// The velocity-level constraints' Jacobian with respect to v, row-major.
  virtual t_ErrVal GetVelocityJacobian(double* jac) { return NotAvailable(jac); }
  virtual t_ErrVal GetSoftVelocityJacobian(double* jac) { return NotAvailable(jac); }
  virtual t_ErrVal GetHardVelocityJacobian(double* jac) { return NotAvailable(jac); }
  /// GetConstraintJacobian by rows; "not available" sends the solver to the
  /// dense form.
  virtual t_ErrVal GetConstraintJacobianRows(CSparseRows& jac) { return NotAvailable(&jac); }
  /// GetVelocityJacobian by rows.
  virtual t_ErrVal GetVelocityJacobianRows(CSparseRows& jac) { return NotAvailable(&jac); }

  // The hard subset: values, tensors (hard index first) and time and
  // parameter derivatives.
  virtual t_ErrVal GetHardConstraintValues(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetHardConstraintJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintThirdDerivatives(CTensor4& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintTimeDerivatives(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetHardConstraintSecondTimeDerivatives(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetHardConstraintJacobianTimeDerivatives(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintJacobianSecondTimeDerivatives(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintHessianTimeDerivatives(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintParameterJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintParameterHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetHardConstraintMixedHessian(CTensor3& t) { return NotAvailable(&t); }

  // The soft subset, the same twelve operations.
  virtual t_ErrVal GetSoftConstraintValues(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftConstraintJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintThirdDerivatives(CTensor4& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintTimeDerivatives(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftConstraintSecondTimeDerivatives(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftConstraintJacobianTimeDerivatives(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintJacobianSecondTimeDerivatives(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintHessianTimeDerivatives(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintParameterJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintParameterHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSoftConstraintMixedHessian(CTensor3& t) { return NotAvailable(&t); }

  // Design measures (held at zero by an identification problem).
  virtual t_ErrVal GetDesignMeasureValues(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetDesignMeasureParameterJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetDesignMeasureParameterHessian(CTensor3& t) { return NotAvailable(&t); }

  // Soft-constraint weights and their time derivatives.
  virtual t_ErrVal GetSoftConstraintWeights(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftConstraintWeightRates(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSoftConstraintWeightSecondRates(double* out) { return NotAvailable(out); }

  // The single-step term.
  virtual t_ErrVal GetSingleStepTermValues(double* out) { return NotAvailable(out); }
  virtual t_ErrVal GetSingleStepTermJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSingleStepTermHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSingleStepTermParameterJacobian(CTensor2& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSingleStepTermParameterHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSingleStepTermMixedHessian(CTensor3& t) { return NotAvailable(&t); }
  virtual t_ErrVal GetSingleStepTermWeight(double* out) { return NotAvailable(out); }

  // Step and progress hooks of the driving operation.
  virtual t_ErrVal BeginStep(int /*step*/) { return t_ErrVal(); }
  virtual t_ErrVal EndStep(int /*step*/, bool /*record*/, bool /*sceneUpdate*/) { return t_ErrVal(); }
  virtual t_ErrVal BeginProgress(const char* /*text*/, int /*numSubSteps*/) { return t_ErrVal(); }
  virtual t_ErrVal EndProgress(const char* /*text*/) { return t_ErrVal(); }

 protected:
  /// A copy of "Function not available"; the output is not touched.
  static t_ErrVal NotAvailable(const void* /*untouched*/ = nullptr) { return AMath::Err::FunctionNotAvailable(); }

 private:
  double time_ = 0.0;
};

/// The model of a dynamics computation: mass matrix, applied forces and
/// reaction forces on top of the kinematic model.
class CMechSysModel : public CKinematicModel {
 public:
  ~CMechSysModel() override = default;

  t_ErrVal BeginStep(int /*step*/) override { return NotAvailable(); }
  t_ErrVal EndStep(int /*step*/, bool /*record*/, bool /*sceneUpdate*/) override { return NotAvailable(); }

  /// The GetNumVelocities-square mass matrix, filled block by block.
  virtual t_ErrVal GetMassMatrix(AMath::LinAlg::MatrixFR<double>& /*mass*/) { return NotAvailable(); }
  /// GetNumVelocities generalized forces.
  virtual t_ErrVal GetAppliedForces(double* forces) { return NotAvailable(forces); }
  /// Writes reaction force values; returns how many were written.
  virtual int SetReactionForces(const double* values) = 0;
};

}  // namespace AMech

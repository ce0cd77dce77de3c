#pragma once
/// The mechanical system model over a script mechanical study (the unit
/// AMechSysModel_VynMechStudy): the study's segments become numbered
/// coordinates (7 position, 6 velocity per segment), its kinematic
/// constraints, component by component and then one Euler-parameter
/// condition per segment, become numbered constraints of kind 0 (hard) or 1
/// (soft), and the step and progress hooks reach the running operation.
///
/// Kinds and index maps are fixed at construction: a study whose constraints
/// change needs a new model. Every per-call buffer is allocated here once.

#include <cstdint>
#include <vector>

#include "mech/KinematicModel.h"

class VynMechStudyBase;
class VynOperation;
class VynSeg;

namespace IOsmira {
class AWorkerControl;
}  // namespace IOsmira

/// An operation that remembers the study output's step after its last
/// recorded step (to tell whether a step can be reloaded); the model writes
/// it after every recorded step.
class IMechOprRecordedStep {
 public:
  virtual ~IMechOprRecordedStep() = default;
  virtual void SetLastRecordedStep(int32_t step) = 0;
};

namespace AMechStudy {

class CVynMechStudyModel : public AMech::CMechSysModel {
 public:
  using Control = IOsmira::AWorkerControl;

  /// kindOverride < 0 keeps the script's kinds; 0 or 1 gives every
  /// kinematic-constraint component that kind (the segments' conditions
  /// stay hard). The study must have set up its system.
  CVynMechStudyModel(VynMechStudyBase& study, int kindOverride = -1);
  ~CVynMechStudyModel() override;

  /// The operation whose progress the hooks report; null for none.
  void SetOperation(VynOperation* operation) { operation_ = operation; }
  VynOperation* GetOperation() const { return operation_; }
  /// The control of the operation's current progress level.
  void SetOperationControl(Control* control) { control_ = control; }
  Control* GetOperationControl() const { return control_; }
  VynMechStudyBase& GetStudy() const { return study_; }

  // ---- Counts ----
  int GetNumCoordinates() const override { return nq_; }
  int GetNumVelocities() const override { return nv_; }
  int GetNumParameters() const override { return 0; }
  int GetNumConstraints() const override { return m_; }
  int GetNumVelocityConstraints() const override { return mv_; }
  int GetSingleStepTermStep() const override { return 0; }
  int GetNumSoftConstraints() const override { return ms_; }
  int GetNumSoftVelocityConstraints() const override { return msv_; }
  int GetNumHardConstraints() const override { return mh_; }
  int GetNumHardVelocityConstraints() const override { return mhv_; }
  int GetNumDesignMeasures() const override { return 0; }
  int GetNumSingleStepTerms() const override { return 0; }

  /// The kind (0 hard, 1 soft) of every position-level constraint, and its
  /// index within the hard (soft) subset or −1.
  const std::vector<int>& GetConstraintKinds() const { return kinds_; }
  const std::vector<int>& GetHardIndexMap() const { return hardIndex_; }
  const std::vector<int>& GetSoftIndexMap() const { return softIndex_; }

  // ---- State ----
  void SetTime(double t) override;
  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override;
  void SetAccelerations(const double* a) override;
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override;
  void GetPositionRates(double* qDot) const override;
  void GetVelocities(double* v) const override;
  void GetAccelerations(double* a) const override;
  virtual void ReservedModelOperation() {}

  // ---- Dense constraint quantities ----
  t_ErrVal GetConstraintValues(double* phi) override;
  t_ErrVal GetConstraintVelocities(double* phiDot) override;
  t_ErrVal GetAccelerationRHS(double* rhs) override;
  t_ErrVal GetSoftConstraintVelocities(double* out) override;
  t_ErrVal GetHardConstraintVelocities(double* out) override;
  t_ErrVal GetSoftAccelerationRHS(double* out) override;
  t_ErrVal GetHardAccelerationRHS(double* out) override;
  int GetNumForceDepConstraints() const override;
  const std::vector<int>* GetNonForceDepConstraintIndices() const override;
  t_ErrVal GetConstraintJacobian(double* jac) override;
  t_ErrVal GetVelocityJacobian(double* jac) override;
  t_ErrVal GetConstraintJacobianRows(AMech::CSparseRows& jac) override;
  t_ErrVal GetVelocityJacobianRows(AMech::CSparseRows& jac) override;
  t_ErrVal GetSoftVelocityJacobian(double* jac) override;
  t_ErrVal GetHardVelocityJacobian(double* jac) override;

  // ---- The hard and soft subsets ----
  t_ErrVal GetHardConstraintValues(double* out) override;
  t_ErrVal GetSoftConstraintValues(double* out) override;
  t_ErrVal GetHardConstraintJacobian(AMech::CTensor2& t) override;
  t_ErrVal GetSoftConstraintJacobian(AMech::CTensor2& t) override;
  /// The constraints are treated as linear in the Newton steps: success,
  /// nothing added.
  t_ErrVal GetHardConstraintHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetSoftConstraintHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetSoftConstraintWeights(double* out) override;

  // ---- Step and progress hooks ----
  t_ErrVal BeginStep(int step) override;
  t_ErrVal EndStep(int step, bool record, bool sceneUpdate) override;
  t_ErrVal BeginProgress(const char* text, int numSubSteps) override;
  t_ErrVal EndProgress(const char* text) override;

  // ---- Dynamics ----
  /// Each segment's 6 x 6 block on the diagonal of the caller's zeroed
  /// GetNumVelocities-square matrix.
  t_ErrVal GetMassMatrix(AMath::LinAlg::MatrixFR<double>& mass) override;
  /// The study's generalized forces (segments' own terms and the applied
  /// forces through their rows, as the study signs them), after the
  /// position, velocity and force updates.
  t_ErrVal GetAppliedForces(double* forces) override;
  /// Into the reaction components of kind 1, in order; the number written.
  int SetReactionForces(const double* values) override;

 private:
  /// Copies the entries of src whose kind matches, in constraint order.
  void PackByKind(const double* src, int count, int kind, double* out) const;
  /// The whole velocity Jacobian's array, sized at the first call.
  double* DenseVelocityJacobian();
  /// Adds the non-zero Jacobian entries of the rows of the given kind to t,
  /// keyed by the row's index in that subset, in ascending key order.
  void FillJacobianTensor(int kind, AMech::CTensor2& t);
  /// Brings the constraints' segment rows up to date unless the study has
  /// updated nothing since the last time.
  void UpdateSegmentRows();
  /// The constraint's rows over the segment's 7 position coordinates into
  /// block (row stride 7).
  void SegmentPositionBlock(VynSeg& segment, const double* velocityRows, int dim, double* block) const;

  VynMechStudyBase& study_;
  VynOperation* operation_ = nullptr;
  Control* control_ = nullptr;

  int nSeg_, nq_, nv_, m_, mv_;
  int ms_ = 0, msv_ = 0, mh_ = 0, mhv_ = 0;

  std::vector<double> velJacobian_;
  std::vector<double> values_[2];
  std::vector<double> accRHS_;
  std::vector<int> kinds_;
  std::vector<int> hardIndex_;
  std::vector<int> softIndex_;
  std::vector<double> weights_;

  // The segments each constraint involves (fixed with the study's
  // dependency mask): those of constraint c at involvedStart_[c] up to
  // involvedStart_[c + 1].
  std::vector<int> involvedStart_;
  std::vector<int> involved_;
  // Scratch of the tensor assembly: one constraint's 6-column rows per
  // involved segment and their 7-column transforms.
  std::vector<double> velRows_;
  std::vector<double> posRows_;
  // The evaluation count at which the constraints' segment rows were last
  // brought up to date; they change only when the count moves.
  int32_t rowsCount_ = 0;
  bool rowsCurrent_ = false;
};

}  // namespace AMechStudy

// The mechanical study as a kinematic model: counts, kinds and index maps,
// the state routed through the study, the dense constraint quantities and
// their packing by kind, and the step and progress hooks.
#include "VynModelLib/MechSysModel.h"

#include <algorithm>

#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ExpressionHandler.h"
#include "VynScript/OperationHost.h"
#include "VynScript/VynValueCallback.h"
#include "VynStd/OperationBase.h"
#include "VynStd/Study.h"

namespace AMechStudy {

namespace {

int CountOf(uint64_t n) { return static_cast<int>(n); }

}  // namespace

// A segment has 7 position numbers (three translations, four Euler parameters) and 6 velocity
// numbers, so 2 segments give nq_ = 14 and nv_ = 12. Both are computed from nSeg_, which must stay
// declared before them. The first mv_ of the m_ constraints are the ones that also count at
// velocity level.
CVynMechStudyModel::CVynMechStudyModel(VynMechStudyBase& study, int kindOverride)
    : study_(study),
      nSeg_(CountOf(study.GetSizes().nSeg)),
      nq_(7 * nSeg_),
      nv_(6 * nSeg_),
      m_(CountOf(study.GetSizes().nPos)),
      mv_(CountOf(study.GetSizes().nVel)) {
  for (auto& buffer : values_) buffer.assign(static_cast<size_t>(m_), 0.0);
  accRHS_.assign(static_cast<size_t>(m_), 0.0);

  // Components of a type the study does not sort count as hard.
  kinds_.assign(static_cast<size_t>(m_), 0);
  study_.GetSoftConstraintMask(kinds_.data());
  if (kindOverride == 0 || kindOverride == 1) std::fill(kinds_.begin(), kinds_.begin() + mv_, kindOverride);
  hardIndex_.assign(static_cast<size_t>(m_), -1);
  softIndex_.assign(static_cast<size_t>(m_), -1);
  // Numbers each constraint within its own kind and leaves -1 in the other map. Kinds {0, 1, 0, 0}
  // with mv_ = 3 give hardIndex_ {0, -1, 1, 2} and softIndex_ {-1, 0, -1, -1}, with mh_ = 3, mhv_
  // = 2 and ms_ = msv_ = 1.
  for (int i = 0; i < m_; ++i) {
    if (kinds_[i] == 0) {
      hardIndex_[i] = mh_++;
      mhv_ += i < mv_;
    } else {
      softIndex_[i] = ms_++;
      msv_ += i < mv_;
    }
  }
  // The study writes a weight for every component its script calls soft,
  // which under an override may be more than the model's soft count.
  weights_.assign(std::max<size_t>(static_cast<size_t>(ms_), static_cast<size_t>(study.GetSizes().nSoftPos)), 0.0);

  const std::vector<VynKinEq*>& constraints = study_.GetKinConstraints();
  const size_t objects = constraints.size();
  int maxDim = 0;
  // The leading 0 gives constraint c both its start and its end without a special case.
  // Constraints on segments {0, 2} and {1} give involved_ {0, 2, 1} and involvedStart_ {0, 2, 3}.
  involvedStart_.assign(1, 0);
  for (size_t c = 0; c < objects; ++c) {
    maxDim = std::max(maxDim, constraints[c]->GetDim());
    for (uint32_t i : study_.GetDependentSegments(0, c)) involved_.push_back(static_cast<int>(i));
    involvedStart_.push_back(static_cast<int>(involved_.size()));
  }
  // Sized for the widest constraint touching every segment, so one buffer serves them all:
  // dimension 3 with 2 segments takes 36 and 42 doubles.
  velRows_.assign(static_cast<size_t>(maxDim) * 6 * static_cast<size_t>(nSeg_), 0.0);
  posRows_.assign(static_cast<size_t>(maxDim) * 7 * static_cast<size_t>(nSeg_), 0.0);
}

CVynMechStudyModel::~CVynMechStudyModel() = default;

// ---- State ----

void CVynMechStudyModel::SetTime(double t) {
  // The constraints take no notice of whether the time moved, so the
  // comparison with the study's time has nothing to tell them.
  AMech::CMechSysModel::SetTime(t);
  study_.SetTime(t);
  rowsCurrent_ = false;
}

// The coordinates go in before the update that works from them, and the cleared flag marks the
// constraints' segment rows as out of date.
void CVynMechStudyModel::SetPositions(const double* q) {
  study_.SetAllPosCoords(q);
  study_.UpdatePositions();
  rowsCurrent_ = false;
}

void CVynMechStudyModel::SetVelocities(const double* v) {
  study_.SetAllVelCoords(v);
  study_.UpdateVelocities();
  rowsCurrent_ = false;
}

void CVynMechStudyModel::SetAccelerations(const double* a) {
  study_.SetAllAccCoords(a);
  study_.UpdateAccelerations();
  rowsCurrent_ = false;
}

void CVynMechStudyModel::GetPositions(double* q) const { study_.GetAllPosCoords(q); }

// Turns each segment's 6 velocities into 7 coordinate rates. Translations are copied; the Euler
// parameter rates are half the quaternion product of p with (0, w), in that order, so swapping the
// factors would change the signs of the cross terms. The result is perpendicular to p, which keeps
// its length to first order. For p = (1, 0, 0, 0) and w = (0, 0, 2) the four rates are (0, 0, 0,
// 1).
void CVynMechStudyModel::GetPositionRates(double* qDot) const {
  const std::vector<VynSeg*>& segments = study_.GetSegments();
  for (size_t i = 0; i < segments.size(); ++i) {
    double v[6];
    segments[i]->GetVelCoords(v);
    const double* p = segments[i]->GetEulerParameters();
    const double* w = v + 3;
    double* out = qDot + 7 * i;
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    out[3] = -0.5 * (p[1] * w[0] + p[2] * w[1] + p[3] * w[2]);
    out[4] = 0.5 * (p[0] * w[0] - p[3] * w[1] + p[2] * w[2]);
    out[5] = 0.5 * (p[3] * w[0] + p[0] * w[1] - p[1] * w[2]);
    out[6] = 0.5 * (-p[2] * w[0] + p[1] * w[1] + p[0] * w[2]);
  }
}

void CVynMechStudyModel::GetVelocities(double* v) const { study_.GetAllVelCoords(v); }

void CVynMechStudyModel::GetAccelerations(double* a) const { study_.GetAllAccCoords(a); }

// ---- Dense constraint quantities ----

t_ErrVal CVynMechStudyModel::GetConstraintValues(double* phi) {
  study_.GetConstraintPosValues(phi);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetConstraintVelocities(double* phiDot) {
  study_.GetConstraintVelValues(phiDot);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetAccelerationRHS(double* rhs) {
  study_.GetConstraintAccValues(rhs);
  // The study's acceleration values change sign to become a right-hand side, 2.5 turning into
  // -2.5. Just the first mv_ rows are negated, the same range the packing by kind reads.
  for (int i = 0; i < mv_; ++i) rhs[i] = -rhs[i];
  return t_ErrVal();
}

// The output pointer moves only on a match, so the result has no gaps and an entry lands at its
// place in the hard or soft index map. With kinds {0, 1, 0}, source {5, 6, 7} and kind 0 it writes
// {5, 7}. The caller provides room for that kind's count over the first count constraints.
void CVynMechStudyModel::PackByKind(const double* src, int count, int kind, double* out) const {
  for (int i = 0; i < count; ++i)
    if (kinds_[i] == kind) *out++ = src[i];
}

t_ErrVal CVynMechStudyModel::GetSoftConstraintVelocities(double* out) {
  // The full vector goes to values_[1], while the position-level getters use values_[0], so
  // neither overwrites the other's scratch.
  t_ErrVal status = GetConstraintVelocities(values_[1].data());
  if (!status.IsEmpty()) return status;
  PackByKind(values_[1].data(), mv_, 1, out);
  return status;
}

t_ErrVal CVynMechStudyModel::GetHardConstraintVelocities(double* out) {
  t_ErrVal status = GetConstraintVelocities(values_[1].data());
  if (!status.IsEmpty()) return status;
  PackByKind(values_[1].data(), mv_, 0, out);
  return status;
}

t_ErrVal CVynMechStudyModel::GetSoftAccelerationRHS(double* out) {
  t_ErrVal status = GetAccelerationRHS(accRHS_.data());
  if (!status.IsEmpty()) return status;
  PackByKind(accRHS_.data(), mv_, 1, out);
  return status;
}

t_ErrVal CVynMechStudyModel::GetHardAccelerationRHS(double* out) {
  t_ErrVal status = GetAccelerationRHS(accRHS_.data());
  if (!status.IsEmpty()) return status;
  PackByKind(accRHS_.data(), mv_, 0, out);
  return status;
}

int CVynMechStudyModel::GetNumForceDepConstraints() const {
  return static_cast<int>(study_.GetForceDependentRows().size());
}

const std::vector<int>* CVynMechStudyModel::GetNonForceDepConstraintIndices() const { return &study_.GetOtherRows(); }

t_ErrVal CVynMechStudyModel::GetConstraintJacobian(double* jac) {
  study_.GetConstraintPosJacobian(jac);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetVelocityJacobian(double* jac) {
  study_.GetConstraintVelJacobian(jac);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetConstraintJacobianRows(AMech::CSparseRows& jac) {
  study_.GetConstraintPosJacobianRows(jac);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetVelocityJacobianRows(AMech::CSparseRows& jac) {
  study_.GetConstraintVelJacobianRows(jac);
  return t_ErrVal();
}

double* CVynMechStudyModel::DenseVelocityJacobian() {
  // Only the split by kind reads it: sized at its first use, so that a
  // solver working on rows never pays for mv x nv.
  velJacobian_.resize(static_cast<size_t>(mv_) * static_cast<size_t>(nv_), 0.0);
  // mv_ and nv_ are fixed at construction, so later calls resize to the same size and the pointer
  // stays valid.
  return velJacobian_.data();
}

t_ErrVal CVynMechStudyModel::GetSoftVelocityJacobian(double* jac) {
  t_ErrVal status = GetVelocityJacobian(DenseVelocityJacobian());
  if (!status.IsEmpty()) return status;
  const auto width = static_cast<size_t>(nv_);
  // copy_n returns the end of what it wrote, which moves jac on by one row per match. With nv_ =
  // 12, constraint 3 is read from offset 36 but lands directly behind the previous soft row.
  for (int i = 0; i < mv_; ++i)
    if (kinds_[i] == 1) jac = std::copy_n(velJacobian_.data() + width * static_cast<size_t>(i), width, jac);
  return status;
}

t_ErrVal CVynMechStudyModel::GetHardVelocityJacobian(double* jac) {
  t_ErrVal status = GetVelocityJacobian(DenseVelocityJacobian());
  if (!status.IsEmpty()) return status;
  const auto width = static_cast<size_t>(nv_);
  for (int i = 0; i < mv_; ++i)
    if (kinds_[i] == 0) jac = std::copy_n(velJacobian_.data() + width * static_cast<size_t>(i), width, jac);
  return status;
}

// ---- The hard and soft subsets ----

t_ErrVal CVynMechStudyModel::GetHardConstraintValues(double* out) {
  GetConstraintValues(values_[0].data());
  // Runs over m_, not mv_, so the segments' Euler-parameter conditions are included and out needs
  // mh_ entries.
  PackByKind(values_[0].data(), m_, 0, out);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetSoftConstraintValues(double* out) {
  GetConstraintValues(values_[0].data());
  PackByKind(values_[0].data(), m_, 1, out);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetSoftConstraintWeights(double* out) {
  // The weights pass through the model's own buffer because the study may write more than the
  // caller has room for: with kindOverride 0 it can write 4 weights while ms_ is 0, and then
  // nothing is copied.
  study_.GetSoftConstraintWeights(weights_.data());
  std::copy_n(weights_.data(), ms_, out);
  return t_ErrVal();
}

// ---- Step and progress hooks ----

t_ErrVal CVynMechStudyModel::BeginStep(int) {
  if (operation_) operation_->BeginStep(control_, nullptr);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::EndStep(int step, bool record, bool sceneUpdate) {
  // Without an operation nothing is updated or recorded, even when record is true.
  if (!operation_) return t_ErrVal();
  study_.GetAccHandler()->Update();
  study_.UpdateOutputVariables();
  if (record) {
    // The step index is set before the step is finished, and the abscissa's current index is read
    // only afterwards, so the operation remembers the output's position after this recording.
    study_.SetStepIndex(0, step);
    study_.FinishStep(true);
    if (auto* recorded = dynamic_cast<IMechOprRecordedStep*>(operation_))
      recorded->SetLastRecordedStep(study_.GetOutput()->GetAbscissa()->CurrentStepIndex());
  }
  operation_->EndStep(control_, nullptr, sceneUpdate);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::BeginProgress(const char* text, int numSubSteps) {
  if (!operation_) return t_ErrVal();
  operation_->BeginOperation(control_, text ? text : "Kinematics");
  // The sub-step count belongs to the control's progress level, so it is set once the operation
  // has begun, and skipped when there is no control.
  if (numSubSteps > 0 && control_) GetOperationHost().SetSubStepCount(control_, numSubSteps);
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::EndProgress(const char* text) {
  if (operation_) operation_->EndOperation(control_, text);
  return t_ErrVal();
}

// ---- Dynamics ----

t_ErrVal CVynMechStudyModel::GetMassMatrix(AMath::LinAlg::MatrixFR<double>& mass) {
  // A larger matrix is accepted because its column count is handed on with the data; only one too
  // small for nv_ rows and columns is refused, before anything is written.
  if (mass.GetRows() < nv_ || mass.GetCols() < nv_) return t_ErrVal("Mass matrix is smaller than the velocity count");
  study_.GetMassMatrixBlocks(mass.GetData(), mass.GetCols());
  return t_ErrVal();
}

t_ErrVal CVynMechStudyModel::GetAppliedForces(double* forces) {
  study_.GetPosHandler()->Update();
  study_.GetVelHandler()->Update();
  study_.UpdateForces();
  // A force along a constraint's measure reads the rows the constraints'
  // group brings up to date.
  study_.GetConstraintEngine().CallAll();
  // This work array belongs to the study and is refilled on each call. The rows must be computed
  // before the next call, which takes them as input for the generalized forces.
  std::vector<double>& rows = study_.GetAppliedForceJacobianWork();
  study_.GetAppliedForceJacobian(rows.data());
  study_.GetGravityAndInertiaForces(forces, rows.data());
  return t_ErrVal();
}

int CVynMechStudyModel::SetReactionForces(const double* values) { return study_.SetReactionForcesOfKind(1, values); }

}  // namespace AMechStudy

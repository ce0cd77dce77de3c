// Rotational measures: members, set-up, the relative orientation and rates
// of the two frames, and the dispatch by type. The angle sequences are in
// VynKinRotAngles.cpp, the other four types in VynKinRotTypes.cpp.
#include "VynModelLib/VynKinRotational.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"

// Reduces two frames, or one frame and the global axes, to a relative quaternion, a rotation
// matrix and a relative angular velocity and acceleration, from which each type computes its
// components. Computing the dimension also fixes the type that loading and the updates dispatch
// on, so it has to come first. The velocity update works from the orientation left by the position
// update, and the acceleration update needs the results of both. The Jacobians reuse the velocity
// code with unit angular velocities and restore the real ones afterwards.
VYN_IMPLEMENT_CLASS(VynKinRotational)

namespace {

using M = AMemberAttributes;

constexpr const char* kRefNote =
    "The functionality of 'Ref' has been removed, in order to avoid misunderstandings and confusion with 'Ref' in "
    "VynKinLinear. Please modify your model to remove initialization of 'Ref'.";

// The position of the state in the axis list: 0, 1 or 2.
int AxisIndex(const VynEnumState* state) {
  VynEnumState* const* states = VynRefFrameAxis::Table();
  for (int i = 0; i < 3 && states[i] != nullptr; ++i)
    if (states[i] == state) return i;
  // A state that is not in the table counts as the first axis.
  return 0;
}

// out = conj(p)·q, the rotation of q relative to p.
void RelativeQuaternion(const double* p, const double* q, double out[4]) {
  // The scalar part comes first, here and in e_. Equal unit quaternions give (1, 0, 0, 0), no
  // rotation.
  out[0] = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
  out[1] = p[0] * q[1] - p[1] * q[0] + p[3] * q[2] - p[2] * q[3];
  out[2] = p[0] * q[2] - p[2] * q[0] + p[1] * q[3] - p[3] * q[1];
  out[3] = p[0] * q[3] - p[3] * q[0] + p[2] * q[1] - p[1] * q[2];
}

}  // namespace

VynKinRotational::VynKinRotational(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureReal(owner, name, std::move(attributes)) {
  type_ = NewMember<VynKinRotationalType>({this, "Type", M::Obligatory, M::Const});
  const char* axisNames[3] = {"Axis1", "Axis2", "Axis3"};
  // Positions in the axis table: by default the sequence turns about its third, second and first
  // entry.
  const int defaults[3] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    axis_[i] = NewMember<VynRefFrameAxis>({this, axisNames[i], M::Optional, M::Const});
    axis_[i]->GetData()->SetAt(VynRefFrameAxis::Table()[defaults[i]], 0);
  }
  dirCosineAxes_ = NewMember<VynRefFrameAxis>({this, "DirCosineAxes", M::Optional, M::Const});
  const int32_t rowsOfTwo[] = {-1, 2, -2};
  dirCosineAxes_->GetData()->SetDimensions(rowsOfTwo);
  ref_ = NewMember<VynVar>({this, "Ref", M::Optional, M::Const});
  ref_->SetAllElements(0.0);
  ref_->GetMemberAttributes().SetAppearance(M::Deprecated, kRefNote);
  angVelOnOff_ = NewMember<VynSwitchVar>({this, "AngVelOnOff", M::Optional, M::Const});
  angVelGlobal_ = NewMember<VynSwitchVar>({this, "AngVelGlobal", M::Optional, M::Const});
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 2, 0);
  // ComputeDimension reads these two inputs, so the dimension has to follow them.
  for (VynValue* input : std::initializer_list<VynValue*>{type_, dirCosineAxes_}) GetDimMember()->AddDependency(input);
}

VynKinRotational::~VynKinRotational() = default;

bool VynKinRotational::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureReal::OnEvaluationMomentStart(moment);
  if (moment != M::Const) return inherited;
  // Without pairs in the model, all nine are filled in, row by row. Pair k = 5 becomes axes 1 and
  // 2 (counted from 0), which AfterLoad turns back into 3·1 + 2 = 5, so the measure then lists the
  // whole matrix in its storage order.
  if (!dirCosineAxes_->IsDefinedInModel()) {
    const int32_t nineRows[] = {9, 2, -2};
    auto* data = dirCosineAxes_->GetData();
    data->SetDimensions(nineRows);
    for (int32_t k = 0; k < 9; ++k) {
      data->SetAt(VynRefFrameAxis::Table()[k / 3], 2 * k);
      data->SetAt(VynRefFrameAxis::Table()[k % 3], 2 * k + 1);
    }
  }
  return true;
}

bool VynKinRotational::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureReal::ValidateValuesOfMoment(moment);
  if (moment != M::ConfigVar) return inherited;
  if (!angVelOnOff_->IsOn() && angVelGlobal_->IsOn())
    AErrorInObject_InitializationWithoutEffect(angVelGlobal_,
                                               "'AngVelGlobal' has no effect when 'AngVelOnOff' is not 'On'", true)
        .Report();
  return true;
}

// The position in the table is used directly as the type's number, so the order of the table must
// agree with the enumerators. An unknown state falls back to RotAxesAngles.
int32_t VynKinRotational::ReadType() const {
  VynEnumState* const* states = VynKinRotationalType::Table();
  const VynEnumState* state = type_->GetData()->At(0);
  for (int32_t i = 0; i < 5 && states[i] != nullptr; ++i)
    if (states[i] == state) return i;
  return RotAxesAngles;
}

void VynKinRotational::ComputeDimension() {
  // AfterLoad and the updates use this stored type and do not read the member again.
  typeValue_ = ReadType();
  switch (typeValue_) {
    case EulerParam:
      SetDim(4);
      break;
    case DirCosines:
      SetDim(dirCosineAxes_->GetData()->GetDimension(0));
      break;
    default:
      SetDim(3);
      break;
  }
}

// With the switch on, RatesFromOmega and UpdateAcc write exactly three components. That fits only
// the types of dimension 3, so the two others are refused.
void VynKinRotational::CheckAngularVelocitySwitch(const char* typeName) const {
  if (!angVelOnOff_->IsOn()) return;
  const std::string text = std::string(angVelOnOff_->GetName().Str()) + " cannot be 'On' when " +
                           std::string(type_->GetName().Str()) + " is set to '" + typeName + "'";
  VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 5).Raise();
}

void VynKinRotational::AfterLoad() {
  SetUpBuffers();
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  frame0_ = frame1_ = nullptr;
  // Both sides start as the global frame. With a single frame, f0_ keeps this binding and the
  // measure is relative to the global axes. With two, the first is the reference and the second
  // the measured one.
  f0_ = f1_ = AFrameBinding::Global();
  if (frames.size() == 1 && frames[0] != nullptr) {
    frame1_ = frames[0];
  } else if (frames.size() == 2 && frames[0] != nullptr && frames[1] != nullptr) {
    frame0_ = frames[0];
    frame1_ = frames[1];
    f0_ = AFrameBinding::Of(frame0_);
  }
  // With no frame, more than two or a null among them, frame1_ stays null and no dependency is
  // registered.
  if (frame1_ != nullptr) {
    f1_ = AFrameBinding::Of(frame1_);
    for (VynRefFrame* frame : frames) {
      AddConfigDependency(frame);
      AddDependentFrame(frame);
    }
  }
  angVel_ = angVelOnOff_->IsOn();
  // AngVelGlobal counts only together with AngVelOnOff.
  angVelGlobalOn_ = angVel_ && angVelGlobal_->IsOn();
  dirCosineIndex_.clear();
  switch (typeValue_) {
    case RotAxesAngles:
      // The types that unwrap their angles read the approximate position in every position update.
      // EulerParam and DirCosines do without it.
      EnsureApproxPos();
      SetUpAngles();
      break;
    case RotVector:
      EnsureApproxPos();
      break;
    case PlanarAngles: {
      EnsureApproxPos();
      const int a = AxisIndex(axis_[0]->GetData()->At(0));
      // The axis index moves up by one because e_[0] is the scalar part. planarOther_ takes the
      // remaining two vector entries in rising order: axis 1 gives planarY_ = 2 and the others 1
      // and 3.
      planarY_ = a + 1;
      planarOther_[0] = a == 0 ? 2 : 1;
      planarOther_[1] = a == 2 ? 2 : 3;
      break;
    }
    case EulerParam:
      CheckAngularVelocitySwitch("EulerParam");
      break;
    case DirCosines: {
      const auto* axes = dirCosineAxes_->GetData();
      for (int32_t k = 0; k < dim_; ++k)
        dirCosineIndex_.push_back(3 * AxisIndex(axes->At(2 * k)) + AxisIndex(axes->At(2 * k + 1)));
      CheckAngularVelocitySwitch("DirCosines");
      break;
    }
  }
  SetUpJacobianLayout();
}

void VynKinRotational::SetUpAngles() {
  i1_ = AxisIndex(axis_[0]->GetData()->At(0));
  i2_ = AxisIndex(axis_[1]->GetData()->At(0));
  i3_ = AxisIndex(axis_[2]->GetData()->At(0));
  // Neighbouring axes must differ, as two successive turns about the same axis are a single one.
  // First and third may be equal, which is the case i1_ == i3_ below.
  if (i1_ == i2_) VynErrorInObject_IncompleteCppCodedError(this, "Axis1 and Axis2 must not be the same", 5).Raise();
  if (i3_ == i2_) VynErrorInObject_IncompleteCppCodedError(this, "Axis2 and Axis3 must not be the same", 5).Raise();
  next1_ = (i1_ + 1) % 3;
  prev1_ = (i1_ + 2) % 3;
  next3_ = (i3_ + 1) % 3;
  prev3_ = (i3_ + 2) % 3;
  // The matrix entry at row i1_, column i3_ is cos(beta) when first and third axis are equal,
  // otherwise plus or minus sin(beta). The offset of a quarter turn and the sign let one arc
  // cosine serve both: for axes 2, 1, 0 and beta = 30 degrees the entry is −0.5, and 120 − 90 =
  // 30.
  alpha0_ = i1_ == i3_ ? 0.0 : std::acos(0.0);
  sgn_ = prev1_ == i3_ ? -1.0 : 1.0;
  // The first axis is fixed in the reference axes, so u1_ is set once here and not in the updates.
  u1_[0] = u1_[1] = u1_[2] = 0.0;
  u1_[i1_] = 1.0;
}

void VynKinRotational::ResetUpdateStamps() {
  VynKinMeasureReal::ResetUpdateStamps();
  // Allows one more singularity warning. WarnSingular disarms itself, so a motion that stays near
  // the singular position reports once per reset and not in each update.
  warningArmed_ = true;
}

void VynKinRotational::WarnSingular(const char* text, int type) {
  if (!warningArmed_) return;
  warningArmed_ = false;
  AWarningMechSystem_SingularPosition(this, text, type).Report();
}

void VynKinRotational::ToFrame0Axes(double result[3], const double v[3]) const {
  if (frame0_ != nullptr) {
    vec3::MulT(f0_.A, v, result);
  } else {
    for (int i = 0; i < 3; ++i) result[i] = v[i];
  }
}

// Forms w × M column by column for matrices stored by rows. With w = Omega_ and M = R_ this is the
// rate of the rotation matrix.
void VynKinRotational::CrossColumns(double result[9], const double w[3], const double M[9]) {
  for (int c = 0; c < 3; ++c) {
    const double col[3] = {M[c], M[3 + c], M[6 + c]};
    double out[3];
    vec3::Cross(w, col, out);
    for (int r = 0; r < 3; ++r) result[3 * r + c] = out[r];
  }
}

void VynKinRotational::RelativeOrientation() {
  // Without a measured frame, e_ is copied onto itself and the orientation stays as it was.
  const double* q = frame1_ != nullptr ? frame1_->GetEulerParameters() : e_;
  if (frame0_ != nullptr) {
    RelativeQuaternion(frame0_->GetEulerParameters(), q, e_);
  } else {
    for (int i = 0; i < 4; ++i) e_[i] = q[i];
  }
  // The formulas for the matrix, the angles and the rates all assume a unit quaternion, so any
  // deviation in the frames' parameters is divided out first.
  const double norm = std::sqrt(e_[0] * e_[0] + e_[1] * e_[1] + e_[2] * e_[2] + e_[3] * e_[3]);
  for (double& c : e_) c /= norm;
  vec3::RotationOfEuler(e_, R_);
}

void VynKinRotational::RelativeRates() {
  // omegaRel_ stays in global components for AngVelGlobal, while Omega_ is the same vector in the
  // reference frame's axes, which all types work with.
  for (int i = 0; i < 3; ++i) omegaRel_[i] = f1_.omega[i] - f0_.omega[i];
  ToFrame0Axes(Omega_, omegaRel_);
}

void VynKinRotational::RelativeAccelerations() {
  for (int i = 0; i < 3; ++i) alphaRel_[i] = f1_.omegaDot[i] - f0_.omegaDot[i];
  if (frame0_ != nullptr) {
    double w[3], rel[3];
    // Omega_ is expressed in axes that turn with frame 0, so its derivative has the extra term
    // −omega0 × omegaRel. It uses omegaRel_ from RelativeRates, so the velocity update must have
    // run for this state.
    vec3::Cross(f0_.omega, omegaRel_, w);
    for (int i = 0; i < 3; ++i) rel[i] = alphaRel_[i] - w[i];
    vec3::MulT(f0_.A, rel, OmegaDot_);
  } else {
    for (int i = 0; i < 3; ++i) OmegaDot_[i] = alphaRel_[i];
  }
}

void VynKinRotational::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  RelativeOrientation();
  switch (typeValue_) {
    case RotAxesAngles:
      AnglesPos();
      break;
    case RotVector:
      RotVectorPos();
      break;
    case EulerParam:
      for (int i = 0; i < 4; ++i) pos_[i] = e_[i];
      break;
    case PlanarAngles:
      PlanarPos();
      break;
    case DirCosines:
      for (int32_t k = 0; k < dim_; ++k) pos_[k] = R_[dirCosineIndex_[k]];
      break;
  }
}

// Half the quaternion product of (0, w) and e, with w in the reference axes. It is linear in w, so
// the acceleration level uses it for OmegaDot_ as well, and the result is perpendicular to e,
// which keeps the length of e.
void VynKinRotational::HalfQuaternionRate(const double w[3], const double e[4], double out[4]) {
  out[0] = -0.5 * (e[1] * w[0] + e[2] * w[1] + e[3] * w[2]);
  out[1] = 0.5 * (e[0] * w[0] + e[3] * w[1] - e[2] * w[2]);
  out[2] = 0.5 * (e[0] * w[1] - e[3] * w[0] + e[1] * w[2]);
  out[3] = 0.5 * (e[0] * w[2] + e[2] * w[0] - e[1] * w[1]);
}

void VynKinRotational::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  RelativeRates();
  RatesFromOmega();
}

// Separate from RelativeRates so that EvaluateFrameJacobians can put its own vectors into Omega_
// and still run the same formulas.
void VynKinRotational::RatesFromOmega() {
  if (angVel_) {
    const double* v = angVelGlobalOn_ ? omegaRel_ : Omega_;
    for (int i = 0; i < 3; ++i) vel_[i] = v[i];
    return;
  }
  switch (typeValue_) {
    case RotAxesAngles:
      AnglesVel();
      break;
    case RotVector:
      RotVectorVel();
      break;
    case EulerParam:
      HalfQuaternionRate(Omega_, e_, eDot_);
      for (int i = 0; i < 4; ++i) vel_[i] = eDot_[i];
      break;
    case PlanarAngles:
      PlanarVel();
      break;
    case DirCosines: {
      double RDot[9];
      CrossColumns(RDot, Omega_, R_);
      for (int32_t k = 0; k < dim_; ++k) vel_[k] = RDot[dirCosineIndex_[k]];
      break;
    }
  }
}

void VynKinRotational::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  RelativeAccelerations();
  if (angVel_) {
    // The plain difference of the angular accelerations is the derivative of omegaRel_ in global
    // components, so the correction for the turning reference is needed for OmegaDot_ only.
    const double* a = angVelGlobalOn_ ? alphaRel_ : OmegaDot_;
    for (int i = 0; i < 3; ++i) acc_[i] = a[i];
    return;
  }
  switch (typeValue_) {
    case RotAxesAngles:
      AnglesAcc();
      break;
    case RotVector:
      RotVectorAcc();
      break;
    case EulerParam: {
      double eDDot[4];
      HalfQuaternionRate(OmegaDot_, e_, eDDot);
      const double w2 = 0.25 * vec3::Dot(Omega_, Omega_);
      // The second term comes from differentiating e itself: applying half the product with Omega
      // twice gives −¼·|Omega|²·e.
      for (int i = 0; i < 4; ++i) acc_[i] = eDDot[i] - w2 * e_[i];
      break;
    }
    case PlanarAngles:
      PlanarAcc();
      break;
    case DirCosines: {
      double RDot[9], RDDot[9], WRDot[9];
      CrossColumns(RDot, Omega_, R_);
      CrossColumns(RDDot, OmegaDot_, R_);
      CrossColumns(WRDot, Omega_, RDot);
      // The second derivative of R is OmegaDot × R + Omega × (Omega × R), and the last factor is
      // the RDot from the first call.
      for (int32_t k = 0; k < dim_; ++k) acc_[k] = RDDot[dirCosineIndex_[k]] + WRDot[dirCosineIndex_[k]];
      break;
    }
  }
}

// The velocity is linear in Omega = A0ᵀ·(omega1 − omega0) (in the relative
// angular velocity itself with AngVelGlobal) and free of rDot: the map's
// three columns, from unit Omegas, give the rows the unit steps of the
// measure base would give, at a third of the velocity evaluations.
void VynKinRotational::EvaluateFrameJacobians() {
  AMechWalkSwitchOff off;
  const size_t dim = static_cast<size_t>(dim_);
  double* map = scratch_.data();
  // For small angles T_ is not factorised, so that case takes the loop, where RotVectorVel copies
  // Omega_ and the map becomes the identity.
  if (!angVel_ && typeValue_ == RotVector && !smallAngle_) {
    // T⁻¹ in one solve with the three unit right-hand sides.
    for (int i = 0; i < 9; ++i) map[i] = i % 4 == 0 ? 1.0 : 0.0;
    SolveRotVectorRates(map, 3);
  } else {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 3; ++i) Omega_[i] = i == c ? 1.0 : 0.0;
      // RatesFromOmega would read omegaRel_ here, which the loop does not set, so the unit vector
      // is passed on directly.
      if (angVelGlobalOn_)
        for (int i = 0; i < 3; ++i) vel_[i] = Omega_[i];
      else
        RatesFromOmega();
      for (size_t k = 0; k < dim; ++k) map[3 * k + c] = vel_[k];
    }
  }
  // The velocity of the current state again, as the unit steps leave it.
  UpdateVel();
  // Rows over the frames' omega: map·A0ᵀ, or the map itself when the map
  // acts on global components.
  const bool global = frame0_ == nullptr || angVelGlobalOn_;
  double* jacobians = MutableFrameJacobians();
  const std::vector<VynRefFrame*>& frames = GetDependentFrames();
  // The translational columns stay zero, as do the rows of a frame skipped below.
  std::fill(jacobians, jacobians + 6 * dim * frames.size(), 0.0);
  for (size_t f = 0; f < frames.size(); ++f) {
    const double sign = frames[f] == frame1_ ? 1.0 : -1.0;
    // When both roles fall to the same frame, the contributions with plus and minus cancel.
    if (frames[f] == frame1_ && frames[f] == frame0_) continue;
    for (size_t k = 0; k < dim; ++k) {
      // Each frame has a block of dim rows with six columns, and the rotational ones start at the
      // fourth. With dim = 3, row 2 of frame 1 begins at (3 + 2)·6 + 3 = 33.
      double* row = jacobians + (f * dim + k) * 6 + 3;
      const double* m = map + 3 * k;
      for (int c = 0; c < 3; ++c)
        row[c] = sign * (global ? m[c] : m[0] * f0_.A[3 * c] + m[1] * f0_.A[3 * c + 1] + m[2] * f0_.A[3 * c + 2]);
    }
  }
}

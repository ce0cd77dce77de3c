// Trajectory measures: the frame vector minus the sum of the trajectory
// functions, evaluated once per change of time.
#include "VynModelLib/VynKinLinear2.h"

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"

// Measures how far the vector between two frame origins lies from a prescribed trajectory, the sum
// of the object's parameter functions, in global axes or those of a Ref frame. SetTime evaluates
// the sum and its first two derivatives into the trajectory members, and the updates subtract them
// through traj_. AfterLoad must come first, since it sets those pointers and the frame bindings.
// UpdatePos, UpdateVel and UpdateAcc then run in this order, because d_, dDot_ and wd_ pass from
// one to the next.
VYN_IMPLEMENT_CLASS(VynKinLinear2)

namespace {

using M = AMemberAttributes;

}  // namespace

VynKinLinear2::VynKinLinear2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureReal(owner, name, std::move(attributes)),
      functions_(new VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>(this)) {
  ref_ = NewMember<VynIntVar>({this, "Ref", M::Optional, M::Const});
  const char* names[3] = {"TrajectoryPos", "TrajectoryVel", "TrajectoryAcc"};
  for (int i = 0; i < 3; ++i) {
    trajectory_[i] = NewVec3Member({this, names[i], M::Denied, M::TimeVar});
    trajectory_[i]->AddDependency(GetTimeVariable());
  }
  refTrajectory_ = NewMember<VynObjectPtrVar>({this, "RefTrajectory", M::Optional, M::Const});
  // EvaluateTrajectory turns the derivatives by the place's axes without any rotation-rate terms,
  // which holds only for a frame that does not move.
  refTrajectory_->AddAllowedClass(VynFixedRefFrame::RuntimeClass());
  ref_->GetData()->SetAt(-1, 0);
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 1, 0);
  GetExpectedMembers().Add(VynParamFun::RuntimeClass(), 0, 0, 0);
}

VynKinLinear2::~VynKinLinear2() = default;

asg::ASGCompositeObject* VynKinLinear2::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  return CreateDrawnSceneNode(GetDrawNodeMakers().kinLinear2, container, parent, flag);
}

bool VynKinLinear2::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureReal::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  functions_->Refresh();
  if (functions_->Size() > 0 && functions_->GetAt(0)->GetOutputCount() != 3)
    VynErrorInObject_IncompleteCppCodedError(this, "The parameter function has an incorrect dimension", 5).Raise();
  return true;
}

void VynKinLinear2::AfterLoad() {
  SetUpBuffers();
  functions_->Refresh();
  functionCount_ = functions_->Size();
  // Null marks a measure without functions; the updates then subtract 0.0.
  for (int i = 0; i < 3; ++i) traj_[i] = functionCount_ > 0 ? trajectory_[i]->GetData()->GetDoubleData() : nullptr;
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  f0_ = f1_ = AFrameBinding::Global();
  if (frames.size() == 1 && frames[0] != nullptr) {
    f1_ = AFrameBinding::Of(frames[0]);
  } else if (frames.size() == 2 && frames[0] != nullptr && frames[1] != nullptr) {
    f0_ = AFrameBinding::Of(frames[0]);
    f1_ = AFrameBinding::Of(frames[1]);
  }
  if (frames.size() == 1 || frames.size() == 2) {
    for (VynRefFrame* frame : frames) {
      AddConfigDependency(frame);
      AddDependentFrame(frame);
    }
  }
  const int32_t k = ref_->GetData()->At(0);
  // The sign is tested before the cast, since -1 as a size_t would be a huge index.
  hasRef_ = k >= 0 && static_cast<size_t>(k) < frames.size() && frames[k] != nullptr;
  if (hasRef_) refFrame_ = AFrameBinding::Of(frames[k]);
  // Cleared on each load, so a place from an earlier load is not kept. EvaluateTrajectory takes a
  // null placeAxes_ to mean that the functions give global coordinates.
  placeOrigin_ = placeAxes_ = nullptr;
  const auto* target = refTrajectory_->GetData();
  if (refTrajectory_->IsDefinedInModel() && target->GetNumberOfElements() > 0 && target->At(0).object != nullptr &&
      target->At(0).object->IsKindOf(VynFixedRefFrame::RuntimeClass())) {
    const auto* place = static_cast<const VynRefFrame*>(target->At(0).object);
    placeOrigin_ = place->GetPosition();
    placeAxes_ = place->GetAxes();
  }
  SetUpJacobianLayout();
}

void VynKinLinear2::SetTime(double time) {
  // The evaluations take the time from the time variable, not from the argument, so the inherited
  // call comes before them.
  VynKinMeasureReal::SetTime(time);
  EvaluateTrajectoryPos();
  EvaluateTrajectoryVel();
  EvaluateTrajectoryAcc();
}

void VynKinLinear2::EvaluateTrajectory(int order) {
  // Without functions traj_ holds null pointers, so nothing may be written.
  if (functionCount_ == 0) return;
  double* target = traj_[order];
  const double t = GetTimeVariable()->GetData()->GetDoubleData()[0];
  double sum[3] = {0.0, 0.0, 0.0};
  for (size_t f = 0; f < functionCount_; ++f) {
    // The target serves as scratch space for each function's result, so the total builds up in sum
    // and is written back at the end. Results (1, 0, 0) and (0, 2, 0) add up to (1, 2, 0).
    functions_->GetAt(f)->EvaluateDerivative(target, t, order);
    for (int i = 0; i < 3; ++i) sum[i] += target[i];
  }
  if (placeAxes_ != nullptr) {
    vec3::Mul(placeAxes_, sum, target);
    // The origin is constant and drops out of the derivatives. For a place at (10, 0, 0) turned 90
    // degrees about z, the sum (1, 2, 0) becomes (8, 1, 0) as a position but (-2, 1, 0) as a
    // velocity.
    if (order == 0)
      for (int i = 0; i < 3; ++i) target[i] += placeOrigin_[i];
  } else {
    for (int i = 0; i < 3; ++i) target[i] = sum[i];
  }
}

void VynKinLinear2::ToRefAxes(double result[3], const double v[3]) const {
  if (hasRef_) {
    vec3::MulT(refFrame_.A, v, result);
  } else {
    for (int i = 0; i < 3; ++i) result[i] = v[i];
  }
}

void VynKinLinear2::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  // The trajectory is subtracted in global components, before any change to the axes of Ref. The
  // result is zero while the origins' difference follows the trajectory exactly.
  for (int i = 0; i < 3; ++i) d_[i] = f1_.r[i] - f0_.r[i] - (traj_[0] ? traj_[0][i] : 0.0);
  ToRefAxes(pos_, d_);
}

void VynKinLinear2::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  for (int i = 0; i < 3; ++i) dDot_[i] = f1_.rDot[i] - f0_.rDot[i] - (traj_[1] ? traj_[1][i] : 0.0);
  // Leaves wd_ untouched; UpdateAcc takes the same exit before it would read it.
  if (!hasRef_) {
    for (int i = 0; i < 3; ++i) vel_[i] = dDot_[i];
    return;
  }
  double rel[3];
  // d_ is already the deviation from the trajectory, so the turning of Ref is corrected for the
  // deviation alone.
  vec3::Cross(refFrame_.omega, d_, wd_);
  for (int i = 0; i < 3; ++i) rel[i] = dDot_[i] - wd_[i];
  vec3::MulT(refFrame_.A, rel, vel_);
}

void VynKinLinear2::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  double dDDot[3];
  for (int i = 0; i < 3; ++i) dDDot[i] = f1_.rDDot[i] - f0_.rDDot[i] - (traj_[2] ? traj_[2][i] : 0.0);
  if (!hasRef_) {
    for (int i = 0; i < 3; ++i) acc_[i] = dDDot[i];
    return;
  }
  double wdd[3], wdDot[3], wwd[3], rel[3];
  vec3::Cross(refFrame_.omegaDot, d_, wdd);
  vec3::Cross(refFrame_.omega, dDot_, wdDot);
  vec3::Cross(refFrame_.omega, wd_, wwd);
  // Second derivative of Aᵀd, with dDot_ in global axes. For constant omega = (0, 0, 1), d = (2,
  // 0, 0), dDot = (0, 3, 0) and no dDDot, the terms 6 and -2 give (4, 0, 0).
  for (int i = 0; i < 3; ++i) rel[i] = dDDot[i] - wdd[i] - 2.0 * wdDot[i] + wwd[i];
  vec3::MulT(refFrame_.A, rel, acc_);
}

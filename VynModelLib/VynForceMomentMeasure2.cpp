// The resultant of the selected forces on a set of segments, optionally
// cut by a plane, with the segments' gravity and inertia wrenches.
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynForceMeasure.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"

// Adds up the selected forces whose frames belong to a chosen set of segments, with moments taken
// about the reference frame. AfterLoad builds the segment list after the base classes have settled
// the forces and the frame. UpdateOutput first settles which options hold together, then adds the
// segments' own wrenches, then the force rows that pass the segment and plane tests, and writes
// the total through the base's WriteResult.
VYN_IMPLEMENT_CLASS(VynForceMomentMeasure2)

namespace {

using M = AMemberAttributes;

constexpr const char* kNoInertia =
    "Inertia forces cannot be included for a cut system (CutSystem=On). IncludeInertiaForces is ignored.";
constexpr const char* kNoGravity =
    "Gravitational forces cannot be included for a cut system (CutSystem=On). IncludeGravity is ignored.";

// States are compared by address with the first three entries of the table, giving 0, 1 or 2. A
// state found in none of them falls back to 2, the same axis the constructor sets as default.
int32_t AxisOf(const VynRefFrameAxis* axis) {
  const auto* state = static_cast<const AEnumData*>(axis->GetData())->At(0);
  VynEnumState* const* states = VynRefFrameAxis::Table();
  for (int32_t i = 0; i < 3 && states[i] != nullptr; ++i)
    if (states[i] == state) return i;
  return 2;
}

}  // namespace

VynForceMomentMeasure2::VynForceMomentMeasure2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceMomentMeasure(owner, name, std::move(attributes)),
      segmentPick_(new VynPick<VynSeg, VynPickOnce_PickPolicy<VynSeg>>(this)) {
  includeSegments_ = NewObjectPtrArrayMember({this, "IncludeSegments", M::Optional, M::Const});
  includeSegments_->AddAllowedClass(VynSeg::RuntimeClass());
  includeGravity_ = NewSwitchVarMember({this, "IncludeGravity", M::Optional, M::Const});
  includeInertia_ = NewSwitchVarMember({this, "IncludeInertiaForces", M::Optional, M::Const});
  cutSystem_ = NewSwitchVarMember({this, "CutSystem", M::Optional, M::DesignVar});
  cutNormal_ = NewMember<VynRefFrameAxis>({this, "CutSystemNormal", M::Optional, M::DesignVar});
  cutNormal_->GetData()->SetAt(VynRefFrameAxis::Table()[2], 0);
  // No force is required here, unlike in the base measure, because the segments' gravity and
  // inertia can make up the result by themselves.
  SetForceLimits(0, 0);
  // One frame is still needed as origin, but several are accepted: the base class then takes the
  // first member unless RefPoint names another.
  SetFrameLimits(1, 0);
  GetExpectedMembers().Add(VynSeg::RuntimeClass(), 0, 0, 0);
  for (VynValue* value : {static_cast<VynValue*>(includeGravity_), static_cast<VynValue*>(includeInertia_),
                          static_cast<VynValue*>(includeSegments_)})
    GetUpdConfig()->AddDependency(value);
}

VynForceMomentMeasure2::~VynForceMomentMeasure2() = default;

bool VynForceMomentMeasure2::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynForceMomentMeasure::OnEvaluationMomentStart(moment);
  // At least one segment has to be given, with no upper limit, and the list and the members
  // exclude each other as they do for the forces.
  if (moment == M::ConfigVar) CheckGiven(includeSegments_, VynSeg::RuntimeClass(), segmentPick_->Size(), 1, 0);
  return handled;
}

void VynForceMomentMeasure2::AfterLoad() {
  VynForceMomentMeasure::AfterLoad();
  segments_.clear();
  auto add = [this](VynObject* object) {
    if (object == nullptr || !object->IsKindOf(VynSeg::RuntimeClass())) return;
    auto* segment = static_cast<VynSeg*>(object);
    if (std::find(segments_.begin(), segments_.end(), segment) == segments_.end()) segments_.push_back(segment);
  };
  if (includeSegments_->IsDefinedInModel()) {
    const auto* data = includeSegments_->GetData();
    for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) add(data->At(i).object);
  } else {
    segmentPick_->Refresh();
    for (size_t i = 0; i < segmentPick_->Size(); ++i) add(segmentPick_->GetAt(i));
  }
}

// Each segment's wrench starts at zero and collects the terms asked for, so gravity and inertia
// share one transfer to r0. The transfer adds arm × force: an arm of (1, 0, 0) and a force of (0,
// -10, 0) add (0, 0, -10) to the moment.
void VynForceMomentMeasure2::AddSegmentTerms(bool gravity, bool inertia, const double r0[3], double force[3],
                                             double moment[3]) const {
  for (const VynSeg* segment : segments_) {
    double wrench[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (gravity && GetOwningStudy() != nullptr) segment->AddGravityWrench(wrench, GetOwningStudy());
    if (inertia) segment->AddInertiaWrench(wrench);
    double arm[3], turn[3], global[3];
    for (int c = 0; c < 3; ++c) arm[c] = segment->GetPosition()[c] - r0[c];
    vec3::Cross(arm, wrench, turn);
    // The wrench holds its force in global axes but its moment in the segment's, so only the last
    // three numbers are turned before they are added.
    vec3::Mul(segment->GetAxes(), wrench + 3, global);
    for (int c = 0; c < 3; ++c) {
      force[c] += wrench[c];
      moment[c] += global[c] + turn[c];
    }
  }
}

void VynForceMomentMeasure2::UpdateOutput() {
  // The call goes past VynForceMomentMeasure on purpose: its sum over the frames below R would
  // only be overwritten by the one made here.
  VynForceMeasure::UpdateOutput();
  bool gravity = includeGravity_->IsOn(), inertia = includeInertia_->IsOn();
  const bool cut = cutSystem_->IsOn();
  // Both conflicts are reported and not raised, so the measure still gives a result, without the
  // term in question. Only the local flags change; the model's switches stay as they were.
  if (inertia && cut) {
    VynErrorInObject_IncompleteCppCodedError(includeInertia_, kNoInertia, 4).Report();
    inertia = false;
  }
  if (gravity && cut) {
    VynErrorInObject_IncompleteCppCodedError(includeGravity_, kNoGravity, 4).Report();
    gravity = false;
  }
  double force[3] = {0.0, 0.0, 0.0}, moment[3] = {0.0, 0.0, 0.0};
  const VynRefFrame* R = GetRefPoint();
  if (R != nullptr) {
    if (gravity || inertia) AddSegmentTerms(gravity, inertia, R->GetPosition(), force, moment);
    const int32_t k = AxisOf(cutNormal_);
    SumFrameRows(R->GetPosition(), force, moment, [this, R, cut, k](const VynRefFrame* frame) {
      const VynRefFrame* base = frame->GetBaseFrame();
      // A frame counts through its base frame, so a force on a node of a listed segment is
      // included. An empty segment list accepts nothing.
      if (std::find(segments_.begin(), segments_.end(), base) == segments_.end()) return false;
      if (!cut) return true;
      // The k-th coordinate of the frame's origin in R's axes.
      const double* A = R->GetAxes();
      double side = 0.0;
      // Column k of A is R's k-th axis, so the plane passes through R's origin. With R's axes
      // equal to the global ones and k = 2, a frame 0.1 above R gives 0.1 and counts, one at -0.1
      // does not, and one level with R gives 0 and counts.
      for (int c = 0; c < 3; ++c) side += A[3 * c + k] * (frame->GetPosition()[c] - R->GetPosition()[c]);
      return side >= 0.0;
    });
  }
  WriteResult(force, moment);
}

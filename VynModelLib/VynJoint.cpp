// The joint base and the standard joint: its two measures, the entries of
// both component sets, default visibility and drawing sizes.
#include "VynModelLib/VynJoint.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawStdJoint.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

// Builds a joint from one linear and one rotational measure and deals their components out between
// two lists: the joint's own entries and those of Constraints. The constructors create the
// measures, close them to the model and write a first split through SetEntries. Derived joints
// write their own split later through the same helpers, and may do so more than once, as each call
// replaces both lists. AfterLoad then hands the joint's frames to both measures, so they must be
// in the joint's frame list by then. Drawing sizes are worked out separately from those same
// frames.
VYN_IMPLEMENT_CLASS(VynJoint)
VYN_IMPLEMENT_CLASS(VynStdJoint)

namespace {

using M = AMemberAttributes;

// The joint drawing's share of the joint's size, per size member.
constexpr double kSizeFactors[VynDrawStdJoint::kSizeCount] = {0.12, 0.24, 0.24, 0.24, 0.04, 0.04};
constexpr double kDefaultDrawSize = 0.18;

// Overwrites the initialisation of the whole subtree, whatever it was before. A member that a
// model may still set has to be reopened after this call, as the constructor below does with
// Linear's Ref.
void DenyRecursively(VynObject* object) {
  object->GetMemberAttributes().SetInitialisation(M::Denied);
  if (!object->IsFolder()) return;
  for (VynObject* member : static_cast<VynFolder*>(object)->GetMembers())
    if (member != nullptr) DenyRecursively(member);
}

// Gives null when the name is missing or belongs to something other than a value. The setters
// below write straight through the result, so the names they pass must be those of value members.
VynValue* MemberValue(const VynFolder* folder, const char* name) {
  VynObject* object = folder->FindMemberByName(ACollectedStr::Get(name));
  return object != nullptr && object->IsValue() ? static_cast<VynValue*>(object) : nullptr;
}

}  // namespace

// ---- VynJoint ----

VynJoint::VynJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureOrg(owner, name, std::move(attributes)) {
  constraints_ = NewMember<VynKinEq>({this, "Constraints", M::Denied, M::Const, M::Normal});
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetMeasureOrganizer()->GetMemberAttributes().SetInitialisation(M::Denied);
  AddKinMeasureInput(nullptr);
  // The constraint's entries are written when the joint's are collected.
  constraints_->AddKinMeasureInput(GetKinMeasureArr());
  constraints_->GetKinMeasureArr()->AddDependency(GetKinMeasureArr());
  constraints_->GetMeasureOrganizer()->GetMemberAttributes().SetInitialisation(M::Denied);
}

VynJoint::~VynJoint() = default;

// ---- VynStdJoint ----

VynStdJoint::VynStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynJoint(owner, name, std::move(attributes)) {
  linear_ = NewMember<VynKinLinear>({this, "Linear", M::Optional, M::Const, M::Normal});
  orientation_ = NewMember<VynKinRotational>({this, "Orientation", M::Optional, M::Const, M::Normal});
  viewJoint_ = NewMember<VynDrawStdJoint>({this, "viewJoint", M::Optional, M::Const, M::Normal});
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 2, 2, 0);
  AddDependentClass(VynDrawStdJoint::RuntimeClass());
  for (VynKinMeasure* measure : {static_cast<VynKinMeasure*>(linear_), static_cast<VynKinMeasure*>(orientation_)}) {
    DenyRecursively(measure);
    AddSharedFrameTarget(measure, 1);
    // The measures take no frames from the model, because AfterLoad gives them the joint's own.
    measure->GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  }
  SetLinearRef(0.0);
  // Has to come after DenyRecursively, which closed Ref along with the rest of Linear.
  LinearRef()->GetMemberAttributes().SetInitialisation(M::Optional);
  SetOrientationType(VynKinRotational::RotAxesAngles);
  SetOrientationAxes(2, 1, 0);
  // The first list is empty, so the joint has no coordinates. In the second, {1, 0} is the fourth
  // pair and so becomes entry 3 of Constraints.
  SetEntries({}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}});
  VynRefFrame::HideDrawing(viewJoint_);
  MarkDefaultDrawing(viewJoint_);
}

VynStdJoint::~VynStdJoint() = default;

void VynStdJoint::CollectDependencies(std::unordered_set<VynObject*>& objects) const {
  VynJoint::CollectDependencies(objects);
  objects.insert(viewJoint_);
}

// Both measures get the frames in the order in which the joint holds them, so first and second
// mean the same for each. Elements that are no reference frames are skipped. The base runs last,
// when the measures already have their frames.
void VynStdJoint::AfterLoad() {
  AddReferenceMember(linear_, GetConstraints(), false);
  AddReferenceMember(orientation_, GetConstraints(), false);
  const auto* frames = GetRefFramesMember()->GetData();
  for (int32_t i = 0; i < frames->GetNumberOfElements(); ++i) {
    VynRefFrame* frame = AsRefFrameOrNull(frames->At(i).object);
    if (frame == nullptr) continue;
    AddReferenceMember(frame, linear_, false);
    AddReferenceMember(frame, orientation_, false);
  }
  VynRefFrame::ShowDefaultDrawingOf(this, viewJoint_, "VynJointOnOff");
  VynJoint::AfterLoad();
}

// A size of 0 counts as not set, and so does a frame that is absent. Sizes 0.3 and 0.1 give 0.1;
// 0.3 and 0 give 0.18; 0.1 and 0 give 0.1.
double VynStdJoint::GetDrawSize() const {
  double sizes[2] = {0.0, 0.0};
  const auto* frames = GetRefFramesMember()->GetData();
  for (int32_t i = 0; i < 2 && i < frames->GetNumberOfElements(); ++i) {
    const VynRefFrame* frame = AsRefFrameOrNull(frames->At(i).object);
    if (frame != nullptr) sizes[i] = frame->GetDrawSize();
  }
  const double hi = std::max(sizes[0], sizes[1]);
  const double lo = std::min(sizes[0], sizes[1]);
  if (hi == 0.0) return kDefaultDrawSize;
  if (lo == 0.0) return std::min(kDefaultDrawSize, hi);
  return lo;
}

// With the default size of 0.18, member 0 becomes 0.0216, member 1 becomes 0.0432 and member 4
// becomes 0.0072.
void VynStdJoint::ApplyDrawSize() {
  const double size = GetDrawSize();
  for (int i = 0; i < VynDrawStdJoint::kSizeCount; ++i) {
    VynVar* member = viewJoint_->GetSize(i);
    if (member->IsDefinedInModel()) continue;
    member->GetData()->GetDoubleData()[0] = size * kSizeFactors[i];
  }
}

// The position of a pair in its list becomes the entry's index, so the order of the list fixes the
// order of the joint's coordinates. The measure number indexes the local array directly and must
// be 0 or 1.
void VynStdJoint::SetEntries(const std::vector<AEntry>& coordinates, const std::vector<AEntry>& constraints) {
  VynKinMeasureBase* measures[2] = {linear_, orientation_};
  const auto fill = [&measures](VynKinMeasureBase* target, const std::vector<AEntry>& entries) {
    target->SetKinMeasureCount(static_cast<int32_t>(entries.size()));
    int32_t index = 0;
    for (const AEntry& e : entries) target->SetKinMeasure(measures[e.measure], e.component, index++);
  };
  fill(this, coordinates);
  fill(GetConstraints(), constraints);
}

VynValue* VynStdJoint::LinearRef() const { return MemberValue(linear_, "Ref"); }

VynValue* VynStdJoint::OrientationMember(const char* name) const { return MemberValue(orientation_, name); }

void VynStdJoint::SetLinearRef(double ref) { LinearRef()->GetData()->GetDoubleData()[0] = ref; }

void VynStdJoint::SetOrientationType(int32_t type) { fnparam::SetEnumValue(OrientationMember("Type"), type); }

void VynStdJoint::SetOrientationAxes(int32_t axis1, int32_t axis2, int32_t axis3) {
  fnparam::SetEnumValue(OrientationMember("Axis1"), axis1);
  fnparam::SetEnumValue(OrientationMember("Axis2"), axis2);
  fnparam::SetEnumValue(OrientationMember("Axis3"), axis3);
}

void VynStdJoint::DependOnEntries(VynValue* value) { value->AddDependencyAndUpdateSource(GetKinMeasureArr()); }

// The derived constructors call this right after making ref. The moment moves to ConfigVar because
// CollectKinMeasures rewrites Linear's Ref together with the entries.
void VynStdJoint::FollowJointRef(VynIntVar* ref) {
  VynValue* linearRef = LinearRef();
  linearRef->AddDependency(ref);
  DependOnEntries(linearRef);
  linearRef->GetMemberAttributes().SetEvalMoment(M::ConfigVar);
  SetLinearRef(static_cast<double>(ref->GetData()->At(0)));
}

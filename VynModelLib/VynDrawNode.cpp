/*
 * Holds the settings, defaults and frame lists behind three drawings of a frame's nodes and
 * points, while the scene nodes themselves come from registered makers. VynDrawNodes and
 * VynDrawPointCloud refill their frame lists in Update, and their bounding boxes, as well as the
 * cloud's default pose, read those lists, so they are meaningful only after an Update. The cloud
 * also keeps a flat copy of its coordinates, which follows a separate path: it is rebuilt at the
 * RuntimeVar moment and not by Update. Getters read the members on each call and carry a fallback
 * value.
 */
#include "VynModelLib/VynDrawNode.h"

#include <algorithm>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"

VYN_IMPLEMENT_CLASS(VynDrawNode)
VYN_IMPLEMENT_CLASS(VynDrawNodes)
VYN_IMPLEMENT_CLASS(VynDrawPointCloud)

namespace {

using M = AMemberAttributes;

template <class T>
T* MemberOf(VynFolder* folder, const char* name) {
  // Gives null both for a name that is not found and for a member of another type, so the setters
  // below skip such a member silently.
  return dynamic_cast<T*>(folder->FindMemberByName(ACollectedStr::Get(name)));
}

void SetInteger(VynFolder* folder, const char* name, int value) {
  if (auto* member = MemberOf<VynValue>(folder, name)) member->GetData()->SetInt(value, 0);
}

void SetSwitch(VynFolder* folder, const char* name, bool on) {
  if (auto* member = MemberOf<VynValue>(folder, name)) fnparam::SetEnumValue(member, on ? 1 : 0);
}

// Grows the box in place and never shrinks it, so the caller must start it with valid bounds. A
// coordinate of 1.0 with a margin of 0.025 makes the box reach at least from 0.975 to 1.025. A
// null position leaves it as it is.
void Widen(double min[3], double max[3], const double* p, const std::array<double, 3>& margin) {
  if (!p) return;
  for (int k = 0; k < 3; ++k) {
    min[k] = std::min(min[k], p[k] - margin[k]);
    max[k] = std::max(max[k], p[k] + margin[k]);
  }
}

// The owner when it is a frame, then each frame declared in it.
void GatherOwnFrames(VynFolder* owner, std::vector<VynRefFrame*>& frames) {
  // Cleared before the owner is looked at, so a null owner leaves an empty list and no frames from
  // an earlier call. The cast below accepts null, which is why the null test can follow it.
  frames.clear();
  if (auto* frame = dynamic_cast<VynRefFrame*>(owner)) frames.push_back(frame);
  if (!owner) return;
  for (VynObject* member : owner->GetMembers())
    if (auto* frame = dynamic_cast<VynRefFrame*>(member)) frames.push_back(frame);
}

}  // namespace

// ---- Node ----

VynDrawNode::VynDrawNode(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)) {
  GetScaleXYZ()->GetMemberAttributes().SetInitialisation(M::Optional);
  // The same 0.025 is the fallback in GetScale. VynDrawNodes starts with it too, through this
  // constructor.
  for (int k = 0; k < 3; ++k) GetScaleXYZ()->GetData()->SetDouble(0.025, k);
  GetFace()->GetMemberAttributes().SetInitialisation(M::Denied);
}

VynDrawNode::~VynDrawNode() = default;

asg::ASGCompositeObject* VynDrawNode::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                      bool flag) {
  if (const auto make = GetDrawNodeMakers().node) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

std::array<double, 3> VynDrawNode::GetScale() const { return fnparam::ThreeOf(GetScaleXYZ(), {0.025, 0.025, 0.025}); }

std::array<double, 3> VynDrawNode::GetColour() const { return fnparam::ThreeOf(GetRGB(), {0.65, 0.65, 0.65}); }

double VynDrawNode::GetOpacityValue() const { return fnparam::FloatOf(GetOpacity(), 1.0); }

bool VynDrawNode::IsVisibleOn() const { return GetVisible() && GetVisible()->IsOn(); }

void VynDrawNode::GetBoundingBox(double min[3], double max[3]) {
  // The scale serves as a half extent on each axis, so the default gives a box 0.05 wide. The
  // drawing's orientation is not taken into account.
  const auto p = GetDefaultPosition();
  Widen(min, max, p.data(), GetScale());
}

// ---- Nodes ----

VynDrawNodes::VynDrawNodes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawNode(owner, name, std::move(attributes)) {}

VynDrawNodes::~VynDrawNodes() = default;

asg::ASGCompositeObject* VynDrawNodes::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                       bool flag) {
  if (const auto make = GetDrawNodeMakers().nodes) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  // Goes past VynDrawNode to the formatted base, so without a maker for several nodes the one for
  // a single node is not used in its place.
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

void VynDrawNodes::GatherFrames() {
  UpdateFromRefFrame();
  // The list is rebuilt in full each time, so frames added to or removed from the owner are picked
  // up at the next Update. The pointers are borrowed from the owner's members.
  GatherOwnFrames(GetOwner(), frames_);
}

void VynDrawNodes::GetBoundingBox(double min[3], double max[3]) {
  const auto scale = GetScale();
  // Before the first gathering the list is empty and the box stays unchanged.
  for (const VynRefFrame* frame : frames_) Widen(min, max, frame->GetPosition(), scale);
}

// ---- Point cloud ----

VynDrawPointCloud::VynDrawPointCloud(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)),
      pointsMember_(NewMember<VynMatrix>({this, "Points", M::Obligatory, M::RuntimeVar, M::Normal})),
      pointNames_(NewMember<VynStringArray>({this, "PointNames", M::Optional, M::DesignVar, M::Normal})),
      pointStyle_(NewMember<VynStyleDrawPointMarkers>({this, "PointStyle", M::Optional, M::Const, M::Normal})),
      points3D_(NewMember<VynSwitchVar>({this, "Points3D", M::Optional, M::Const, M::Normal})),
      showNames_(NewMember<VynSwitchVar>({this, "ShowNames", M::Optional, M::Const, M::Normal})) {
  fnparam::SetFloats(*pointStyle_->GetSize()->GetData(), {}, std::array{0.0025});
  fnparam::SetEnumValue(pointStyle_->GetStyle(), 2);
  // SkipPoints starts without elements, which counts as 0.
  fnparam::SetEnumValue(points3D_, 0);
  fnparam::SetEnumValue(showNames_, 1);
  // The font members are reached by name, so each setting takes effect only where the font folder
  // has a member of that name and a fitting type.
  if (VynFolder* font = GetTextFont()) {
    SetSwitch(font, "ModelSized", false);
    SetInteger(font, "Height", 22);
    SetSwitch(font, "Overlay", true);
    if (auto* rgb = MemberOf<VynRGB>(font, "RGB")) rgb->SetColour(0.0, 0.0, 0.0);
  }
}

VynDrawPointCloud::~VynDrawPointCloud() = default;

bool VynDrawPointCloud::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynDrawObjectRigidFormatted::ValidateValuesOfMoment(moment);
  // Points is declared as a RuntimeVar member, so the copy is taken at that moment, after the base
  // class has done its part. Other moments leave the copy alone.
  if (moment != M::RuntimeVar) return result;
  RefreshPointCopy();
  return true;
}

void VynDrawPointCloud::RefreshPointCopy() {
  // The vector object stays; only its contents change.
  points_.clear();
  const AData* data = pointsMember_->GetData();
  // The shape's own list, ended by its terminator: read in place at every
  // step rather than copied.
  const std::vector<int32_t>* extents = data ? &data->GetDimensions()->GetExtents() : nullptr;
  const std::span<const double> v = fnparam::FloatsOf(data);
  // The list includes its terminator, so a size above 1 means at least one real dimension; a
  // scalar counts as no rows. The clamp to 0 keeps a negative extent from turning into a huge
  // size_t.
  const size_t rows = extents && extents->size() > 1 ? static_cast<size_t>(std::max(0, (*extents)[0])) : 0;
  // Each row is taken as x, y, z. Four rows ask for 12 values, but if only 9 are there, 9 are
  // copied, so the range below never runs past the data.
  const size_t n = std::min(v.size(), rows * 3);
  points_.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
}

asg::ASGCompositeObject* VynDrawPointCloud::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().pointCloud) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

void VynDrawPointCloud::Update() {
  // Points are given in the owner's coordinates, so a moving owner needs new pose pointers and
  // frames here but no new point copy.
  UpdateFromRefFrame();
  GatherOwnFrames(GetOwner(), frames_);
}

void VynDrawPointCloud::GetBoundingBox(double min[3], double max[3]) {
  // The margin is zero, so unlike the node drawings ScaleXYZ does not widen this box.
  for (const VynRefFrame* frame : frames_) Widen(min, max, frame->GetPosition(), {0.0, 0.0, 0.0});
}

std::array<double, 3> VynDrawPointCloud::GetDefaultPosition() const {
  // The first entry is the owner when it is a frame, otherwise the first frame declared in it. The
  // list is also empty before the first Update, which gives the origin.
  if (frames_.empty() || !frames_[0]->GetPosition()) return {0.0, 0.0, 0.0};
  const double* p = frames_[0]->GetPosition();
  return {p[0], p[1], p[2]};
}

std::array<double, 4> VynDrawPointCloud::GetDefaultOrientation() const {
  // Stands for no rotation, with the scalar part first. It goes with the origin that
  // GetDefaultPosition returns for an empty list.
  if (frames_.empty()) return {1.0, 0.0, 0.0, 0.0};
  return VynDrawObjectRigidFormatted::GetDefaultOrientation();
}

std::vector<std::string> VynDrawPointCloud::GetPointNames() const {
  std::vector<std::string> names;
  AData* data = pointNames_->GetData();
  ACollectedStr* texts = data ? data->GetStringElements() : nullptr;
  if (!texts) return names;
  // The count comes from PointNames and not from the points, so the result can be shorter or
  // longer than the point list; callers must check the index before they pair the two.
  for (int i = 0; i < data->GetNumberOfElements(); ++i) names.emplace_back(texts[i].Str());
  return names;
}

bool VynDrawPointCloud::IsPoints3D() const { return points3D_->IsOn(); }

bool VynDrawPointCloud::IsShowNames() const { return showNames_->IsOn(); }

// Falls back to 1 on each axis, not to the 0.025 of VynDrawNode.
std::array<double, 3> VynDrawPointCloud::GetScale() const { return fnparam::ThreeOf(GetScaleXYZ(), {1.0, 1.0, 1.0}); }

std::array<double, 3> VynDrawPointCloud::GetColour() const { return fnparam::ThreeOf(GetRGB(), {0.65, 0.65, 0.65}); }

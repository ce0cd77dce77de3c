/*
 * Implements drawings shown at a pose that another object holds, and the formatted kind that takes
 * its pose from the 3-D object owning it. AfterLoad() finds that owner and has it configured; each
 * update then fetches the owner's position and axes pointers, and the pose getters read through
 * them. A Transparency set in the model is moved to Opacity when Const evaluation starts, and
 * AfterLoad() keeps a copy of the opacity.
 */
#include "VynStd/DrawObjectRigid.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleMembers.h"
#include "base/Check.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynDrawObjectRigid)
VYN_IMPLEMENT_CLASS(VynDrawObjectRigidFormatted)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

// Set once the transparency notice was given; every formatted drawing's
// constructor clears it, so a load gives the notice at most once.
bool gTransparencyNoticeGiven = false;

constexpr const char* kTransparencyDeprecated =
    "VynDrawObjectRigidFormatted::Transparency is deprecated and will be removed in a future version; its value is "
    "being transferred to the 'Opacity' attribute. Alternatively use this parameter for future compatibility.\n"
    "  This message will only be shown once; there may be more occurances.";
constexpr const char* kOpacityOverrides =
    "The 'Opacity' setting overrides the value of 'Transparency'. 'Transparency' is deprecated and will be removed "
    "in a future version of Osmira.";

// Both CreateSceneNode() versions go through here, so the check for an installed factory comes
// before any use of the pointer.
asg::ASceneNodeFactory* Factory() {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  return factory;
}

// The value is written as element 0 when the member is made, so it serves as the default until the
// model sets the member.
template <class T>
T* NewScalar(VynFolder* owner, const char* name, TEvaluationMoment moment, double value) {
  auto* member = NewStyleMember<T>(owner, name, moment);
  member->GetData()->SetDouble(value, 0);
  return member;
}

}  // namespace

// ---- VynDrawObjectRigid ----

VynDrawObjectRigid::VynDrawObjectRigid(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObject(owner, name, std::move(attributes)) {
  SetDrawKind(1);
}
VynDrawObjectRigid::~VynDrawObjectRigid() = default;

asg::ASGCompositeObject* VynDrawObjectRigid::CreateSceneNode(asg::ASGContainer* container,
                                                             asg::ASGCompositeObject* parent, bool flag) {
  // The node is registered with the drawing before the member nodes are made, since those take it
  // as their parent.
  asg::ASGCompositeObject* node = Factory()->CreateDrawObjectRigid(container, parent, flag, this);
  SetSceneNode(node);
  CreateMemberSceneNodes(container, node);
  return node;
}

// The count depends on the pose pointer, so the same drawing counts one less before its first
// update than after it.
uint32_t VynDrawObjectRigid::CountSceneNodes() const { return (position_ ? 1u : 0u) + VynFolder::CountSceneNodes(); }

std::array<double, 3> VynDrawObjectRigid::GetDefaultPosition() const {
  if (!position_) return {0.0, 0.0, 0.0};
  return {position_[0], position_[1], position_[2]};
}

// The result starts as the identity rotation, so a drawing without a rotation still gives valid
// parameters; with one, the conversion writes over the array.
std::array<double, 4> VynDrawObjectRigid::GetDefaultOrientation() const {
  std::array<double, 4> euler{1.0, 0.0, 0.0, 0.0};
  if (rotation_) AMath::Amatrix2eulerpar(rotation_, euler.data());
  return euler;
}

// ---- VynDrawObjectRigidFormatted ----

VynDrawObjectRigidFormatted::VynDrawObjectRigidFormatted(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes, bool)
    : VynDrawObjectRigid(owner, name, std::move(attributes)),
      rgb_(NewStyleMember<VynRGB>(this, "RGB", M::RuntimeVar)),
      scaleXYZ_(NewStyleMember<VynVec3>(this, "ScaleXYZ", M::DesignVar)),
      transparency_(NewScalar<VynVar>(this, "Transparency", M::Const, 1.0)),
      face_(NewScalar<VynVar>(this, "Face", M::Const, 2.0)),
      textFont_(NewStyleMember<VynStyleFont3DView>(this, "TextFont", M::Const)) {
  rgb_->SetColour(0.65, 0.65, 0.65);
  for (int32_t k = 0; k < 3; ++k) scaleXYZ_->GetData()->SetDouble(1.0, k);
  // A new scale changes the drawing's design.
  GetUpdDesign()->AddDependency(scaleXYZ_);
  GetAcceptedOwners().Add(Vyn3DObject::RuntimeClass(), true);
  gTransparencyNoticeGiven = false;
}
VynDrawObjectRigidFormatted::~VynDrawObjectRigidFormatted() = default;

// The base class keeps its part first. The RGB flag is set only after the three numbers were
// stored, so a colour of another size leaves kRGB unset here.
void VynDrawObjectRigidFormatted::KeepLook() {
  VynDrawObject::KeepLook();
  if (!KeepFloats(rgb_, UpdLook().rgb, 3)) return;
  SetKeptRGB(rgb_);
  UpdLook().kept |= ALook::kRGB;
}

bool VynDrawObjectRigidFormatted::OnEvaluationMomentStart(TEvaluationMoment moment) {
  if (moment != M::Const) return false;
  // Without a Transparency in the model, Opacity must stay untouched: the default of 1.0 is never
  // copied over. The moment still counts as handled.
  if (!transparency_->IsDefinedInModel()) return true;
  // The hook runs before the Const values are evaluated: the value moved to
  // Opacity must be the model's, not the default.
  transparency_->Evaluate(M::Const, true);
  // The flag is shared by the formatted drawings, so the first one that sets Transparency gives
  // the notice. The transfer below happens for each of them.
  if (!gTransparencyNoticeGiven) {
    gTransparencyNoticeGiven = true;
    ASystemMessages::AError_DeprecatedObject(transparency_, kTransparencyDeprecated, 3).Report();
  }
  VynVar* opacity = GetOpacity();
  // The number is copied as it stands, not inverted: Transparency 0.3 with no Opacity in the model
  // gives Opacity 0.3. With Opacity 0.8 also set, 0.8 stays and only the notice is given.
  if (opacity->IsDefinedInModel()) {
    VynErrorInObject_IncompleteCppCodedError(transparency_, kOpacityOverrides, 3).Report();
  } else {
    const int32_t scalar[] = {-2};
    // Opacity may hold no elements while the model leaves it undefined, so it is made a scalar
    // before element 0 is written.
    opacity->GetData()->SetDimensions(scalar);
    opacity->GetData()->SetDouble(transparency_->GetData()->GetDoubleData()[0], 0);
  }
  return true;
}

asg::ASGCompositeObject* VynDrawObjectRigidFormatted::CreateSceneNode(asg::ASGContainer* container,
                                                                      asg::ASGCompositeObject* parent, bool flag) {
  // The rigid version is not called from here, as it would make a node of the plain rigid kind;
  // the steps after the factory call are the same.
  asg::ASGCompositeObject* node = Factory()->CreateDrawObjectRigidFormatted(container, parent, flag, this);
  SetSceneNode(node);
  CreateMemberSceneNodes(container, node);
  return node;
}

void VynDrawObjectRigidFormatted::AfterLoad() {
  // The cast gives null for an owner that is not a 3-D object; the drawing then has no drawn
  // frame, and updates leave its pose pointers alone.
  drawnFrame_ = dynamic_cast<Vyn3DObject*>(GetOwner());
  if (drawnFrame_) {
    Configure(drawnFrame_);
    AddConfigDependency(drawnFrame_);
  }
  const AData* opacity = GetOpacity()->GetData();
  // An Opacity without elements leaves the cached value as it was, 1.0 from construction. The
  // cache is a copy, so a later change of Opacity does not show in it by itself.
  if (opacity->GetNumberOfElements() > 0) SetCachedOpacity(opacity->GetDoubleData()[0]);
}

void VynDrawObjectRigidFormatted::UpdateFromRefFrame() {
  // The call names the base class on purpose: Update() is overridden to call this method, so a
  // plain Update() would recurse without end.
  VynDrawObjectRigid::Update();
  // Pointers are handed over, not numbers, so the owner's arrays must stay alive as long as the
  // pose is read.
  if (drawnFrame_) SetPose(drawnFrame_->GetPosition(), drawnFrame_->GetAxes());
}

/*
 * Builds two drawing objects, one for a force and one for a surface contact, whose constructors
 * create their setting members with defaults already stored. Each constructor also registers the
 * class of owner it accepts. When a scene is built, CreateSceneNode hands the object to a maker
 * function looked up at that moment, and the maker can read the settings through the getters.
 * Without a maker the base class builds the node.
 */
#include "VynModelLib/VynDrawForce.h"

#include <algorithm>
#include <span>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"

VYN_IMPLEMENT_CLASS(VynDrawForce)
VYN_IMPLEMENT_CLASS(VynDrawForceSurface)

namespace {

using M = AMemberAttributes;

// The default is written to element 0 as soon as the member exists, so a model that omits this
// optional member still leaves a readable number.
VynVar* NewSize(VynFolder* owner, const char* name, double value) {
  auto* member = NewMember<VynVar>({owner, name, M::Optional, M::ModelSceneVar, M::Normal});
  member->GetData()->SetDouble(value, 0);
  return member;
}

// The state is stored as enum value 1 or 0. The moment is a parameter because the connector line
// switches are Const while the force switches are ModelSceneVar.
VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on, TEvaluationMoment moment) {
  auto* member = NewMember<VynSwitchVar>({owner, name, M::Optional, moment, M::Normal});
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

VynRGB* NewColour(VynFolder* owner, const char* name, double r, double g, double b, TEvaluationMoment moment) {
  auto* member = NewMember<VynRGB>({owner, name, M::Optional, moment, M::Normal});
  member->SetColour(r, g, b);
  return member;
}

// The fallback replaces the colour as a whole: a value holding only two numbers yields all three
// fallback components, never a mixture.
std::array<double, 3> ColourOf(const VynRGB* value, const std::array<double, 3>& fallback) {
  const std::span<const double> v = fnparam::FloatsOf(value);
  if (v.size() < 3) return fallback;
  return {v[0], v[1], v[2]};
}

}  // namespace

// ---- Force drawing ----

VynDrawForce::VynDrawForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)),
      force_(dynamic_cast<VynForceBase*>(owner)),
      showTotal_(NewSwitch(this, "ShowTotalForces", true, M::ModelSceneVar)),
      showComponents_(NewSwitch(this, "ShowComponentForces", false, M::ModelSceneVar)),
      forceScale_(NewSize(this, "ForceScale", 0.001)),
      componentScale_(NewSize(this, "ComponentScale", 0.2)),
      momentToForceScale_(NewSize(this, "MomentToForceScale", 0.1)),
      maximumLength_(NewSize(this, "MaximumForceLength", 0.25)),
      minimumLength_(NewSize(this, "MinimumForceLength", 0.2)),
      reactionColour_(NewColour(this, "ReactionForceColor", 0.8, 0.3, 0.3, M::ModelSceneVar)),
      appliedColour_(NewColour(this, "AppliedForceColor", 0.3, 0.8, 0.3, M::ModelSceneVar)),
      scaleToView_(NewSwitch(this, "ScaleToView", true, M::ModelSceneVar)) {
  // The cast in the initialiser list leaves force_ null when the owner is no VynForceBase, so code
  // using force_ has to test it. The members are created in the order the header declares them,
  // not in the order of the initialiser list.
  GetAcceptedOwners().Add(VynForceBase::RuntimeClass(), true);
}

VynDrawForce::~VynDrawForce() = default;

asg::ASGCompositeObject* VynDrawForce::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                       bool flag) {
  if (const auto make = GetDrawNodeMakers().force) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    // The members' nodes are created under the node just made, so the maker has to run first.
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

void VynDrawForce::GetBoundingBox(double min[3], double max[3]) {
  // The test for an empty list must precede front(), which is undefined on an empty container.
  if (!force_ || force_->GetDependentFrames().empty()) return;
  const VynRefFrame* first = force_->GetDependentFrames().front();
  const double* p = first ? first->GetPosition() : nullptr;
  if (!p) return;
  // The corners are assigned, not merged with what the caller passed: a frame at (2, 0, 0) gives
  // min and max both (2, 0, 0), a box without extent.
  std::copy(p, p + 3, min);
  std::copy(p, p + 3, max);
}

// ---- Contact lines of a surface contact ----

VynDrawForceSurface::VynDrawForceSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)),
      owner_(owner),
      surf1_(NewColour(this, "DrawSurf1RGB", 0.0, 0.0, 0.0, M::ModelSceneVar)),
      surf2_(NewColour(this, "DrawSurf2RGB", 1.0, 1.0, 1.0, M::ModelSceneVar)),
      masterSlave_(NewSwitch(this, "MasterSlaveConnectorLine", false, M::Const)),
      slaveMaster_(NewSwitch(this, "SlaveMasterConnectorLine", false, M::Const)),
      masterSlaveRGB_(NewColour(this, "MasterSlaveConnectorLineRGB", 0.0, 1.0, 0.0, M::ModelSceneVar)),
      slaveMasterRGB_(NewColour(this, "SlaveMasterConnectorLineRGB", 1.0, 0.0, 1.0, M::ModelSceneVar)) {
  GetAcceptedOwners().Add(VynForceSurfaceContact::RuntimeClass(), true);
}

VynDrawForceSurface::~VynDrawForceSurface() = default;

asg::ASGCompositeObject* VynDrawForceSurface::CreateSceneNode(asg::ASGContainer* container,
                                                              asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().forceSurface) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

// The owner is kept as a plain folder and cast on each call, so the result is null for an owner of
// another class and callers must test it.
VynForceSurfaceContact* VynDrawForceSurface::GetContactForce() const {
  return dynamic_cast<VynForceSurfaceContact*>(owner_);
}

// The fallbacks here and in the getters below repeat the defaults given in the constructor; change
// both places together, or a colour with too few values will differ from an unset one.
std::array<double, 3> VynDrawForceSurface::GetSurf1RGB() const { return ColourOf(surf1_, {0, 0, 0}); }
std::array<double, 3> VynDrawForceSurface::GetSurf2RGB() const { return ColourOf(surf2_, {1, 1, 1}); }
std::array<double, 3> VynDrawForceSurface::GetMasterSlaveConnectorRGB() const {
  return ColourOf(masterSlaveRGB_, {0, 1, 0});
}
std::array<double, 3> VynDrawForceSurface::GetSlaveMasterConnectorRGB() const {
  return ColourOf(slaveMasterRGB_, {1, 0, 1});
}

/*
 * Gives each scene settings object its members, with their defaults, at construction, and later
 * copies the values they hold into a view record. The constructors create the members through the
 * small helpers below, which all pass the ModelSceneVar attribute. WriteView reads the members
 * afresh on each call, so a changed value reaches the next record written. A number or colour
 * element that is missing leaves its field alone, so the record must hold usable values
 * beforehand.
 */
#include "VynStd/Scene.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneView.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"

VYN_IMPLEMENT_CLASS(VynSceneObject)
VYN_IMPLEMENT_CLASS(VynScene)
VYN_IMPLEMENT_CLASS(VynSceneForceDrawing)
VYN_IMPLEMENT_CLASS(VynSceneViewer)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

template <class T>
T* NewSetting(VynFolder* owner, const char* name) {
  return NewStyleMember<T>(owner, name, M::ModelSceneVar);
}

// A number the system gives, marked as assigned like a set-all.
VynVar* NewNumber(VynFolder* owner, const char* name, double value) {
  auto* member = NewSetting<VynVar>(owner, name);
  member->GetData()->SetDouble(value, 0);
  member->SetCodeInitialisationKind(1);
  return member;
}

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewSetting<VynSwitchVar>(owner, name);
  // With on false the member keeps the state it was created in; nothing here switches it off.
  if (on) fnparam::SetSwitchOn(member);
  return member;
}

VynRGB* NewColour(VynFolder* owner, const char* name, double red, double green, double blue) {
  auto* member = NewSetting<VynRGB>(owner, name);
  member->SetColour(red, green, blue);
  return member;
}

// Only the upper bound is checked, so index must not be negative. With two elements, index 1 is
// read and index 2 gives the fallback.
float ElementOf(const VynValue* value, int32_t index, float fallback) {
  const AData* data = value->GetData();
  if (!data || data->GetNumberOfElements() <= index) return fallback;
  return static_cast<float>(data->GetDoubleData()[index]);
}

}  // namespace

VynSceneObject::VynSceneObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynModelViewObject(owner, name, std::move(attributes)) {}
VynSceneObject::~VynSceneObject() = default;
void VynSceneObject::WriteView(ASG::ASGView&, int32_t) const {}

// The base is complete before backgroundColor_ is initialised, so this can already be the new
// member's owner.
VynScene::VynScene(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSceneObject(owner, name, std::move(attributes)),
      backgroundColor_(NewColour(this, "BackgroundColor", 0.9, 0.9, 0.94)) {}
VynScene::~VynScene() = default;

void VynScene::WriteView(ASG::ASGView& view, int32_t) const {
  // Each component is its own fallback: a colour of two elements replaces red and green and keeps
  // the record's blue.
  for (int32_t k = 0; k < 3; ++k) view.background[k] = ElementOf(backgroundColor_, k, view.background[k]);
}

VynSceneForceDrawing::VynSceneForceDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSceneObject(owner, name, std::move(attributes)) {
  // The returned pointers are not kept, and with no WriteView override these values never enter a
  // view record.
  NewSwitch(this, "ShowTotalForces", true);
  NewSwitch(this, "ShowComponentForces", false);
  NewNumber(this, "ForceScale", 0.001);
  NewNumber(this, "ComponentScale", 0.2);
  NewNumber(this, "MomentToForceScale", 0.1);
  NewNumber(this, "MaximumForceLength", 0.25);
  NewNumber(this, "MinimumForceLength", 0.2);
  NewColour(this, "ReactionForceColor", 0.8, 0.3, 0.3);
  NewColour(this, "AppliedForceColor", 0.3, 0.8, 0.3);
}
VynSceneForceDrawing::~VynSceneForceDrawing() = default;

// The members are created in the order the class declares its fields, whatever the order of this
// list.
VynSceneViewer::VynSceneViewer(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSceneObject(owner, name, std::move(attributes)),
      orthoEyeDistAdd_(NewNumber(this, "OrthograficEyeDistAdd", 1000.0)),
      showRefFrame_(NewSwitch(this, "ShowRefFrame", false)),
      showTrackBall_(NewSwitch(this, "ShowTrackBall", true)),
      showFocalPlane_(NewSwitch(this, "ShowFocalPlane", false)) {}
VynSceneViewer::~VynSceneViewer() = default;

void VynSceneViewer::WriteView(ASG::ASGView& view, int32_t mode) const {
  view.globalFrame = showRefFrame_->IsOn() ? 1 : 0;
  view.orthoEyeDistanceAdd = ElementOf(orthoEyeDistAdd_, 0, view.orthoEyeDistanceAdd);
  // Cleared first, so that a switched-off trackball also erases flags from an earlier write; mode
  // 3 with the switch on gives 0 and 0 too.
  view.trackballA = 0;
  view.trackballB = 0;
  if (showTrackBall_->IsOn()) {
    view.trackballA = mode == 2 ? 1 : 0;
    view.trackballB = mode == 1 || mode == 2 ? 1 : 0;
  }
  if (showFocalPlane_->IsOn()) view.focalPlane = mode == 2 || mode == 3 ? 1 : 0;
}

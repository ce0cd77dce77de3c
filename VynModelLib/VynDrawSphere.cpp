/*
 * Creates the sphere drawing's four members with their defaults, makes its scene node and hands
 * its values out as plain triples. The constructor settles once whether the owner is a reference
 * frame. When the scene graph is built, a registered sphere maker receives the drawing itself and
 * can ask the getters for colour, scale and offset; without a maker the base class answers the
 * call.
 */
#include "VynModelLib/VynDrawSphere.h"

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"

VYN_IMPLEMENT_CLASS(VynDrawSphere)

namespace {

using M = AMemberAttributes;

// Writes elements 0 to 2 in place; the member must already exist, so the constructor calls this
// after its initialiser list.
void SetThree(VynVec3* value, double x, double y, double z) {
  value->GetData()->SetDouble(x, 0);
  value->GetData()->SetDouble(y, 1);
  value->GetData()->SetDouble(z, 2);
}

}  // namespace

VynDrawSphere::VynDrawSphere(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObject(owner, name, std::move(attributes)),
      rgb_(NewMember<VynRGB>({this, "RGB", M::Optional, M::ModelSceneVar, M::Normal})),
      scaleXYZ_(NewMember<VynVec3>({this, "ScaleXYZ", M::Optional, M::Const, M::Normal})),
      position_(NewMember<VynVec3>({this, "Position", M::Optional, M::RuntimeVar, M::Normal})),
      globalCoord_(NewMember<VynSwitchVar>({this, "GlobalCoord", M::Optional, M::Const, M::Normal})),
      ownerFrame_(dynamic_cast<VynRefFrame*>(owner)) {
  rgb_->SetColour(0.8, 0.2, 0.2);
  SetThree(scaleXYZ_, 1.0, 1.0, 1.0);
  SetThree(position_, 0.0, 0.0, 0.0);
  fnparam::SetEnumValue(globalCoord_, 0);
}

VynDrawSphere::~VynDrawSphere() = default;

asg::ASGCompositeObject* VynDrawSphere::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  if (const auto make = GetDrawNodeMakers().sphere) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    // The maker's node has to exist first, because it is passed on when the members' nodes are
    // created.
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

std::array<double, 3> VynDrawSphere::GetRGB() const { return fnparam::ThreeOf(rgb_); }

std::array<double, 3> VynDrawSphere::GetScaleXYZ() const { return fnparam::ThreeOf(scaleXYZ_); }

std::array<double, 3> VynDrawSphere::GetPositionValue() const { return fnparam::ThreeOf(position_); }

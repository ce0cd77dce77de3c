#include "VynStd/DrawObject.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"

VYN_IMPLEMENT_RUNTIME_CLASS(Vyn3DObject)
VYN_IMPLEMENT_CLASS(VynModelViewObject)
VYN_IMPLEMENT_CLASS(VynDrawObject)
VYN_IMPLEMENT_CLASS(VynDrawObjectRigid)
VYN_IMPLEMENT_CLASS(VynDrawObjectRigidFormatted)

namespace {

using M = AMemberAttributes;

template <class T>
T* NewScalar(VynFolder* owner, const char* name, int32_t moment, double value) {
  auto* member = NewMember<T>({owner, name, M::Optional, moment});
  member->GetData()->SetDouble(value, 0);
  return member;
}

VynSwitchVar* NewSwitchOn(VynFolder* owner, const char* name) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::RuntimeVar});
  SetStateDefault(member, FindGlobalState("On"));
  return member;
}

}  // namespace

Vyn3DObject::Vyn3DObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynConfigFolder(owner, name, std::move(attributes)) {}
Vyn3DObject::~Vyn3DObject() = default;

VynModelViewObject::VynModelViewObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : Vyn3DObject(owner, name, std::move(attributes)) {}
VynModelViewObject::~VynModelViewObject() = default;

VynDrawObject::VynDrawObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynModelViewObject(owner, name, std::move(attributes)) {
  visible_ = NewSwitchOn(this, "Visible");
  opacity_ = NewScalar<VynVar>(this, "Opacity", M::RuntimeVar, 1.0);
  pickable_ = NewSwitchOn(this, "Pickable");
  pickableZOrdering_ = NewIntVarMember({this, "PickableZOrdering", M::Optional, M::RuntimeVar});
  pickableZOrdering_->GetData()->SetInt(0, 0);
}
VynDrawObject::~VynDrawObject() = default;

VynDrawObjectRigid::VynDrawObjectRigid(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObject(owner, name, std::move(attributes)) {}
VynDrawObjectRigid::~VynDrawObjectRigid() = default;

VynDrawObjectRigidFormatted::VynDrawObjectRigidFormatted(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes, bool)
    : VynDrawObjectRigid(owner, name, std::move(attributes)) {
  rgb_ = NewRGBMember({this, "RGB", M::Optional, M::RuntimeVar});
  rgb_->SetColour(0.65, 0.65, 0.65);
  scaleXYZ_ = NewMember<VynVec3>({this, "ScaleXYZ", M::Optional, M::DesignVar});
  scaleXYZ_->SetAllElements(1.0);
  transparency_ = NewScalar<VynVar>(this, "Transparency", M::Const, 1.0);
  face_ = NewScalar<VynVar>(this, "Face", M::Const, 2.0);
  textFont_ = NewMember<VynStyleFont3DView>({this, "TextFont", M::Optional, M::Const});
  // A new scale changes the drawing's design.
  GetUpdDesign()->AddDependency(scaleXYZ_);
}
VynDrawObjectRigidFormatted::~VynDrawObjectRigidFormatted() = default;

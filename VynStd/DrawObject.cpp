/*
 * Gives drawings their common members, such as visibility and opacity, and gathers the drawings of
 * a tree. KeepLook tries to move the visibility and opacity elements into a block inside the
 * drawing and records each success as a bit. A hook on element counts finds the drawing that owns
 * a changed value and lets it clear those bits, so they do not vouch for storage that no longer
 * holds.
 */
#include "VynStd/DrawObject.h"

#include <ostream>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/DataCountHook.h"
#include "VynScript/Parser/GivenStorage.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleMembers.h"

VYN_IMPLEMENT_CLASS(VynModelViewObject)
VYN_IMPLEMENT_CLASS(VynDrawObject)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

// The view a user interface changes.
constexpr int32_t kUserView = 2;

// Starts the switch as on, so a new drawing is visible and pickable until something changes it.
VynSwitchVar* NewSwitchOn(VynFolder* owner, const char* name) {
  auto* member = NewStyleMember<VynSwitchVar>(owner, name, M::RuntimeVar);
  fnparam::SetSwitchOn(member);
  return member;
}

// A value of a drawing that changed its number of elements may have left
// the drawing's block, or left elements there that no longer count.
void TellDrawingOfCountChange(VynValue& value) {
  // Only the direct owner is asked; a value owned by anything other than a drawing is ignored.
  if (auto* drawing = ObjectCast<VynDrawObject>(value.GetOwner())) drawing->OnMemberCountChanged(value);
}

// The hook is installed while statics are initialised, so no other code has to call for it. The
// variable exists only to run the lambda.
[[maybe_unused]] const bool kCountHookInstalled = [] {
  SetDataCountChangedHook(&TellDrawingOfCountChange);
  return true;
}();

}  // namespace

ADrawObject::~ADrawObject() = default;
// Leaves both arrays untouched, so a caller must not rely on them being filled.
void ADrawObject::GetBoundingBox(double*, double*) {}
void ADrawObject::WriteVRML(std::ostream&) {}

VynModelViewObject::VynModelViewObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : Vyn3DObject(owner, name, std::move(attributes)) {}
VynModelViewObject::~VynModelViewObject() = default;

VynDrawObject::VynDrawObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynModelViewObject(owner, name, std::move(attributes)),
      visible_(NewSwitchOn(this, "Visible")),
      opacity_(NewStyleMember<VynVar>(this, "Opacity", M::RuntimeVar)),
      pickable_(NewSwitchOn(this, "Pickable")),
      pickableZOrdering_(NewStyleMember<VynIntVar>(this, "PickableZOrdering", M::RuntimeVar)),
      // The drawing owns the pick from here on and deletes it with itself.
      materials_(new MaterialPick(this)) {
  opacity_->GetData()->SetDouble(1.0, 0);
  pickableZOrdering_->GetData()->SetInt(0, 0);
  GetExpectedMembers().Add(VynStyleDrawMaterial::RuntimeClass(), 0, 0, 0);
}
VynDrawObject::~VynDrawObject() = default;

// The extra one stands for the drawing's own node: if the base counts 4, the result is 5.
uint32_t VynDrawObject::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

// False means that there is no value or that its data did not fit the slot, so the caller must not
// mark it as kept.
bool VynDrawObject::KeepFloats(VynValue* value, double* slot, int count) {
  return value && UseGivenStorageIfFits<AFloatData>(value->GetData(), slot, count);
}

// This only sets bits and never clears them; clearing is left to OnMemberCountChanged.
void VynDrawObject::KeepLook() {
  if (visible_ && UseGivenStorageIfFits<AEnumData>(visible_->GetData(), &look_.visible, 1))
    look_.kept |= ALook::kVisible;
  if (KeepFloats(opacity_, &look_.opacity, 1)) look_.kept |= ALook::kOpacity;
}

// Drops all bits, not just that of the changed member: a new count for opacity also clears the bit
// for visibility, and KeepLook has to run again to set both.
void VynDrawObject::OnMemberCountChanged(const VynValue& member) {
  if (&member == visible_ || &member == opacity_ || (keptRGB_ && &member == keptRGB_)) look_.kept = 0;
}

void VynDrawObject::WriteSystemDescription(std::ostream& os) const {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  const asg::ASGCompositeObject* node = GetSceneNode();
  // The notice needs a factory, a scene node and an unlinked state in the user's view. The base
  // description follows in either case.
  if (factory && node && factory->HasUnlinkedDisplayState(node, kUserView)) {
    for (const char* line : {"This drawing object has been been modified", "through a user interface operation,",
                             "and its visual representation is no longer", "linked to its state in the Model Tree.",
                             "This link can be reestablised by using", "the Model View Reset action."})
      os << line << "\n";
  }
  VynModelViewObject::WriteSystemDescription(os);
}

void GetDrawObjectsInTree(const VynFolder* folder, std::vector<VynDrawObject*>& drawings) {
  const VynRuntimeClass* drawing = VynDrawObject::RuntimeClass();
  for (VynObject* member : folder->GetMembers()) {
    if (!member) continue;
    // An object without a stamped record is looked up by its type.
    if (member->IsKindOf(drawing)) drawings.push_back(static_cast<VynDrawObject*>(member));
    // A drawing is a folder too, so it is searched after being listed, and drawings nested in it
    // come after it. The list is appended to, and no record of visited folders is kept.
    if (member->IsFolder()) GetDrawObjectsInTree(static_cast<const VynFolder*>(member), drawings);
  }
}

// A null object adds nothing, and the set keeps a drawing once however often it is collected.
void CollectDrawObjects(const Vyn3DObject* object, std::unordered_set<VynObject*>& drawings) {
  if (object) object->CollectOwnDrawObjects(drawings);
}

// The mechanical setting folders of a study.
#include "VynModelLib/VynOprSetMech.h"

#include "VynModelLib/VynMechObject.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynOprSetMechSolver)
VYN_IMPLEMENT_CLASS(VynOprSetMechStudyRefFrame)
VYN_IMPLEMENT_CLASS(VynMechObjectExcluder)

namespace {
using M = AMemberAttributes;
}  // namespace

VynOprSetMechSolver::~VynOprSetMechSolver() = default;

VynOprSetMechStudyRefFrame::VynOprSetMechStudyRefFrame(VynFolder* owner, ACollectedStr name,
                                                       AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  // No allowed class is named for this pointer here, so GetRefFrame tests the kind of the target
  // itself.
  inertialRef_ = NewMember<VynObjectPtrVar>({this, "InertialRef", M::Optional, M::Const, M::Normal});
}

VynOprSetMechStudyRefFrame::~VynOprSetMechStudyRefFrame() = default;

VynRefFrame* VynOprSetMechStudyRefFrame::GetRefFrame() const {
  const auto* data = inertialRef_->GetData();
  // InertialRef is optional, so it may hold no data or no elements; At(0) is reached with at least
  // one element present.
  if (data == nullptr || data->GetNumberOfElements() < 1) return nullptr;
  // The first element alone counts, and a target that is not a reference frame gives null just
  // like an empty pointer.
  return VynMechObject::AsRefFrameOrNull(data->At(0).object);
}

VynMechObjectExcluder::VynMechObjectExcluder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  objects_ = NewObjectPtrArrayMember({this, "Objects", M::Optional, M::Const, M::Normal});
  // Names VynMechObject as the class the entries may point to, the base that reference frames
  // share as well.
  objects_->AddAllowedClass(VynMechObject::RuntimeClass());
}

VynMechObjectExcluder::~VynMechObjectExcluder() = default;

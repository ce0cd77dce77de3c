// The virtual marker of a BVH input: its members and how it joins the
// outputs of the folder it lives in.
#include "VynModelLib/VynVirtualMarkerBVH.h"

#include <memory>

#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"

// Builds the marker's members and wires them to their surroundings while the constructor runs. The
// owner, if it is an output folder, receives the raw and filtered positions as outputs; the
// owner's owner, if it is a BVH input, becomes the source they depend on through its update data.
VYN_IMPLEMENT_CLASS(VynVirtualMarkerBVH)

namespace {

using M = AMemberAttributes;

// Every marker records three values per step; one ownerless three-vector
// fixes that shape for all of them.
VynFloat* Vec3Prototype() {
  // Created on first use and kept until the program ends. Callers get a plain pointer and must not
  // delete it.
  static const std::unique_ptr<VynVec3> prototype =
      std::make_unique<VynVec3>(nullptr, ACollectedStr::Get("Vec3"), AMemberAttributes(M::Denied, M::Const, M::Normal));
  return prototype.get();
}

}  // namespace

VynVirtualMarkerBVH::VynVirtualMarkerBVH(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprData(owner, name, std::move(attributes)) {
  GetAcceptedOwners().Add(VynOutputFolder::RuntimeClass(), true);
  refFramePtr_ = NewMember<VynObjectPtrVar>({this, "RefFramePtr", M::Obligatory, M::Const});
  refFramePtr_->AddAllowedClass(VynRefFrame::RuntimeClass());
  // The second allowed class lets the obligatory pointer be given as a none pointer instead of a
  // frame.
  refFramePtr_->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  pos_ = NewMember<VynOutputFloat>({this, "Pos", M::Denied, M::DesignVar});
  posFiltered_ = NewMember<VynOutputFloat>({this, "PosFiltered", M::Denied, M::DesignVar});
  posInterpol_ = NewMember<VynFunInterpol>({this, "PosInterpol", M::Denied, M::Const});
  // Gives the members of the interpolation function the same Denied setting as the function
  // itself. Only members that exist at this moment are reached.
  for (VynObject* member : posInterpol_->GetMembers()) member->GetMemberAttributes().SetInitialisation(M::Denied);
  VynFloat* prototype = Vec3Prototype();
  // With any other owner the cast gives null and the outputs are created but not attached.
  if (auto* folder = dynamic_cast<VynOutputFolder*>(owner)) {
    folder->AttachOutput(pos_, prototype);
    folder->AttachOutput(posFiltered_, prototype);
  }
  // The input sits two levels up, above the folder; a null owner is tested before its own owner is
  // asked for.
  if (auto* input = dynamic_cast<VynInputBVH*>(owner ? owner->GetOwner() : nullptr)) {
    pos_->AddDependencyAndUpdateSource(input->GetUpdData());
    posFiltered_->AddDependencyAndUpdateSource(input->GetUpdData());
    // Only the function's "Data" member is tied to the input, and only if the lookup yields a
    // VynValue.
    if (auto* data = dynamic_cast<VynValue*>(posInterpol_->FindMemberByName(ACollectedStr::Get("Data"))))
      data->AddDependencyAndUpdateSource(input->GetUpdData());
  }
}

VynVirtualMarkerBVH::~VynVirtualMarkerBVH() = default;

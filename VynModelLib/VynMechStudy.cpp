// The mechanical study, the deprecated first-generation study and the
// model-information operation.
#include "VynModelLib/VynMechStudy.h"

#include "VynModelLib/VynMechOpr.h"
#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynValueClasses.h"

// Sets up a mechanical study's operations and keeps the names of an earlier generation present as
// deprecated members. The current study creates a working inverse-dynamics operation, ties it to
// the initial conditions and kinematics of its base class, and makes gravity obligatory. The
// first-generation study holds nothing but deprecated members and reports that its class no longer
// works. The information operation does its work in Execute, which hands the owning study to the
// listing shared by the mechanical studies.
VYN_IMPLEMENT_CLASS(VynMechStudy)
VYN_IMPLEMENT_CLASS(VynMechStudy1)
VYN_IMPLEMENT_CLASS(VynMechStudyModelInfo)

namespace {

using M = AMemberAttributes;

constexpr const char* kDeprecatedNote =
    "This member is deprecated and has no effect in this version. It was used until version 4.x, where the "
    "functionality was moved and/or redesigned.";

// The variable is created Optional, while the deprecated folders below are Denied. The caller may
// ignore the returned pointer, since the member is created on the owner.
VynVar* DeprecatedVar(VynFolder* owner, const char* name) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::Const, M::Normal});
  member->GetMemberAttributes().SetAppearance(M::Deprecated, kDeprecatedNote);
  return member;
}

template <class T>
void NewDeprecatedFolder(VynFolder* owner, const char* name) {
  auto* member = NewMember<T>({owner, name, M::Denied, M::Const, M::Normal});
  // Runs after NewMember, so members made by T's constructor exist when the note is spread down
  // the folder.
  SetAppearanceRecursive(*member, kDeprecatedNote);
}

}  // namespace

VynMechStudy::VynMechStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinStudy(owner, name, std::move(attributes)) {
  inverseDynamics_ = NewMember<VynMechOprInvDynAnl>({this, "InverseDynamics", M::Optional, M::Const, M::Normal});
  DeprecatedVar(this, "KinematicTol");
  DeprecatedVar(this, "KinematicMaxIteration");
  DeprecatedVar(this, "KinematicRelax");
  // This one is built on the class whose Execute lists the model; the three after it use
  // VynMechOprDeprecated.
  NewDeprecatedFolder<VynMechStudyModelInfo>(this, "ModelInformation");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "SetInitialConditions");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "KinematicAnalysis");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "InverseDynamicAnalysis");
  // Inverse dynamics is meaningless without gravity chosen by the model.
  if (VynObject* gravity = FindMemberByName(ACollectedStr("Gravity")))
    gravity->GetMemberAttributes().SetInitialisation(M::Obligatory);
  // Both links use inverseDynamics_, so the operation must be created before this point. The
  // initial conditions go with its pre-operation, the kinematics with the operation itself.
  AddReferenceMember(GetInitialConditions(), inverseDynamics_->GetPreOperation(), false);
  AddReferenceMember(GetKinematics(), inverseDynamics_, false);
}

VynMechStudy::~VynMechStudy() = default;

VynMechStudy1::VynMechStudy1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechStudyBase(owner, name, std::move(attributes)) {
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "ModelInformation");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "SetInitialConditions");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "KinematicAnalysis");
  NewDeprecatedFolder<VynMechOprDeprecated>(this, "InverseDynamicAnalysis");
  DeprecatedVar(this, "KinematicTol");
  DeprecatedVar(this, "KinematicMaxIteration");
  DeprecatedVar(this, "KinematicRelax");
}

VynMechStudy1::~VynMechStudy1() = default;

void VynMechStudy1::ReportDeprecated() const {
  ::ReportDeprecated(*this);
  ASystemMessages::AError_DeprecatedClass(
      this,
      "VynMechStudy1 and VynBodyStudy1 are deprecated/non-functional classes, replace with "
      "VynMechStudy and VynBodyStudy, respectively.",
      3)
      .Report();
}

VynMechStudyModelInfo::~VynMechStudyModelInfo() = default;

void VynMechStudyModelInfo::Execute(Control* control) {
  BeginOperation(control, "Model Information:");
  // If the owner is not a mechanical study the listing is skipped, but EndOperation still follows,
  // so the operation that was begun is closed.
  if (auto* study = dynamic_cast<VynMechStudyBase*>(GetOwner()))
    VynMechStudyBase::ListModelInformation(study, control, this);
  EndOperation(control, nullptr);
}

#include "VynStd/OperationSettings.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/GlobalRoot.h"

VYN_IMPLEMENT_CLASS(VynOprSet)
VYN_IMPLEMENT_CLASS(VynOprSetSolver)
VYN_IMPLEMENT_CLASS(VynOprSetUI)
VYN_IMPLEMENT_CLASS(VynDisplayPriority)

namespace {

constexpr auto kOptional = AMemberAttributes::Optional;
constexpr auto kConst = AMemberAttributes::Const;

}  // namespace

VynEnumState* FindGlobalState(const char* name) {
  const auto* root = dynamic_cast<const VynStdGlobalRoot*>(GetGlobalRoot());
  if (!root) return nullptr;
  const ACollectedStr wanted = ACollectedStr::Get(name);
  for (VynEnumState* state : root->GetEnumStates()) {
    if (state->GetName() == wanted) return state;
  }
  return nullptr;
}

void SetStateDefault(VynEnum* value, VynEnumState* state) {
  if (value && state && value->GetData() && state->GetData()) value->GetData()->CopyFrom(*state->GetData());
}

VynOprSet::VynOprSet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOprBase(owner, name, std::move(attributes)) {}

VynOprSet::~VynOprSet() = default;

VynOprSetSolver::VynOprSetSolver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOprSet(owner, name, std::move(attributes)) {}

VynOprSetSolver::~VynOprSetSolver() = default;

VynOprSetUI::VynOprSetUI(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOprSet(owner, name, std::move(attributes)) {
  echo_ = NewSwitchVarMember({this, "Echo", kOptional, kConst});
  modelSceneUpdate_ = NewSwitchVarMember({this, "ModelSceneUpdate", kOptional, kConst});
  displayPriority_ = NewMember<VynDisplayPriority>({this, "DisplayPriority", kOptional, kConst});
  selectOnLoad_ = NewSwitchVarMember({this, "SelectOnLoad", kOptional, kConst});
  SetStateDefault(echo_, FindGlobalState("On"));
  SetStateDefault(modelSceneUpdate_, FindGlobalState("On"));
  SetStateDefault(displayPriority_, FindGlobalState("PriorityNormal"));
  SetStateDefault(selectOnLoad_, FindGlobalState("Off"));
}

VynOprSetUI::~VynOprSetUI() = default;

VynDisplayPriority::VynDisplayPriority(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynEnumVar(owner, name, std::move(attributes)) {
  SetStateTable(GetStates());
}

VynDisplayPriority::~VynDisplayPriority() = default;

VynEnumState* const* VynDisplayPriority::GetStates() const {
  // Looked up at every call: a new global root brings new states, and those
  // of the root it replaced are gone with it.
  static VynEnumState* states[4] = {nullptr, nullptr, nullptr, nullptr};
  states[0] = FindGlobalState("PriorityLow");
  states[1] = FindGlobalState("PriorityNormal");
  states[2] = FindGlobalState("PriorityHigh");
  // A missing root leaves the list empty rather than holding gaps.
  return states[0] ? states : states + 3;
}

/*
 * Fills the global root with its members in a fixed order and answers name lookups from the
 * position that a member's interned name carries. Both constructors end in the same build step.
 * Adding a member writes its position into the name's shared master and lookup reads it back, so
 * the two must agree on the tag and on what the index counts. Two hooks pass work on to folders
 * below System and do nothing while that folder is null.
 */
#include "VynStd/GlobalRoot.h"

#include <numbers>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynStd/StdPlaceholders.h"
#include "VynStd/SystemValues.h"

VYN_IMPLEMENT_CLASS(VynStdGlobalRoot)

namespace {

struct AStateRow {
  const char* name;
  int32_t value;
};

// The table keeps the order of the .def entries, which becomes the order of the states created
// after Off and On.
constexpr AStateRow kStates[] = {
#define GLOBAL_STATE(name, value) {#name, value},
#include "VynStd/GlobalRootStates.def"
#undef GLOBAL_STATE
};

}  // namespace

VynStdGlobalRoot::VynStdGlobalRoot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynGlobalBase(owner, name, std::move(attributes)) {
  Build();
}

VynStdGlobalRoot::VynStdGlobalRoot() { Build(); }

VynStdGlobalRoot::~VynStdGlobalRoot() = default;

void VynStdGlobalRoot::Build() {
  SetRuntimeClass(RuntimeClass());
  NewMember<VynObjectPtrNone>({this, "None", AMemberAttributes::Denied, AMemberAttributes::SysConst});
  auto* pi = NewMember<VynFloatVar>({this, "pi", AMemberAttributes::Denied, AMemberAttributes::SysConst});
  pi->GetData()->SetDouble(std::numbers::pi, 0);

  // The switch states come before System because switches built inside this root take their states
  // from switchList_, whose last slot stays null.
  switchStates_ = CreateSwitchStates(this);
  switchList_[0] = switchStates_.off;
  switchList_[1] = switchStates_.on;
  states_ = {switchStates_.off, switchStates_.on};
  for (const AStateRow& row : kStates) {
    auto* state = new VynEnumState(this, ACollectedStr(row.name), row.value);
    state->SetRuntimeClass(VynEnumState::RuntimeClass());
    states_.push_back(state);
  }
  system_ = NewMember<VynSystemValuesFolder>({this, "System", AMemberAttributes::Denied, AMemberAttributes::Const});
}

void VynStdGlobalRoot::PrepareModelMoment(TEvaluationMoment moment) {
  if (moment != AMemberAttributes::Const || system_ == nullptr) return;
  if (auto* environment = dynamic_cast<VynSystemValuesEnvironmentFolder*>(system_->FindMember("Environment", 11)))
    environment->TakeApplicationTexts();
}

void VynStdGlobalRoot::ReportStartupWarnings() {
  if (system_ == nullptr) return;
  if (auto* compatibility = dynamic_cast<VynSystemValuesCompatibilityFolder*>(system_->FindMember("Compatibility", 13)))
    compatibility->ReportEnvironmentWarnings();
}

void VynStdGlobalRoot::AddMember(VynObject* member) {
  // Taken before the base call, while the count still equals the new member's index: with 5
  // members present, the next one gets 5.
  const int32_t position = static_cast<int32_t>(GetMemberCount());
  VynGlobalBase::AddMember(member);
  ACollectedStr& master = member->GetName().Master();
  const bool alreadyHere = master.Tag() == kCollectedStrTagGlobalRootMember && master.Index() == position;
  // A name that already names an earlier global member keeps its first index.
  const bool free = master.Tag() != kCollectedStrTagGlobalRootMember || master.Index() == -1;
  if (!alreadyHere && free) master.SetTagIndex(kCollectedStrTagGlobalRootMember, position);
}

VynObject* VynStdGlobalRoot::FindMemberByName(const ACollectedStr& name) const {
  const ACollectedStr& master = name.Master();
  // A name without this tag ends here with null and no search, whatever the members are called.
  if (master.Tag() != kCollectedStrTagGlobalRootMember || master.Index() < 0) return nullptr;
  const auto index = static_cast<size_t>(master.Index());
  const auto& members = GetMembers();
  // The hint may come from another global root built in a different order.
  if (index < members.size() && members[index]->GetName() == name) return members[index];
  return VynGlobalBase::FindMemberByName(name);
}

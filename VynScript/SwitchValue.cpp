#include "VynScript/SwitchValue.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"

namespace {

// One list per switch class, filled from the global root's states each
// time a switch is made: cheap (two lookups), and it never points at the
// states of a root that is gone while another root stands at its address.
class SwitchList {
 public:
  VynEnumState* const* Get() {
    VynFolder* root = GetGlobalRoot();
    states_[0] = Find(root, "Off");
    states_[1] = states_[0] != nullptr ? Find(root, "On") : nullptr;
    if (states_[1] == nullptr) states_[0] = nullptr;
    return states_;
  }

 private:
  static VynEnumState* Find(VynFolder* root, const char* name) {
    if (root == nullptr) return nullptr;
    return ObjectCast<VynEnumState>(root->FindMemberByName(ACollectedStr(name)));
  }

  VynEnumState* states_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

VYN_IMPLEMENT_CLASS(VynSwitch)
VYN_IMPLEMENT_CLASS(VynSwitchVar)

VynSwitch::VynSwitch(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes)) {
  SetStateTable(GetStates());
}

VynSwitch::~VynSwitch() = default;

VynEnumState* const* VynSwitch::GetStates() const {
  static SwitchList list;
  return list.Get();
}

VynSwitchVar::VynSwitchVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnumVar(owner, name, std::move(attributes)) {
  SetStateTable(GetStates());
}

VynSwitchVar::~VynSwitchVar() = default;

VynEnumState* const* VynSwitchVar::GetStates() const {
  static SwitchList list;
  return list.Get();
}

ASwitchStates CreateSwitchStates(VynFolder* globalRoot) {
  ASwitchStates states;
  states.off = new VynEnumState(globalRoot, ACollectedStr("Off"), 0);
  states.off->SetRuntimeClass(VynEnumState::RuntimeClass());
  states.on = new VynEnumState(globalRoot, ACollectedStr("On"), 1);
  states.on->SetRuntimeClass(VynEnumState::RuntimeClass());
  return states;
}

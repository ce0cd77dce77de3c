/*
 * Lets a model raise its own messages. AfterCreate handles the trigger that is read while the
 * model is being built, ValidateValuesOfMoment handles the two later ones, and both end in Issue.
 * The chosen type travels as a state name, which Issue turns into a number by its position in
 * kStateNames. The same table drives the state lookup in the global root, so lookup and numbering
 * share one order.
 */
#include "VynScript/ScriptMessageObject.h"

#include <cstring>
#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ScriptTreeRoots.h"

VYN_IMPLEMENT_CLASS(VynEnumMessageType)
VYN_IMPLEMENT_CLASS(VynMessage)

namespace {

// The states in type order; the message type of each is its position + 2.
constexpr const char* kStateNames[] = {"MSG_Message", "MSG_Warning", "MSG_Error", "MSG_ErrorFatal"};
constexpr int32_t kFirstMessageType = 2;

constexpr int32_t kScalar[] = {-2};

}  // namespace

VynEnumMessageType::VynEnumMessageType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParent(owner, name, std::move(attributes), kScalar) {
  // During construction this call resolves to this class's own GetStates, even when the object
  // being built is of a derived class.
  SetStateTable(GetStates());
}

VynEnumMessageType::~VynEnumMessageType() = default;

// The array is shared by all objects on a thread and refilled by each call, so callers must not
// free it. Its extra slot keeps room for the closing null when all four states are found.
VynEnumState* const* VynEnumMessageType::GetStates() const {
  // Read from the global root each time: a list kept from an earlier root
  // would point at states that are gone.
  static thread_local VynEnumState* states[std::size(kStateNames) + 1] = {};
  VynFolder* root = GetGlobalRoot();
  size_t count = 0;
  for (const char* name : kStateNames) {
    // Without a root this is null, and the cast also gives null for a member of that name that is
    // no enumeration state. Either case ends the loop early.
    VynObject* found = root ? root->FindMemberByName(ACollectedStr(name)) : nullptr;
    auto* state = dynamic_cast<VynEnumState*>(found);
    if (!state) break;
    states[count++] = state;
  }
  // All four or none: a partial list would give wrong types to the rest.
  if (count != std::size(kStateNames)) count = 0;
  states[count] = nullptr;
  return states;
}

VynMessage::VynMessage(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParent(owner, name, std::move(attributes)) {
  using M = AMemberAttributes;
  triggerPreProcess_ = NewSwitchVarMember({this, "TriggerPreProcess", M::Optional, M::Const});
  triggerConst_ = NewSwitchVarMember({this, "TriggerConst", M::Optional, M::Const});
  triggerRuntime_ = NewSwitchVarMember({this, "TriggerRuntime", M::Optional, M::RuntimeVar});
  type_ = NewMember<VynEnumMessageType>({this, "Type", M::Optional, M::Const});
  message_ = NewStringVarMember({this, "Message", M::Optional, M::Const});
}

VynMessage::~VynMessage() = default;

void VynMessage::AfterCreate() {
  VynParent::AfterCreate();
  triggerPreProcess_->EvaluatePreprocVar();
  // The trigger is evaluated before it is read, and text and type are evaluated only when it is
  // on, so that Issue works with the declared values.
  if (!triggerPreProcess_->IsOn()) return;
  message_->EvaluatePreprocVar();
  type_->EvaluatePreprocVar();
  Issue();
}

bool VynMessage::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynParent::ValidateValuesOfMoment(moment);
  const VynSwitchVar* trigger = nullptr;
  if (moment == AMemberAttributes::Const)
    trigger = triggerConst_;
  else if (moment == AMemberAttributes::RuntimeVar)
    trigger = triggerRuntime_;
  else
    return result;
  if (trigger->IsOn()) Issue();
  return true;
}

void VynMessage::Issue() const {
  const char* text = message_->GetText();
  const ACollectedStr state = type_->GetStateName();
  for (size_t i = 0; i < std::size(kStateNames); ++i) {
    if (std::strcmp(state.CStr(), kStateNames[i]) != 0) continue;
    // "MSG_Error" is at position 2 and so becomes type 4. A name outside the table never gets
    // here, and nothing is reported.
    const int32_t type = kFirstMessageType + static_cast<int32_t>(i);
    VynErrorInObject_IncompleteCppCodedError(this, text ? text : "", type).Report();
    return;
  }
}

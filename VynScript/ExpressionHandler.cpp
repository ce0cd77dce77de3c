#include "VynScript/ExpressionHandler.h"

#include <unordered_set>

#include "VynScript/ObjectCast.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"

namespace {

bool IsRegistrable(const VynValue& value) { return value.GetExpression() || value.HasUpdateFunction(); }

// A linked reference stands for the folder it refers to.
VynFolder* FolderOf(VynObject* member) {
  VynObject* object = member->IsRefObject() ? member->GetReferenceTarget() : member;
  return ObjectCast<VynFolder>(object);
}

// Hands back the folders this handler made current, over the same walk as
// the attachment (members, references followed), so that the next attach
// registers them afresh. Folders current with another handler keep their
// mark; the whole reachable tree is walked because a folder in between may
// have been re-marked without its sub-folders.
void ForgetMarks(const AExpressionHandler* handler, VynFolder* owner) {
  std::unordered_set<VynFolder*> seen{owner};
  std::vector<VynFolder*> pending{owner};
  while (!pending.empty()) {
    VynFolder* folder = pending.back();
    pending.pop_back();
    if (folder->GetCurrentHandler() == handler) folder->SetCurrentHandler(nullptr);
    for (VynObject* member : folder->GetMembers()) {
      if (!member || AsVynValue(member)) continue;
      VynFolder* sub = FolderOf(member);
      if (sub && seen.insert(sub).second) pending.push_back(sub);
    }
  }
}

bool CallPreHook(VynFolder* folder, TEvaluationMoment moment) { return folder->OnEvaluationMoment(moment); }
bool CallPostHook(VynFolder* folder, TEvaluationMoment moment) { return folder->ValidateValuesOfMoment(moment); }

}  // namespace

void AttachExpressionHandler(AExpressionHandler* handler, VynFolder* folder) {
  if (folder->GetCurrentHandler() == handler) return;
  folder->SetCurrentHandler(handler);
  bool registered = false;
  // Attaching may add members (folders that build members on demand); only
  // those present at the start are visited.
  const size_t count = folder->GetMemberCount();
  for (size_t i = 0; i < count; ++i) {
    VynObject* member = folder->GetMembers()[i];
    if (!member) continue;
    if (VynValue* value = AsVynValue(member)) {
      const TEvaluationMoment moment = value->GetMemberAttributes().GetEvalMoment();
      if (moment <= handler->start_ || moment > handler->target_) continue;
      if (!IsRegistrable(*value))
        handler->plain_.push_back(value);
      else if (value->GetValidMoment() <= AMemberAttributes::Const)
        handler->early_.push_back(value);
      else
        handler->evaluated_.push_back(value);
      registered = true;
      continue;
    }
    if (VynFolder* sub = FolderOf(member)) AttachExpressionHandler(handler, sub);
  }
  if (!registered) return;
  handler->preHooks_.push_back(folder);
  handler->preCounters_.push_back(0);
  handler->postHooks_.push_back(folder);
  handler->postCounters_.push_back(0);
}

void AExpressionHandler::AttachToOwner() { AttachExpressionHandler(this, owner_); }

void AExpressionHandler::Clear() {
  if (owner_) ForgetMarks(this, owner_);
  evaluated_.clear();
  early_.clear();
  plain_.clear();
  preHooks_.clear();
  preCounters_.clear();
  postHooks_.clear();
  postCounters_.clear();
}

// A hook that reacted once stays for good; one that has never reacted is
// dropped when the update reaches the target, and the next hook moves into
// its place without being skipped.
void AExpressionHandler::CallHooks(std::vector<VynFolder*>& folders, std::vector<int32_t>& counters,
                                   TEvaluationMoment moment, bool atTarget, HookCall call) {
  size_t i = 0;
  while (i < folders.size()) {
    if (call(folders[i], moment)) {
      ++counters[i++];
    } else if (atTarget && counters[i] == 0) {
      folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(i));
      counters.erase(counters.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void AExpressionHandler::Update() {
  for (VynValue* value : evaluated_) {
    value->ClearEvaluated();
    value->BeginEvaluationMoment(target_);
  }
  const size_t count = evaluated_.size();
  for (TEvaluationMoment moment = NextMoment(start_); moment <= target_; moment = NextMoment(moment)) {
    const bool atTarget = moment == target_;
    CallHooks(preHooks_, preCounters_, moment, atTarget, &CallPreHook);
    // Each value is evaluated for the target, once per update, in the first
    // pass in which it is due.
    for (size_t i = 0; i < count; ++i) evaluated_[i]->Evaluate(target_, true);
    CallHooks(postHooks_, postCounters_, moment, atTarget, &CallPostHook);
  }
}

#include "VynScript/VynValue.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/DependencyCycle.h"
#include "VynScript/ExpressionMessages.h"
#include "VynScript/NameScope.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/ParserMessages.h"

VYN_IMPLEMENT_CLASS(VynValue)

VynValue::VynValue(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynRealObject(owner, name, std::move(attributes)) {
  MarkValue();
}

// Dependencies, the update source, extra inputs and the expression belong to
// others and stay untouched.
VynValue::~VynValue() = default;

VynValue::ARareParts::ARareParts() = default;
VynValue::ARareParts::~ARareParts() = default;

VynValue::ARareParts& VynValue::UpdRareParts() {
  if (!rare_) rare_ = std::make_unique<ARareParts>();
  return *rare_;
}

const std::vector<VynObject*>& VynValue::GetExtraInputs() const {
  static const std::vector<VynObject*> none;
  return rare_ ? rare_->extraInputs : none;
}

void VynValue::SetDeclarationScope(ANameScope* scope, ANameScopeElement* element, int32_t which) {
  if (scope && scope->HasFolderBody()) AError_FolderAssignmentIsNotExpected(scope->GetFolderBodyToken()).Raise();
  VynObject::SetDeclarationScope(scope, element, which);
}

void VynValue::Reset() {
  if (HasSnapshot() && GetData()) GetData()->CopyFrom(*rare_->snapshot);
  expression_ = nullptr;
  circularState_ = 0;
  dependencies_.clear();
  beingEvaluated_ = false;
  evaluated_ = 0;
  VynObject::Reset();
}

int32_t VynValue::HasSymbolicDependency() const {
  return expression_ && !dependencies_.empty() && validMoment_ > AMemberAttributes::ConfigVar && !IsModified();
}

int32_t VynValue::CanSetValue() const {
  if (GetMemberAttributes().GetInitialisation() == AMemberAttributes::Denied) return 0;
  const bool loadTime = GetMemberAttributes().GetEvalMoment() <= AMemberAttributes::ConfigVar &&
                        latestInputMoment_ <= AMemberAttributes::ConfigVar;
  return !loadTime;
}

const AToken* VynValue::GetExpressionToken() const {
  if (expression_) return expression_->GetToken();
  return HasUpdateFunction() ? GetDefinitionToken() : nullptr;
}

// ---- Moments ----

TEvaluationMoment VynValue::GetValidEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) {
  if (validMoment_ != AMemberAttributes::NotDefined) return validMoment_;
  TEvaluationMoment valid;
  if (!expression_) {
    valid = GetMemberAttributes().GetEvalMoment();
    reason = {this, AEvalReason::kOwnValue};
  } else {
    valid = expression_->GetEvaluationMoment(reason, moment);
  }
  for (VynValue* dependency : dependencies_) {
    AEvalReason dependencyReason;
    const TEvaluationMoment candidate = dependency->GetValidEvaluationMoment(dependencyReason, moment);
    if (candidate > valid) {
      valid = candidate;
      reason = dependencyReason.kind != AEvalReason::kNone ? dependencyReason
                                                           : AEvalReason{dependency, AEvalReason::kReferencedObject};
    }
    valid = std::max(valid, dependency->latestInputMoment_);
  }
  latestInputMoment_ = valid;
  for (const VynObject* input : GetExtraInputs())
    latestInputMoment_ = std::max(latestInputMoment_, input->GetMemberAttributes().GetEvalMoment());
  validMoment_ = valid;
  return valid;
}

namespace {

// Set while UpdateValidEvaluationMoment settles the values a value depends on.
thread_local bool t_settlingInputs = false;

// Sets a flag for a scope, however the scope is left.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

// What one walk needs besides the values: its stack and the set of values
// reached. Both are kept from walk to walk (a design study evaluates its
// values once per design), so a walk allocates only when it reaches more
// values than any walk before it at its nesting level.
struct WalkFrame {
  VynValue* value;
  size_t next;
};

class WalkScratch {
 public:
  std::vector<WalkFrame> stack;

  // Adds value to the set; false when it was there already.
  bool Insert(const VynValue* value) {
    if (2 * (slots_.size() + 1) > table_.size()) Grow();
    size_t slot = Find(table_, value);
    if (table_[slot] == value) return false;
    table_[slot] = value;
    slots_.push_back(slot);
    return true;
  }

  void Clear() {
    for (size_t slot : slots_) table_[slot] = nullptr;
    slots_.clear();
    stack.clear();
  }

 private:
  // Open addressing with linear probing; the table is a power of two long.
  static size_t Find(const std::vector<const VynValue*>& table, const VynValue* value) {
    const size_t mask = table.size() - 1;
    size_t slot = (reinterpret_cast<uintptr_t>(value) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (table[slot] != nullptr && table[slot] != value) slot = (slot + 1) & mask;
    return slot;
  }

  void Grow() {
    std::vector<const VynValue*> table(std::max<size_t>(64, 2 * table_.size()), nullptr);
    for (size_t& slot : slots_) {
      const size_t moved = Find(table, table_[slot]);
      table[moved] = table_[slot];
      slot = moved;
    }
    table_.swap(table);
  }

  std::vector<const VynValue*> table_;
  std::vector<size_t> slots_;
};

// Lends the scratch of the current nesting level (a walk's finish may start
// another walk) and returns it cleared.
class WalkScratchLease {
 public:
  WalkScratchLease() {
    if (t_depth == t_pool.size()) t_pool.push_back(std::make_unique<WalkScratch>());
    scratch_ = t_pool[t_depth++].get();
  }
  ~WalkScratchLease() {
    scratch_->Clear();
    --t_depth;
  }
  WalkScratchLease(const WalkScratchLease&) = delete;
  WalkScratchLease& operator=(const WalkScratchLease&) = delete;
  WalkScratch& operator*() const { return *scratch_; }

 private:
  static thread_local std::vector<std::unique_ptr<WalkScratch>> t_pool;
  static thread_local size_t t_depth;
  WalkScratch* scratch_;
};

thread_local std::vector<std::unique_ptr<WalkScratch>> WalkScratchLease::t_pool;
thread_local size_t WalkScratchLease::t_depth = 0;

// Reaches the values start depends on, inputs before their readers, on a
// stack of its own: a chain of values each reading the next is as long as
// the model, far deeper than the thread's stack allows. Each value wanted is
// reached once; descend tells whether its own inputs are walked first, and
// finish runs on it when they are done (never on start itself).
template <class Inputs, class Wanted, class Descend, class Finish>
void WalkInputsFirst(VynValue* start, Inputs inputs, Wanted wanted, Descend descend, Finish finish) {
  const WalkScratchLease lease;
  WalkScratch& scratch = *lease;
  std::vector<WalkFrame>& stack = scratch.stack;
  scratch.Insert(start);
  stack.push_back({start, 0});
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    const auto& list = inputs(top.value);
    if (top.next == list.size()) {
      VynValue* done = top.value;
      stack.pop_back();
      if (done != start) finish(done);
      continue;
    }
    VynValue* dependency = list[top.next++];
    if (!wanted(dependency) || !scratch.Insert(dependency)) continue;
    if (descend(dependency))
      stack.push_back({dependency, 0});
    else
      finish(dependency);
  }
}

}  // namespace

// The moment of a value asks the values it reads first, through their
// expressions. A chain of values each reading the next would make that as
// deep as the chain is long, so the values it depends on are settled here
// beforehand, inputs before their readers: asking them again then stops at
// their stored moment.
void VynValue::SettleInputMoments() {
  if (t_settlingInputs || validMoment_ != AMemberAttributes::NotDefined || dependencies_.empty()) return;
  const ScopedFlag settling(t_settlingInputs);
  WalkInputsFirst(
      this, [](VynValue * value) -> const auto& { return value->dependencies_; },
      [](const VynValue* value) { return value->validMoment_ == AMemberAttributes::NotDefined; },
      [](const VynValue*) { return true; }, [](VynValue* value) { value->UpdateValidEvaluationMoment(); });
}

void VynValue::UpdateValidEvaluationMoment() {
  SettleInputMoments();
  AMemberAttributes& attributes = GetMemberAttributes();
  AEvalReason reason;
  TEvaluationMoment valid = GetValidEvaluationMoment(reason, attributes.GetEvalMoment());
  // The moment is computed once; when a walk through the dependencies of
  // another value computed it first, the answer above carries no reason.
  // A value declared earlier than that moment needs the reason to report it.
  if (reason.kind == AEvalReason::kNone && valid > attributes.GetEvalMoment() &&
      attributes.GetEvalMoment() != AMemberAttributes::NotDefinedDemand) {
    validMoment_ = AMemberAttributes::NotDefined;
    valid = GetValidEvaluationMoment(reason, attributes.GetEvalMoment());
  }
  if (attributes.GetEvalMoment() == AMemberAttributes::NotDefinedDemand) {
    TEvaluationMoment moment = valid;
    for (const VynValue* dependency : dependencies_) moment = std::max(moment, dependency->latestInputMoment_);
    attributes.SetEvalMoment(moment);
  }
  if (expression_) {
    const TEvaluationMoment required = expression_->GetFunctionMoment();
    if (required > attributes.GetEvalMoment()) attributes.SetEvalMoment(required);
  }
  const TEvaluationMoment declared = attributes.GetEvalMoment();
  if (valid > declared && reason.kind >= AEvalReason::kOwnValue && reason.kind <= AEvalReason::kReferencedObject)
    AError_ArgumentNotEvaluatedYet(GetAssignmentOrDefinitionToken(), declared, reason.object, valid).Raise();
}

// ---- Linking, dependencies and cycles ----

void VynValue::DoLoad_LinkIds(bool flag) {
  expression_ = ANameScope::GetAssignedExpression(GetDeclarationScope());
  if (expression_) expression_->LinkIds(flag);
}

void VynValue::DoLoad_LookUpDependencies() {
  circularState_ = 0;
  if (expression_) expression_->LookUpDependencies(this);
}

int32_t VynValue::AddDependency(VynValue* value) {
  const auto found = std::find(dependencies_.begin(), dependencies_.end(), value);
  if (found != dependencies_.end()) return static_cast<int32_t>(found - dependencies_.begin());
  dependencies_.push_back(value);
  return static_cast<int32_t>(dependencies_.size() - 1);
}

int32_t VynValue::AddDependencyAndUpdateSource(VynValue* value) {
  if (value && value->HasUpdateFunction()) updateSource_ = value;
  return AddDependency(value);
}

void VynValue::AddExtraInput(VynObject* object) {
  if (std::find(dependencies_.begin(), dependencies_.end(), object) == dependencies_.end())
    UpdRareParts().extraInputs.push_back(object);
}

bool VynValue::EnterCircularCheck() {
  switch (circularState_) {
    case 2:
      return false;
    case 1:
      AError_CircularDependency(this).Raise();
    case 0:
      circularState_ = 1;
      return true;
    default:
      // Dependencies never looked up: walked, but not marked as visiting.
      circularState_ = 0;
      return true;
  }
}

// Depth first with a stack of its own: a chain of values each reading the
// next is as deep as it is long.
void VynValue::CheckCircularDependencies() {
  struct Frame {
    VynValue* value;
    size_t next;
  };
  if (!EnterCircularCheck()) return;
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.value->dependencies_.size()) {
      top.value->circularState_ = 2;
      stack.pop_back();
      continue;
    }
    VynValue* dependency = top.value->dependencies_[top.next++];
    if (dependency->EnterCircularCheck()) stack.push_back({dependency, 0});
  }
}

// ---- The circular-reference walk ----
//
// Each walk gives its values white/grey/black marks, stamped with the walk's
// epoch so that a new walk needs no clearing pass. Grey is "on the current
// chain"; black is "walked to the end without meeting the chain", and since
// the expressions do not change during a walk, a black value cannot lead back
// to the chain later either: it is not walked again. So a lattice of shared
// inputs costs one visit per value instead of one per path.

namespace {

struct CircularWalkState {
  uint64_t epoch = 0;      // epoch of the walk in progress
  int32_t openWalks = 0;   // ACircularWalk scopes alive
  int32_t valueDepth = 0;  // nested CheckCircularExpression calls
  size_t outerChain = 0;   // chain entries the top-level caller passed in
};

std::atomic<uint64_t> g_nextWalkEpoch{1};
thread_local CircularWalkState t_walk;

uint64_t NewWalkEpoch() { return g_nextWalkEpoch.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

ACircularWalk::ACircularWalk() {
  if (t_walk.openWalks++ == 0 && t_walk.valueDepth == 0) t_walk.epoch = NewWalkEpoch();
}

ACircularWalk::~ACircularWalk() { --t_walk.openWalks; }

void VynValue::CheckCircularExpression(std::vector<VynValue*>& chain, bool counting, bool passThrough) {
  if (counting && ++referenceWalkCount_ > 1) return;
  const bool topLevel = t_walk.valueDepth == 0;
  if (topLevel) {
    // Values the caller put on the chain are on the path without marks of
    // ours; a caller's own chain also gets a walk of its own, since marks
    // left under another chain say nothing about this one.
    t_walk.outerChain = chain.size();
    if (t_walk.openWalks == 0 || !chain.empty()) t_walk.epoch = NewWalkEpoch();
  }
  const bool marked = walkEpoch_ == t_walk.epoch;
  const bool onChain = (marked && walkMark_ == kWalkGrey) ||
                       std::find(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(t_walk.outerChain), this) !=
                           chain.begin() + static_cast<std::ptrdiff_t>(t_walk.outerChain);
  if (onChain) {
    // Already being walked further up: walking it again would never end.
    AError_CircularDependency(this).Raise();
  }
  // A counting walk still lets the head collect what it reads.
  if (!expression_ || (marked && walkMark_ == kWalkBlack && !counting)) return;
  walkEpoch_ = t_walk.epoch;
  walkMark_ = kWalkGrey;
  chain.push_back(this);
  ++t_walk.valueDepth;
  try {
    expression_->CircularReferenceCheck(chain, counting, passThrough);
  } catch (...) {
    --t_walk.valueDepth;
    walkMark_ = kWalkWhite;
    throw;
  }
  --t_walk.valueDepth;
  chain.pop_back();
  walkMark_ = kWalkBlack;
}

namespace {

// The dependency lists the values themselves hold.
class OwnDependencies : public AValueDependencies {
 public:
  std::span<const VynValue* const> GetDependencies(const VynValue& value) const override {
    const std::span<VynValue* const> dependencies = value.GetDependencies();
    return {dependencies.data(), dependencies.size()};
  }
};

}  // namespace

bool VynValue::FindDependencyCycle(std::vector<const VynValue*>& path) const {
  return ::FindDependencyCycle(*this, OwnDependencies(), path);
}

// ---- Evaluation ----

void VynValue::ValidateObject() {
  if (rare_ && rare_->checkCallback) rare_->checkCallback->Call();
}

void VynValue::BeginEvaluationMoment(TEvaluationMoment) { beingEvaluated_ = false; }

namespace {

// Set while Evaluate brings the inputs of a value up to date.
thread_local bool t_evaluatingInputs = false;

}  // namespace

bool VynValue::WalksInputsOnEvaluation(TEvaluationMoment moment) const {
  return !evaluated_ && !GetKeptCopy() && validMoment_ <= moment && !dependencies_.empty();
}

// A value evaluated once evaluates the values it reads first, and they
// theirs: as deep as the longest chain of values. So the inputs not yet
// evaluated are evaluated here beforehand, inputs before their readers, each
// of them then finding its own inputs done.
void VynValue::EvaluateInputsFirst(TEvaluationMoment moment) {
  if (t_evaluatingInputs || !WalksInputsOnEvaluation(moment)) return;
  const ScopedFlag evaluating(t_evaluatingInputs);
  WalkInputsFirst(
      this, [](VynValue * value) -> const auto& { return value->dependencies_; }, [](const VynValue*) { return true; },
      [moment](const VynValue* value) { return value->WalksInputsOnEvaluation(moment); },
      [moment](VynValue* value) { value->Evaluate(moment, true); });
}

void VynValue::Evaluate(TEvaluationMoment moment, bool once) {
  if (once) EvaluateInputsFirst(moment);
  if (beingEvaluated_) AError_CircularDependency(this).Raise();
  beingEvaluated_ = true;
  if ((!once || !evaluated_) && !GetKeptCopy()) {
    const bool early = validMoment_ > moment;
    if (!early)
      for (VynValue* dependency : dependencies_) dependency->Evaluate(moment, once);
    if (expression_) {
      if (!early) {
        expression_->Evaluate(moment, once, false);
        evaluated_ = 1;
      } else if (!once) {
        expression_->Evaluate(moment, false, false);
      }
    } else if (HasUpdateFunction()) {
      if (!early) {
        rare_->updateFunction->Call();
        evaluated_ = 1;
      }
    } else if (!early) {
      evaluated_ = 1;
    }
  }
  beingEvaluated_ = false;
}

int32_t VynValue::SetElementFromText(const char*, int32_t, int32_t) { return 0; }

// ---- Output links and copies ----

VynObject* VynValue::FindOutputLink(VynObject* outputFolder) const {
  if (!rare_) return nullptr;
  const auto found = rare_->outputLinks.find(outputFolder);
  return found == rare_->outputLinks.end() ? nullptr : found->second;
}

std::unique_ptr<AData> VynValue::CloneData() const {
  const AData* data = GetData();
  if (!data) return nullptr;
  std::unique_ptr<AData> clone = data->CreateEmpty();
  clone->CopyFrom(*data);
  return clone;
}

void VynValue::TakeSnapshot() { UpdRareParts().snapshot = CloneData(); }

void VynValue::RestoreKeptCopy() {
  if (!GetKeptCopy()) return;
  if (AData* data = GetData()) data->CopyFrom(*rare_->keptCopy);
  rare_->keptCopy.reset();
}

bool VynValue::IsEqual(const VynValue& other) const {
  const AData* mine = GetData();
  const AData* theirs = other.GetData();
  return mine && theirs && mine->IsEqual(*theirs);
}

void VynValue::AppendElementPosition(std::string& out, int32_t index) const {
  if (const AData* data = GetData()) out += ADataPosition(*data, index).GetText(index);
}

VynValue* AsVynValue(VynObject* object) {
  return object && object->IsKindOf(VynValue::RuntimeClass()) ? static_cast<VynValue*>(object) : nullptr;
}

const VynValue* AsVynValue(const VynObject* object) { return AsVynValue(const_cast<VynObject*>(object)); }

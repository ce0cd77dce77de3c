#include "VynScript/ConfigFolder.h"

#include <ostream>
#include <unordered_set>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/NameOf.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "base/TextPieces.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynConfigFolder)

namespace {

/// The application-wide state of the configuration folders (main thread).
struct AConfigTables {
  std::vector<VynConfigFolder*> table;
  std::vector<VynConfigFolder*> ordered;
  // The moment each walk last dispatched at; NotDefined when clear. Keeping
  // the moment means a walk of the next moment never meets a stale flag.
  TEvaluationMoment beginDone = AMemberAttributes::NotDefined;
  TEvaluationMoment stepDone = AMemberAttributes::NotDefined;
  TEvaluationMoment endDone = AMemberAttributes::NotDefined;
};

AConfigTables& Tables() {
  static AConfigTables tables;
  return tables;
}

VynIntVar* NewCounter(VynFolder* owner, const char* name, TEvaluationMoment moment) {
  VynIntVar* counter = NewIntVarMember({owner, name, AMemberAttributes::Denied, moment, AMemberAttributes::System});
  counter->GetData()->SetInt(0, 0);
  return counter;
}

void CountUp(VynIntVar* counter) {
  int32_t count = 0;
  counter->GetData()->GetInt(count, 0);
  counter->GetData()->SetInt(count + 1, 0);
}

/// Walks the member folders of folder with the free walk of the moment.
template <class Walk>
void WalkMemberFolders(VynFolder& folder, const Walk& walk) {
  for (size_t i = 0; i < folder.GetMemberCount(); ++i)
    if (auto* inner = ObjectCast<VynFolder>(folder.GetMembers()[i])) walk(*inner);
}

}  // namespace

VynConfigFolder::VynConfigFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)),
      updConfig_(NewCounter(this, "UpdConfig", AMemberAttributes::Const)),
      updDesign_(NewCounter(this, "UpdDesign", AMemberAttributes::DesignVar)),
      updOutput_(NewCounter(this, "UpdOutput", AMemberAttributes::OutputVar)) {
  updConfig_->SetUpdateFunction(this, &VynConfigFolder::UpdateConfig);
  updDesign_->SetUpdateFunction(this, &VynConfigFolder::UpdateDesign);
  updOutput_->SetUpdateFunction(this, &VynConfigFolder::UpdateOutput);
  AConfigTables& tables = Tables();
  tableIndex_ = tables.table.size();
  tables.table.push_back(this);
}

VynConfigFolder::~VynConfigFolder() {
  AConfigTables& tables = Tables();
  // The table may have been emptied and refilled since this folder entered it.
  if (tableIndex_ < tables.table.size() && tables.table[tableIndex_] == this) tables.table[tableIndex_] = nullptr;
  // A destroyed folder must not stay reachable through the ordered array.
  std::erase(tables.ordered, this);
}

void VynConfigFolder::UpdateConfig() { CountUp(updConfig_); }
void VynConfigFolder::UpdateDesign() { CountUp(updDesign_); }
void VynConfigFolder::UpdateOutput() { CountUp(updOutput_); }

void VynConfigFolder::Configure(VynConfigFolder* folder) {
  if (folder->state_ == 1) return;
  if (folder->state_ == -1) {
    VynErrorInObject_IncompleteCppCodedError(folder, "Circular dependency in configuration.", 5).Raise();
  }
  folder->GetAcceptedOwners().Validate();
  folder->GetExpectedMembers().Validate();
  folder->state_ = -1;
  folder->AfterLoad();
  folder->state_ = 1;
  folder->ValidateObject();
}

void VynConfigFolder::ConfigureAll(VynFolder* modelRoot) {
  const VynRuntimeClass* record = RuntimeClass();
  for (size_t i = 0; i < modelRoot->GetMemberCount(); ++i) {
    VynObject* member = modelRoot->GetMembers()[i];
    if (member->IsKindOf(record)) Configure(static_cast<VynConfigFolder*>(member));
  }
  for (size_t i = 0; i < modelRoot->GetMemberCount(); ++i) {
    VynObject* member = modelRoot->GetMembers()[i];
    if (!member->IsFolder()) continue;
    for (VynObject* found : CollectObjectsOfClass(static_cast<VynFolder*>(member), record))
      Configure(static_cast<VynConfigFolder*>(found));
  }
}

void VynConfigFolder::ClearTables() {
  Tables().table.clear();
  Tables().ordered.clear();
}

void ClearConfigurationTable() { VynConfigFolder::ClearTables(); }
const std::vector<VynConfigFolder*>& GetConfigurationTable() { return Tables().table; }
const std::vector<VynConfigFolder*>& GetOrderedConfigurations() { return Tables().ordered; }

namespace {

void Place(VynConfigFolder* folder, std::vector<VynConfigFolder*>& ordered,
           std::unordered_set<const VynConfigFolder*>& placed) {
  if (!placed.insert(folder).second) return;
  for (VynConfigFolder* dependency : folder->GetConfigDependencies()) Place(dependency, ordered, placed);
  ordered.push_back(folder);
}

}  // namespace

void DoLoad_SetupDependencyArray() {
  AConfigTables& tables = Tables();
  if (tables.table.size() == tables.ordered.size()) return;
  tables.ordered.clear();
  std::unordered_set<const VynConfigFolder*> placed;
  for (VynConfigFolder* folder : tables.table) {
    if (folder == nullptr) continue;
    folder->visitMarker_ = nullptr;
    Place(folder, tables.ordered, placed);
  }
  for (VynConfigFolder* folder : tables.ordered) folder->visitMarker_ = &tables.ordered;
}

std::vector<VynObject*> CollectObjectsOfClass(VynFolder* root, const VynRuntimeClass* record) {
  std::vector<VynObject*> result;
  std::unordered_set<const VynObject*> entered{root};
  std::unordered_set<const VynObject*> collected;
  std::vector<VynObject*> stack;
  auto push = [&stack](const VynFolder* folder) {
    const auto& members = folder->GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) stack.push_back(*it);
  };
  push(root);
  while (!stack.empty()) {
    VynObject* object = stack.back();
    stack.pop_back();
    if (object->IsRefObject()) object = object->GetReferenceTarget();
    if (object == nullptr) continue;
    if (object->IsKindOf(record) && collected.insert(object).second) result.push_back(object);
    if (object->IsFolder() && entered.insert(object).second) push(static_cast<VynFolder*>(object));
  }
  return result;
}

// ---- Evaluation-moment walks ----

void VynConfigFolder::ClearMomentFlags() {
  AConfigTables& tables = Tables();
  tables.beginDone = tables.stepDone = tables.endDone = AMemberAttributes::NotDefined;
}

void VynConfigFolder::PrepareBeginEvaluation() {
  ClearMomentFlags();
  VynFolder::PrepareBeginEvaluation();
}

void VynConfigFolder::BeginEvaluateExpressions(TEvaluationMoment moment) {
  AConfigTables& tables = Tables();
  if (tables.beginDone == moment) return;
  if (moment >= AMemberAttributes::ConfigVar) {
    for (VynConfigFolder* folder : tables.ordered) folder->OnEvaluationMomentStart(moment);
    tables.beginDone = moment;
  }
  OnEvaluationMomentStart(moment);
  WalkMemberFolders(*this, [moment](VynFolder& inner) { ::BeginEvaluateExpressions(inner, moment); });
}

void VynConfigFolder::StepEvaluateExpressions(TEvaluationMoment moment) {
  AConfigTables& tables = Tables();
  if (tables.stepDone == moment) return;
  if (moment >= AMemberAttributes::ConfigVar) {
    for (VynConfigFolder* folder : tables.ordered) folder->OnEvaluationMoment(moment);
    tables.stepDone = moment;
  } else {
    OnEvaluationMoment(moment);
  }
  WalkMemberFolders(*this, [moment](VynFolder& inner) { ::StepEvaluateExpressions(inner, moment); });
}

void VynConfigFolder::EndEvaluateExpressions(TEvaluationMoment moment) {
  AConfigTables& tables = Tables();
  if (tables.endDone == moment) return;
  if (moment >= AMemberAttributes::ConfigVar) {
    for (VynConfigFolder* folder : tables.ordered) folder->ValidateValuesOfMoment(moment);
    tables.endDone = moment;
  }
  ValidateValuesOfMoment(moment);
  WalkMemberFolders(*this, [moment](VynFolder& inner) { ::EndEvaluateExpressions(inner, moment); });
}

// Written in the description's text mode: the names are links where the
// mode has them, and the HTML forms keep one dependency a line.
void VynConfigFolder::WriteSystemDescription(std::ostream& os) const {
  if (dependencies_.empty()) return;
  ATex::TextObjectArray text;
  text.AddText("Configuration dependencies:").Add(ATex::TagLineBreak);
  for (const VynConfigFolder* dependency : dependencies_)
    text.Add(ATex::TagIndent).Add(ATex::CompleteNameOf(dependency)).Add(ATex::TagLineBreak);
  text.Add(ATex::TagLineBreak);
  text.Write(os, ATex::GetTextMode(), 0);
}

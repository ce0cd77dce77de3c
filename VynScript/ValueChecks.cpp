// The initialisation check of values against the assignments the model text
// makes to them.
#include <vector>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/NameScope.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"

namespace {

enum class InitCheck { None, DefineDemand, DefaultNotAllowed, InitDenied, SetToObligatory };

constexpr int kRows = 4;
constexpr int kColumns = 7;
constexpr int kOwnAssignmentRow = 3;

constexpr InitCheck kInitChecks[kRows][kColumns] = {
#define X(row, c0, c1, c2, c3, c4, c5, c6) \
  {InitCheck::c0, InitCheck::c1, InitCheck::c2, InitCheck::c3, InitCheck::c4, InitCheck::c5, InitCheck::c6},
#include "VynScript/ValueInitChecks.def"
#undef X
};

// The owner's declaration assigns the whole folder from elsewhere (its
// assignment element has content, none of its elements is marked obligatory)
// and that assignment does not cover this value's declaration.
bool OwnerAssignsPastValue(const VynObject& value) {
  const VynFolder* owner = value.GetOwner();
  const ANameScope* ownerScope = owner ? owner->GetDeclarationScope() : nullptr;
  if (!ownerScope || ownerScope->HasObligatoryElement()) return false;
  const ANameScopeElement* assignment = ownerScope->GetAssignmentElement();
  return assignment && assignment->HasAssignedContent() && !assignment->Covers(value.GetDeclarationScope());
}

// A member whose content class code supplied (kind 4: imported data or
// computed while loading) has no record and is checked as a member that the
// model left alone: there is no text in the model to blame.
int FindColumn(const ANameScopeElement* record) {
  if (!record) return 0;
  int column = 1;
  if (record->GetAssignedExpression())
    column = 2;
  else if (record->IsDefaultAssignment())
    column = 3;
  return record->IsObligatory() ? column + 3 : column;
}

void ReportInitCheck(InitCheck check, const VynValue& value, const ANameScopeElement* record) {
  // The check never asks a missing record for its tokens; a null token
  // leaves its place in the message empty.
  const AToken* recordToken = record ? record->GetToken() : nullptr;
  const AToken* contentToken = record ? record->GetContentToken() : nullptr;
  switch (check) {
    case InitCheck::None:
      return;
    case InitCheck::DefineDemand:
      AErrorInObject_DefineDemandUnsatisfied(&value).Raise();
    case InitCheck::DefaultNotAllowed:
      AError_DefaultIsNotAllovedForObligatoryInit(contentToken, recordToken).Raise();
    case InitCheck::InitDenied:
      AError_InitDenied(recordToken).Raise();
    case InitCheck::SetToObligatory:
      AError_SetToObligatoryAndNotInitialized(contentToken, recordToken).Raise();
  }
}

}  // namespace

bool VynValue::CheckOwnInitialisation() {
  const ANameScope* scope = GetDeclarationScope();
  int row = GetMemberAttributes().GetInitialisation();
  // Only a value that its own declaration constructs takes the row of its
  // assignment; a member that class code made keeps its rule, so that text
  // assigning a Denied member is refused.
  if (ANameScope::GetAssignmentElement(scope) && scope->GetInitialiserElement()) row = kOwnAssignmentRow;
  if (OwnerAssignsPastValue(*this)) {
    if (row == AMemberAttributes::Obligatory) AErrorInObject_DefineDemandUnsatisfied(this).Raise();
    if (row == AMemberAttributes::Optional) row = AMemberAttributes::Denied;
  }
  const ANameScopeElement* record = scope ? scope->GetAssignmentRecord() : nullptr;
  if (row >= 0 && row < kRows) ReportInitCheck(kInitChecks[row][FindColumn(record)], *this, record);

  if (initialisationDone_) return false;
  initialisationDone_ = 1;
  return expression_ != nullptr;
}

// Each value, then the values it reads, depth first; a stack of its own
// keeps a long chain of values off the call stack.
void VynValue::CheckInitialisation() {
  struct Frame {
    VynValue* value;
    size_t next;
  };
  if (!CheckOwnInitialisation()) return;
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.value->dependencies_.size()) {
      stack.pop_back();
      continue;
    }
    VynValue* dependency = top.value->dependencies_[top.next++];
    if (dependency->CheckOwnInitialisation()) stack.push_back({dependency, 0});
  }
}

ANameScope* VynValue::FindPreprocScope() const {
  if (ANameScope* own = GetDeclarationScope()) return own;
  // The names from the value up to the first owner declared in the model,
  // innermost first; then down from that owner's scope, outermost first.
  std::vector<const VynObject*> path{this};
  const VynFolder* declared = GetOwner();
  while (declared && !declared->GetDeclarationScope()) {
    path.push_back(declared);
    declared = declared->GetOwner();
  }
  if (!declared) return nullptr;
  ANameScope* scope = declared->GetDeclarationScope();
  for (auto it = path.rbegin(); it != path.rend() && scope; ++it) scope = scope->FindSubScope((*it)->GetName());
  return scope;
}

void VynValue::EvaluatePreprocVar() {
  GetMemberAttributes().SetEvalMoment(AMemberAttributes::PreprocVar);
  validMoment_ = AMemberAttributes::PreprocVar;
  latestInputMoment_ = AMemberAttributes::PreprocVar;
  ANameScope* scope = FindPreprocScope();
  if (!scope) {
    if (GetMemberAttributes().GetInitialisation() == AMemberAttributes::Obligatory)
      AErrorInObject_DefineDemandUnsatisfied(this).Raise();
    return;
  }
  AExpression3Gen* expression = scope->AssignedExpression();
  const ANameScopeElement* assignment = scope->GetAssignmentElement();
  if (GetMemberAttributes().GetInitialisation() == AMemberAttributes::Denied && (expression || assignment)) {
    const AToken* token = expression ? expression->GetToken() : assignment->GetToken();
    AError_InitDenied(token).Raise();
  }
  scope->BindObject(this);
  if (expression)
    expression->EvaluatePreprocessor();
  else if (assignment)
    AError_ExpressionErrorForPreProcVar(assignment->GetToken()).Report();
}

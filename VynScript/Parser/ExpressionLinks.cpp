// The nodes that reach objects: identifiers, function calls and assignments.

#include <algorithm>
#include <ostream>
#include <string>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ExpressionFunctionLink.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynValue.h"

// The cast goes sideways from the object base to the interface, which only dynamic_cast can do
// between unrelated bases. A null object gives null.
AFunctionInterface* AsFunction(VynObject* object) { return dynamic_cast<AFunctionInterface*>(object); }

namespace {

// Constructors call this in their initializer lists, so a node made without a reference gets a
// null token instead of a crash.
const AToken* TokenOf(const AExpressionScope* scope) { return scope ? scope->GetToken() : nullptr; }

// The names of the scope chain from the outermost, joined by "."; an
// outermost scope without a name adds nothing.
void AppendScopePath(std::ostream& os, const AExpressionScope* scope) {
  // The chain runs from the innermost scope outwards, so the names are collected first and written
  // in reverse.
  std::vector<const char*> names;
  for (; scope; scope = scope->GetParentScope()) names.push_back(scope->GetName());
  bool first = true;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // Nameless scopes are skipped anywhere in the chain. Because first changes only once a name is
    // written, the names "", "Main", "a" give "Main.a" without a leading dot.
    if (!*it || !**it) continue;
    if (!first) os << '.';
    os << *it;
    first = false;
  }
}

}  // namespace

// ---- Identifier ----

AExpressionIdRef3Gen::AExpressionIdRef3Gen(AExpressionPool* pool, const AExpressionScope* scope,
                                           const AExpressionScope* reference)
    : AExpressionAssign3Gen(pool, scope, TokenOf(reference)), reference_(reference) {}

void AExpressionIdRef3Gen::Print(std::ostream& os) const {
  if (linked_) {
    os << GetCompleteName(linked_);
    return;
  }
  os << "NoLinkedObject( ";
  AppendScopePath(os, reference_);
  os << " ) ";
}

TEvaluationMoment AExpressionIdRef3Gen::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment) {
  // kMomentNotComputed is the highest number of the moment table, so one unlinked name outranks
  // the linked arguments of an enclosing call.
  if (!linked_) {
    reason = {nullptr, AEvalReason::kReferencedObject};
    return kMomentNotComputed;
  }
  // The attribute read below is a stored moment, so it is brought up to date first.
  linked_->UpdateValidEvaluationMoment();
  reason = {linked_, AEvalReason::kReferencedObject};
  return linked_->GetMemberAttributes().GetEvalMoment();
}

// At parse time the first mention of the name that assigns an expression
// gives the data; else a value bound to the name already.
void AExpressionIdRef3Gen::EvaluatePreprocessor() {
  // Without a reference the count is 0 and the value below is null, so control falls through to
  // the error at the end.
  const int32_t count = reference_ ? reference_->GetMentionCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const AExpressionScope* mention = reference_->GetMention(i);
    AExpression3Gen* assigned = mention ? mention->GetAssignedExpression() : nullptr;
    if (!assigned) continue;
    // The assigned expression must be evaluated before its result is taken. The result is linked,
    // not copied: this node shows the same data and does not delete it.
    assigned->EvaluatePreprocessor();
    SetLinkedResult(assigned->GetResult());
    return;
  }
  if (VynValue* value = reference_ ? AsVynValue(reference_->GetRecordObject()) : nullptr) {
    SetLinkedResult(value->GetData());
    return;
  }
  AError_UnresolvedPreprocessorEvaluationObject(GetToken()).Raise();
}

void AExpressionIdRef3Gen::Evaluate(TEvaluationMoment moment, bool once, bool) {
  // The data pointer was set when the name was linked, so evaluating the value is enough for
  // GetResult to show the new content. An unlinked name is passed over silently.
  if (linked_) linked_->Evaluate(moment, once);
}

void AExpressionIdRef3Gen::LinkIds(bool tolerant) {
  VynObject* object = reference_ ? reference_->GetRecordObject() : nullptr;
  if (!object) {
    // Tolerance covers only a name without an object. An object that is not a value raises an
    // error in either mode, and linked_ changes only after both tests have passed.
    if (tolerant) return;
    AError_UnresolvedObject(GetToken()).Raise();
  }
  VynValue* value = AsVynValue(object);
  if (!value) AError_FolderUsedAsExpressionArgument(GetToken()).Raise();
  linked_ = value;
  SetLinkedResult(value->GetData());
}

void AExpressionIdRef3Gen::LookUpDependencies(VynValue* value) {
  if (linked_ && value) value->AddDependency(linked_);
}

void AExpressionIdRef3Gen::CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) {
  if (!linked_) return;  // nothing to walk into, whether skipped or not
  (void)skipUnlinked;
  // Only values read directly by the head's expression are counted; the walk continues with
  // counting off. For a = b + 1 with a at the end of the chain, b becomes a dependency of a, but
  // what b reads is not counted here.
  if (counting && !chain.empty()) chain.back()->AddDependency(linked_);
  linked_->CheckCircularExpression(chain, false, skipUnlinked);
}

// ---- Function call ----

AExpressionFunction::AExpressionFunction(AExpressionPool* pool, const AExpressionScope* scope,
                                         const AExpressionScope* reference)
    : AExpression3Gen(pool, scope, TokenOf(reference)), reference_(reference) {}

void AExpressionFunction::Print(std::ostream& os) const {
  if (function_)
    os << GetCompleteName(function_->GetFunctionObject());
  else
    os << (GetToken() ? GetToken()->CStr() : "");
  os << "( ";
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) os << ", ";
    arguments_[i]->Print(os);
  }
  os << ") ";
}

// The latest argument, then the function's extra dependencies; the first
// strictly later one names the culprit. A value among the extra
// dependencies is named as a referenced object.
TEvaluationMoment AExpressionFunction::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) {
  // Starts at the lowest moment, and ties keep the earlier reason. Arguments at 3, 5 and 5 name
  // the second one; an extra dependency at 5 then changes nothing, while one at 6 takes over. The
  // function's own moment is left out and is reported by GetFunctionMoment.
  TEvaluationMoment largest = kMomentNone;
  for (AExpression3Gen* argument : arguments_) {
    AEvalReason argumentReason;
    const TEvaluationMoment m = argument->GetEvaluationMoment(argumentReason, moment);
    if (m > largest) {
      largest = m;
      reason = argumentReason;
    }
  }
  if (!function_) return largest;
  for (const AFunctionInterface::ExtraDependency& d : function_->GetExtraDependencies()) {
    if (d.kind == AFunctionInterface::ExtraDependency::kOther || d.moment <= largest) continue;
    largest = d.moment;
    reason = {d.object, d.kind == AFunctionInterface::ExtraDependency::kValue ? AEvalReason::kReferencedObject
                                                                              : AEvalReason::kFunction};
  }
  return largest;
}

TEvaluationMoment AExpressionFunction::GetFunctionMoment() const {
  return function_ ? function_->GetFunctionEvaluationMoment() : kMomentNone;
}

// Looks the object up anew on each call. function_ is set only after both checks, so a failed
// lookup keeps the earlier link.
void AExpressionFunction::LinkFunction() {
  VynObject* object = reference_ ? reference_->GetRecordObject() : nullptr;
  if (!object) AError_FunctionUndeclared(GetToken()).Raise();
  AFunctionInterface* function = AsFunction(object);
  if (!function) AError_VynFunctionObjectExpected(GetToken()).Raise();
  function_ = function;
}

void AExpressionFunction::LinkIds(bool tolerant) {
  // The tolerant flag reaches the arguments only: an undeclared function raises an error in a
  // tolerant call too.
  LinkFunction();
  for (AExpression3Gen* argument : arguments_) argument->LinkIds(tolerant);
}

void AExpressionFunction::EvaluatePreprocessor() {
  // Parse-time evaluation comes before LinkIds, and Call uses function_ without testing it, so the
  // link must be made here.
  LinkFunction();
  Call(AEvalMomentCodes::Const, true, false, true);  // once
}

void AExpressionFunction::Evaluate(TEvaluationMoment moment, bool once, bool relink) {
  if (!function_) LinkFunction();
  Call(moment, once, relink, false);
}

void AExpressionFunction::Call(TEvaluationMoment moment, bool once, bool relink, bool preprocessor) {
  // The order matters: extra dependencies first, then the arguments, then the function's member
  // tree, and the function itself last, when everything it may read has been evaluated.
  function_->EvaluateDependencies(moment, once, relink);
  std::vector<const AData*> arguments;
  arguments.reserve(arguments_.size());
  for (AExpression3Gen* argument : arguments_) {
    if (preprocessor)
      argument->EvaluatePreprocessor();
    else
      argument->Evaluate(moment, once, relink);
    // Pointers are gathered, not copies, and an argument without a result puts a null entry in the
    // list.
    arguments.push_back(argument->GetResult());
  }
  function_->EvaluateMemberTree(moment, once);
  const AData* returned = function_->Evaluate(this, arguments);
  // Without returned data the node keeps the result of its previous call.
  if (!returned) return;
  // The returned data belongs to the function's Return value, which all calls of that function
  // share. In f(1) + f(2) both operands would otherwise show the second call's value, so each node
  // copies into data of its own. That data is made on the first call and replaced only when the
  // type code changes.
  if (!GetResult() || GetResult()->GetTypeCode() != returned->GetTypeCode())
    SetOwnedResult(returned->CreateForExpression(this));
  GetResult()->CopyFrom(*returned);
}

void AExpressionFunction::LookUpDependencies(VynValue* value) {
  for (AExpression3Gen* argument : arguments_) argument->LookUpDependencies(value);
  // An unlinked function adds nothing here, but its arguments have still been recorded.
  if (function_) function_->AddRegisteredDependencies(value);
}

void AExpressionFunction::CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) {
  for (AExpression3Gen* argument : arguments_) argument->CircularReferenceCheck(chain, counting, skipUnlinked);
  if (!function_) return;
  // The function object and its members come after the arguments, and both receive the counting
  // flag unchanged.
  function_->GetFunctionObject()->CheckCircularExpression(chain, counting, skipUnlinked);
  function_->AddMemberDependencies(chain, counting);
}

// ---- Assignment ----

AExpressionEqual3Gen::AExpressionEqual3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token,
                                           AExpression3Gen* rightSide)
    : AExpressionAssign3Gen(pool, scope, token), right_(rightSide) {}

void AExpressionEqual3Gen::Print(std::ostream& os) const { right_->Print(os); }

// The target is the data of the value the owner scope declares.
void AExpressionEqual3Gen::LinkTarget() {
  VynValue* value = GetScope() ? AsVynValue(GetScope()->GetRecordObject()) : nullptr;
  if (!value) AError_ExpressionAssignmentIsNotExpected(TokenOf(GetScope())).Raise();
  // The result is the value's own data, so whatever Assign writes goes straight into the value and
  // the node must not delete it.
  SetLinkedResult(value->GetData());
}

void AExpressionEqual3Gen::LinkIds(bool tolerant) {
  // The right-hand side goes first, so its linking errors are reported before a missing target.
  right_->LinkIds(tolerant);
  LinkTarget();
}

void AExpressionEqual3Gen::Assign(const AData& source) {
  // A kernel answer of 1 or less is treated as a refusal. The kernel gets this node as its target,
  // so the result must be linked before the call.
  if (CalcAssignment(this, source) <= 1) AError_IllegalOperation(GetToken(), GetResult(), &source).Raise();
}

void AExpressionEqual3Gen::Evaluate(TEvaluationMoment moment, bool once, bool relink) {
  right_->Evaluate(moment, once, relink);
  // The target data is fetched on first use and again whenever relink is set; otherwise the
  // pointer from the earlier link is used.
  if (relink || !GetResult()) LinkTarget();
  // A right-hand side without a result leaves the value as it was.
  if (const AData* source = right_->GetResult()) Assign(*source);
}

// At parse time the declared object may not be a value yet: the node then
// simply shows the right-hand side's data.
void AExpressionEqual3Gen::EvaluatePreprocessor() {
  right_->EvaluatePreprocessor();
  VynValue* value = GetScope() ? AsVynValue(GetScope()->GetRecordObject()) : nullptr;
  if (!value) {
    // Unlike LinkTarget, a missing value is no error here. The node borrows the right-hand side's
    // data until a later link replaces it with the value's.
    SetLinkedResult(right_->GetResult());
    return;
  }
  SetLinkedResult(value->GetData());
  if (const AData* source = right_->GetResult()) Assign(*source);
}

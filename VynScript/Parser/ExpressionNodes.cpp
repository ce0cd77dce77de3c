// Literals, operators and vectors: the nodes whose result data they own.

#include "VynScript/Parser/ExpressionNodes.h"

#include <algorithm>
#include <ostream>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/Parser/TypedData.h"

namespace {

const char* TokenText(const AToken* token) { return token ? token->CStr() : ""; }

// An operand that produced no data cannot take part in an operation.
const AData& OperandData(const AExpression3Gen* operand, const AToken* token) {
  const AData* data = operand->GetResult();
  if (!data) AError_IllegalOperation(token, nullptr, nullptr).Report(__FILE__, __LINE__);
  return *data;
}

}  // namespace

// ---- Literal ----

AExpressionTerminalValue3Gen::AExpressionTerminalValue3Gen(AExpressionPool* pool, const AExpressionScope* scope,
                                                           const AToken* token, std::unique_ptr<AData> value)
    : AExpression3Gen(pool, scope, token) {
  SetOwnedResult(std::move(value));
}

void AExpressionTerminalValue3Gen::Print(std::ostream& os) const { os << TokenText(GetToken()) << ' '; }

int32_t AExpressionTerminalValue3Gen::GetEvaluationMoment(AEvalReason& reason, int32_t) {
  reason.object = GetScope() ? GetScope()->GetRecordObject() : nullptr;
  reason.kind = AEvalReason::kOwnValue;
  return 2;  // Const
}

void AExpressionTerminalValue3Gen::LinkIds(bool) {
  AData* data = GetResult();
  if (!data || data->GetTypeCode() != kAObjectPtrDataCode) return;
  auto* elements = static_cast<TObjectPtrData*>(data->GetElements());
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    const auto* record = static_cast<const AExpressionScope*>(elements[i].extra);
    elements[i].object = record ? record->GetRecordObject() : nullptr;
  }
}

// ---- Unary operator ----

AExpression1Operator3Gen::AExpression1Operator3Gen(AExpressionPool* pool, const AExpressionScope* scope,
                                                   const AToken* token, int32_t op, AExpression3Gen* operand)
    : AExpression3Gen(pool, scope, token), operand_(operand), op_(op) {}

void AExpression1Operator3Gen::Print(std::ostream& os) const {
  os << TokenText(GetToken()) << " ( ";
  operand_->Print(os);
  os << " ) ";
}

int32_t AExpression1Operator3Gen::GetEvaluationMoment(AEvalReason& reason, int32_t moment) {
  return operand_->GetEvaluationMoment(reason, moment);
}

void AExpression1Operator3Gen::EvaluatePreprocessor() {
  operand_->EvaluatePreprocessor();
  Apply();
}

void AExpression1Operator3Gen::Evaluate(int32_t moment, bool once, bool relink) {
  operand_->Evaluate(moment, once, relink);
  Apply();
}

void AExpression1Operator3Gen::Apply() { CalcUnaryOperator(op_, GetToken(), this, OperandData(operand_, GetToken())); }

// ---- Binary operator ----

AExpression2Operator3Gen::AExpression2Operator3Gen(AExpressionPool* pool, const AExpressionScope* scope,
                                                   const AToken* token, int32_t op, AExpression3Gen* left,
                                                   AExpression3Gen* right)
    : AExpression3Gen(pool, scope, token), left_(left), right_(right), op_(op) {
  if (const auto* chained = dynamic_cast<const AExpression2Operator3Gen*>(left))
    spineLength_ = chained->spineLength_ + 1;
}

// A chain such as a+b+c+... or x*y*z*... nests its left operands as deep as
// the chain is long, while the grammar keeps right operands shallow (the
// only right-associative operator, "^", gives up at the parser's stack
// limit). So every walk below goes down the left spine in a loop and recurses
// only into the right operands: a long chain costs heap, not thread stack.
// The spine is listed top first; the walks visit the nodes in the order a
// recursive walk would.
namespace {
constexpr int32_t kShortSpine = 32;
}  // namespace

std::vector<AExpression2Operator3Gen*> AExpression2Operator3Gen::LeftSpine() const {
  std::vector<AExpression2Operator3Gen*> spine;
  spine.reserve(static_cast<size_t>(spineLength_));
  spine.push_back(const_cast<AExpression2Operator3Gen*>(this));
  while (spine.back()->spineLength_ > 1) spine.push_back(static_cast<AExpression2Operator3Gen*>(spine.back()->left_));
  return spine;
}

void AExpression2Operator3Gen::Print(std::ostream& os) const {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  for (const AExpression2Operator3Gen* node : spine)
    if (!node->IsIndexOperation()) os << " ( ";
  spine.back()->left_->Print(os);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    const AExpression2Operator3Gen* node = *it;
    if (node->IsIndexOperation()) {
      os << " [ ";
      node->right_->Print(os);
      os << " ] ";
      continue;
    }
    os << ' ' << TokenText(node->GetToken()) << ' ';
    node->right_->Print(os);
    os << " ) ";
  }
}

// On a tie the right operand names the culprit.
int32_t AExpression2Operator3Gen::GetEvaluationMoment(AEvalReason& reason, int32_t moment) {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  AEvalReason leftReason;
  int32_t leftMoment = spine.back()->left_->GetEvaluationMoment(leftReason, moment);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    AEvalReason rightReason;
    const int32_t rightMoment = (*it)->right_->GetEvaluationMoment(rightReason, moment);
    if (leftMoment <= rightMoment) {
      leftMoment = rightMoment;
      leftReason = rightReason;
    }
  }
  reason = leftReason;
  return leftMoment;
}

int32_t AExpression2Operator3Gen::GetFunctionMoment() const {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  int32_t largest = spine.back()->left_->GetFunctionMoment();
  for (const AExpression2Operator3Gen* node : spine) largest = std::max(largest, node->right_->GetFunctionMoment());
  return largest;
}

void AExpression2Operator3Gen::EvaluatePreprocessor() {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->EvaluatePreprocessor();
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    (*it)->right_->EvaluatePreprocessor();
    (*it)->Apply();
  }
}

void AExpression2Operator3Gen::Evaluate(int32_t moment, bool once, bool relink) {
  // Evaluation repeats on every step of a study: a short chain recurses
  // rather than listing its spine each time.
  if (spineLength_ <= kShortSpine) {
    left_->Evaluate(moment, once, relink);
    right_->Evaluate(moment, once, relink);
    Apply();
    return;
  }
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->Evaluate(moment, once, relink);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    (*it)->right_->Evaluate(moment, once, relink);
    (*it)->Apply();
  }
}

void AExpression2Operator3Gen::Apply() {
  CalcBinaryOperator(op_, GetToken(), this, OperandData(left_, GetToken()), OperandData(right_, GetToken()));
}

void AExpression2Operator3Gen::LinkIds(bool tolerant) {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->LinkIds(tolerant);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) (*it)->right_->LinkIds(tolerant);
}

void AExpression2Operator3Gen::LookUpDependencies(VynValue* value) {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->LookUpDependencies(value);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) (*it)->right_->LookUpDependencies(value);
}

void AExpression2Operator3Gen::CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->CircularReferenceCheck(chain, counting, skipUnlinked);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it)
    (*it)->right_->CircularReferenceCheck(chain, counting, skipUnlinked);
}

// ---- Vector ----

AExpressionVector::AExpressionVector(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token)
    : AExpression3Gen(pool, scope, token) {}

void AExpressionVector::Print(std::ostream& os) const {
  os << "{ ";
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) os << ", ";
    elements_[i]->Print(os);
  }
  os << "} ";
}

// The first element with the largest moment names the culprit.
int32_t AExpressionVector::GetEvaluationMoment(AEvalReason& reason, int32_t moment) {
  int32_t largest = 0;
  for (AExpression3Gen* element : elements_) {
    AEvalReason elementReason;
    const int32_t m = element->GetEvaluationMoment(elementReason, moment);
    if (m > largest) {
      largest = m;
      reason = elementReason;
    }
  }
  return largest;
}

int32_t AExpressionVector::GetFunctionMoment() const {
  int32_t largest = kMomentNone;
  for (const AExpression3Gen* element : elements_) largest = std::max(largest, element->GetFunctionMoment());
  return largest;
}

void AExpressionVector::EvaluatePreprocessor() {
  for (AExpression3Gen* element : elements_) element->EvaluatePreprocessor();
  Stack();
}

void AExpressionVector::Evaluate(int32_t moment, bool once, bool relink) {
  for (AExpression3Gen* element : elements_) element->Evaluate(moment, once, relink);
  Stack();
}

// Int items become Float when Float items are present too; then the items
// are stacked into one datum with one row per item.
void AExpressionVector::Stack() {
  std::vector<const AData*> items;
  items.reserve(elements_.size());
  bool anyFloat = false;
  bool anyInt = false;
  for (const AExpression3Gen* element : elements_) {
    const AData* data = element->GetResult();
    if (!data) AError_IllegalOperation(GetToken(), nullptr, nullptr).Report(__FILE__, __LINE__);
    anyFloat |= data->GetTypeCode() == kAFloatDataCode;
    anyInt |= data->GetTypeCode() == kAIntDataCode;
    items.push_back(data);
  }
  if (items.empty()) AError_IllegalOperation(GetToken(), &items).Report(__FILE__, __LINE__);
  std::vector<std::unique_ptr<AData>> promoted;
  if (anyFloat && anyInt) {
    for (const AData*& item : items) {
      if (item->GetTypeCode() != kAIntDataCode) continue;
      auto converted = std::make_unique<AFloatData>();
      converted->SetDimensions(item->GetDimensions()->GetExtents().data());
      const auto* in = static_cast<const int32_t*>(item->GetElements());
      auto* out = static_cast<double*>(converted->GetElements());
      for (int i = 0; i < item->GetNumberOfElements(); ++i) out[i] = in[i];
      item = converted.get();
      promoted.push_back(std::move(converted));
    }
  }
  if (!GetResult() || GetResult()->GetTypeCode() != items.front()->GetTypeCode())
    SetOwnedResult(items.front()->CreateForExpression(this));
  if (auto* states = dynamic_cast<AEnumData*>(GetResult())) states->SetAllowedStates(items.front()->GetEnumStates());
  try {
    GetResult()->Stack(items);
  } catch (const ADataInitializationError&) {
    AError_IllegalOperation(GetToken(), &items).Report(__FILE__, __LINE__);
  }
}

void AExpressionVector::LinkIds(bool tolerant) {
  for (AExpression3Gen* element : elements_) element->LinkIds(tolerant);
}

void AExpressionVector::LookUpDependencies(VynValue* value) {
  for (AExpression3Gen* element : elements_) element->LookUpDependencies(value);
}

void AExpressionVector::CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) {
  for (AExpression3Gen* element : elements_) element->CircularReferenceCheck(chain, counting, skipUnlinked);
}

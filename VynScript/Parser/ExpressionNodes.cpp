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
    : AExpression3Gen(pool, scope, token), left_(left), right_(right), op_(op) {}

void AExpression2Operator3Gen::Print(std::ostream& os) const {
  const char* text = TokenText(GetToken());
  if (std::string_view(text) == "[") {
    left_->Print(os);
    os << " [ ";
    right_->Print(os);
    os << " ] ";
    return;
  }
  os << " ( ";
  left_->Print(os);
  os << ' ' << text << ' ';
  right_->Print(os);
  os << " ) ";
}

// On a tie the right operand names the culprit.
int32_t AExpression2Operator3Gen::GetEvaluationMoment(AEvalReason& reason, int32_t moment) {
  AEvalReason leftReason;
  const int32_t leftMoment = left_->GetEvaluationMoment(leftReason, moment);
  AEvalReason rightReason;
  const int32_t rightMoment = right_->GetEvaluationMoment(rightReason, moment);
  if (leftMoment > rightMoment) {
    reason = leftReason;
    return leftMoment;
  }
  reason = rightReason;
  return rightMoment;
}

int32_t AExpression2Operator3Gen::GetFunctionMoment() const {
  return std::max(left_->GetFunctionMoment(), right_->GetFunctionMoment());
}

void AExpression2Operator3Gen::EvaluatePreprocessor() {
  left_->EvaluatePreprocessor();
  right_->EvaluatePreprocessor();
  Apply();
}

void AExpression2Operator3Gen::Evaluate(int32_t moment, bool once, bool relink) {
  left_->Evaluate(moment, once, relink);
  right_->Evaluate(moment, once, relink);
  Apply();
}

void AExpression2Operator3Gen::Apply() {
  CalcBinaryOperator(op_, GetToken(), this, OperandData(left_, GetToken()), OperandData(right_, GetToken()));
}

void AExpression2Operator3Gen::LinkIds(bool tolerant) {
  left_->LinkIds(tolerant);
  right_->LinkIds(tolerant);
}

void AExpression2Operator3Gen::LookUpDependencies(VynValue* value) {
  left_->LookUpDependencies(value);
  right_->LookUpDependencies(value);
}

void AExpression2Operator3Gen::CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) {
  left_->CircularReferenceCheck(chain, counting, skipUnlinked);
  right_->CircularReferenceCheck(chain, counting, skipUnlinked);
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

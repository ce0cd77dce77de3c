// Literals, operators and vectors: the nodes whose result data they own.

#include "VynScript/Parser/ExpressionNodes.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/TypedData.h"

namespace {

const char* TokenText(const AToken* token) { return token ? token->CStr() : ""; }

template <class Data, class Element>
std::unique_ptr<AData> ScalarData(Element element) {
  auto data = std::make_unique<Data>();
  const int32_t scalar[] = {ADimensions::kTerminator};
  data->SetDimensions(scalar);
  static_cast<Data&>(*data).SetAt(element, 0);
  return data;
}

// An operand that produced no data cannot take part in an operation.
const AData& OperandData(const AExpression3Gen* operand, const AToken* token) {
  const AData* data = operand->GetResult();
  if (!data) AError_IllegalOperation(token, nullptr, nullptr).Raise();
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

TEvaluationMoment AExpressionTerminalValue3Gen::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment) {
  reason.object = GetScope() ? GetScope()->GetRecordObject() : nullptr;
  reason.kind = AEvalReason::kOwnValue;
  return AEvalMomentCodes::Const;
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

TEvaluationMoment AExpression1Operator3Gen::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) {
  return operand_->GetEvaluationMoment(reason, moment);
}

void AExpression1Operator3Gen::EvaluatePreprocessor() {
  operand_->EvaluatePreprocessor();
  Apply();
}

void AExpression1Operator3Gen::Evaluate(TEvaluationMoment moment, bool once, bool relink) {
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
TEvaluationMoment AExpression2Operator3Gen::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  AEvalReason leftReason;
  TEvaluationMoment leftMoment = spine.back()->left_->GetEvaluationMoment(leftReason, moment);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    AEvalReason rightReason;
    const TEvaluationMoment rightMoment = (*it)->right_->GetEvaluationMoment(rightReason, moment);
    if (leftMoment <= rightMoment) {
      leftMoment = rightMoment;
      leftReason = rightReason;
    }
  }
  reason = leftReason;
  return leftMoment;
}

TEvaluationMoment AExpression2Operator3Gen::GetFunctionMoment() const {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  TEvaluationMoment largest = spine.back()->left_->GetFunctionMoment();
  for (const AExpression2Operator3Gen* node : spine) largest = std::max(largest, node->right_->GetFunctionMoment());
  return largest;
}

void AExpression2Operator3Gen::EvaluatePreprocessor() {
  const std::vector<AExpression2Operator3Gen*> spine = LeftSpine();
  spine.back()->left_->EvaluatePreprocessor();
  ApplyAlongSpine(spine, [](AExpression3Gen* right) { right->EvaluatePreprocessor(); });
}

namespace {

bool IsScalarText(const AData* data) { return data && data->GetTypeCode() == kAStringDataCode && IsScalarData(*data); }

std::string_view ScalarText(const AData* data) { return static_cast<const ACollectedStr*>(data->GetElements())->Str(); }

}  // namespace

// Texts are interned and never freed, so a sum of n strings made each of
// its n partial sums a pooled text of its own: memory grew with n squared.
// A run of string sums along the spine is joined in one buffer instead; only
// the node before the first one that reads a partial sum gets its result
// (from the same operator kernel), and so does the top.
template <class EvaluateRight>
void AExpression2Operator3Gen::ApplyAlongSpine(const std::vector<AExpression2Operator3Gen*>& spine,
                                               EvaluateRight evaluateRight) {
  std::string joined;
  size_t joinedBefore = 0;  // the length of joined before the last node's right text
  bool joining = false;
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    AExpression2Operator3Gen* node = *it;
    evaluateRight(node->right_);
    const AData* right = node->right_->GetResult();
    const bool top = it + 1 == spine.rend();
    const bool textSum =
        node->op_ == kOpAdd && IsScalarText(right) && (joining || IsScalarText(node->left_->GetResult()));
    if (textSum && !top && (*(it + 1))->op_ == kOpAdd) {
      if (!joining) joined.assign(ScalarText(node->left_->GetResult()));
      joining = true;
      joinedBefore = joined.size();
      joined.append(ScalarText(right));
      continue;
    }
    if (joining) {
      // The left operand is the run's last partial sum: made as the kernel
      // makes every sum, from the partial sum before it.
      auto* previous = static_cast<AExpression2Operator3Gen*>(node->left_);
      AStringData before;
      const int32_t scalar[] = {ADimensions::kTerminator};
      before.SetDimensions(scalar);
      before.SetAt(ACollectedStr::Get(std::string_view(joined).substr(0, joinedBefore)), 0);
      CalcBinaryOperator(previous->op_, previous->GetToken(), previous, before,
                         OperandData(previous->right_, previous->GetToken()));
      joining = false;
      joined.clear();
    }
    node->Apply();
  }
}

void AExpression2Operator3Gen::Evaluate(TEvaluationMoment moment, bool once, bool relink) {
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
  ApplyAlongSpine(spine, [&](AExpression3Gen* right) { right->Evaluate(moment, once, relink); });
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
    : AExpression3Gen(pool, scope, token), pool_(pool) {}

namespace {

// A held item is a number's token, or a minus token that holds the negated
// number and stands right before the number's token.
bool IsNegatedItem(const AToken* item) { return item->GetCode() == '-'; }

const AToken* NumberOf(const AToken* item) { return IsNegatedItem(item) ? item->GetNext() : item; }

bool IsIntegerItem(const AToken* item) { return NumberOf(item)->GetCode() == kTokInteger; }

// The number of the literal item as its node holds it.
std::unique_ptr<AData> NumberData(const AToken* number) {
  return number->GetCode() == kTokInteger ? ScalarData<AIntData>(number->GetIntValue())
                                          : ScalarData<AFloatData>(number->GetFloatValue());
}

}  // namespace

bool AExpressionVector::AddLiteral(const AToken* literal) {
  if (!elements_.empty()) return false;
  literals_.push_back({literal, 0, 0});
  ++literalCount_;
  return true;
}

bool AExpressionVector::AddRunItem(const AToken* run, uint32_t index) {
  if (!elements_.empty()) return false;
  // A literal's numbers come one after another: the last span grows.
  if (!literals_.empty() && literals_.back().token == run && literals_.back().first + literals_.back().count == index)
    ++literals_.back().count;
  else
    literals_.push_back({run, index, 1});
  ++literalCount_;
  return true;
}

void AExpressionVector::ForEachLiteral(const std::function<void(const AToken&)>& visit) const {
  for (const ALiteralSpan& span : literals_) {
    if (span.count == 0) {
      visit(*span.token);
      continue;
    }
    const ANumberRun& run = *ANumberRun::Of(*span.token);
    for (uint32_t i = span.first; i < span.first + span.count; ++i) {
      AToken number;
      run.MakeToken(i, number);
      visit(static_cast<const AToken&>(number));
    }
  }
}

void AExpressionVector::AddElement(AExpression3Gen* element) {
  // The literals become the nodes the grammar would have made for them.
  for (const ALiteralSpan& span : literals_) {
    if (span.count == 0) {
      const AToken* literal = span.token;
      AExpression3Gen* node =
          new AExpressionTerminalValue3Gen(pool_, GetScope(), NumberOf(literal), NumberData(NumberOf(literal)));
      if (IsNegatedItem(literal)) node = new AExpression1Operator3Gen(pool_, GetScope(), literal, kOpNegate, node);
      elements_.push_back(node);
      continue;
    }
    ANumberRun& run = *ANumberRun::Of(*span.token);
    for (uint32_t i = span.first; i < span.first + span.count; ++i) {
      const AToken* number = run.GetToken(i);
      elements_.push_back(new AExpressionTerminalValue3Gen(pool_, GetScope(), number, NumberData(number)));
    }
  }
  literals_.clear();
  literals_.shrink_to_fit();
  literalCount_ = 0;
  elements_.push_back(element);
}

void AExpressionVector::Print(std::ostream& os) const {
  os << "{ ";
  for (size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) os << ", ";
    elements_[i]->Print(os);
  }
  bool first = true;
  for (const ALiteralSpan& span : literals_) {
    if (span.count == 0) {
      const AToken* literal = span.token;
      if (!first) os << ", ";
      first = false;
      if (IsNegatedItem(literal))
        os << TokenText(literal) << " ( " << TokenText(literal->GetNext()) << "  ) ";
      else
        os << TokenText(literal) << ' ';
      continue;
    }
    const ANumberRun& run = *ANumberRun::Of(*span.token);
    for (uint32_t i = span.first; i < span.first + span.count; ++i) {
      if (!first) os << ", ";
      first = false;
      os << run.GetText(i).CStr() << ' ';
    }
  }
  os << "} ";
}

// The first element with the largest moment names the culprit.
TEvaluationMoment AExpressionVector::GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) {
  if (!literals_.empty()) {
    // What the first literal node answers: a constant of the owner.
    reason.object = GetScope() ? GetScope()->GetRecordObject() : nullptr;
    reason.kind = AEvalReason::kOwnValue;
    return AEvalMomentCodes::Const;
  }
  TEvaluationMoment largest = AEvalMomentCodes::SysConst;
  for (AExpression3Gen* element : elements_) {
    AEvalReason elementReason;
    const TEvaluationMoment m = element->GetEvaluationMoment(elementReason, moment);
    if (m > largest) {
      largest = m;
      reason = elementReason;
    }
  }
  return largest;
}

TEvaluationMoment AExpressionVector::GetFunctionMoment() const {
  TEvaluationMoment largest = kMomentNone;
  for (const AExpression3Gen* element : elements_) largest = std::max(largest, element->GetFunctionMoment());
  return largest;
}

void AExpressionVector::EvaluatePreprocessor() {
  if (!literals_.empty()) return StackLiterals();
  for (AExpression3Gen* element : elements_) element->EvaluatePreprocessor();
  Stack();
}

void AExpressionVector::Evaluate(TEvaluationMoment moment, bool once, bool relink) {
  if (!literals_.empty()) return StackLiterals();
  for (AExpression3Gen* element : elements_) element->Evaluate(moment, once, relink);
  Stack();
}

// The data Stack makes of the literal nodes: Int, or Float when any literal
// is one, of one dimension.
void AExpressionVector::StackLiterals() {
  bool anyFloat = false;
  for (const ALiteralSpan& span : literals_) {
    if (span.count == 0) {
      anyFloat = anyFloat || !IsIntegerItem(span.token);
      continue;
    }
    const ANumberRun& run = *ANumberRun::Of(*span.token);
    for (uint32_t i = span.first; i < span.first + span.count && !anyFloat; ++i) anyFloat = !run.IsInteger(i);
  }
  const auto count = static_cast<int32_t>(literalCount_);
  const int32_t extents[] = {count, ADimensions::kTerminator};
  const auto stack = [this](auto* out) {
    for (const ALiteralSpan& span : literals_) {
      if (span.count == 0) {
        const AToken* literal = span.token;
        *out++ = IsIntegerItem(literal) ? literal->GetIntValue() : literal->GetFloatValue();
        continue;
      }
      const ANumberRun& run = *ANumberRun::Of(*span.token);
      for (uint32_t i = span.first; i < span.first + span.count; ++i)
        *out++ = run.IsInteger(i) ? run.GetIntValue(i) : run.GetFloatValue(i);
    }
  };
  if (anyFloat) {
    if (!GetResult() || GetResult()->GetTypeCode() != kAFloatDataCode)
      SetOwnedResult(std::make_unique<AFloatData>(this));
    GetResult()->SetDimensions(extents);
    stack(static_cast<double*>(GetResult()->GetElements()));
  } else {
    if (!GetResult() || GetResult()->GetTypeCode() != kAIntDataCode) SetOwnedResult(std::make_unique<AIntData>(this));
    GetResult()->SetDimensions(extents);
    stack(static_cast<int32_t*>(GetResult()->GetElements()));
  }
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
    if (!data) AError_IllegalOperation(GetToken(), nullptr, nullptr).Raise();
    anyFloat |= data->GetTypeCode() == kAFloatDataCode;
    anyInt |= data->GetTypeCode() == kAIntDataCode;
    items.push_back(data);
  }
  if (items.empty()) AError_IllegalOperation(GetToken(), &items).Raise();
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
    AError_IllegalOperation(GetToken(), &items).Raise();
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

// The grammar's nodes as the expression tree's node classes.

#include <cstdint>
#include <memory>

#include "VynScript/Parser/ADimensions.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/GrammarNodeBuilder.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/TypedData.h"
#include "base/Check.h"

namespace {

template <class Data, class Element>
std::unique_ptr<AData> OneElement(const Element& element) {
  auto data = std::make_unique<Data>();
  const int32_t scalar[] = {ADimensions::kTerminator};
  data->SetDimensions(scalar);
  OSMIRA_DEMAND(data->GetNumberOfElements() == 1, "a scalar holds one element");
  static_cast<Data&>(*data).SetAt(element, 0);
  return data;
}

// A numeric literal with its one-element data in the node itself: a model
// holds hundreds of thousands of them, and a node, a data record and an
// element block each were three heap blocks a number.
template <class Data>
class AInlineLiteral final : public AExpressionTerminalValue3Gen {
 public:
  AInlineLiteral(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token,
                 typename Data::Element value)
      : AExpressionTerminalValue3Gen(pool, scope, token, nullptr) {
    const int32_t scalar[] = {ADimensions::kTerminator};
    data_.SetDimensions(scalar);
    OSMIRA_DEMAND(data_.GetNumberOfElements() == 1, "a scalar holds one element");
    data_.SetAt(value, 0);
    SetLinkedResult(&data_);
  }

 private:
  Data data_;
};

}  // namespace

AExpressionTreeBuilder::AExpressionTreeBuilder(AExpressionPool& pool) : pool_(pool) {}

AExpressionTreeBuilder::~AExpressionTreeBuilder() = default;

void AExpressionTreeBuilder::AdoptLiteral() {
  literal_ = nullptr;
  negated_ = nullptr;
}

namespace {

// What a literal node holds, back in its token's value slot; negated as the
// negation operator does when a minus token takes it.
void RestoreValue(AToken* token, const AData& data, bool negate) {
  if (data.GetTypeCode() == kAIntDataCode) {
    // NewUnary folds no negation that would overflow.
    const int32_t value = static_cast<const int32_t*>(data.GetElements())[0];
    token->SetIntValue(negate ? -value : value);
  } else {
    const double value = static_cast<const double*>(data.GetElements())[0];
    token->SetFloatValue(negate ? -value : value);
  }
}

// Whether the negation operator gives the literal's negated number without
// a message: every number but the smallest integer.
bool NegatesQuietly(const AExpression3Gen* literal) {
  const AData* data = literal->GetResult();
  return data->GetTypeCode() != kAIntDataCode || static_cast<const int32_t*>(data->GetElements())[0] != INT32_MIN;
}

}  // namespace

// A numeric literal item of a vector need not stay a node: its token takes
// the number back (the grammar left the node in its value slot) and the node
// is deleted. A node and its data for each number made a million-number
// array cost a third of a gigabyte. A negative item keeps its minus token,
// which holds the negated number, and the number's token right after it. A
// number of a run is held through its run, and its lent token goes back.
bool AExpressionTreeBuilder::FoldLiteral(AExpressionVector& vector, AExpression3Gen* element) {
  const bool plain = literal_ && !negated_ && literal_ == element;
  const bool negated = negated_ && negated_ == element;
  if (!plain && !negated) {
    AdoptLiteral();
    return false;
  }
  // Tokens belong to the parser's store, which the grammar writes into.
  auto* number = const_cast<AToken*>(literal_->GetToken());
  const AToken* run = nullptr;
  uint32_t index = 0;
  if (plain && runItems_ && runItems_->FindRunItem(number, run, index)) {
    vector.AddRunItem(run, index);
    runItems_->GiveBack(number);
  } else {
    RestoreValue(number, *literal_->GetResult(), false);
    const AToken* folded = number;
    if (negated) {
      auto* minus = const_cast<AToken*>(negated_->GetToken());
      RestoreValue(minus, *literal_->GetResult(), true);
      folded = minus;
    }
    vector.AddLiteral(folded);
  }
  // The negation was made after its number.
  if (negated_) pool_.Discard(negated_);
  pool_.Discard(literal_);
  negated_ = nullptr;
  literal_ = nullptr;
  return true;
}

AExpression3Gen* AExpressionTreeBuilder::NewInteger(VynParse::ANameScope* owner, AToken* token, int32_t value) {
  AdoptLiteral();
  literal_ = pool_.Make<AInlineLiteral<AIntData>>(owner, token, value);
  return literal_;
}

AExpression3Gen* AExpressionTreeBuilder::NewFloat(VynParse::ANameScope* owner, AToken* token, double value) {
  AdoptLiteral();
  literal_ = pool_.Make<AInlineLiteral<AFloatData>>(owner, token, value);
  return literal_;
}

AExpression3Gen* AExpressionTreeBuilder::NewString(VynParse::ANameScope* owner, AToken* token) {
  AdoptLiteral();
  return new AExpressionTerminalValue3Gen(&pool_, owner, token, OneElement<AStringData>(token->GetText()));
}

AExpression3Gen* AExpressionTreeBuilder::NewObjectPointer(VynParse::ANameScope* owner, AToken* token,
                                                          VynParse::ANameScope* target) {
  AdoptLiteral();
  // No object yet: the element keeps the scope of the path until linking.
  const TObjectPtrData element{nullptr, static_cast<AExpressionScope*>(target)};
  return new AExpressionTerminalValue3Gen(&pool_, owner, token, OneElement<AObjectPtrData>(element));
}

AExpression3Gen* AExpressionTreeBuilder::NewIdReference(VynParse::ANameScope* owner, AToken*,
                                                        VynParse::ANameScope* target) {
  AdoptLiteral();
  return pool_.Make<AExpressionIdRef3Gen>(owner, target);
}

AExpression3Gen* AExpressionTreeBuilder::NewCall(VynParse::ANameScope* owner, AToken*, VynParse::ANameScope* function) {
  AdoptLiteral();
  return new AExpressionFunction(&pool_, owner, function);
}

void AExpressionTreeBuilder::AppendArgument(AExpression3Gen* call, AExpression3Gen* argument) {
  AdoptLiteral();
  static_cast<AExpressionFunction*>(call)->AddArgument(argument);
}

AExpression3Gen* AExpressionTreeBuilder::NewVector(VynParse::ANameScope* owner, AToken* token, AExpression3Gen* first) {
  // A first item that is no pending literal goes to the pool before the vector.
  const bool pending = (literal_ && !negated_ && literal_ == first) || (negated_ && negated_ == first);
  if (!pending) AdoptLiteral();
  auto* vector = new AExpressionVector(&pool_, owner, token);
  if (!pending || !FoldLiteral(*vector, first)) vector->AddElement(first);
  return vector;
}

void AExpressionTreeBuilder::AppendElement(AExpression3Gen* vector, AExpression3Gen* element) {
  auto* items = static_cast<AExpressionVector*>(vector);
  if (!items->GetElements().empty()) {
    AdoptLiteral();
  } else if (FoldLiteral(*items, element)) {
    return;
  }
  items->AddElement(element);
}

AExpression3Gen* AExpressionTreeBuilder::NewUnary(VynParse::ANameScope* owner, AToken* token, int32_t op,
                                                  AExpression3Gen* operand) {
  // Only a minus written right before the number folds: the vector finds the
  // number as the token after it.
  if (op == kNegation && literal_ && !negated_ && literal_ == operand && token->GetNext() == operand->GetToken() &&
      NegatesQuietly(operand)) {
    negated_ = pool_.Make<AExpression1Operator3Gen>(owner, token, op, operand);
    return negated_;
  }
  AdoptLiteral();
  return pool_.Make<AExpression1Operator3Gen>(owner, token, op, operand);
}

AExpression3Gen* AExpressionTreeBuilder::NewBinary(VynParse::ANameScope* owner, AToken* token, int32_t op,
                                                   AExpression3Gen* left, AExpression3Gen* right) {
  AdoptLiteral();
  return pool_.Make<AExpression2Operator3Gen>(owner, token, op, left, right);
}

AExpression3Gen* AExpressionTreeBuilder::NewAssignment(VynParse::ANameScope* owner, AToken* equals,
                                                       AExpression3Gen* value) {
  AdoptLiteral();
  return pool_.Make<AExpressionEqual3Gen>(owner, equals, value);
}

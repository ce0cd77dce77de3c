#pragma once
/// The node kinds of expression trees. The grammar's actions make them while
/// parsing: every constructor takes the parser's node pool (which then owns
/// the node; null: the caller owns it), the owner scope (the declaration or
/// assignment being parsed) and the token the node stands for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "VynScript/Parser/Expression3Gen.h"

class AFunctionInterface;

/// Binary operator codes, as the binary node stores them.
enum TBinaryOperator : int32_t {
  kOpAdd = 0,
  kOpSubtract = 1,
  kOpMultiply = 2,
  kOpDivide = 3,
  kOpPower = 4,
  kOpIndex = 5
};
/// Unary operator codes: prefix "-" and postfix "'".
enum TUnaryOperator : int32_t { kOpNegate = 0, kOpTranspose = 1 };

/// A literal. The grammar makes its data at once: a scalar AIntData,
/// AFloatData, AStringData or AObjectPtrData with the literal's value. An
/// object-pointer literal's element holds a null object and, in its second
/// word, the reference record (AExpressionScope*) of the written name.
class AExpressionTerminalValue3Gen : public AExpression3Gen {
 public:
  AExpressionTerminalValue3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token,
                               std::unique_ptr<AData> value);
  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  /// Object-pointer literals take the objects their names resolved to.
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}
  bool IsTerminalValue() const override { return true; }
  /// A further test only literals have; always true.
  virtual bool IsLiteral() const { return true; }
};

/// A unary operator applied to one operand.
class AExpression1Operator3Gen : public AExpression3Gen {
 public:
  /// op is a TUnaryOperator; token is the operator token.
  AExpression1Operator3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token, int32_t op,
                           AExpression3Gen* operand);
  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  TEvaluationMoment GetFunctionMoment() const override { return operand_->GetFunctionMoment(); }
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override { operand_->LinkIds(tolerant); }
  void LookUpDependencies(VynValue* value) override { operand_->LookUpDependencies(value); }
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override {
    operand_->CircularReferenceCheck(chain, counting, skipUnlinked);
  }
  AExpression3Gen* GetOperand() const { return operand_; }
  int32_t GetOperator() const { return op_; }

 private:
  void Apply();

  AExpression3Gen* operand_;
  int32_t op_;
};

/// A binary operator; indexing (kOpIndex) is one too.
class AExpression2Operator3Gen : public AExpression3Gen {
 public:
  /// op is a TBinaryOperator; token is the operator token ("[" for indexing).
  AExpression2Operator3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token, int32_t op,
                           AExpression3Gen* left, AExpression3Gen* right);
  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  TEvaluationMoment GetFunctionMoment() const override;
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue* value) override;
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override;
  bool IsIndexOperation() const override { return op_ == kOpIndex; }
  AExpression3Gen* GetLeft() const { return left_; }
  AExpression3Gen* GetRight() const { return right_; }
  int32_t GetOperator() const { return op_; }

 private:
  void Apply();
  std::vector<AExpression2Operator3Gen*> LeftSpine() const;
  /// Evaluates each spine node's right operand and applies the node, bottom
  /// first; the bottom node's left operand is evaluated already.
  template <class EvaluateRight>
  static void ApplyAlongSpine(const std::vector<AExpression2Operator3Gen*>& spine, EvaluateRight evaluateRight);

  AExpression3Gen* left_;
  AExpression3Gen* right_;
  int32_t op_;
  int32_t spineLength_ = 1;  // binary nodes on the left spine, this one included
};

/// Items in braces; token is the opening brace. Elements are appended in
/// written order with AddElement.
///
/// A model may hold arrays of a million numbers, so a vector whose items are
/// all numeric literals keeps no node per item: AddLiteral takes the
/// literal's token, whose value slot holds the number, and the vector prints,
/// reports its moment and evaluates as if it held the literal nodes. The
/// first item of another kind turns the literals held so far into nodes.
class AExpressionVector : public AExpression3Gen {
 public:
  AExpressionVector(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token);
  void AddElement(AExpression3Gen* element);
  /// Appends an integer or float literal token (its value slot holds the
  /// number), or a negated one: the minus token, holding the negated number,
  /// whose next token is the number's; false, and nothing done, once the
  /// vector holds other items.
  bool AddLiteral(const AToken* literal);
  /// Appends number index of the number run that the run token stands for
  /// (NumberRun.h); false, and nothing done, once the vector holds other items.
  bool AddRunItem(const AToken* run, uint32_t index);
  /// The item nodes; empty while the items are literal tokens only.
  const std::vector<AExpression3Gen*>& GetElements() const { return elements_; }
  /// The number of literal items held instead of nodes.
  size_t GetLiteralCount() const { return literalCount_; }
  /// Calls visit with each literal item held instead of a node, in order: the
  /// held token (a minus token for a negated one), or for a number of a run a
  /// token made for the call only.
  void ForEachLiteral(const std::function<void(const AToken&)>& visit) const;

  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  TEvaluationMoment GetFunctionMoment() const override;
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue* value) override;
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override;

 private:
  void Stack();
  void StackLiterals();

  /// Literal items: one held token (count 0), or count numbers of a run
  /// from first on (token is the run token).
  struct ALiteralSpan {
    const AToken* token;
    uint32_t first;
    uint32_t count;
  };

  AExpressionPool* pool_;
  std::vector<AExpression3Gen*> elements_;
  std::vector<ALiteralSpan> literals_;
  size_t literalCount_ = 0;
};

/// A function call. reference is the reference record of the function name;
/// the node stands for its token. Arguments are appended in written order
/// with AddArgument.
class AExpressionFunction : public AExpression3Gen {
 public:
  AExpressionFunction(AExpressionPool* pool, const AExpressionScope* scope, const AExpressionScope* reference);
  void AddArgument(AExpression3Gen* argument) { arguments_.push_back(argument); }
  const std::vector<AExpression3Gen*>& GetArguments() const { return arguments_; }
  /// The linked function; null until linked.
  AFunctionInterface* GetFunction() const { return function_; }

  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  TEvaluationMoment GetFunctionMoment() const override;
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue* value) override;
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override;

 private:
  void LinkFunction();
  void Call(TEvaluationMoment moment, bool once, bool relink, bool preprocessor);

  AFunctionInterface* function_ = nullptr;
  const AExpressionScope* reference_;
  std::vector<AExpression3Gen*> arguments_;
};

/// Base of the nodes whose result data is a value's own data.
class AExpressionAssign3Gen : public AExpression3Gen {
 public:
  using AExpression3Gen::AExpression3Gen;
};

/// The root of an assignment: evaluates its right-hand side into the data of
/// the value its owner scope declares. token is the token the grammar hands
/// over for the declaration.
class AExpressionEqual3Gen : public AExpressionAssign3Gen {
 public:
  AExpressionEqual3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AToken* token,
                       AExpression3Gen* rightSide);
  AExpression3Gen* GetRightSide() const { return right_; }

  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override {
    return right_->GetEvaluationMoment(reason, moment);
  }
  TEvaluationMoment GetFunctionMoment() const override { return right_->GetFunctionMoment(); }
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue* value) override { right_->LookUpDependencies(value); }
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override {
    right_->CircularReferenceCheck(chain, counting, skipUnlinked);
  }

 private:
  void LinkTarget();
  void Assign(const AData& source);

  AExpression3Gen* right_;
};

/// A name that reads a value. reference is the reference record of the
/// written name; the node stands for its token.
class AExpressionIdRef3Gen : public AExpressionAssign3Gen {
 public:
  AExpressionIdRef3Gen(AExpressionPool* pool, const AExpressionScope* scope, const AExpressionScope* reference);
  /// The linked value; null until linked.
  VynValue* GetLinkedValue() const { return linked_; }
  const AExpressionScope* GetReference() const { return reference_; }

  void Print(std::ostream& os) const override;
  TEvaluationMoment GetEvaluationMoment(AEvalReason& reason, TEvaluationMoment moment) override;
  void EvaluatePreprocessor() override;
  void Evaluate(TEvaluationMoment moment, bool once, bool relink) override;
  void LinkIds(bool tolerant) override;
  void LookUpDependencies(VynValue* value) override;
  void CircularReferenceCheck(std::vector<VynValue*>& chain, bool counting, bool skipUnlinked) override;
  bool IsIdRef() const override { return true; }

 private:
  VynValue* linked_ = nullptr;
  const AExpressionScope* reference_;
};

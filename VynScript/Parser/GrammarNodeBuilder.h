#pragma once
/// What the grammar's actions ask of the expression tree: one call per node
/// constructor and per append operation. The expression library implements
/// it over its node classes; the grammar only passes the nodes along (in the
/// value slots of tokens) and hands each finished assignment to its scope.

#include <cstdint>
#include <memory>

class AExpression3Gen;
class AToken;

namespace VynParse {
class ANameScope;
}

/// The reader of a parse that lends tokens for the numbers of number runs
/// (NumberRun.h): a numeric literal held by a vector need not keep one.
class ARunItemSource {
 public:
  virtual ~ARunItemSource() = default;
  /// The run token and the number of a lent token; false for any other token.
  virtual bool FindRunItem(const AToken* token, const AToken*& run, uint32_t& index) const = 0;
  /// Takes a lent token back: its number is held through its run from now on.
  virtual void GiveBack(const AToken* token) = 0;
};

class AGrammarNodeBuilder {
 public:
  virtual ~AGrammarNodeBuilder() = default;

  /// The reader that lends tokens while a parse runs; none outside one.
  void SetRunItemSource(ARunItemSource* source) { runItems_ = source; }

  /// Unary operator codes.
  static constexpr int32_t kNegation = 0;
  static constexpr int32_t kTranspose = 1;
  /// Binary operator codes: + - * / ^ and index.
  static constexpr int32_t kAdd = 0;
  static constexpr int32_t kSubtract = 1;
  static constexpr int32_t kMultiply = 2;
  static constexpr int32_t kDivide = 3;
  static constexpr int32_t kPower = 4;
  static constexpr int32_t kIndex = 5;

  // Terminal values with data of one element.
  virtual AExpression3Gen* NewInteger(VynParse::ANameScope* owner, AToken* token, int32_t value) = 0;
  virtual AExpression3Gen* NewFloat(VynParse::ANameScope* owner, AToken* token, double value) = 0;
  virtual AExpression3Gen* NewString(VynParse::ANameScope* owner, AToken* token) = 0;
  /// An object pointer holding no object yet, only the scope of its path.
  virtual AExpression3Gen* NewObjectPointer(VynParse::ANameScope* owner, AToken* token,
                                            VynParse::ANameScope* target) = 0;

  virtual AExpression3Gen* NewIdReference(VynParse::ANameScope* owner, AToken* token, VynParse::ANameScope* target) = 0;
  virtual AExpression3Gen* NewCall(VynParse::ANameScope* owner, AToken* token, VynParse::ANameScope* function) = 0;
  virtual void AppendArgument(AExpression3Gen* call, AExpression3Gen* argument) = 0;
  virtual AExpression3Gen* NewVector(VynParse::ANameScope* owner, AToken* token, AExpression3Gen* first) = 0;
  virtual void AppendElement(AExpression3Gen* vector, AExpression3Gen* element) = 0;
  virtual AExpression3Gen* NewUnary(VynParse::ANameScope* owner, AToken* token, int32_t op,
                                    AExpression3Gen* operand) = 0;
  virtual AExpression3Gen* NewBinary(VynParse::ANameScope* owner, AToken* token, int32_t op, AExpression3Gen* left,
                                     AExpression3Gen* right) = 0;
  /// The node a scope keeps as its assignment.
  virtual AExpression3Gen* NewAssignment(VynParse::ANameScope* owner, AToken* equals, AExpression3Gen* value) = 0;

 protected:
  ARunItemSource* runItems_ = nullptr;
};

class AExpressionPool;
class AExpressionVector;

/// The builder of a model load: the expression tree's node classes, owned by
/// the parser's node pool. A numeric literal's node stays the builder's until
/// the node that takes it is made: an item of a vector is then folded into
/// the vector, as its token, and the node deleted. So is a negated literal
/// written as a minus right before the number.
class AExpressionTreeBuilder : public AGrammarNodeBuilder {
 public:
  explicit AExpressionTreeBuilder(AExpressionPool& pool);
  ~AExpressionTreeBuilder() override;

  AExpression3Gen* NewInteger(VynParse::ANameScope* owner, AToken* token, int32_t value) override;
  AExpression3Gen* NewFloat(VynParse::ANameScope* owner, AToken* token, double value) override;
  AExpression3Gen* NewString(VynParse::ANameScope* owner, AToken* token) override;
  AExpression3Gen* NewObjectPointer(VynParse::ANameScope* owner, AToken* token, VynParse::ANameScope* target) override;
  AExpression3Gen* NewIdReference(VynParse::ANameScope* owner, AToken* token, VynParse::ANameScope* target) override;
  AExpression3Gen* NewCall(VynParse::ANameScope* owner, AToken* token, VynParse::ANameScope* function) override;
  void AppendArgument(AExpression3Gen* call, AExpression3Gen* argument) override;
  AExpression3Gen* NewVector(VynParse::ANameScope* owner, AToken* token, AExpression3Gen* first) override;
  void AppendElement(AExpression3Gen* vector, AExpression3Gen* element) override;
  AExpression3Gen* NewUnary(VynParse::ANameScope* owner, AToken* token, int32_t op, AExpression3Gen* operand) override;
  AExpression3Gen* NewBinary(VynParse::ANameScope* owner, AToken* token, int32_t op, AExpression3Gen* left,
                             AExpression3Gen* right) override;
  AExpression3Gen* NewAssignment(VynParse::ANameScope* owner, AToken* equals, AExpression3Gen* value) override;

 private:
  /// The literal node not yet taken over stays a node of the pool.
  void AdoptLiteral();
  /// Whether the element was the literal node not yet taken over and went
  /// into the vector as its token or as a number of its run; the node is
  /// deleted then. Otherwise the node goes to the pool.
  bool FoldLiteral(AExpressionVector& vector, AExpression3Gen* element);

  AExpressionPool& pool_;
  /// The pool holds both from the start; the vector that takes them in
  /// discards them.
  AExpression3Gen* literal_ = nullptr;
  /// The negation of literal_ written right before it, not yet taken over
  /// either: a negative item folds as its minus token, which takes the
  /// negated number.
  AExpression3Gen* negated_ = nullptr;
};

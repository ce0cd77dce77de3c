#pragma once
/// The arithmetic of the expression language: kernels chosen from dispatch
/// tables by operator code and the value-type codes of the operands
/// (OperatorTables.def). A kernel checks the operand shapes, sizes the node's
/// result data (making it, owned by the node, on the first evaluation) and
/// fills it; problems are thrown user messages. The assignment table converts
/// assigned data into a value's data; the compatibility test tells signature
/// selection whether a declared argument accepts an actual one.

#include <cstdint>

class AData;
class AExpression3Gen;
class AToken;

/// Number of value-type codes; every table is indexed by them.
inline constexpr int32_t kValueTypeCount = 6;
inline constexpr int32_t kBinaryOperatorCount = 6;
inline constexpr int32_t kUnaryOperatorCount = 2;

using TBinaryKernel = void (*)(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right);
using TUnaryKernel = void (*)(const AToken* token, AExpression3Gen* node, const AData& operand);
/// Assigns source into the node's result data (the target value's data).
using TAssignFunction = int32_t (*)(AExpression3Gen* node, const AData& source);

/// Result codes of the assignment table.
enum TAssignResult : int32_t { kAssignRefused = 0, kAssignConverted = 2, kAssignCopied = 3 };

/// The 216 binary kernels, index operator x 36 + left type x 6 + right type.
const TBinaryKernel* GetBinaryKernels();
/// The 12 unary kernels, index operator x 6 + operand type.
const TUnaryKernel* GetUnaryKernels();
/// The 36 assignment functions, index target type x 6 + source type.
const TAssignFunction* GetAssignFunctions();

/// The kernel of a binary operator for the operands' types, run.
void CalcBinaryOperator(int32_t op, const AToken* token, AExpression3Gen* node, const AData& left, const AData& right);
void CalcUnaryOperator(int32_t op, const AToken* token, AExpression3Gen* node, const AData& operand);
/// The assignment function for the node's result data and source, run:
/// kAssignRefused when no conversion exists or the shapes do not match.
int32_t CalcAssignment(AExpression3Gen* node, const AData& source);

/// Whether a declared argument accepts an actual one: 0 no conversion, 1 a
/// conversion but the declared shape does not match, 2 a conversion and a
/// matching shape, 3 the same type and a matching shape.
int32_t CalcCompatibility(const AData& declared, const AData& actual);

/// True for a defined shape without dimensions (one element).
bool IsScalarData(const AData& data);

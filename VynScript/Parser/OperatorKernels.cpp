/*
 * Evaluates the unary and binary operators of script expressions. CalcBinaryOperator and
 * CalcUnaryOperator turn the operator code and the operand type codes into a slot of a table
 * filled at program start, and the kernel in that slot does the work. A kernel settles the result
 * shape from its operands, obtains the node's result data, and then writes the elements. Slots
 * without a registered kernel hold one that raises the illegal-operation error. Errors can also
 * arise in the middle of a fill loop, so the node's result counts only after a normal return.
 */
#include "VynScript/Parser/OperatorKernels.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"

namespace {

// The result data of a kernel: made for the node on its first evaluation (or
// when the operand types changed since), then given the shape. The shape is
// compared by identity first: shapes are shared, so the common case of an
// unchanged shape costs no lookup.
template <class T, TDataTypeCode Code>
constexpr TDataTypeCode CodeOf(const ADataTemplate<T, Code>*) {
  // The argument is never read: passing a Data pointer lets the compiler match its ADataTemplate
  // base and deduce Code, so a null pointer serves.
  return Code;
}

template <class Data>
Data& PrepareResult(AExpression3Gen* node, const ADimensions* shape) {
  // Reused data may still hold the elements of the last evaluation, so a kernel has to write all
  // of them. Callers fetch GetElements after this returns, because a new type or shape may bring
  // other storage.
  AData* result = node->GetResult();
  if (!result || result->GetTypeCode() != CodeOf(static_cast<Data*>(nullptr))) {
    result = node->MakeOwnedResult<Data>();
  }
  if (result->GetDimensions() != shape) result->SetDimensions(shape->GetExtents().data());
  return static_cast<Data&>(*result);
}

// Every code other than Float maps to Int in these two aliases, so they fit only kernels
// registered for Float and Int operands.
template <int Code>
using DataOf = std::conditional_t<Code == kAFloatDataCode, AFloatData, AIntData>;
template <int Code>
using ElementOf = std::conditional_t<Code == kAFloatDataCode, double, int32_t>;

// right is null for unary operators. Since this never returns, the code after a failed shape check
// can rely on the shape.
[[noreturn]] void ReportIllegal(const AToken* token, const AData* left, const AData* right) {
  AError_IllegalOperation(token, left, right).Raise();
}

// 32-bit integer results are computed in 64 bits; a result outside 32 bits is
// the user's error, not undefined behaviour.
int32_t CheckedInt(int64_t value, const AToken* token, const AData& left, const AData* right) {
  // The test has to come before the cast: 2147483647 + 1 arrives as 2147483648 and raises, while a
  // narrowed value would already have lost the overflow.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    ReportIllegal(token, &left, right);
  return static_cast<int32_t>(value);
}

// The shape an element-wise operation takes, and the strides (0 or 1) that
// make the single element of a scalar operand meet every element of the
// other.
struct Broadcast {
  const ADimensions* shape;
  int leftStep;
  int rightStep;
};

Broadcast FindBroadcast(const AToken* token, const AData& left, const AData& right) {
  // Two scalars also leave here, with the right operand's shape. For 2 + [5, 6, 7] the steps 0 and
  // 1 pair l[0] with r[0], r[1] and r[2].
  if (IsScalarData(left)) return {right.GetDimensions(), 0, 1};
  if (IsScalarData(right)) return {left.GetDimensions(), 1, 0};
  if (!left.GetDimensions()->Matches(right.GetDimensions()->GetExtents())) ReportIllegal(token, &left, &right);
  return {left.GetDimensions(), 1, 1};
}

template <int Op>
double ApplyFloat(double a, double b, const AToken* token) {
  if constexpr (Op == kOpAdd) return a + b;
  if constexpr (Op == kOpSubtract) return a - b;
  if constexpr (Op == kOpMultiply) return a * b;
  // The comparison catches negative zero too. Int operands arrive converted to double, so 7
  // divided by 2 gives 3.5.
  if constexpr (Op == kOpDivide) {
    // Every divisor is tested before dividing; a NaN divisor is no error.
    if (b == 0.0) AError_DivideByZero(token).Raise();
    return a / b;
  }
  if constexpr (Op == kOpPower) return std::pow(a, b);
}

template <int Op, int Left, int Right>
void MatrixProduct(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right);

// Element-wise arithmetic of Float and Int operands. Only the sum, difference
// and product of two Int operands stay Int; everything else is Float.
template <int Op, int Left, int Right>
void Arith(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right) {
  if constexpr (Op == kOpMultiply) {
    // Only a product of two non-scalars follows the matrix rules; a quotient or power of two
    // arrays stays element by element and needs matching shapes.
    if (!IsScalarData(left) && !IsScalarData(right)) return MatrixProduct<Op, Left, Right>(token, node, left, right);
  }
  const Broadcast b = FindBroadcast(token, left, right);
  const auto* l = static_cast<const ElementOf<Left>*>(left.GetElements());
  const auto* r = static_cast<const ElementOf<Right>*>(right.GetElements());
  // This relies on the order of the operator codes: sum and difference must lie below kOpMultiply,
  // quotient and power above it.
  constexpr bool kIntResult = Left == kAIntDataCode && Right == kAIntDataCode && Op <= kOpMultiply;
  using Result = std::conditional_t<kIntResult, AIntData, AFloatData>;
  auto* out = static_cast<typename Result::Element*>(PrepareResult<Result>(node, b.shape).GetElements());
  const int n = b.shape->GetElementCount();
  for (int i = 0; i < n; ++i) {
    const auto a = l[i * b.leftStep];
    const auto c = r[i * b.rightStep];
    if constexpr (kIntResult) {
      const int64_t x = a;
      const int64_t y = c;
      const int64_t v = Op == kOpAdd ? x + y : Op == kOpSubtract ? x - y : x * y;
      out[i] = CheckedInt(v, token, left, &right);
    } else {
      out[i] = ApplyFloat<Op>(static_cast<double>(a), static_cast<double>(c), token);
    }
  }
}

// Left [n] or [m, n] times right [n, c]: [c] (a scalar when c is 1) or
// [m, c]. Int times Int stays Int.
template <int Op, int Left, int Right>
void MatrixProduct(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right) {
  const ADimensions& ls = *left.GetDimensions();
  const ADimensions& rs = *right.GetDimensions();
  const int32_t leftDims = ls.GetDimensionCount();
  // The right operand must have two dimensions, so [n] times [n] is refused; a dot product needs
  // [n, 1] on the right.
  if (!ls.IsDefined() || !rs.IsDefined() || leftDims < 1 || leftDims > 2 || rs.GetDimensionCount() != 2)
    ReportIllegal(token, &left, &right);
  const int32_t n = ls.GetExtents()[leftDims - 1];
  if (rs.GetExtents()[0] != n) ReportIllegal(token, &left, &right);
  const int32_t m = leftDims == 2 ? ls.GetExtents()[0] : 1;
  const int32_t c = rs.GetExtents()[1];
  // Left [2, 3] times right [3, 4] gives {2, 4}. With a left [3], right [3, 4] gives {4}, and
  // right [3, 1] puts the terminator first, which leaves no dimensions.
  int32_t list[] = {m, c, ADimensions::kTerminator};
  if (leftDims == 1) {
    list[0] = c == 1 ? ADimensions::kTerminator : c;
    list[1] = ADimensions::kTerminator;
  }
  constexpr bool kIntResult = Left == kAIntDataCode && Right == kAIntDataCode;
  using Result = std::conditional_t<kIntResult, AIntData, AFloatData>;
  AData& result = PrepareResult<Result>(node, ADimensions::Assign(list));
  (void)Op;
  auto* out = static_cast<typename Result::Element*>(result.GetElements());
  const auto* l = static_cast<const ElementOf<Left>*>(left.GetElements());
  const auto* r = static_cast<const ElementOf<Right>*>(right.GetElements());
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < c; ++j) {
      if constexpr (kIntResult) {
        // The sum is checked after each term, so a running total outside 32 bits raises even if
        // later terms would bring it back. That check also keeps the 64-bit addition from
        // overflowing, as the old sum always fits 32 bits.
        int64_t sum = 0;
        for (int32_t k = 0; k < n; ++k)
          sum = CheckedInt(sum + int64_t{l[i * n + k]} * r[k * c + j], token, left, &right);
        out[i * c + j] = static_cast<int32_t>(sum);
      } else {
        double sum = 0.0;
        for (int32_t k = 0; k < n; ++k) sum += static_cast<double>(l[i * n + k]) * static_cast<double>(r[k * c + j]);
        out[i * c + j] = sum;
      }
    }
  }
}

template <int Op, int Left, int Right>
void Concat(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right) {
  // A scalar string is joined to each element of the other side: "a" with ["x", "y"] gives ["ax",
  // "ay"].
  const Broadcast b = FindBroadcast(token, left, right);
  const auto* l = static_cast<const ACollectedStr*>(left.GetElements());
  const auto* r = static_cast<const ACollectedStr*>(right.GetElements());
  auto* out = static_cast<ACollectedStr*>(PrepareResult<AStringData>(node, b.shape).GetElements());
  const int n = b.shape->GetElementCount();
  for (int i = 0; i < n; ++i) out[i] = ACollectedStr::Concat(l[i * b.leftStep], r[i * b.rightStep]);
}

// Row i of the left operand, of the left operand's type. An index out of
// range names the declaration that holds the expression.
template <int Op, int Left, int Right>
void Index(const AToken* token, AExpression3Gen* node, const AData& left, const AData& right) {
  if (!IsScalarData(right)) ReportIllegal(token, &left, &right);
  // The index is read as int32_t whatever Right is, so this kernel may be registered only for Int
  // indices.
  const int32_t index = static_cast<const int32_t*>(right.GetElements())[0];
  AData* result = node->GetResult();
  // The result takes the left operand's type, so that operand creates the data itself and
  // PrepareResult is not used.
  if (!result || result->GetTypeCode() != left.GetTypeCode()) {
    node->SetOwnedResult(left.CreateForExpression(node));
    result = node->GetResult();
  }
  // Repeated on each evaluation, because the left operand may bring other states than the one the
  // result was made from.
  if constexpr (Left == kAEnumDataCode)
    static_cast<AEnumData*>(result)->SetAllowedStates(static_cast<const AEnumData&>(left).GetEnumStates());
  try {
    result->CopyRow(left, index);
  } catch (const ADataInitializationError&) {
    const AToken* place = node->GetScope() ? node->GetScope()->GetToken() : token;
    AError_IndexOutOfRange(place, &left, index).Raise();
  }
}

template <int Op, int Operand>
void Negate(const AToken* token, AExpression3Gen* node, const AData& operand) {
  const auto* in = static_cast<const ElementOf<Operand>*>(operand.GetElements());
  auto* out =
      static_cast<ElementOf<Operand>*>(PrepareResult<DataOf<Operand>>(node, operand.GetDimensions()).GetElements());
  const int n = operand.GetDimensions()->GetElementCount();
  // One Int value has no 32-bit negative: -2147483648 becomes 2147483648 in 64 bits and raises.
  for (int i = 0; i < n; ++i) {
    if constexpr (Operand == kAIntDataCode)
      out[i] = CheckedInt(-int64_t{in[i]}, token, operand, nullptr);
    else
      out[i] = -in[i];
  }
}

// [n] becomes [n, 1] and [r, 1] becomes [r], elements unchanged; [r, c]
// becomes [c, r].
template <int Op, int Operand>
void Transpose(const AToken* token, AExpression3Gen* node, const AData& operand) {
  const ADimensions& shape = *operand.GetDimensions();
  const int32_t dims = shape.GetDimensionCount();
  if (!shape.IsDefined() || dims < 1 || dims > 2) ReportIllegal(token, &operand, nullptr);
  const int32_t rows = shape.GetExtents()[0];
  const int32_t cols = dims == 2 ? shape.GetExtents()[1] : 1;
  // [5] keeps {5, 1}, [5, 1] is cut to {5}, and [2, 3] becomes {3, 2}. A single row [1, 4] counts
  // as a full matrix and becomes {4, 1}.
  int32_t list[] = {rows, 1, ADimensions::kTerminator};
  if (dims == 2 && cols == 1) list[1] = ADimensions::kTerminator;
  if (dims == 2 && cols != 1) {
    list[0] = cols;
    list[1] = rows;
  }
  const auto* in = static_cast<const ElementOf<Operand>*>(operand.GetElements());
  auto* out =
      static_cast<ElementOf<Operand>*>(PrepareResult<DataOf<Operand>>(node, ADimensions::Assign(list)).GetElements());
  const int32_t n = shape.GetElementCount();
  if (cols == 1 || dims == 1) {
    for (int32_t i = 0; i < n; ++i) out[i] = in[i];
    return;
  }
  // Elements lie row by row. For [2, 3], row 0 column 1 moves from index 1 to 1 * 2 + 0 = 2.
  for (int32_t j = 0; j < cols; ++j)
    for (int32_t i = 0; i < rows; ++i) out[j * rows + i] = in[i * cols + j];
}

void IllegalBinary(const AToken* token, AExpression3Gen*, const AData& left, const AData& right) {
  ReportIllegal(token, &left, &right);
}
void IllegalUnary(const AToken* token, AExpression3Gen*, const AData& operand) {
  ReportIllegal(token, &operand, nullptr);
}

struct BinaryTable {
  std::array<TBinaryKernel, kBinaryOperatorCount * kValueTypeCount * kValueTypeCount> kernels;
  BinaryTable() {
    // Filling comes first, so type pairs the .def file does not name stay illegal; the include
    // then overwrites single slots.
    kernels.fill(&IllegalBinary);
// The literals 36 and 6 stand for kValueTypeCount squared and kValueTypeCount. The Calc functions
// below repeat them, so a new value type means changing them all together.
#define BINARY(op, left, right, family) kernels[(op)*36 + (left)*6 + (right)] = &family<op, left, right>;
#include "VynScript/Parser/OperatorTables.def"
  }
};

struct UnaryTable {
  std::array<TUnaryKernel, kUnaryOperatorCount * kValueTypeCount> kernels;
  UnaryTable() {
    kernels.fill(&IllegalUnary);
#define UNARY(op, operand, family) kernels[(op)*6 + (operand)] = &family<op, operand>;
#include "VynScript/Parser/OperatorTables.def"
  }
};

// Constructors fill both tables during static initialisation, so initialisers in other translation
// units must not count on finding them ready.
const BinaryTable kBinary;
const UnaryTable kUnary;

}  // namespace

// A shape [1] also holds one element but has a dimension, so it is no scalar: it is not broadcast,
// and its products with other arrays follow the matrix rules.
bool IsScalarData(const AData& data) {
  const ADimensions* shape = data.GetDimensions();
  return shape->IsDefined() && shape->GetDimensionCount() == 0;
}

const TBinaryKernel* GetBinaryKernels() { return kBinary.kernels.data(); }
const TUnaryKernel* GetUnaryKernels() { return kUnary.kernels.data(); }

void CalcBinaryOperator(int32_t op, const AToken* token, AExpression3Gen* node, const AData& left, const AData& right) {
  OSMIRA_DEMAND(op >= 0 && op < kBinaryOperatorCount, "binary operator code out of range");
  // Type codes must lie in 0 to 5, as they index directly. Operator 5 with types 5 and 5 gives 180
  // + 30 + 5 = 215, the last slot.
  kBinary.kernels[op * 36 + left.GetTypeCode() * 6 + right.GetTypeCode()](token, node, left, right);
}

void CalcUnaryOperator(int32_t op, const AToken* token, AExpression3Gen* node, const AData& operand) {
  OSMIRA_DEMAND(op >= 0 && op < kUnaryOperatorCount, "unary operator code out of range");
  kUnary.kernels[op * 6 + operand.GetTypeCode()](token, node, operand);
}

/*
 * Checks the operator kernels behind script expressions: which operand types each operator
 * accepts, the type and shape of its result, and the message for operands it refuses. A test
 * builds operands with MakeData and passes them to Run or RunUnary, which call the kernel with a
 * fresh result node and return the thrown text, empty on success. The result then stays in the
 * node until the next run replaces it. Type refusals and integer overflow share the
 * illegal-operation message, while division by zero and a bad index have their own.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynScript/Parser/DataTestSupport.h"
#include "tests/VynScript/Parser/ExpressionTestSupport.h"

using exprtest::ResultNode;
using exprtest::ThrownText;
using osmira::test::ElementsText;
using osmira::test::MakeData;
using osmira::test::ShapeText;

namespace {

// Indexed by the binary operator codes, so the order must follow them from kOpAdd to kOpIndex.
const char* const kOperatorTexts[] = {"+", "-", "*", "/", "^", "["};

// The refusal of an operator, naming the operand types with their shapes
// ("VynInt[2]"); a unary operator has no right type.
std::string IllegalText(const char* op, const std::string& left, const char* right = nullptr) {
  std::string text =
      std::string("Operator '") + op + "'  :  Illegal operation for given argument types  :  '" + left + "'";
  // For "+", "VynInt[2]" and "VynInt[3]" the text ends in 'VynInt[2]' '+' 'VynInt[3]'.
  if (right) text += std::string(" '") + op + "' '" + right + "'";
  return text;
}

// The type names of the data type codes, in code order.
const char* const kTypeNames[] = {"VynFloat", "VynInt", "VynEnum", "VynString", "VynFile", "VynObjectPtr"};

// The shape text of an extent list: "[2][3]".
std::string Dims(const std::vector<int32_t>& extents) {
  // An empty list gives an empty text, which is how a scalar appears in messages: plain "VynInt".
  std::string text;
  for (int32_t e : extents) text += "[" + std::to_string(e) + "]";
  return text;
}

// Holds the operator token, the declaration and the result node of one evaluation. The tokens must
// stay alive while a kernel runs, because the messages are built from them.
class OperatorKernels : public testing::Test {
 protected:
  void SetUp() override { exprtest::SetUpMessages(); }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // The line differs from that of the declaration token below, so the place of the operator and
  // the place of the variable are distinct.
  AToken Token(const char* text) { return AToken(43, text, &ACollectedStr::Get("/models/arm/main.vyn"), 7); }

  // Runs a binary operator into a fresh node; the message text, or "".
  std::string Run(int32_t op, const AData& left, const AData& right) {
    // Replacing the node also destroys the previous result, so a reference from Result() must not
    // be kept across two runs.
    node = std::make_unique<ResultNode>(&scope, &declaration);
    token = Token(kOperatorTexts[op]);
    return ThrownText([&] { CalcBinaryOperator(op, &token, node.get(), left, right); });
  }
  std::string RunUnary(int32_t op, const AData& operand) {
    node = std::make_unique<ResultNode>(&scope, &declaration);
    // Every operator code other than kOpNegate is shown as the transpose sign.
    token = Token(op == kOpNegate ? "-" : "'");
    return ThrownText([&] { CalcUnaryOperator(op, &token, node.get(), operand); });
  }
  // Needs a kernel that got far enough to create the result; after a type refusal there may be
  // none to dereference.
  const AData& Result() const { return *node->GetResult(); }

  AToken declaration{261, "x", &ACollectedStr::Get("/models/arm/main.vyn"), 3};
  exprtest::FakeScope scope{"x", &declaration};
  AToken token;
  // Declared last so that it is destroyed first, while the scope and the declaration it was built
  // with still exist.
  std::unique_ptr<ResultNode> node;
};

// One datum of each value type: scalars, or two-element vectors for the
// left operand of indexing.
std::unique_ptr<AData> SampleOf(int code, bool vector) {
  // The scalar is written as an explicit empty extent list, because a shape without any list means
  // undefined. A scalar uses just the first of the two values given below.
  const osmira::test::Shape shape = vector ? osmira::test::Shape{{2}} : osmira::test::Shape{std::vector<int32_t>{}};
  switch (code) {
    case kAFloatDataCode:
      return MakeData<AFloatData>(shape, {"2.5", "4"});
    case kAIntDataCode:
      return MakeData<AIntData>(shape, {"3", "5"});
    case kAEnumDataCode:
      return MakeData<AEnumData>(shape);
    case kAStringDataCode:
      return MakeData<AStringData>(shape, {"ab", "cd"});
    case kAFileDataCode:
      return MakeData<AFileData>(shape);
    default:
      return MakeData<AObjectPtrData>(shape);
  }
}

// The pairs that have a kernel, with the type of their result; every other
// pair of the 216 is refused with the illegal-operation message.
int ExpectedResultType(int op, int left, int right) {
  // Restates the kernel table as rules, independently of the table under test. Int with Int stays
  // Int for "+", "-" and "*", so 3 * 3 is Int, while 3 / 3 and each mix with Float give Float.
  const bool number = [](int t) { return t == kAFloatDataCode || t == kAIntDataCode; }(left) &&
                      (right == kAFloatDataCode || right == kAIntDataCode);
  // Relies on the order of the operator codes: the arithmetic ones come first, up to kOpPower, and
  // indexing comes after them.
  if (op <= kOpPower && number) {
    const bool bothInt = left == kAIntDataCode && right == kAIntDataCode;
    return bothInt && op <= kOpMultiply ? kAIntDataCode : kAFloatDataCode;
  }
  if (op == kOpAdd && left == kAStringDataCode && right == kAStringDataCode) return kAStringDataCode;
  // Indexing works for all left types and keeps the type of the left operand, since it only picks
  // elements out of it.
  if (op == kOpIndex && right == kAIntDataCode) return left;
  return -1;
}

// Goes through 6 operators, 6 left types and 6 right types. The numeric samples are neither zero
// nor large, so no division or overflow message can hide a wrong entry.
TEST_F(OperatorKernels, BinaryTableCoversEveryTypePair) {
  for (int op = 0; op < kBinaryOperatorCount; ++op) {
    for (int left = 0; left < kValueTypeCount; ++left) {
      for (int right = 0; right < kValueTypeCount; ++right) {
        SCOPED_TRACE(testing::Message() << "op " << op << " left " << left << " right " << right);
        auto l = SampleOf(left, op == kOpIndex);
        // The usual Int sample is 3, which would be out of range for a two-element vector, so
        // indexing uses 1 instead.
        auto r = right == kAIntDataCode && op == kOpIndex ? MakeData<AIntData>(std::vector<int32_t>{}, {"1"})
                                                          : SampleOf(right, false);
        const int expected = ExpectedResultType(op, left, right);
        const std::string thrown = Run(op, *l, *r);
        if (expected < 0) {
          // Only the left operand of indexing is a vector, so only there does the type name carry
          // "[2]".
          EXPECT_EQ(thrown, IllegalText(kOperatorTexts[op], kTypeNames[left] + std::string(op == kOpIndex ? "[2]" : ""),
                                        kTypeNames[right]));
        } else {
          EXPECT_EQ(thrown, "");
          ASSERT_NE(node->GetResult(), nullptr);
          EXPECT_EQ(Result().GetTypeCode(), expected);
        }
      }
    }
  }
}

// Covers the mixed operand orders as well, because each pair of types has a table entry of its
// own. The expected text also shows the type: a Float prints as "5.0", an Int as "6".
TEST_F(OperatorKernels, ScalarArithmeticOfFloatAndInt) {
  struct Case {
    int op;
    const char* left;
    const char* right;
    const char* result;
  };
  // F = 2.5, I = 3, J = 2.
  const Case cases[] = {
      {kOpAdd, "F", "F", "5.0"},    {kOpAdd, "F", "I", "5.5"},       {kOpAdd, "I", "F", "5.5"},
      {kOpAdd, "I", "I", "6"},      {kOpSubtract, "F", "I", "-0.5"}, {kOpSubtract, "I", "F", "0.5"},
      {kOpSubtract, "I", "J", "1"}, {kOpMultiply, "F", "I", "7.5"},  {kOpMultiply, "I", "I", "9"},
      {kOpDivide, "I", "F", "1.2"}, {kOpDivide, "I", "J", "1.5"},    {kOpDivide, "F", "F", "1.0"},
      {kOpPower, "J", "I", "8.0"},  {kOpPower, "F", "J", "6.25"},    {kOpPower, "I", "F", "15.588457"},
  };
  auto make = [](const char* which) -> std::unique_ptr<AData> {
    const std::vector<int32_t> scalar;
    if (which[0] == 'F') return MakeData<AFloatData>(scalar, {"2.5"});
    return MakeData<AIntData>(scalar, {which[0] == 'I' ? "3" : "2"});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << c.left << c.right);
    auto l = make(c.left);
    auto r = make(c.right);
    ASSERT_EQ(Run(c.op, *l, *r), "");
    EXPECT_EQ(ElementsText(Result()), c.result);
    EXPECT_EQ(ShapeText(Result()), "");
  }
}

// The result type depends on the operand types and not on the value: 2 ^ 3 is a whole number but
// is still the Float 8.0, and 7 / 2 is 3.5 without integer rounding.
TEST_F(OperatorKernels, IntResultsOnlyForSumDifferenceAndProduct) {
  auto seven = MakeData<AIntData>(std::vector<int32_t>{}, {"7"});
  auto two = MakeData<AIntData>(std::vector<int32_t>{}, {"2"});
  ASSERT_EQ(Run(kOpDivide, *seven, *two), "");
  EXPECT_EQ(Result().GetTypeCode(), kAFloatDataCode);
  EXPECT_EQ(ElementsText(Result()), "3.5");
  ASSERT_EQ(Run(kOpPower, *two, *MakeData<AIntData>(std::vector<int32_t>{}, {"3"})), "");
  EXPECT_EQ(Result().GetTypeCode(), kAFloatDataCode);
  EXPECT_EQ(ElementsText(Result()), "8.0");
}

// A scalar on either side is combined with each element of the other operand. Two non-scalars need
// exactly the same shape: [1][2] and [2] hold the same number of elements and are still refused.
TEST_F(OperatorKernels, BroadcastingAndShapeMatching) {
  struct Case {
    int op;
    std::unique_ptr<AData> left;
    std::unique_ptr<AData> right;
    const char* shape;
    const char* elements;  // null: refused, the shape field then holds the operand types
  };
  const std::vector<int32_t> scalar;
  // Refused cases leave out the element values, since the shape or type decides before any value
  // matters. The text cases also show that the left text comes first, so "a" with "x" gives "ax".
  Case cases[] = {
      {kOpAdd, MakeData<AIntData>(scalar, {"2"}), MakeData<AIntData>({{3}}, {"1", "2", "3"}), "[3]", "3 4 5"},
      {kOpAdd, MakeData<AIntData>({{3}}, {"1", "2", "3"}), MakeData<AIntData>(scalar, {"2"}), "[3]", "3 4 5"},
      {kOpAdd, MakeData<AFloatData>(scalar, {"2.5"}), MakeData<AIntData>({{3}}, {"1", "2", "3"}), "[3]", "3.5 4.5 5.5"},
      {kOpSubtract, MakeData<AFloatData>({{2, 2}}, {"1", "2", "3", "4"}),
       MakeData<AIntData>({{2, 2}}, {"4", "3", "2", "1"}), "[2][2]", "-3.0 -1.0 1.0 3.0"},
      {kOpAdd, MakeData<AIntData>({{2}}), MakeData<AIntData>({{3}}), "VynInt[2]|VynInt[3]", nullptr},
      {kOpAdd, MakeData<AIntData>({{1, 2}}), MakeData<AIntData>({{2}}), "VynInt[1][2]|VynInt[2]", nullptr},
      {kOpAdd, MakeData<AStringData>(scalar, {"a"}), MakeData<AStringData>({{2}}, {"x", "y"}), "[2]", "ax ay"},
      {kOpAdd, MakeData<AStringData>({{2}}, {"x", "y"}), MakeData<AStringData>({{2}}, {"1", "2"}), "[2]", "x1 y2"},
      {kOpSubtract, MakeData<AStringData>(scalar, {"a"}), MakeData<AStringData>(scalar, {"b"}), "VynString|VynString",
       nullptr},
  };
  for (Case& c : cases) {
    const std::string thrown = Run(c.op, *c.left, *c.right);
    if (!c.elements) {
      // Splits a field such as "VynInt[2]|VynInt[3]" at the bar into the left and right type
      // names.
      const std::string types = c.shape;
      const size_t bar = types.find('|');
      EXPECT_EQ(thrown, IllegalText(kOperatorTexts[c.op], types.substr(0, bar), types.substr(bar + 1).c_str()));
      continue;
    }
    ASSERT_EQ(thrown, "");
    EXPECT_EQ(ShapeText(Result()), c.shape);
    EXPECT_EQ(ElementsText(Result()), c.elements);
  }
}

// Both integer and floating zeros are refused, and so is -0.0, which compares equal to zero.
TEST_F(OperatorKernels, DivisionByZeroIsAUserError) {
  const std::vector<int32_t> scalar;
  const char* const zeros[][2] = {{"7", "0"}, {"7.0", "0.0"}, {"7.0", "-0.0"}};
  for (const auto& z : zeros) {
    // The spelling picks the type: "7.0" has a point and becomes Float, "7" becomes Int. The cast
    // to the base pointer gives both branches of the conditional a common type.
    auto l = std::string(z[0]).find('.') == std::string::npos
                 ? MakeData<AIntData>(scalar, {z[0]})
                 : std::unique_ptr<AData>(MakeData<AFloatData>(scalar, {z[0]}));
    auto r = std::string(z[1]).find('.') == std::string::npos
                 ? MakeData<AIntData>(scalar, {z[1]})
                 : std::unique_ptr<AData>(MakeData<AFloatData>(scalar, {z[1]}));
    EXPECT_EQ(Run(kOpDivide, *l, *r), "'/'  :  Division by zero");
  }
  // Elements before the zero divisor stay computed.
  auto l = MakeData<AFloatData>({{3}}, {"1", "2", "3"});
  // The second element divides 2 by 0 and stops the kernel. By then 1 / 2 has been stored as 0.5,
  // while the other two elements still hold their initial 0.0.
  auto r = MakeData<AIntData>({{3}}, {"2", "0", "1"});
  EXPECT_EQ(Run(kOpDivide, *l, *r), "'/'  :  Division by zero");
  EXPECT_EQ(ElementsText(Result()), "0.5 0.0 0.0");
  // A NaN divisor is no error.
  auto nan = MakeData<AFloatData>(scalar);
  // NaN compares unequal to zero, so it passes the divisor check and the quotient becomes NaN.
  nan->SetDouble(std::numeric_limits<double>::quiet_NaN(), 0);
  ASSERT_EQ(Run(kOpDivide, *MakeData<AFloatData>(scalar, {"1"}), *nan), "");
  double value = 0.0;
  Result().GetDouble(value, 0);
  EXPECT_TRUE(std::isnan(value));
}

// A result that does not fit into 32 bits is refused with the same text as a wrong type pair, and
// never wraps around.
TEST_F(OperatorKernels, IntOverflowIsAUserError) {
  const std::vector<int32_t> scalar;
  auto big = MakeData<AIntData>(scalar, {"2147483647"});
  auto small = MakeData<AIntData>(scalar, {"-2147483648"});
  auto one = MakeData<AIntData>(scalar, {"1"});
  auto wide = MakeData<AIntData>(scalar, {"65536"});
  EXPECT_EQ(Run(kOpAdd, *big, *one), IllegalText("+", "VynInt", "VynInt"));
  EXPECT_EQ(Run(kOpSubtract, *small, *one), IllegalText("-", "VynInt", "VynInt"));
  // 65536 * 65536 is 2^32, whose low 32 bits are all zero, so a wrapped product would look like an
  // ordinary 0.
  EXPECT_EQ(Run(kOpMultiply, *wide, *wide), IllegalText("*", "VynInt", "VynInt"));
  // The negated value would be 2147483648, one more than the largest Int.
  EXPECT_EQ(RunUnary(kOpNegate, *small), IllegalText("-", "VynInt"));
  // Division is floating point, so INT_MIN / -1 is an ordinary quotient.
  ASSERT_EQ(Run(kOpDivide, *small, *MakeData<AIntData>(scalar, {"-1"})), "");
  EXPECT_EQ(ElementsText(Result()), "2.1474836e+09");
  // The matrix product has its own overflow check: 65536 * 32768 is 2147483648, so the first
  // product alone is already too large.
  auto row = MakeData<AIntData>({{2}}, {"65536", "65536"});
  auto column = MakeData<AIntData>({{2, 1}}, {"32768", "32768"});
  EXPECT_EQ(Run(kOpMultiply, *row, *column), IllegalText("*", "VynInt[2]", "VynInt[2][1]"));
}

// The inner extents must agree, and neither operand may have more than two. A plain vector on the
// left acts as a row and its row extent is dropped from the result, so [3] times [3][1] is a
// scalar. A plain vector on the right is not taken as a column, so [2][3] times [3] is refused.
TEST_F(OperatorKernels, MatrixProductShapes) {
  struct Case {
    std::vector<int32_t> left;
    std::vector<int32_t> right;
    const char* shape;  // null: refused
  };
  const Case cases[] = {
      {{3}, {3, 1}, ""},          {{3}, {3, 2}, "[2]"},         {{2, 3}, {3, 1}, "[2][1]"},
      {{2, 3}, {3, 4}, "[2][4]"}, {{2, 3}, {3}, nullptr},       {{3}, {2, 1}, nullptr},
      {{2, 3}, {2, 3}, nullptr},  {{2, 2, 2}, {2, 2}, nullptr}, {{2, 2}, {2, 2, 2}, nullptr},
  };
  for (const Case& c : cases) {
    // The operands differ in type so that the refusal text shows whether left and right are named
    // in the proper order.
    auto l = MakeData<AIntData>(c.left);
    auto r = MakeData<AFloatData>(c.right);
    const std::string thrown = Run(kOpMultiply, *l, *r);
    if (!c.shape) {
      EXPECT_EQ(thrown, IllegalText("*", "VynInt" + Dims(c.left), ("VynFloat" + Dims(c.right)).c_str()));
      continue;
    }
    ASSERT_EQ(thrown, "");
    EXPECT_EQ(ShapeText(Result()), c.shape);
  }
  // Elements are stored row by row: 1*5 + 2*7 = 19, 1*6 + 2*8 = 22, 3*5 + 4*7 = 43 and 3*6 + 4*8 =
  // 50.
  auto l = MakeData<AIntData>({{2, 2}}, {"1", "2", "3", "4"});
  auto r = MakeData<AIntData>({{2, 2}}, {"5", "6", "7", "8"});
  ASSERT_EQ(Run(kOpMultiply, *l, *r), "");
  EXPECT_EQ(Result().GetTypeCode(), kAIntDataCode);
  EXPECT_EQ(ElementsText(Result()), "19 22 43 50");
}

// Float results of every arithmetic kernel against Eigen on random shapes.
TEST_F(OperatorKernels, FloatResultsAgreeWithEigen) {
  // A fixed seed repeats the same operands on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> extent(1, 6);
  std::uniform_real_distribution<double> number(-3.0, 3.0);
  // Writes each number to both sides. The script data are row-major, so in a 2 by 3 matrix element
  // (1, 2) goes to index 5. Eigen stores by column by default, which is why the raw storage is not
  // copied.
  auto fill = [&](AData& data, Eigen::MatrixXd& m) {
    for (int i = 0; i < m.rows(); ++i)
      for (int j = 0; j < m.cols(); ++j) {
        m(i, j) = number(random);
        data.SetDouble(m(i, j), i * static_cast<int>(m.cols()) + j);
      }
  };
  // The lambda returns nothing because ASSERT_EQ leaves it with a plain return; a failure there
  // does not end the calling test body.
  auto expectNear = [&](const Eigen::MatrixXd& expected) {
    // Compares the element count and not the shape, because transposing a one-column matrix gives
    // a plain vector where Eigen keeps a one-row matrix.
    ASSERT_EQ(Result().GetNumberOfElements(), expected.size());
    for (int i = 0; i < expected.rows(); ++i)
      for (int j = 0; j < expected.cols(); ++j) {
        double value = 0.0;
        Result().GetDouble(value, i * static_cast<int>(expected.cols()) + j);
        // The tolerance is absolute near zero and grows with the size of the expected value, since
        // a sum of products may be rounded in a different order.
        EXPECT_NEAR(value, expected(i, j), 1e-12 * (1.0 + std::abs(expected(i, j))));
      }
  };
  for (int trial = 0; trial < 20; ++trial) {
    // The shared extent n makes the product of a and b valid, and d has the shape of a for the
    // elementwise operators.
    const int m = extent(random), n = extent(random), c = extent(random);
    Eigen::MatrixXd a(m, n), b(n, c), d(m, n);
    auto la = MakeData<AFloatData>({{m, n}});
    auto rb = MakeData<AFloatData>({{n, c}});
    auto ld = MakeData<AFloatData>({{m, n}});
    fill(*la, a);
    fill(*rb, b);
    fill(*ld, d);
    ASSERT_EQ(Run(kOpMultiply, *la, *rb), "");
    expectNear(a * b);
    ASSERT_EQ(Run(kOpAdd, *la, *ld), "");
    expectNear(a + d);
    ASSERT_EQ(Run(kOpSubtract, *la, *ld), "");
    expectNear(a - d);
    ASSERT_EQ(Run(kOpDivide, *la, *ld), "");
    expectNear(a.cwiseQuotient(d));
    ASSERT_EQ(RunUnary(kOpTranspose, *la), "");
    expectNear(a.transpose());
  }
}

// Indexing removes the first extent: a vector gives a scalar, and row 1 of a [3][4] matrix gives
// [4] with the elements from 4 to 7.
TEST_F(OperatorKernels, Indexing) {
  const std::vector<int32_t> scalar;
  auto vector = MakeData<AFloatData>({{3}}, {"1.5", "2.5", "3.5"});
  auto matrix = MakeData<AIntData>({{3, 4}}, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
  ASSERT_EQ(Run(kOpIndex, *vector, *MakeData<AIntData>(scalar, {"0"})), "");
  EXPECT_EQ(ShapeText(Result()), "");
  EXPECT_EQ(ElementsText(Result()), "1.5");
  ASSERT_EQ(Run(kOpIndex, *matrix, *MakeData<AIntData>(scalar, {"1"})), "");
  EXPECT_EQ(ShapeText(Result()), "[4]");
  EXPECT_EQ(ElementsText(Result()), "4 5 6 7");
  // Out of range names the declaration, not the bracket.
  EXPECT_EQ(Run(kOpIndex, *vector, *MakeData<AIntData>(scalar, {"-1"})),
            "'x'  :  Index [-1] out of range for 'VynFloat[3]'");
  EXPECT_EQ(Run(kOpIndex, *vector, *MakeData<AIntData>(scalar, {"3"})),
            "'x'  :  Index [3] out of range for 'VynFloat[3]'");
  // A scalar has no extent to index, so even 0 is out of range. Its types are accepted, hence the
  // range message and not the illegal-operation one.
  EXPECT_EQ(Run(kOpIndex, *MakeData<AIntData>(scalar, {"4"}), *MakeData<AIntData>(scalar, {"0"})),
            "'x'  :  Index [0] out of range for 'VynInt'");
  // The index must be a scalar Int: neither the Float 1.0 nor a one-element vector is converted,
  // though both hold a usable number.
  EXPECT_EQ(Run(kOpIndex, *vector, *MakeData<AFloatData>(scalar, {"1.0"})),
            IllegalText("[", "VynFloat[3]", "VynFloat"));
  EXPECT_EQ(Run(kOpIndex, *vector, *MakeData<AIntData>({{1}}, {"1"})), IllegalText("[", "VynFloat[3]", "VynInt[1]"));
  auto strings = MakeData<AStringData>({{2}}, {"a", "b"});
  ASSERT_EQ(Run(kOpIndex, *strings, *MakeData<AIntData>(scalar, {"1"})), "");
  EXPECT_EQ(ElementsText(Result()), "b");
}

TEST_F(OperatorKernels, NegationAndTranspose) {
  const std::vector<int32_t> scalar;
  // Negating zero must set the sign bit, which subtracting from zero would not do: 0.0 - 0.0 is
  // +0.0. The sign is tested directly because 0.0 and -0.0 compare equal.
  ASSERT_EQ(RunUnary(kOpNegate, *MakeData<AFloatData>(scalar, {"0"})), "");
  double value = 0.0;
  Result().GetDouble(value, 0);
  EXPECT_TRUE(std::signbit(value));
  ASSERT_EQ(RunUnary(kOpNegate, *MakeData<AIntData>({{2}}, {"3", "-4"})), "");
  EXPECT_EQ(ElementsText(Result()), "-3 4");
  // A plain vector becomes a column, and a column becomes a plain vector again, not [1][3]. A
  // [2][3] matrix is reordered, so 1 2 3 4 5 6 becomes 1 4 2 5 3 6. Scalars and shapes with three
  // extents are refused.
  struct Case {
    std::vector<int32_t> shape;
    const char* result;  // null: refused
    const char* elements;
  };
  const Case cases[] = {
      {{3}, "[3][1]", "1 2 3"},          {{1, 3}, "[3][1]", "1 2 3"}, {{3, 1}, "[3]", "1 2 3"},
      {{2, 3}, "[3][2]", "1 4 2 5 3 6"}, {{}, nullptr, nullptr},      {{1, 1, 3}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Six values suit the largest shape; smaller shapes take only the first ones.
    auto operand = MakeData<AIntData>(c.shape, {"1", "2", "3", "4", "5", "6"});
    const std::string thrown = RunUnary(kOpTranspose, *operand);
    if (!c.result) {
      EXPECT_EQ(thrown, IllegalText("'", "VynInt" + Dims(c.shape)));
      continue;
    }
    ASSERT_EQ(thrown, "");
    EXPECT_EQ(ShapeText(Result()), c.result);
    EXPECT_EQ(ElementsText(Result()), c.elements);
  }
  for (int type : {kAEnumDataCode, kAStringDataCode, kAFileDataCode, kAObjectPtrDataCode}) {
    EXPECT_EQ(RunUnary(kOpNegate, *SampleOf(type, false)), IllegalText("-", kTypeNames[type]));
    // Uses vectors because a scalar is refused for its shape in any case; with [2] only the type
    // can be the reason.
    EXPECT_EQ(RunUnary(kOpTranspose, *SampleOf(type, true)), IllegalText("'", kTypeNames[type] + std::string("[2]")));
  }
}

// Evaluating the same node again must reuse its data object, so a pointer to the result stays
// valid, while the shape follows the new operands: first [2], then a scalar.
TEST_F(OperatorKernels, ResultDataIsKeptAcrossEvaluations) {
  const std::vector<int32_t> scalar;
  auto l = MakeData<AFloatData>(scalar, {"1"});
  auto r = MakeData<AFloatData>({{2}}, {"1", "2"});
  // Calls the kernel directly, because Run would create a new node for each evaluation.
  node = std::make_unique<ResultNode>(&scope, &declaration);
  token = Token("+");
  CalcBinaryOperator(kOpAdd, &token, node.get(), *l, *r);
  const AData* first = node->GetResult();
  CalcBinaryOperator(kOpAdd, &token, node.get(), *l, *l);
  EXPECT_EQ(node->GetResult(), first);
  EXPECT_EQ(ShapeText(Result()), "");
  EXPECT_EQ(ElementsText(Result()), "2.0");
}

}  // namespace

// Condition and constant expressions of the preprocessor. Every computed
// value is a new token (integer, float or string) in the capture target on
// top, at the place of its left operand; the grammar decides what may be
// combined, these actions compute.

#include <cstdint>
#include <string>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ModelFileAccess.h"
#include "VynScript/Parser/Preprocessor.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/StrUtil.h"

namespace {

bool IsInteger(const AToken* value) { return value->GetCode() == kTokInteger; }

double FloatOf(const AToken* value) {
  return IsInteger(value) ? static_cast<double>(value->GetIntValue()) : value->GetFloatValue();
}

// 32-bit arithmetic that wraps instead of overflowing.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

template <class T>
int CompareValues(int op, T left, T right) {
  switch (op) {
    case kTokEqual:
      return left == right;
    case kTokNotEqual:
      return left != right;
    case kTokLessEqual:
      return left <= right;
    case kTokGreaterEqual:
      return left >= right;
    case '<':
      return left < right;
    default:
      return left > right;
  }
}

}  // namespace

AToken* APreprocessor::Arithmetic(int op, const AToken* left, const AToken* right) {
  if (IsInteger(left) && IsInteger(right) && op != '/') {
    const auto a = static_cast<uint32_t>(left->GetIntValue());
    const auto b = static_cast<uint32_t>(right->GetIntValue());
    const int32_t result = Wrap(op == '+' ? a + b : op == '-' ? a - b : a * b);
    AToken* value = parser_.EmitNew(kTokInteger, StrUtil::Format("%d", result).c_str(), left);
    value->SetIntValue(result);
    return value;
  }
  // One float side, or a division: always a double.
  const double a = FloatOf(left);
  const double b = FloatOf(right);
  const double result = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
  AToken* value = parser_.EmitNew(kTokFloat, StrUtil::Format("%f", result).c_str(), left);
  value->SetFloatValue(result);
  return value;
}

AToken* APreprocessor::Negate(const AToken* operand) {
  if (IsInteger(operand)) {
    const int32_t result = Wrap(0u - static_cast<uint32_t>(operand->GetIntValue()));
    AToken* value = parser_.EmitNew(kTokInteger, StrUtil::Format("%d", result).c_str(), operand);
    value->SetIntValue(result);
    return value;
  }
  const double result = -operand->GetFloatValue();
  AToken* value = parser_.EmitNew(kTokFloat, StrUtil::Format("%f", result).c_str(), operand);
  value->SetFloatValue(result);
  return value;
}

AToken* APreprocessor::Concatenate(const AToken* left, const AToken* right) {
  const std::string joined = std::string(left->GetText().Str()) + std::string(right->GetText().Str());
  return parser_.EmitNew(kTokString, joined.c_str(), left);
}

int APreprocessor::Compare(int op, const AToken* left, const AToken* right) const {
  if (IsInteger(left) && IsInteger(right)) return CompareValues(op, left->GetIntValue(), right->GetIntValue());
  return CompareValues(op, FloatOf(left), FloatOf(right));
}

int APreprocessor::CompareTexts(int op, const AToken* left, const AToken* right) const {
  const bool equal = left->GetText() == right->GetText();
  return op == kTokEqual ? equal : !equal;
}

int APreprocessor::Truth(const AToken* value) {
  // NaN is not 0.0, so it counts as true.
  return IsInteger(value) ? value->GetIntValue() != 0 : value->GetFloatValue() != 0.0;
}

void APreprocessor::EndCondition(int truth) {
  parser_.PopCapture();  // the condition's discard
  pending_ = truth ? kTokTrueMark : kTokFalseMark;
}

void APreprocessor::EndPathCondition(const AToken* path, bool wanted) {
  std::string resolved;
  parser_.ResolveFileName(path, path->GetFileName(), resolved);
  const bool exists = ModelPathExists(resolved);
  parser_.PopCapture();  // the condition's discard
  pending_ = exists == wanted ? kTokTrueMark : kTokFalseMark;
}

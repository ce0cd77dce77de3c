#pragma once
/// The one-argument element-wise functions "abs", "acos", "asin", "atan",
/// "ceil", "cos", "cosh", "exp", "floor", "log", "log10", "round", "sin",
/// "sinh", "sqrt", "tan" and "tanh": each applies its element function to
/// every element of one Float or Int argument of any shape; the result has
/// the argument's shape. "abs" keeps the value type, "ceil", "floor" and
/// "round" give Int, the others Float. Domain errors are not reported: the
/// elements get the math library's NaN or infinity. An element that "abs",
/// "ceil", "floor" or "round" cannot give as an Int is an error.

#include <cstdint>

#include "VynStd/StdPlaceholders.h"

class VynObject;

namespace fnelem {

/// Whether a double truncates toward zero to a value an Int holds (NaN and
/// the infinities do not).
inline bool TruncatesToInt(double x) { return x > -2147483649.0 && x < 2147483648.0; }

/// The Int of a double: truncation toward zero; NaN, infinities and values
/// whose truncation lies outside the 32-bit range give -2147483648.
inline int32_t IntOfDouble(double x) { return TruncatesToInt(x) ? static_cast<int32_t>(x) : INT32_MIN; }

/// Whether an exact integer result is one an Int holds. The Int-valued
/// built-ins compute in 64 bits and refuse a result outside the Int range
/// with ReportIntResultOutOfRange instead of wrapping it.
inline bool FitsInt(int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; }

/// The error of a function whose Int result no Int holds: the value of the
/// function is out of the Int range, which the message names.
[[noreturn]] void ReportIntResultOutOfRange(const VynObject* function);

/// Absolute value in 32-bit two's complement: -2147483648 stays itself;
/// the signature of "abs" refuses it, since no Int holds its absolute value.
inline int32_t iabs(int32_t x) { return x < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x; }

/// Halves away from zero: ceil(x - 0.5) below 0, else (NaN too) floor(x + 0.5).
double RoundHalfAway(double x);
/// The Int of the rounded value (IntOfDouble); the signatures of "ceil",
/// "floor" and "round" refuse an argument whose rounded value does not fit.
int32_t intceil(double x);
int32_t intfloor(double x);
int32_t intround(double x);
/// ceil, floor and round of an Int: the value itself.
inline int32_t intsameint(int32_t x) { return x; }

}  // namespace fnelem

#define FN_ELEM_1(Class, sig1, R1, k1, sig2, R2, k2)                           \
  /** A one-argument element-wise function: Float signature, then Int. */      \
  class Class : public VynFunElemByElemOpr {                                   \
    VYN_RUNTIME_CLASS(Class)                                                   \
    Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Class() override;                                                         \
                                                                               \
   private:                                                                    \
    VynMonoFunction* first_;                                                   \
    VynMonoFunction* second_;                                                  \
  };
#include "VynStd/FnElemFunctions.def"

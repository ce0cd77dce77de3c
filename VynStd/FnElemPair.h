#pragma once
/// The two-argument element-wise functions "atan2", "div", "mult" and
/// "pow": the arguments have the same shape, or one of them has a single
/// element that is used against every element of the other. The result is
/// Float unless both arguments are Int; "atan2" and "pow" of Ints are the
/// Int of the double result truncated. An Int product or power that no Int
/// holds is an error naming the Int range; an Int division by 0, or of
/// -2147483648 by -1, is an error of the call's second argument.

#include "VynStd/StdPlaceholders.h"

#define FN_ELEM_2(Class)                                                       \
  /** A two-argument element-wise function: FloatFloat, FloatInt,              \
      IntFloat and IntInt signatures, in this order. */                        \
  class Class : public VynFunElemByElemOpr {                                   \
    VYN_RUNTIME_CLASS(Class)                                                   \
    Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Class() override;                                                         \
                                                                               \
   private:                                                                    \
    VynMonoFunction* signatures_[4];                                           \
  };
FN_ELEM_2(VynFunATan2)
FN_ELEM_2(VynFunDiv)
FN_ELEM_2(VynFunMult)
FN_ELEM_2(VynFunPow)
#undef FN_ELEM_2

/// The messages of an Int division that has no result.
inline constexpr const char* kIntDivisionByZero = "Integer division by zero.";
inline constexpr const char* kIntDivisionOverflow = "Integer division overflow: -2147483648 divided by -1.";

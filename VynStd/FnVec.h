#pragma once
/// The vector reductions "sum", "prod", "max", "min", "mean", "argmax",
/// "argmin", "argfind", "secint" and "vnorm": each reduces its first
/// argument along the last dimension, one result element per row (the run
/// of elements that share all indices but the last), so [m][n] gives [m]
/// and a one-dimensional array or a scalar gives a scalar. An argument
/// without elements is reported as an unsupported argument list; an Int
/// "sum" or "prod" that no Int holds is an error naming the Int range.

#include "VynStd/StdPlaceholders.h"

class AData;
class VynValue;

/// Gives ret's data the shape of argument without its last extent.
void SetReducedDimensions(VynValue* ret, const AData& argument);

#define FN_VEC_FUNCTION(Class, script, Register)                               \
  /** One reduction; its signatures in order. */                               \
  class Class : public VynFunVecOpr {                                          \
    VYN_RUNTIME_CLASS(Class)                                                   \
    Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Class() override;                                                         \
  };
#include "VynStd/FnVecFunctions.def"

/// Base of every reduction signature.
class VynMonoFunVecBase : public VynMonoFunction {
 public:
  VynMonoFunVecBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunVecBase() override;
};

/// The message text of a "secint" row with a single sample.
inline constexpr const char* kSecIntOneSample =
    "The section integral needs at least two samples along the last dimension.";

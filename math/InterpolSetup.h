#pragma once
/// The numerical side of the interpolation function a model declares: the
/// choice and checks of its interpolation object and the evaluation with the
/// messages a failed parameter or evaluation gives.

#include <memory>
#include <optional>
#include <span>

#include "math/FunMessage.h"
#include "math/InterpolFunction.h"

namespace AMath {

/// The states of the interpolation-type enumeration.
enum class InterpolType { ConstantValue = 0, PiecewiseLinear = 1, Bezier = 2, Bspline = 3 };

/// The members of an interpolation function. The object built borrows T and
/// data, which must stay unchanged and in place while it exists.
struct InterpolSpec {
  InterpolType type = InterpolType::ConstantValue;
  int bsplineOrder = 4;
  bool bsplineOrderSet = false;
  std::span<const double> T;
  /// rows (output components) x columns (points), row-major.
  std::span<const double> data;
  int rows = 0;
  int columns = 0;
  bool fileNameSet = false;
};

/// Data points come from the file or from T and Data, not both.
std::optional<FunMsg> CheckInterpolSources(bool fileNameSet, bool tSet, bool dataSet);

/// Checks the points and builds the interpolation object (the old one is
/// dropped once the points pass); warnings come before an error.
FunMsgList ConfigureInterpol(const InterpolSpec& spec, std::unique_ptr<AInterpolFunction>& function);

/// The value (order 0) or a derivative at t into out. With setAlways false
/// the parameter is set only when it differs from the one held.
std::optional<FunMsg> EvaluateInterpol(AInterpolFunction& function, double t, int order, double* out, bool setAlways);

}  // namespace AMath

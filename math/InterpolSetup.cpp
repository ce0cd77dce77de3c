/*
 * Builds one of four kinds of interpolation object from a spec and evaluates it, reporting
 * problems as messages. ConfigureInterpol hands the object over through its function argument;
 * EvaluateInterpol then works on such an object and relies on the parameter it holds between
 * calls.
 */
#include "math/InterpolSetup.h"

#include "math/InternParamInterpol.h"

namespace AMath {

std::optional<FunMsg> CheckInterpolSources(bool fileNameSet, bool tSet, bool dataSet) {
  if (fileNameSet && (tSet || dataSet)) return MakeFunMsg(FunMsgId::FileAndPoints);
  return std::nullopt;
}

FunMsgList ConfigureInterpol(const InterpolSpec& spec, std::unique_ptr<AInterpolFunction>& function) {
  if ((spec.T.empty() || spec.data.empty()) && !spec.fileNameSet) return {MakeFunMsg(FunMsgId::PointsMissing)};
  const int n = static_cast<int>(spec.T.size());
  // Reached with an empty T only when a file name is set, since the check above returns otherwise.
  if (n < 1) return {MakeFunMsg(FunMsgId::EmptyT)};
  if (n != spec.columns) return {MakeFunMsg(FunMsgId::DataColumns)};
  const int c = spec.rows;
  // Returns above this line leave the caller's old object in place; error returns below it leave
  // function null.
  function.reset();
  FunMsgList messages;
  // A single point gives a constant for every type, and skips the spline order and CheckParameter
  // tests.
  if (n < 2) {
    if (spec.type != InterpolType::ConstantValue)
      messages.push_back(MakeFunMsg(FunMsgId::TooFewPoints, kFunMsgWarning));
    function = std::make_unique<AConstInterpolFunction>(n, spec.T.data(), spec.data.data(), c);
    return messages;
  }
  if (spec.type != InterpolType::Bspline && spec.bsplineOrderSet) {
    messages.push_back(MakeFunMsg(FunMsgId::BsplineOrderWithoutBspline));
    return messages;
  }
  switch (spec.type) {
    case InterpolType::ConstantValue:
      function = std::make_unique<AConstInterpolFunction>(n, spec.T.data(), spec.data.data(), c);
      break;
    case InterpolType::PiecewiseLinear:
      function = std::make_unique<APiecewiseLinearInterpol>(n, spec.T.data(), spec.data.data(), c);
      break;
    case InterpolType::Bezier:
      function = std::make_unique<ABezierInterpol>(n, spec.T.data(), spec.data.data(), c);
      break;
    case InterpolType::Bspline: {
      int k = spec.bsplineOrder;
      // Order 1 is a step function whose parameter cannot be inverted; below
      // that there is no spline at all.
      if (k < 2) {
        messages.push_back(MakeFunMsg(FunMsgId::BsplineOrderTooLow));
        return messages;
      }
      // Three points with order 4 give order 3; n is at least 2 here, so k never drops below 2.
      if (n < k) {
        messages.push_back(MakeFunMsg(FunMsgId::BsplineOrderDecreased, kFunMsgWarning));
        k = n;
      }
      function = std::make_unique<ABsplineInterpol>(n, spec.T.data(), spec.data.data(), k, c);
      break;
    }
  }
  // A failure here still leaves the new object in function, so a non-null pointer does not mean
  // success.
  if (!function->CheckParameter()) messages.push_back(MakeFunMsg(FunMsgId::NotIncreasing));
  return messages;
}

std::optional<FunMsg> EvaluateInterpol(AInterpolFunction& function, double t, int order, double* out, bool setAlways) {
  // When t equals the held parameter and setAlways is false, SetParameter is skipped and
  // Extrapolation cannot be reported.
  if ((setAlways || t != function.GetParameter()) && !function.SetParameter(t))
    return MakeFunMsg(FunMsgId::Extrapolation);
  if (!function.GetOutput(out, order)) return MakeFunMsg(FunMsgId::InterpolationFailed);
  return std::nullopt;
}

}  // namespace AMath

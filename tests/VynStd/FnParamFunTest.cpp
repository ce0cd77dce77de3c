// Declared parametric and interpolation functions: values of calls in small
// models, derivatives asked of the function objects, and the messages of
// their checks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSquareWave.h"
#include "tests/VynStd/FnModel.h"

namespace {

// Both parameterised suites use this type. For the calls, expected is the whole printed result;
// for the checks, it is a part of the error message.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnParamFunCall : public ::testing::TestWithParam<Case> {};

TEST_P(FnParamFunCall, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// Each transition takes dT and ends at its entry in Ts. The first runs from 0.5 to 1.0, so f(0.75)
// is halfway at 0.5; the second runs from 2.5 to 3.0, so f(2.75) is 0.5 again.
constexpr const char* kSquare =
    "VynFunSquareWave f = {InitialValues = {0.0}; Ts = {1.0, 3.0}; Values = {{1.0, 0.0}}; dT = {0.5};};";
// Data rises through 0.5 between t = 1 and 2 and falls through it between 3 and 4. OutputValues
// gives the result below and above the threshold. With dT = 0.5 the rise runs from 1.5 to 2.0 and
// the fall from 4.0 to 4.5.
constexpr const char* kThreshold =
    "VynFunSquareWaveThreshold f = {TType = {TransitionEnd, TransitionStart}; Threshold = 0.5;"
    " T = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}; Data = {0.0, 0.0, 1.0, 1.0, 0.0, 0.0};"
    " OutputValues = {{0.0, 1.0}}; dT = {0.5};};";
// Between the points the value is 10 t. Outside them the end values are held, so f(2.0) is 10 and
// f(-1.0) is 0.
constexpr const char* kLinear = "VynFunInterpol f = {Type = PiecewiseLinear; T = {0.0, 1.0}; Data = {{0.0, 10.0}};};";

std::string With(const char* function, const char* result) { return std::string(function) + "\n" + result; }

// kCases keeps c_str() pointers into these strings, so they need static lifetime and must be
// defined before kCases in this file. Their indices are used there, so a new entry belongs at the
// end.
const std::string kWith[] = {
    With(kSquare, "VynFloat r = f({0.25, 0.75, 2.0, 2.75, 3.5});"),
    With(kThreshold, "VynFloat r = f({1.0, 1.75, 3.0, 4.25, 5.0});"),
    With(kLinear, "VynFloat r = f({0.25, 2.0, -1.0});"),
};

// A scalar argument gives the shape of one value, and a list puts its length in front. The
// polynomial at 2 is 1 + 2*2 + 3*4 = 17. The exponential series is C0 plus the sum of C1 *
// Base^(C2 t), here 1 + 3 * 2^3 = 25. The interpolation parameter is in units of T, so the Bezier
// curve reaches its last point 8 at t = 2. ConstantValue accepts equal entries in T, which
// PiecewiseLinear refuses.
const Case kCases[] = {
    {"VynFunConst f = {Value = {1.0, 2.0};}; VynFloat r = f(3.0);", "VynFloat[2] {1.0, 2.0}"},
    {"VynFunConst f = {Value = {1.0, 2.0};}; VynFloat r = f({0.0, 1.0, 2.0});",
     "VynFloat[3][2] {{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}}"},
    {"VynFunPolynomial f = {PolyCoef = {1.0, 2.0, 3.0};}; VynFloat r = f(2.0);", "VynFloat 17.0"},
    {"VynFunPolynomial f = {PolyCoef = {{1.0, 0.0}, {0.0, 1.0}};}; VynFloat r = f(3.0);", "VynFloat[2] {1.0, 3.0}"},
    {"VynFunExponentialSerie f = {C1 = {2.0}; C2 = {-1.0};}; VynFloat r = f(0.0);", "VynFloat 2.0"},
    {"VynFunExponentialSerie f = {Base = 2.0; C0 = 1.0; C1 = {3.0}; C2 = {2.0};}; VynFloat r = f(1.5);",
     "VynFloat 25.0"},
    {kWith[0].c_str(), "VynFloat[5][1] {{0.0}, {0.5}, {1.0}, {0.5}, {0.0}}"},
    // A rising crossing ends at its sample, a falling one starts there.
    {kWith[1].c_str(), "VynFloat[5][1] {{0.0}, {0.5}, {1.0}, {0.5}, {0.0}}"},
    {kWith[2].c_str(), "VynFloat[3][1] {{2.5}, {10.0}, {0.0}}"},
    {"VynFunInterpol f = {Type = Bezier; T = {0.0, 1.0, 2.0}; Data = {{0.0, 4.0, 8.0}};}; VynFloat r = f(2.0);",
     "VynFloat[1] {8.0}"},
    {"VynFunInterpol f = {Type = ConstantValue; T = {0.0, 0.0, 1.0}; Data = {{5.0, 6.0, 7.0}};}; VynFloat r = f(0.7);",
     "VynFloat[1] {5.0}"},
};

INSTANTIATE_TEST_SUITE_P(Calls, FnParamFunCall, ::testing::ValuesIn(kCases));

/// The message a declaration gives when r is evaluated.
class FnParamFunError : public ::testing::TestWithParam<Case> {};

TEST_P(FnParamFunError, ReportsTheCheck) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  EXPECT_NE(result.find(GetParam().expected), std::string::npos) << result;
  // rfind with position 0 matches only at the very start, so the result must begin with ERROR as
  // well as contain the message.
  EXPECT_EQ(result.rfind("ERROR", 0), 0u) << result;
}

// Each entry breaks one rule. In the first, the transition ending at 1.2 would begin at 0.7,
// before the one ending at 1.0 is over. In the third, two initial values meet a single row of
// Values. The Bezier curve refuses a parameter only 1e-9 past its last point, where the piecewise
// linear function would hold its end value.
const Case kErrors[] = {
    {"VynFunSquareWave f = {InitialValues = {0.0}; Ts = {1.0, 1.2}; Values = {{1.0, 0.0}}; dT = {0.5};};"
     " VynFloat r = f(0.0);",
     "'f'  :  Insufficient time-spacing between state transitions"},
    {"VynFunSquareWave f = {InitialValues = {0.0}; Ts = {1.0, 1.0}; Values = {{1.0, 0.0}}; dT = {0.1};};"
     " VynFloat r = f(0.0);",
     "'f.Ts'  :  The values in Ts must be monotonically increasing"},
    {"VynFunSquareWave f = {InitialValues = {0.0, 1.0}; Ts = {1.0}; Values = {{1.0}}; dT = {0.1};};"
     " VynFloat r = f(0.0);",
     "'f.InitialValues'  :  The number of initial values must match"},
    {"VynFunExponentialSerie f = {C1 = {1.0, 2.0}; C2 = {1.0};}; VynFloat r = f(0.0);",
     "'f.C2'  :  Dimensions must match C1"},
    {"VynFunInterpol f = {Type = PiecewiseLinear; T = {0.0, 0.0, 1.0}; Data = {{1.0, 2.0, 3.0}};};"
     " VynFloat r = f(0.5);",
     "'f'  :  Parameter values are not monotonically increasing."},
    {"VynFunInterpol f = {Type = PiecewiseLinear; BsplineOrder = 3; T = {0.0, 1.0}; Data = {{1.0, 2.0}};};"
     " VynFloat r = f(0.5);",
     "'f'  :  'BsplineOrder' can only be set for Type=Bspline."},
    {"VynFunInterpol f = {Type = Bspline; BsplineOrder = 0; T = {0.0, 1.0}; Data = {{1.0, 2.0}};};"
     " VynFloat r = f(0.5);",
     "'f.BsplineOrder'  :  The order of the B-spline interpolation must be at least 2."},
    {"VynFunInterpol f = {Type = Bezier; T = {0.0, 1.0}; Data = {{0.0, 10.0}};}; VynFloat r = f(1.000000001);",
     "'f'  :  Parameter has an invalid value for this interpolation; extrapolations are not allowed."},
    {"VynFunInterpol f = {Type = Bezier; T = {0.0, 1.0}; Data = {{0.0, 10.0, 20.0}};}; VynFloat r = f(0.5);",
     "'f.Data'  :  The matrix must contain the same number of columns as T has elements"},
    {"VynFunInterpol f = {Type = Bezier;}; VynFloat r = f(0.5);",
     "'f'  :  Data points must be specified by either 'FileName' or by initialization of both 'T' and 'Data'"},
};

INSTANTIATE_TEST_SUITE_P(Checks, FnParamFunError, ::testing::ValuesIn(kErrors));

/// Loads the declarations, evaluates r and answers the function f.
VynParamFun* LoadFunction(fntest::FnModel& model, const std::string& declarations) {
  // EXPECT is used since ASSERT cannot return from a function with a result. The callers check the
  // pointer instead, which is null when f is not a parametric function.
  EXPECT_EQ(model.Load("Main = {\n" + declarations + "\nVynFloat r = f(0.0);\n};\n"), "");
  // Evaluating r makes the model use f once before a test asks the function object directly. The
  // returned pointer must not be used after the model is gone.
  EXPECT_NE(model.Evaluate("r"), nullptr) << model.GetError();
  return dynamic_cast<VynParamFun*>(model.GetModelRoot()->FindObject("f"));
}

TEST(FnParamFun, DerivativesOfPolynomialAndPiecewiseLinear) {
  fntest::FnModel model;
  VynParamFun* f = LoadFunction(model, "VynFunPolynomial f = {PolyCoef = {1.0, 2.0, 3.0};};");
  ASSERT_NE(f, nullptr);
  double out = 0.0;
  // Order 0 is the value itself. For 1 + 2t + 3t^2 at t = 2 the derivatives are 2 + 6t = 14, then
  // 6, then 0.
  const double expected[] = {17.0, 14.0, 6.0, 0.0};
  for (int order = 0; order < 4; ++order) {
    f->EvaluateDerivative(&out, 2.0, order);
    EXPECT_EQ(out, expected[order]) << order;
  }
  fntest::FnModel linear;
  VynParamFun* g = LoadFunction(linear, kLinear);
  ASSERT_NE(g, nullptr);
  const double linearExpected[] = {2.5, 10.0, 0.0};
  for (int order = 0; order < 3; ++order) {
    g->EvaluateDerivative(&out, 0.25, order);
    EXPECT_EQ(out, linearExpected[order]) << order;
  }
  // Past the last point the value is held, so the slope is 0 and no longer 10.
  g->EvaluateDerivative(&out, 2.0, 1);
  EXPECT_EQ(out, 0.0);
}

// The curve's derivatives in t against central differences of its values.
TEST(FnParamFun, BsplineDerivativesMatchDifferencesOfItsValues) {
  fntest::FnModel model;
  VynParamFun* f = LoadFunction(model,
                                "VynFunInterpol f = {Type = Bspline; T = {0.0, 0.7, 1.5, 2.1, 3.4, 4.0};"
                                " Data = {{1.0, -0.5, 2.0, 0.3, 1.2, -1.0}};};");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->GetNumericalFunction(), nullptr);
  // The step balances two errors: a smaller one would let rounding grow in the second difference,
  // which divides by h squared. That difference is the less exact of the two, hence its wider
  // tolerance. The sampled times keep t - h and t + h inside the range of T, as the B-spline is
  // tested only between its end points.
  const double h = 1e-4;
  for (double t : {0.4, 1.1, 2.6, 3.7}) {
    double v[3], d1, d2;
    f->EvaluateDerivative(&v[0], t - h, 0);
    f->EvaluateDerivative(&v[1], t, 0);
    f->EvaluateDerivative(&v[2], t + h, 0);
    f->EvaluateDerivative(&d1, t, 1);
    f->EvaluateDerivative(&d2, t, 2);
    EXPECT_NEAR(d1, (v[2] - v[0]) / (2 * h), 1e-6) << t;
    EXPECT_NEAR(d2, (v[2] - 2 * v[1] + v[0]) / (h * h), 1e-3) << t;
  }
}

TEST(FnParamFun, BsplineOrderAbovePointCountWarnsAndUsesThePointCount) {
  fntest::FnModel model;
  // No BsplineOrder is given, and the default is above the three points available. The load still
  // has to succeed, because this is a warning and not an error.
  ASSERT_EQ(
      model.Load("Main = {\nVynFunInterpol f = {Type = Bspline; T = {0.0, 1.0, 2.0}; Data = {{0.0, 4.0, 8.0}};};\n"
                 "VynFloat r = f(1.5);\n};\n"),
      "");
  const AData* r = model.Evaluate("r");
  ASSERT_NE(r, nullptr) << model.GetError();
  // Order 3 through three points is the Bezier curve, here a straight line.
  EXPECT_NEAR(r->GetDoubleData()[0], 6.0, 1e-9);
  EXPECT_NE(model.GetPrinted().find("The order of the B-spline interpolation cannot exceed the number of data points."),
            std::string::npos)
      << model.GetPrinted();
}

TEST(FnParamFun, DetectedTransitionsBecomeTsValuesAndInitialValues) {
  fntest::FnModel model;
  // The evaluation comes first: it is what fills Ts, Values and InitialValues, which the
  // declaration leaves out.
  ASSERT_EQ(model.Result(With(kThreshold, "VynFloat r = f(0.0);")), "VynFloat[1] {0.0}");
  const auto* ts = dynamic_cast<VynValue*>(model.GetModelRoot()->FindObject("f.Ts"));
  const auto* values = dynamic_cast<VynValue*>(model.GetModelRoot()->FindObject("f.Values"));
  const auto* initial = dynamic_cast<VynValue*>(model.GetModelRoot()->FindObject("f.InitialValues"));
  ASSERT_TRUE(ts && values && initial);
  // Ts holds the ends of the transitions. The rise ends at its sample 2.0, while the fall starts
  // at its sample 4.0 and ends dT later at 4.5.
  EXPECT_EQ(fntest::Describe(*ts->GetData()), "VynFloat[2] {2.0, 4.5}");
  EXPECT_EQ(fntest::Describe(*values->GetData()), "VynFloat[1][2] {{1.0, 0.0}}");
  EXPECT_EQ(fntest::Describe(*initial->GetData()), "VynFloat[1] {0.0}");
}

TEST(FnParamFun, ChangedMembersReconfigureTheFunction) {
  fntest::FnModel model;
  VynParamFun* f = LoadFunction(model, "VynFunPolynomial f = {PolyCoef = {1.0, 2.0};};");
  ASSERT_NE(f, nullptr);
  double out = 0.0;
  f->EvaluateDerivative(&out, 1.0, 0);
  EXPECT_EQ(out, 3.0);
  auto* coefficients = dynamic_cast<VynValue*>(model.GetModelRoot()->FindObject("f.PolyCoef"));
  // The write changes the coefficient of t in place, and OnEvaluationMoment then lets the function
  // take it up before the next evaluation. At t = 1 the value goes from 1 + 2 = 3 to 1 + 5 = 6.
  coefficients->GetData()->SetDouble(5.0, 1);
  f->OnEvaluationMoment(AMemberAttributes::DesignVar);
  f->EvaluateDerivative(&out, 1.0, 0);
  EXPECT_EQ(out, 6.0);
}

}  // namespace

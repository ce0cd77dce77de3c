// Declared linear and Butterworth filters: calls with and without
// down-sampling and initial conditions, the checks of the members and the
// arguments, and the script route against the numerical filter itself.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynStd/FnFilterDesign.h"
#include "math/FilterDesignButterWorth.h"
#include "tests/VynStd/FnModel.h"

namespace {

// Runs script declarations of a filter f through a model and checks the value of r. Calls that
// succeed are compared on the whole printed text, so type and shape count too; refused ones are
// matched on a fragment of the error. The single tests further down compare r with a filter built
// directly in C++, or look up the f object to inspect its coefficients and the life of its filter.
// A test builds its own model, so no state passes between rows.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnFilterCall : public ::testing::TestWithParam<Case> {};

TEST_P(FnFilterCall, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// A down-sampling argument of 2 skips two samples between kept ones, so indices 0, 3, 6 and 9 of
// ten remain. With B = {1, 1} and z0 = {10}, the input {1, 2} gives 1 + 10 = 11, then 2 + 1 = 3.
// An initial condition in the call wins over the member, hence 1 + 20 = 21. The second matrix row
// starts at 4, not 4 + 3, because no state crosses lanes. Forward-backward filtering applies the
// gain 0.5 twice, so 1 becomes 0.25.
const Case kCases[] = {
    // Every numerator coefficient, the first included, is divided by A[0].
    {"VynFunLinFilter f = {A = {2.0, 0.0}; B = {1.0, 0.0};}; VynFloat r = f({2.0, 4.0, 6.0});",
     "VynFloat[3] {1.0, 2.0, 3.0}"},
    // Order 0 is the pure gain B[0]/A[0].
    {"VynFunLinFilter f = {A = {1.0}; B = {3.0};}; VynFloat r = f({1.0, 2.0, 3.0});", "VynFloat[3] {3.0, 6.0, 9.0}"},
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0};}; VynFloat r = f({0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, "
     "2);",
     "VynFloat[4] {0.0, 3.0, 6.0, 9.0}"},
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0};}; VynFloat r = f({0.0, 1.0, 2.0}, 0);", "VynFloat[3] {0.0, 1.0, 2.0}"},
    // Each row of a matrix is a lane.
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0, 1.0};}; VynFloat r = f({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}});",
     "VynFloat[2][3] {{1.0, 3.0, 5.0}, {4.0, 9.0, 11.0}}"},
    // Initial conditions as the third argument and as the member.
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0, 1.0};}; VynFloat r = f({1.0, 2.0}, {10.0});",
     "VynFloat[2] {11.0, 3.0}"},
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0, 1.0}; z0 = {10.0};}; VynFloat r = f({1.0, 2.0}, 1, {20.0});",
     "VynFloat[1] {21.0}"},
    {"VynFunLinFilter f = {A = {1.0}; B = {1.0, 1.0}; z0 = {10.0};}; VynFloat r = f({1.0, 2.0});",
     "VynFloat[2] {11.0, 3.0}"},
    // Forward-backward filtering with nA = 3 needs lanes of more than 6 samples.
    {"VynFunLinFilter f = {A = {1.0, 0.0, 0.0}; B = {0.5, 0.0, 0.0}; FilterForwardBackwardOnOff = On;};"
     " VynFloat r = f({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0});",
     "VynFloat[7] {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75}"},
};

INSTANTIATE_TEST_SUITE_P(Calls, FnFilterCall, ::testing::ValuesIn(kCases));

// Needs its own fixture name: a TEST_P body runs for all instantiations of its fixture, so sharing
// FnFilterCall would put the error rows through the exact comparison too.
class FnFilterError : public ::testing::TestWithParam<Case> {};

TEST_P(FnFilterError, ReportsTheCheck) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  EXPECT_NE(result.find(GetParam().expected), std::string::npos) << result;
  // Searching backwards from position 0 can match at the start alone, so this is a starts-with
  // test.
  EXPECT_EQ(result.rfind("ERROR", 0), 0u) << result;
}

// Must stay a string literal, since the rows join it to the call by literal concatenation. Two A
// coefficients mean one initial value, so the row passing two is refused.
#define LIN "VynFunLinFilter f = {A = {1.0, -0.5}; B = {0.5};};"
// The argument must be a string literal as well. The 14 samples suffice for a band-pass or
// band-stop of order 2, which has five A coefficients and needs more than 3 * 4 = 12, so the
// length check does not hide the one under test.
#define BUTTER(members)                   \
  "VynFunButterworthFilter f = {" members \
  "}; VynFloat r = f({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0});"

// The quoted prefix tells which object or member is blamed. A lone Fc = 60 with Fs = 100 is
// reported on f.W, as 60 / 50 = 1.2 is out of range, while a pair of cutoffs out of range is
// reported on f.Fc. The call f(1.0, -1) has a scalar input too, yet the negative factor must be
// reported. Six samples with three A coefficients fail because 6 is not more than 3 * 2.
const Case kErrors[] = {
    {LIN "VynFloat r = f(1.0);",
     "'f'  :  The input data must be a vector (or collection of vectors) with more than one element; scalars cannot be "
     "filtered."},
    {LIN "VynFloat r = f(1.0, -1);", "'f'  :  The downsampling cooefficient must be non-negative"},
    {LIN "VynFloat r = f({1.0, 2.0}, {1.0, 2.0});", "'f'  :  The initial condition vector has wrong length"},
    {"VynFunLinFilter f = {A = {1.0, 0.0, 0.0}; B = {1.0}; FilterForwardBackwardOnOff = On;};"
     " VynFloat r = f({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});",
     "'f'  :  When filtering both in the forward and reverse direction, the data length must be more than 3 times the "
     "filter order"},
    {"VynFunLinFilter f = {A = {0.0, 1.0}; B = {1.0};}; VynFloat r = f({1.0, 2.0});",
     "'f.A'  :  First element must be non-zero."},
    {"VynFunLinFilter f = {A = {1.0, 0.5}; B = {1.0}; z0 = {1.0, 2.0};}; VynFloat r = f({1.0, 2.0});",
     "'f.z0'  :  Number of elements must be one less than the longest of A and B."},
    {"VynFunLinFilter f = {A = {1.0, 0.5}; B = {1.0}; z0 = {1.0}; AutomaticInitialConditionOnOff = On;};"
     " VynFloat r = f({1.0, 2.0});",
     "'f.z0'  :  The initial condition vector must not be specified when AutomaticInitialConditionOnOff is set to on"},
    {BUTTER("N = 2;"), "'f'  :  The cutoff frequency(ies) must be specified using either Fc and Fs or W"},
    {BUTTER("W = {0.2}; Fs = 100.0;"),
     "'f'  :  The cut-off frequency should only be defined using Fc and Fs or W. A combination is not allowed"},
    {BUTTER("Fc = {10.0};"), "'f'  :  The cut-off frequency should only be defined using both Fc and Fs or W."},
    {BUTTER("N = 0; W = {0.2};"), "'f.N'  :  The filter order must be greater than zero"},
    {BUTTER("N = 151; W = {0.2};"), "'f.N'  :  The filter order is too high"},
    {BUTTER("Fc = {10.0, 20.0}; Fs = 100.0;"),
     "'f.Fc'  :  For a lowpass or highpass filter, only one cutoff frequency should be specified"},
    {BUTTER("Fc = {10.0}; Fs = 100.0; Type = BandPass;"),
     "'f.Fc'  :  For a bandpass or bandstop, two cutoff frequencies should be specified"},
    {BUTTER("Fc = {60.0}; Fs = 100.0;"), "'f.W'  :  The normalized cutoff frequency must be between 0.0 and 1.0"},
    {BUTTER("W = {0.2, 0.3};"),
     "'f.W'  :  When designing a lowpass or highpass filter, exactly one cutoff frequency must be specified"},
    {BUTTER("W = {0.2}; Type = BandStop;"),
     "'f.W'  :  When designing a bandpass or bandstop filter, W must contain two frequencies"},
    {BUTTER("W = {0.2, 1.2}; Type = BandPass;"), "'f.W'  :  The normalized cutoff frequencies must be between 0 and 1"},
    {BUTTER("Fc = {20.0, 60.0}; Fs = 100.0; Type = BandPass;"),
     "'f.Fc'  :  The cutoff frequencies must be between 0 and 0.5Fs"},
    {BUTTER("W = {0.4, 0.2}; Type = BandPass;"),
     "'f.W'  :  The first cutoff frequency, W[0], must be lower than the last, W[1]"},
    {BUTTER("Fc = {20.0, 10.0}; Fs = 100.0; Type = BandPass;"),
     "'f.Fc'  :  The first cutoff frequency, Fc[0], must be lower than the last, Fc[1]"},
    {BUTTER("W = {0.2}; z0 = {1.0, 2.0, 3.0}; AutomaticInitialConditionOnOff = Off;"),
     "'f.z0'  :  For a lowpass or highpass filter, the initial condition vector must contain N elements"},
    {BUTTER("W = {0.2, 0.4}; Type = BandPass; z0 = {1.0, 2.0}; AutomaticInitialConditionOnOff = Off;"),
     "'f.z0'  :  For a bandpass or bandstop filter, the initial condition vector must contain 2N elements"},
    {BUTTER("W = {0.2}; z0 = {1.0, 2.0};"),
     "'f.z0'  :  The initial condition vector must not be specified when AutomaticInitialConditionOnOff is set to on"},
    // A band-pass of order 2 has nA = 5: lanes of 12 samples are too short.
    {"VynFunButterworthFilter f = {W = {0.2, 0.4}; Type = BandPass;}; VynFloat r = f({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, "
     "7.0, 8.0, 9.0, 10.0, 11.0, 12.0});",
     "the data length must be more than 3 times the filter order"},
};

INSTANTIATE_TEST_SUITE_P(Checks, FnFilterError, ::testing::ValuesIn(kErrors));

std::vector<double> Floats(const AData& data) {
  const double* values = data.GetDoubleData();
  return std::vector<double>(values, values + data.GetNumberOfElements());
}

// Writes the values as a script array. Seventeen significant digits identify a double exactly, and
// whole numbers get ".0" because the stream prints 3.0 as 3, which a script reads as an integer.
std::string Braced(const std::vector<double>& values) {
  std::ostringstream out;
  out.precision(17);
  out << '{';
  for (size_t i = 0; i < values.size(); ++i)
    out << (i ? ", " : "") << values[i] << (std::floor(values[i]) == values[i] ? ".0" : "");
  return out.str() + '}';
}

std::vector<double> TestSignal(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.3 * i) + 0.1 * static_cast<double>(i % 5);
  return x;
}

// The default Butterworth filter: forward and backward with automatic
// initial conditions, W computed from Fc and Fs.
TEST(FnFilter, ButterworthFiltersLikeItsDesignAndStoresW) {
  const std::vector<double> x = TestSignal(40);
  fntest::FnModel model;
  ASSERT_EQ(model.Load("Main = {\nVynFunButterworthFilter f = {Fc = {10.0}; Fs = 100.0;};\nVynFloat r = f(" +
                       Braced(x) + ");\n};\n"),
            "");
  const AData* r = model.Evaluate("r");
  ASSERT_NE(r, nullptr) << model.GetError();
  // W is Fc / (Fs / 2) = 10 / 50 = 0.2, and tan(pi * W / 2) is the cutoff after the frequency
  // prewarping of the bilinear transform. The 2 matches the order the script filter takes when N
  // is not declared.
  AMath::DataIO::CFilterDesignLowPassButterWorth direct(2, std::tan(3.141592653589793 * 0.2 / 2), true, true);
  std::vector<double> expected(x.size());
  direct.FiltFilt(x.size(), x.data(), expected.data(), nullptr, 1);
  const std::vector<double> got = Floats(*r);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
  // The model declares no W, so finding a value here shows that it was computed and stored in the
  // member.
  auto* w = dynamic_cast<VynValue*>(model.GetModelRoot()->FindObject("f.W"));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->GetData()->GetNumberOfElements(), 1);
  EXPECT_EQ(w->GetData()->GetDoubleData()[0], 0.2);
  auto* f = dynamic_cast<VynFunLinFilterBase*>(model.GetModelRoot()->FindObject("f"));
  ASSERT_TRUE(f && f->GetFilter());
  EXPECT_EQ(f->GetFilter()->GetOrder(), 2);
}

TEST(FnFilter, ConstantInputStaysConstantForEveryDesign) {
  // These two designs have gain 1 at zero frequency, so a constant passes unchanged; a high-pass
  // or band-pass would remove it. Matching from the first sample on also relies on the automatic
  // initial conditions, as a zero start would show a transient.
  const char* types[] = {"LowPass", "BandStop"};
  for (const char* type : types) {
    fntest::FnModel model;
    const std::string w = std::string(type) == "LowPass" ? "{0.3}" : "{0.2, 0.5}";
    // A band-stop with N = 3 has 2 * 3 + 1 = 7 A coefficients, so the lane must hold more than 18
    // samples.
    const std::vector<double> x(30, 3.5);
    ASSERT_EQ(model.Load("Main = {\nVynFunButterworthFilter f = {N = 3; W = " + w + "; Type = " + type +
                         ";};\nVynFloat r = f(" + Braced(x) + ");\n};\n"),
              "");
    const AData* r = model.Evaluate("r");
    ASSERT_NE(r, nullptr) << model.GetError();
    for (double v : Floats(*r)) EXPECT_NEAR(v, 3.5, 1e-9) << type;
  }
}

TEST(FnFilter, DescriptionShowsTheNormalisedCoefficients) {
  fntest::FnModel model;
  // With both B[0] and A[1] divided to 0.5, y[0] = 0.5 * 1 = 0.5 and y[1] = 0.5 * 2 - 0.5 * 0.5 =
  // 0.75.
  ASSERT_EQ(model.Result("VynFunLinFilter f = {A = {2.0, 1.0}; B = {1.0};}; VynFloat r = f({1.0, 2.0});"),
            "VynFloat[2] {0.5, 0.75}");
  auto* f = dynamic_cast<VynFunLinFilterBase*>(model.GetModelRoot()->FindObject("f"));
  ASSERT_NE(f, nullptr);
  std::ostringstream out;
  f->WriteSystemDescription(out);
  // A[0] is printed as declared, 2.0, while A[1] and B[0] appear divided by it. The undeclared z0
  // shows one zero, one element fewer than A.
  EXPECT_EQ(out.str(), "Linear filter coefficients: \n A = {2.0, 0.5};\n B = {0.5};\n z0 = {0.0};\n");
}

TEST(FnFilter, FilterIsRebuiltAfterTheDesignVarMoment) {
  fntest::FnModel model;
  ASSERT_EQ(model.Result("VynFunLinFilter f = {A = {1.0}; B = {2.0};}; VynFloat r = f({1.0, 2.0});"),
            "VynFloat[2] {2.0, 4.0}");
  auto* f = dynamic_cast<VynFunLinFilterBase*>(model.GetModelRoot()->FindObject("f"));
  ASSERT_TRUE(f && f->GetFilter());
  // Reaching the moment discards the filter and validating its values builds a new one, so the two
  // calls must come in this order.
  EXPECT_TRUE(f->OnEvaluationMoment(AMemberAttributes::DesignVar));
  EXPECT_EQ(f->GetFilter(), nullptr);
  EXPECT_TRUE(f->ValidateValuesOfMoment(AMemberAttributes::DesignVar));
  EXPECT_NE(f->GetFilter(), nullptr);
}

}  // namespace

/*
 * Compares Butterworth designs and direct form II transposed filtering with stored references and
 * small cases worked by hand. MakeButterworth builds a design, whose coefficients are checked
 * directly or whose Filter (one forward pass) and FiltFilt (zero-phase) are run on a signal. Both
 * report through a returned status that is empty on success, while a constructor keeps its failure
 * for GetStatus, which is why several tests assert on that first. A null state argument selects
 * the filter's own initial state, and the last argument is the distance between consecutive
 * samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/FilterDesignButterWorth.h"
#include "math/FilterDirectFormIITransposed.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::DataIO::CFilterBase;
using AMath::DataIO::CFilterDesignBandPassButterWorth;
using AMath::DataIO::CFilterDesignBandStopButterWorth;
using AMath::DataIO::CFilterDesignHighPassButterWorth;
using AMath::DataIO::CFilterDesignLowPassButterWorth;
using AMath::DataIO::CFilterDirectFormIITransposed;
using osmira::test::ExpectMatrixNear;

constexpr double kPi = 3.141592653589793;

enum class ButterType { LowPass, HighPass, BandPass, BandStop };
enum class InitialState { Zero, Automatic };

struct ButterRef {
  ButterType type;
  int order;
  // Frequencies are fractions of the Nyquist frequency. Low-pass and high-pass cases use w[0];
  // band cases use both entries as edges.
  double w[2];
  std::vector<double> b, a;
};

struct FilterRef {
  const char* name;
  std::vector<double> b, a;
  InitialState state;
  std::vector<double> forward;    // lfilter
  std::vector<double> zeroPhase;  // filtfilt with 3 (nA - 1) samples of padding; empty when not computed
};

#include "tests/math/ref/FilterRef.inc"

// Low-pass differs from the other three: its constructor takes the prewarped frequency tan(pi w /
// 2), not w itself. For w = 0.2 that is tan(0.314) = 0.325, so passing 0.2 unchanged would move
// the cutoff.
std::unique_ptr<CFilterBase> MakeButterworth(ButterType type, int order, const double* w, bool automatic) {
  switch (type) {
    case ButterType::LowPass:
      return std::make_unique<CFilterDesignLowPassButterWorth>(order, std::tan(kPi * w[0] / 2), automatic, false);
    case ButterType::HighPass:
      return std::make_unique<CFilterDesignHighPassButterWorth>(order, w[0], automatic, false);
    case ButterType::BandPass:
      return std::make_unique<CFilterDesignBandPassButterWorth>(order, w, automatic, false);
    case ButterType::BandStop:
      return std::make_unique<CFilterDesignBandStopButterWorth>(order, w, automatic, false);
  }
  // The four enumerators return above, so this is reached just for a value outside the enum.
  return nullptr;
}

// A filter of order n has n + 1 coefficients per polynomial, so order 2 copies three values.
std::vector<double> Coefficients(const double* c, int order) { return std::vector<double>(c, c + order + 1); }

TEST(ButterworthDesign, MatchesScipyButterForOrdersOneToTen) {
  for (const ButterRef& ref : kButterRefs) {
    SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(ref.type) << " order " << ref.order << " W "
                                      << ref.w[0] << ", " << ref.w[1]);
    const auto filter = MakeButterworth(ref.type, ref.order, ref.w, false);
    // The order is read back from the filter because band designs double the requested one: order
    // 2 gives a filter of order 4 and five coefficients.
    ASSERT_EQ(filter->GetOrder() + 1, static_cast<int>(ref.a.size()));
    EXPECT_TRUE(filter->GetStatus().IsEmpty());
    EXPECT_EQ(filter->GetA()[0], 1.0);
    ExpectMatrixNear(Coefficients(filter->GetB(), filter->GetOrder()), ref.b, 1e-12);
    ExpectMatrixNear(Coefficients(filter->GetA(), filter->GetOrder()), ref.a, 1e-12);
  }
}

TEST(ButterworthDesign, TextbookSecondOrderAndFirstOrderBandPass) {
  struct Case {
    ButterType type;
    int order;
    double w[2];
    std::vector<double> b, a;
  };
  // The expected values are rounded to three decimals, so the tolerance of 5e-4 below is half a
  // unit in their last place. The band-pass of order 1 becomes a second-order filter and therefore
  // also lists three coefficients.
  const Case cases[] = {
      {ButterType::LowPass, 2, {0.2, 0}, {0.067, 0.135, 0.067}, {1, -1.143, 0.413}},
      {ButterType::HighPass, 2, {0.2, 0}, {0.639, -1.278, 0.639}, {1, -1.143, 0.413}},
      {ButterType::BandPass, 1, {0.2, 0.4}, {0.245, 0, -0.245}, {1, -0.933, 0.510}},
  };
  for (const Case& c : cases) {
    const auto filter = MakeButterworth(c.type, c.order, c.w, false);
    for (int i = 0; i <= filter->GetOrder(); ++i) {
      EXPECT_NEAR(filter->GetB()[i], c.b[i], 5e-4) << i;
      EXPECT_NEAR(filter->GetA()[i], c.a[i], 5e-4) << i;
    }
  }
}

TEST(ButterworthDesign, SizesAndInitialStateOfBandDesigns) {
  const double w[] = {0.2, 0.4};
  const std::vector<double> zi = {1, 2, 3, 4};
  // The requested order 2 becomes 4 for a band design, hence four state values and five
  // coefficients on each side. Supplying a state turns the automatic initial condition off.
  CFilterDesignBandStopButterWorth filter(2, w, zi.data(), true);
  EXPECT_EQ(filter.GetOrder(), 4);
  EXPECT_EQ(filter.GetNA(), 5);
  EXPECT_EQ(filter.GetNB(), 5);
  EXPECT_TRUE(filter.IsForwardBackward());
  EXPECT_FALSE(filter.IsAutomaticInitialCondition());
  EXPECT_EQ(std::vector<double>(filter.GetInitialState(), filter.GetInitialState() + 4), zi);
}

/// Runs one reference case through Filter and FiltFilt.
TEST(FilterDirectFormIITransposed, MatchesScipyLfilterAndFiltfilt) {
  for (const FilterRef& ref : kFilterRefs) {
    SCOPED_TRACE(ref.name);
    // The constructor takes the denominator a before the numerator b, the reverse of the order in
    // FilterRef.
    CFilterDirectFormIITransposed filter(static_cast<int>(ref.a.size()), ref.a.data(), static_cast<int>(ref.b.size()),
                                         ref.b.data(), ref.state == InitialState::Automatic, false);
    ASSERT_TRUE(filter.GetStatus().IsEmpty());
    std::vector<double> y(kSignal.size());
    EXPECT_TRUE(filter.Filter(kSignal.size(), kSignal.data(), y.data(), nullptr, 1).IsEmpty());
    ExpectMatrixNear(y, ref.forward, 1e-12);
    if (ref.zeroPhase.empty()) continue;
    EXPECT_TRUE(filter.FiltFilt(kSignal.size(), kSignal.data(), y.data(), nullptr, 1).IsEmpty());
    ExpectMatrixNear(y, ref.zeroPhase, 1e-12);
  }
}

TEST(FilterDirectFormIITransposed, EveryCoefficientIsDividedByA0) {
  // The filter reduces to a gain of 1 / 2, so 4, -2, 6 become 2, -1, 3. GetA still reports 2: the
  // coefficients are handed back as given although the output is scaled.
  const double a[] = {2, 0}, b[] = {1, 0};
  CFilterDirectFormIITransposed filter(2, a, 2, b, false, false);
  EXPECT_EQ(filter.GetA()[0], 2.0);
  const double x[] = {4, -2, 6};
  double y[3];
  filter.Filter(3, x, y, nullptr, 1);
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{2, -1, 3}));
}

TEST(FilterDirectFormIITransposed, ZeroA0IsKeptInTheStatus) {
  const double a[] = {0, 1}, b[] = {1, 1};
  // A zero leading coefficient does not make the constructor throw. The failure waits in the
  // status, and the numerator stays readable.
  CFilterDirectFormIITransposed filter(2, a, 2, b, false, false);
  EXPECT_STREQ(filter.GetStatus().what(), "filter coefficient A[0] is zero");
  EXPECT_EQ(filter.GetB()[0], 1.0);
}

TEST(FilterDirectFormIITransposed, OrderZeroIsAPureGain) {
  // With one coefficient on each side there is no state, so the automatic setting has nothing to
  // solve and must change nothing. The gain is 3 / 2; FiltFilt applies it twice, so 1 becomes 1.5
  // and then 2.25.
  const double a[] = {2}, b[] = {3};
  for (bool automatic : {false, true}) {
    CFilterDirectFormIITransposed filter(1, a, 1, b, automatic, false);
    EXPECT_EQ(filter.GetOrder(), 0);
    EXPECT_TRUE(filter.GetStatus().IsEmpty());
    const std::vector<double> x = {1, -2, 4};
    std::vector<double> y(3);
    filter.Filter(3, x.data(), y.data(), nullptr, 1);
    EXPECT_EQ(y, (std::vector<double>{1.5, -3, 6}));
    EXPECT_TRUE(filter.FiltFilt(3, x.data(), y.data(), nullptr, 1).IsEmpty());
    EXPECT_EQ(y, (std::vector<double>{2.25, -4.5, 9}));
  }
}

TEST(FilterDirectFormIITransposed, FiltFiltRejectsSignalsTooShortForThePadding) {
  const auto filter = MakeButterworth(ButterType::LowPass, 2, std::vector<double>{0.3, 0}.data(), true);
  // nfact = 6: six samples leave nothing to reflect about, seven are enough.
  std::vector<double> x(6, 1.0), y(6, -7.0);
  // The factory returns a CFilterBase pointer, and the cast down to the class with FiltFilt is
  // unchecked: it relies on the designs deriving from CFilterDirectFormIITransposed.
  const t_ErrVal status =
      static_cast<CFilterDirectFormIITransposed&>(*filter).FiltFilt(x.size(), x.data(), y.data(), nullptr, 1);
  EXPECT_STREQ(status.what(), "signal too short");
  // A rejected call leaves the output as it was, which the preset -7 makes visible.
  EXPECT_EQ(y, std::vector<double>(6, -7.0));
  // Three coefficients give a padding of 3 (3 - 1) = 6 samples, and the reflection needs one
  // sample more than that.
  x.push_back(1.0);
  y.assign(7, 0.0);
  EXPECT_TRUE(static_cast<CFilterDirectFormIITransposed&>(*filter)
                  .FiltFilt(x.size(), x.data(), y.data(), nullptr, 1)
                  .IsEmpty());
  ExpectMatrixNear(y, std::vector<double>(7, 1.0), 1e-12);
}

TEST(FilterDirectFormIITransposed, EmptySignalReadsNothing) {
  const double a[] = {1, -0.5}, b[] = {0.5, 0};
  CFilterDirectFormIITransposed filter(2, a, 2, b, true, false);
  // The automatic state is scaled by x[0], so the length has to be tested before the signal is
  // touched; null pointers are acceptable for zero samples.
  EXPECT_TRUE(filter.Filter(0, nullptr, nullptr, nullptr, 1).IsEmpty());
  EXPECT_TRUE(filter.FiltFilt(0, nullptr, nullptr, nullptr, 1).IsEmpty());
}

TEST(FilterDirectFormIITransposed, ConstantInputStaysConstantWithAutomaticState) {
  // An order-10 low-pass in transfer-function form carries its DC gain only
  // to about 1e-9 at Wn = 0.1 and to 1e-6 at 0.05 (SciPy's likewise): the
  // coefficients cannot hold more, whatever the filter does.
  const std::vector<double> x(40, 3.7);
  std::vector<double> y(x.size());
  for (int order = 1; order <= 10; ++order)
    for (double wn : {0.1, 0.3, 0.8}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " Wn " << wn);
      CFilterDesignLowPassButterWorth filter(order, std::tan(kPi * wn / 2), true, true);
      ASSERT_TRUE(filter.GetStatus().IsEmpty());
      filter.Filter(x.size(), x.data(), y.data(), nullptr, 1);
      ExpectMatrixNear(y, x, 1e-8);
      ASSERT_TRUE(filter.FiltFilt(x.size(), x.data(), y.data(), nullptr, 1).IsEmpty());
      ExpectMatrixNear(y, x, 1e-8);
    }
}

TEST(FilterDirectFormIITransposed, StridedLanesFilterLikeContiguousOnes) {
  const auto filter = MakeButterworth(ButterType::BandPass, 2, std::vector<double>{0.1, 0.5}.data(), true);
  auto& f = static_cast<CFilterDirectFormIITransposed&>(*filter);
  const size_t n = kSignal.size(), stride = 3;
  // The neighbouring input lanes hold 100, so reading one of them would change the result, and the
  // output starts at -1 so that a write into lane 0 shows up below.
  std::vector<double> interleaved(n * stride, 100.0), out(n * stride, -1.0);
  for (size_t k = 0; k < n; ++k) interleaved[k * stride + 1] = kSignal[k];
  std::vector<double> expected(n), lane(n);
  f.FiltFilt(n, kSignal.data(), expected.data(), nullptr, 1);
  // The pointers start at lane 1, and n counts the samples of that lane, not the elements of the
  // interleaved buffer.
  f.FiltFilt(n, interleaved.data() + 1, out.data() + 1, nullptr, stride);
  for (size_t k = 0; k < n; ++k) {
    lane[k] = out[k * stride + 1];
    EXPECT_EQ(out[k * stride], -1.0);
  }
  ExpectMatrixNear(lane, expected, 1e-15);
}

TEST(FilterDirectFormIITransposed, GivenStateOverridesTheAutomaticOne) {
  const double a[] = {1, -0.5}, b[] = {0.5, 0};
  CFilterDirectFormIITransposed filter(2, a, 2, b, true, false);
  // A constant input of 1 gives a steady output of 0.5 / (1 - 0.5) = 1. The state must supply what
  // b[0] does not, 1 - 0.5 = 0.5.
  EXPECT_DOUBLE_EQ(filter.GetInitialState()[0], 0.5);
  const double x[] = {2, 2}, z0[] = {0};
  double y[2];
  // From a zero state the first output is 0.5 * 2 = 1. That leaves a state of 0.5 * 1, so the
  // second output is 1 + 0.5 = 1.5.
  filter.Filter(2, x, y, z0, 1);
  EXPECT_DOUBLE_EQ(y[0], 1.0);
  EXPECT_DOUBLE_EQ(y[1], 1.5);
  filter.Filter(2, x, y, nullptr, 1);  // steady state times x[0]
  EXPECT_DOUBLE_EQ(y[0], 2.0);
  EXPECT_DOUBLE_EQ(y[1], 2.0);
}

TEST(FilterDirectFormIITransposed, SingularSteadyStateLeavesAZeroState) {
  // An integrator has no steady state for a constant input.
  const double a[] = {1, -1}, b[] = {1, 0};
  // The denominator coefficients sum to 1 - 1 = 0, which makes the steady-state equations
  // singular. The state still exists afterwards and reads as zero.
  CFilterDirectFormIITransposed filter(2, a, 2, b, true, false);
  EXPECT_STREQ(filter.GetStatus().what(), "Failed to solve linear equations to obtain the steady-state state");
  EXPECT_EQ(filter.GetInitialState()[0], 0.0);
}

TEST(FilterDirectFormIITransposed, LongerNumeratorStillKeepsAConstantInputConstant) {
  const double a[] = {1, -0.5}, b[] = {0.2, 0.2, 0.1};
  CFilterDirectFormIITransposed filter(2, a, 3, b, true, false);
  // The order follows the longer polynomial, here three numerator coefficients, so the filter
  // carries two states although the denominator has two coefficients.
  ASSERT_EQ(filter.GetOrder(), 2);
  ASSERT_TRUE(filter.GetStatus().IsEmpty());
  const std::vector<double> x(5, 2.0);
  std::vector<double> y(5);
  filter.Filter(x.size(), x.data(), y.data(), nullptr, 1);
  // The DC gain is (0.2 + 0.2 + 0.1) / (1 - 0.5) = 1.
  ExpectMatrixNear(y, x, 1e-14);
}

}  // namespace

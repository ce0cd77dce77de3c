/*
 * Checks the interpolation functions against reference tables, finite differences and each other.
 * A test builds a function from raw arrays of times and data, sets a parameter t and then reads
 * the value or a derivative by its order, 0 to 2. The Bezier and B-spline curves run on an
 * internal parameter u, so setting t means solving T(u) = t; several tests therefore read t back
 * and compare it with a tolerance relative to the time range. Data is laid out column by column,
 * with all points of one column together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "math/InternParamInterpol.h"
#include "math/InterpolFunction.h"

namespace {

enum class InterpolKind { PiecewiseLinear, Bezier, Bspline };

// One row of the reference table: where to evaluate, and the value and first two derivatives with
// respect to t, one entry per data column.
struct InterpolRef {
  InterpolKind kind;
  int order;  // B-spline order; the point count for Bezier
  double u;   // internal parameter of the curves
  double t;
  double value[2], first[2], second[2];
};

#include "tests/math/ref/InterpolRef.inc"

// The tests also use this count as an order: a B-spline of order 6 over 6 points is the Bezier
// curve, so order == kPoints selects Bezier in their loops.
constexpr int kPoints = 6;
constexpr int kColumns = 2;

// The order matters to the B-spline alone; the Bezier curve always uses all points, and callers
// pass 0 for it.
std::unique_ptr<AInterpolFunction> Make(InterpolKind kind, int order) {
  switch (kind) {
    case InterpolKind::PiecewiseLinear:
      return std::make_unique<APiecewiseLinearInterpol>(kPoints, kRefT.data(), kRefData.data(), kColumns);
    case InterpolKind::Bezier:
      return std::make_unique<ABezierInterpol>(kPoints, kRefT.data(), kRefData.data(), kColumns);
    case InterpolKind::Bspline:
      return std::make_unique<ABsplineInterpol>(kPoints, kRefT.data(), kRefData.data(), order, kColumns);
  }
  // Reached just for a value outside the enum, since each of its three kinds returns above.
  return nullptr;
}

/// The outputs of one derivative order at t, after setting t.
std::vector<double> At(AInterpolFunction& f, double t, int order) {
  // The filler -99 makes an entry that GetOutput leaves unwritten show up in the comparison. The
  // checks below are EXPECT and not ASSERT, because ASSERT needs a function returning void.
  std::vector<double> out(f.GetOutputCount(), -99.0);
  EXPECT_TRUE(f.SetParameter(t)) << t;
  EXPECT_TRUE(f.GetOutput(out.data(), order));
  return out;
}

// The tolerance is absolute for expected values up to 1 and relative above. With tol 1e-10, an
// expected 250 may be off by 2.5e-8, an expected 0.01 by 1e-10.
void ExpectNear(const std::vector<double>& actual, const double* expected, double tol) {
  for (size_t l = 0; l < actual.size(); ++l)
    EXPECT_NEAR(actual[l], expected[l], tol * std::max(1.0, std::fabs(expected[l]))) << "column " << l;
}

TEST(InterpolFunction, CurvesMatchScipyBSplineValuesAndDerivatives) {
  for (const InterpolRef& ref : kInterpolRefs) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(ref.kind) << " order " << ref.order << " t "
                                      << ref.t);
    const auto f = Make(ref.kind, ref.order);
    ASSERT_TRUE(f->CheckParameter());
    // The tolerance widens tenfold with each derivative, as errors in u and rounding weigh more
    // the higher the order.
    ExpectNear(At(*f, ref.t, 0), ref.value, 1e-10);
    ExpectNear(At(*f, ref.t, 1), ref.first, 1e-9);
    ExpectNear(At(*f, ref.t, 2), ref.second, 1e-8);
    EXPECT_NEAR(f->GetParameter(), ref.t, 1e-12 * 4.0);
    // Just the curves have an internal parameter. The static_cast is unchecked, so the piecewise
    // linear function must not get here.
    if (ref.kind != InterpolKind::PiecewiseLinear) {
      EXPECT_NEAR(static_cast<AInternParamInterpolFunction&>(*f).GetInternalParameter(), ref.u, 1e-9);
    }
  }
}

/// Central differences of the value and of the first derivative.
void ExpectDerivativesMatchDifferences(AInterpolFunction& f, double t) {
  // With this step the truncation error is of the order h * h = 1e-10. The second derivative is
  // compared with a difference of first derivatives; differencing values twice would divide their
  // rounding error by 1e-10. Both t - h and t + h must lie inside the range, since the curves
  // refuse parameters outside.
  const double h = 1e-5;
  const std::vector<double> d1 = At(f, t, 1), d2 = At(f, t, 2);
  const std::vector<double> vp = At(f, t + h, 0), vm = At(f, t - h, 0);
  const std::vector<double> sp = At(f, t + h, 1), sm = At(f, t - h, 1);
  for (size_t l = 0; l < d1.size(); ++l) {
    EXPECT_NEAR(d1[l], (vp[l] - vm[l]) / (2 * h), 1e-6 * std::max(1.0, std::fabs(d1[l]))) << t;
    EXPECT_NEAR(d2[l], (sp[l] - sm[l]) / (2 * h), 1e-5 * std::max(1.0, std::fabs(d2[l]))) << t;
  }
}

TEST(InterpolFunction, CurveDerivativesMatchFiniteDifferences) {
  for (int order : {3, 4, 6}) {
    SCOPED_TRACE(order);
    const auto f = order == kPoints ? Make(InterpolKind::Bezier, 0) : Make(InterpolKind::Bspline, order);
    for (double t : {0.2, 0.95, 1.77, 2.6, 3.7}) ExpectDerivativesMatchDifferences(*f, t);
  }
}

TEST(InterpolFunction, InverseParametrisationConvergesFromAnyStart) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> uniform(0.0, 4.0);
  for (int order : {2, 3, 4, 6}) {
    SCOPED_TRACE(order);
    const auto f = order == kPoints ? Make(InterpolKind::Bezier, 0) : Make(InterpolKind::Bspline, order);
    // Ends, points and random jumps across the whole range.
    std::vector<double> ts = {4.0, 0.0, 4.0 + 1e-13, -1e-13, 2.1, 0.7};
    for (int i = 0; i < 200; ++i) ts.push_back(uniform(generator));
    // One function object takes all these parameters in turn, so each call meets whatever state
    // the previous one left, including jumps from one end to the other. The two values 1e-13
    // outside the range are within the small margin the curves accept and must still give a u
    // inside its bounds.
    for (double t : ts) {
      ASSERT_TRUE(f->SetParameter(t)) << t;
      EXPECT_NEAR(f->GetParameter(), t, 1e-12 * 4.0) << t;
      const double u = static_cast<AInternParamInterpolFunction&>(*f).GetInternalParameter();
      EXPECT_GE(u, 0.0);
      // u runs from 0 to 1 on the Bezier curve and from 0 to the number of polynomial pieces on a
      // B-spline: order 4 over 6 points has 6 - 4 + 1 = 3 pieces, order 2 has 5.
      EXPECT_LE(u, order == kPoints ? 1.0 : kPoints - order + 1.0);
    }
  }
}

TEST(InterpolFunction, LongUnevenSplinesFindEveryParameter) {
  // Gaps fifty times wider than their neighbours put kinks into T(u), where
  // Newton's difference slope alone stalls.
  std::mt19937 generator(3);
  // The lower limit above zero keeps each gap positive, so T increases strictly as the curves
  // require.
  std::uniform_real_distribution<double> uniform(0.001, 1.0);
  const int n = 2000;
  std::vector<double> T(n), data(n);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // Each seventh gap is drawn fifty times larger. The first draw only shifts T[0] away from
    // zero, which is why the range below is measured from T[0].
    sum += i % 7 == 0 ? 50 * uniform(generator) : uniform(generator);
    T[i] = sum;
    data[i] = std::sin(0.3 * i);
  }
  const double range = T[n - 1] - T[0];
  for (int order : {2, 4}) {
    ABsplineInterpol f(n, T.data(), data.data(), order, 1);
    for (int i = 0; i < 500; ++i) {
      const double t = T[0] + range * std::uniform_real_distribution<double>(0, 1)(generator);
      ASSERT_TRUE(f.SetParameter(t)) << "order " << order << " t " << t;
      EXPECT_LE(std::fabs(f.GetParameter() - t), 1e-12 * range);
    }
  }
}

TEST(InterpolFunction, BsplineSlopeAtTheUpperEndIsTheLeftLimit) {
  const auto f = Make(InterpolKind::Bspline, 3);
  const double h = 1e-6;
  // The difference is taken backwards because 4 + h would be refused. A one-sided difference is
  // off by an amount proportional to h, hence the wide tolerance of 1e-4.
  const std::vector<double> slope = At(*f, 4.0, 1), end = At(*f, 4.0, 0), before = At(*f, 4.0 - h, 0);
  for (int l = 0; l < kColumns; ++l) EXPECT_NEAR(slope[l], (end[l] - before[l]) / h, 1e-4);
}

// With as many points as its order, the clamped B-spline has a single piece, with u from 0 to 1,
// and its basis functions become the Bernstein polynomials of the Bezier curve.
TEST(InterpolFunction, BsplineOfOrderNIsTheBezierCurve) {
  const auto bezier = Make(InterpolKind::Bezier, 0);
  const auto spline = Make(InterpolKind::Bspline, kPoints);
  for (double t : {0.1, 1.3, 2.9, 3.95})
    for (int order = 0; order <= 2; ++order) {
      const std::vector<double> a = At(*bezier, t, order), b = At(*spline, t, order);
      for (int l = 0; l < kColumns; ++l) EXPECT_NEAR(a[l], b[l], 1e-9 * std::max(1.0, std::fabs(a[l])));
    }
}

TEST(InterpolFunction, CurvesRefuseParametersBeyondTheBoundsAndHighOrders) {
  const double T[] = {0, 1, 2}, data[] = {5, 6, 7};
  ABezierInterpol f(3, T, data, 1);
  double out = 0.0;
  ASSERT_TRUE(f.SetParameter(2.0));
  ASSERT_TRUE(f.GetOutput(&out, 0));
  EXPECT_NEAR(out, 7.0, 1e-12);
  EXPECT_FALSE(f.SetParameter(2.0 + 1e-11));  // the bound is 2 + 2e-12 / 3
  EXPECT_FALSE(f.SetParameter(-1e-11));
  // A valid parameter is set again after the two refusals, so the failure of the next call is due
  // to the order 3 and not to t.
  ASSERT_TRUE(f.SetParameter(1.0));
  EXPECT_FALSE(f.GetOutput(&out, 3));
  EXPECT_FALSE(f.SetInput(&out, 1));
}

TEST(InterpolFunction, PiecewiseLinearIsConstantBeyondThePoints) {
  const double T[] = {0, 1, 3}, data[] = {0, 2, 2};
  APiecewiseLinearInterpol f(3, T, data, 1);
  struct Case {
    double t, value, slope;
  };
  // The first segment rises by 2 over a length of 1, so t = 0.75 gives 1.5 with slope 2; the
  // second is flat. At t = 0 the slope is already that of the first segment, while at -1 it is 0.
  // These numbers are exact in binary, which allows comparing with EXPECT_EQ.
  const Case cases[] = {{0.5, 1, 2}, {3, 2, 0}, {-1, 0, 0}, {2, 2, 0}, {0, 0, 2}, {0.75, 1.5, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(At(f, c.t, 0)[0], c.value) << c.t;
    EXPECT_EQ(At(f, c.t, 1)[0], c.slope) << c.t;
    EXPECT_EQ(At(f, c.t, 2)[0], 0.0) << c.t;
  }
}

TEST(InterpolFunction, ConstantGivesTheFirstPointEverywhere) {
  // The repeated time 0 would fail the check of the other functions; the constant one accepts it.
  // Its result is the first entry of each column, 4 and -1.
  const double T[] = {0, 0, 1}, data[] = {4, 5, 6, -1, -2, -3};
  AConstInterpolFunction f(3, T, data, 2);
  EXPECT_TRUE(f.CheckParameter());
  for (double t : {-10.0, 0.5, 1e9}) {
    EXPECT_EQ(At(f, t, 0), (std::vector<double>{4, -1}));
    EXPECT_EQ(At(f, t, 1), (std::vector<double>{0, 0}));
    EXPECT_EQ(At(f, t, 2), (std::vector<double>{0, 0}));
  }
}

TEST(InterpolFunction, CheckParameterWantsStrictlyIncreasingT) {
  const double data[] = {1, 2, 3};
  const double equal[] = {0, 0, 1}, falling[] = {0, 2, 1}, rising[] = {0, 1, 2}, single[] = {5};
  EXPECT_FALSE(APiecewiseLinearInterpol(3, equal, data, 1).CheckParameter());
  EXPECT_FALSE(ABezierInterpol(3, falling, data, 1).CheckParameter());
  EXPECT_TRUE(ABsplineInterpol(3, rising, data, 2, 1).CheckParameter());
  // A single point has no neighbour to be compared with and passes.
  EXPECT_TRUE(APiecewiseLinearInterpol(1, single, data, 1).CheckParameter());
}

// The B-spline takes the data as control points, not as points to pass
// through: over zig-zag data it meets the first and last value only and
// smooths the ones between (-20 at t = 2 comes out as -5.81), as SciPy's
// spline of the same control points.
TEST(InterpolFunction, BsplineOverZigZagDataSmoothsTheInnerPoints) {
  const std::vector<double> times = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  ABsplineInterpol f(6, times.data(), kZigZagData.data(), 4, 1);
  ASSERT_TRUE(f.CheckParameter());
  for (size_t i = 0; i < times.size(); ++i) {
    // At sets the parameter before it reads, so the loop also steps the same curve from one end to
    // the other.
    const std::vector<double> value = At(f, times[i], 0);
    EXPECT_NEAR(value[0], kZigZagAtTimes[i], 1e-9) << "t " << times[i];
  }
}

// A study running over exactly the data's times asks for the last time
// point: the clamped curves meet their first and last control points there.
TEST(InterpolFunction, CurvesReachTheirEndPointsExactlyAtTheEndTimes) {
  const std::vector<double> times = {0.0, 0.033333};
  const std::vector<double> data = {7.81, 35.1};
  struct Case {
    // Two points select the short arrays above, six the reference data. Order 2 is the polyline,
    // and order 6 over six points the Bezier curve.
    int points, order;
  } cases[] = {{2, 2}, {6, 4}, {6, 6}, {6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, order " << c.order);
    const double* T = c.points == 2 ? times.data() : kRefT.data();
    // Used with one column, the reference data contributes its first six entries, which are the
    // first column.
    const double* x = c.points == 2 ? data.data() : kRefData.data();
    ABsplineInterpol f(c.points, T, x, c.order, 1);
    ASSERT_TRUE(f.CheckParameter());
    EXPECT_NEAR(At(f, T[0], 0)[0], x[0], 1e-9);
    EXPECT_NEAR(At(f, T[c.points - 1], 0)[0], x[c.points - 1], 1e-9);
    // Back inside after the end: order 2 is the polyline of the points.
    if (c.order == 2) EXPECT_NEAR(At(f, 0.5 * (T[0] + T[1]), 0)[0], 0.5 * (x[0] + x[1]), 1e-9);
  }
}

}  // namespace

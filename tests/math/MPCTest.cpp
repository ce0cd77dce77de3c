// The dense predictor-corrector solver and its min/max and polynomial
// problems: analytic answers, agreement with the sparse solvers on the
// recruitment problem, and the edge cases of the iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "math/opt/ConicSolver.h"
#include "math/opt/MPC.h"
#include "math/opt/NonlinearObjectives.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/QpsReader.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMath::Opt::CMPC_MinMaxQP;
using AMath::Opt::CMPC_Polynomial;
namespace SolverErr = AMath::SolverErr;
using Indices = MatrixFC<int>;

// A nearly optimal end counts as success too, so the comparisons that follow a solve have to
// decide whether the answer is accurate enough.
bool Succeeded(const t_ErrVal& status) { return status.IsEmpty() || status.IsSameAs(SolverErr::CvxNearlyOptimal()); }

// Takes the common base class, so the dense and the sparse solver of a comparison get the same
// tolerances. It overwrites all four, so a test that wants a different DualTol has to set it after
// this call.
void Tighten(AMath::Opt::CCvxSolverBase& solver, double tolerance) {
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = tolerance;
}

// The identity list 0, 1, ..., n - 1: bound value i then belongs to variable i, and the bounds are
// in variable order.
Indices AllIndices(int n) {
  Indices indices(n, 1);
  for (int i = 0; i < n; ++i) indices[i] = i;
  return indices;
}

MatrixFC<double> Values(const std::vector<double>& values) {
  MatrixFC<double> v(static_cast<int>(values.size()), 1, 0.0);
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
  return v;
}

TEST(MPC, ShortMinMaxSplitsOneEquallyAmongVariables) {
  constexpr int n = 4;
  CMPC_MinMaxQP problem(MatrixFC<double>(n, 1, 1.0), MatrixFC<double>(1, n, 1.0), MatrixFC<double>(1, 1, 1.0));
  problem.SetLogChannel(LogChan::MATH);
  // Three inequality rows for each variable, 12 here; the short constructor is given no bound
  // lists.
  EXPECT_EQ(problem.m, 3 * n);
  ASSERT_TRUE(problem.solve().IsEmpty());
  // The loop runs to n inclusive because x has one entry more than the variables: x[n] is the
  // bound t on the largest term, which is also 1/4 here.
  for (int i = 0; i <= n; ++i) EXPECT_NEAR(problem.x[i], 1.0 / n, 1e-6) << i;
}

TEST(MPC, WeightedMinMaxEqualisesScaledVariables) {
  // minimise max k_i x_i with sum x = 1, x >= 0: k_i x_i = t = 1 / sum(1 / k_j).
  const MatrixFC<double> k = Values({1.0, 2.0, 4.0, 0.5});
  const MatrixFC<double> zeros(4, 1, 0.0);
  // The arguments are the scale k, the quadratic and linear coefficients, the equality rows and
  // their right-hand side, then values and indices of the lower bounds and of the upper bounds.
  // The empty last pair means no upper bounds.
  CMPC_MinMaxQP problem(k, zeros, zeros, MatrixFC<double>(1, 4, 1.0), MatrixFC<double>(1, 1, 1.0), zeros, AllIndices(4),
                        MatrixFC<double>(0, 1), Indices(0, 1));
  problem.SetLogChannel(LogChan::MATH);
  Tighten(problem, 1e-10);
  ASSERT_TRUE(Succeeded(problem.solve()));
  // This is 1 / 3.75, about 0.2667, which makes x about 0.2667, 0.1333, 0.0667 and 0.5333, with
  // the sum 1.
  const double t = 1.0 / (1.0 + 0.5 + 0.25 + 2.0);
  EXPECT_NEAR(problem.x[4], t, 1e-8);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(k[i] * problem.x[i], t, 1e-8) << i;
}

/// A smaller recruitment problem for the route-against-route checks.
const osmira::test::SolverForm& Recruitment() {
  // Built on the first call and then shared by the tests as a constant, so each of them solves the
  // same data.
  static const osmira::test::SolverForm form = osmira::test::MakeRecruitmentProblem(60, 10, 777);
  return form;
}

TEST(MPC, MinMaxMatchesConeSolverOnRecruitment) {
  const osmira::test::SolverForm& f = Recruitment();
  const int n = f.A.GetCols(), p = f.A.GetRows();
  const MatrixFC<double> ones(n, 1, 1.0), zeros(n, 1, 0.0);
  CMPC_MinMaxQP dense(ones, zeros, zeros, f.A, f.b, zeros, AllIndices(n), ones, AllIndices(n));
  dense.SetLogChannel(LogChan::MATH);
  Tighten(dense, 1e-9);
  ASSERT_TRUE(Succeeded(dense.solve()));

  // The same criterion as a linear program in (x, t): minimise t with
  // x_i - t <= 0, -x_i - t <= 0, 0 <= x <= 1 and [A 0] (x, t) = b.
  MatrixFC<double> g(4 * n, n + 1, 0.0), h(4 * n, 1, 0.0), a(p, n + 1, 0.0), c(n + 1, 1, 0.0);
  for (int i = 0; i < n; ++i) {
    g(i, i) = 1.0, g(i, n) = -1.0;
    g(n + i, i) = -1.0, g(n + i, n) = -1.0;
    g(2 * n + i, i) = 1.0, h[2 * n + i] = 1.0;
    g(3 * n + i, i) = -1.0;
    // Column n of the equality rows stays zero, since t takes no part in them.
    for (int r = 0; r < p; ++r) a(r, i) = f.A(r, i);
  }
  c[n] = 1.0;
  AMath::Opt::CConicSolver<MatrixCCS<double>, MatrixFC<double>> cone(c, MatrixCCS<double>(g), h, a, f.b);
  cone.SetLogChannel(LogChan::MATH);
  Tighten(cone, 1e-9);
  ASSERT_TRUE(Succeeded(cone.solve()));
  // Only t is compared: a min/max criterion can have several optimal x with the same largest
  // value, so the two solvers may rightly return different ones. The residual below checks that
  // the dense x is feasible.
  EXPECT_NEAR(dense.x[n], cone.x[n], 1e-7);
  MatrixFC<double> residual(f.b);
  // Computes A x - b in place, since residual starts as b and is scaled by -1. The explicit p and
  // n matter because dense.x has n + 1 entries and the last, t, must stay out of the product.
  f.A.Gemv(dense.x, residual, 'N', 1.0, -1.0, p, n);
  EXPECT_LT(residual.Nrm2(), 1e-7);
}

TEST(MPC, MinMaxWithQuadraticAndLinearTermsMatchesQuadraticSolver) {
  const osmira::test::SolverForm& f = Recruitment();
  const int n = f.A.GetCols(), p = f.A.GetRows();
  MatrixFC<double> k(n, 1, 0.0), q(n, 1, 0.0), c(n, 1, 0.0);
  // Every q is at least 0.5, so the objective is strictly convex in x and the optimum is unique.
  // That is what allows the whole of x to be compared with the other solver at the end.
  for (int i = 0; i < n; ++i) k[i] = 1.0 + 0.01 * i, q[i] = 0.5 + 0.02 * (i % 7), c[i] = 0.01 * (i % 3);
  // Upper bounds on the first ten variables only, listed backwards.
  Indices upper(10, 1);
  for (int j = 0; j < 10; ++j) upper[j] = 9 - j;
  const MatrixFC<double> ubValues(10, 1, 0.8), zeros(n, 1, 0.0);
  CMPC_MinMaxQP dense(k, q, c, f.A, f.b, zeros, AllIndices(n), ubValues, upper);
  dense.SetLogChannel(LogChan::MATH);
  Tighten(dense, 1e-10);
  ASSERT_TRUE(Succeeded(dense.solve()));

  // The same QP in (x, t) for the sparse quadratic solver.
  MatrixFC<double> H(n + 1, n + 1, 0.0), cc(n + 1, 1, 0.0), g(3 * n + 10, n + 1, 0.0), h(3 * n + 10, 1, 0.0),
      a(p, n + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    // H(n, n) stays zero: t enters the objective through its linear coefficient of 1 only.
    H(i, i) = q[i], cc[i] = c[i];
    g(i, i) = k[i], g(i, n) = -1.0;
    g(n + i, i) = -k[i], g(n + i, n) = -1.0;
    g(2 * n + i, i) = -1.0;
    for (int r = 0; r < p; ++r) a(r, i) = f.A(r, i);
  }
  // Row 3n + j belongs to entry j of the list and not to variable j: the first of these rows
  // bounds variable 9, the last variable 0.
  for (int j = 0; j < 10; ++j) g(3 * n + j, upper[j]) = 1.0, h[3 * n + j] = 0.8;
  cc[n] = 1.0;
  AMath::Opt::CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>> qp(MatrixCCS<double>(H), cc,
                                                                          MatrixCCS<double>(g), h, a, f.b);
  qp.SetLogChannel(LogChan::MATH);
  Tighten(qp, 1e-10);
  ASSERT_TRUE(Succeeded(qp.solve()));
  osmira::test::ExpectMatrixNear(dense.x, qp.x, 1e-6);
}

/// The polynomial problem on the recruitment data with bounds [0, 1].
CMPC_Polynomial RecruitmentPolynomial(double power) {
  const osmira::test::SolverForm& f = Recruitment();
  const int n = f.A.GetCols();
  const MatrixFC<double> ones(n, 1, 1.0), zeros(n, 1, 0.0);
  // After the power come the offsets, all zero here, and the weights, all one, so the objective is
  // the plain sum of the powers of x.
  return CMPC_Polynomial(power, zeros, ones, f.A, f.b, zeros, AllIndices(n), ones, AllIndices(n));
}

TEST(MPC, PolynomialOfPowerTwoIsTheSumOfSquares) {
  const osmira::test::SolverForm& f = Recruitment();
  AMath::Opt::CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>> qp(f.H, f.c, f.G, f.h, f.A, f.b);
  qp.SetLogChannel(LogChan::MATH);
  Tighten(qp, 1e-10);
  ASSERT_TRUE(Succeeded(qp.solve()));
  // The merit line search may change the path of the iterates but not the optimum, so both
  // settings are held to the same reference.
  for (const bool merit : {false, true}) {
    CMPC_Polynomial problem = RecruitmentPolynomial(2.0);
    problem.SetLogChannel(LogChan::MATH);
    problem.MeritLineSearch = merit;
    Tighten(problem, 1e-10);
    ASSERT_TRUE(Succeeded(problem.solve())) << "merit " << merit;
    // The minimisers are compared and not the costs, because a constant factor between the two
    // objectives would change the cost but leave x where it is.
    osmira::test::ExpectMatrixNear(problem.x, qp.x, 1e-6);
  }
}

TEST(MPC, PolynomialMatchesSparsePowerSolver) {
  const osmira::test::SolverForm& f = Recruitment();
  const int n = f.A.GetCols();
  CMPC_Polynomial dense = RecruitmentPolynomial(3.0);
  dense.SetLogChannel(LogChan::MATH);
  dense.MeritLineSearch = true;
  Tighten(dense, 1e-9);
  // For p = 3 this is 1e-9 * 0.001. It has to follow Tighten, which sets DualTol as well.
  dense.DualTol = 1e-12;  // tolerance * 0.1^p, as the recruitment sets it
  ASSERT_TRUE(Succeeded(dense.solve()));
  AMath::Opt::CNonlinearSolver_Polynomial<MatrixCCS<double>, MatrixFC<double>> sparse(3.0, MatrixFC<double>(n, 1, 1.0),
                                                                                      f.G, f.h, f.A, f.b);
  sparse.SetLogChannel(LogChan::MATH);
  sparse.MeritLineSearch = true;
  Tighten(sparse, 1e-9);
  sparse.DualTol = 1e-12;
  ASSERT_TRUE(Succeeded(sparse.solve()));
  osmira::test::ExpectMatrixNear(dense.x, sparse.x, 1e-6);
}

TEST(MPC, WeightedCubicSplitsByWeights) {
  // minimise sum (a_i x_i)^3 with sum x = 1, x >= 0: 3 a_i^3 x_i^2 is the same
  // for all i, so x_i is proportional to a_i^(-3/2).
  const MatrixFC<double> a = Values({1.0, 2.0, 0.5}), zeros(3, 1, 0.0);
  CMPC_Polynomial problem(3.0, zeros, a, MatrixFC<double>(1, 3, 1.0), MatrixFC<double>(1, 1, 1.0), zeros, AllIndices(3),
                          MatrixFC<double>(0, 1), Indices(0, 1));
  problem.SetLogChannel(LogChan::MATH);
  problem.MeritLineSearch = true;
  Tighten(problem, 1e-10);
  ASSERT_TRUE(Succeeded(problem.solve()));
  double sum = 0.0;
  // The powers are 1, about 0.354 and about 2.828, with the sum 4.182, so x is about 0.239, 0.085
  // and 0.676: the smallest weight takes the largest share.
  for (int i = 0; i < 3; ++i) sum += std::pow(a[i], -1.5);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(problem.x[i], std::pow(a[i], -1.5) / sum, 1e-6) << i;
}

TEST(MPC, BoundRowsFollowTheirListOrder) {
  // Upper bounds on x2 and x0 (in that order), a lower bound on x1: the rows
  // are x2 - 0.5, x0 - 0.7, 0.1 - x1, whatever the variable indices.
  Indices upper(2, 1), lower(1, 1);
  upper[0] = 2, upper[1] = 0, lower[0] = 1;
  // The constructor takes the lower bounds before the upper ones, but the rows come out the other
  // way round, with the upper bounds first.
  CMPC_Polynomial problem(2.0, MatrixFC<double>(3, 1, 0.0), MatrixFC<double>(3, 1, 1.0), MatrixFC<double>(0, 3),
                          MatrixFC<double>(0, 1), Values({0.1}), lower, Values({0.5, 0.7}), upper);
  ASSERT_EQ(problem.m, 3);
  // The point is set by hand and nothing is solved, so the residuals can be worked out on paper. z
  // is not set here: the expected values of rx count on it being one in every row after
  // construction.
  problem.x[0] = 1.0, problem.x[1] = 2.0, problem.x[2] = 3.0;
  // With s at zero, rz is the bare violation of each row; any other s would be added to it.
  problem.s.Fill(0.0);
  MatrixFC<double> rx(3, 1, 0.0), ry(0, 1), rz(3, 1, 0.0);
  problem.EvaluateResiduals(rx, ry, rz);
  EXPECT_DOUBLE_EQ(rz[0], 3.0 - 0.5);
  EXPECT_DOUBLE_EQ(rz[1], 1.0 - 0.7);
  EXPECT_DOUBLE_EQ(rz[2], 0.1 - 2.0);
  // rx: gradient 2 x, plus z of the upper rows, minus z of the lower row.
  EXPECT_DOUBLE_EQ(rx[0], 2.0 + 1.0);
  // The lower bound is kept as 0.1 - x1 <= 0, so its coefficient is -1 and its multiplier lowers
  // the gradient from 4 to 3.
  EXPECT_DOUBLE_EQ(rx[1], 4.0 - 1.0);
  EXPECT_DOUBLE_EQ(rx[2], 6.0 + 1.0);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A newline at the end of the text adds no empty line: "a\nb\n" gives two lines. The line count
  // of the log test below relies on this.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(MPC, NoVariablesSucceedsWithoutLog) {
  CMPC_Polynomial problem(2.0, MatrixFC<double>(0, 1), MatrixFC<double>(0, 1), MatrixFC<double>(0, 0),
                          MatrixFC<double>(0, 1), MatrixFC<double>(0, 1), Indices(0, 1), MatrixFC<double>(0, 1),
                          Indices(0, 1));
  // No log channel is set in this test, so that a header or an iteration row would reach the
  // captured output and fail the comparison with the empty string.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(problem.solve().IsEmpty());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MPC, MoreEqualitiesThanVariablesIsMalformed) {
  // The three equations all read x = 1 and do not contradict each other, so it is their number
  // that is refused: three rows are more than x and t together.
  CMPC_MinMaxQP problem(MatrixFC<double>(1, 1, 1.0), MatrixFC<double>(3, 1, 1.0), MatrixFC<double>(3, 1, 1.0));
  const t_ErrVal status = problem.solve();
  EXPECT_TRUE(status.IsSameAs(SolverErr::MPCMalformedProblem()));
  EXPECT_STREQ(status.what(), "malformed problem (most likely the feasible solution-set is empty)");
}

TEST(MPC, ZeroIterationLimitStopsBeforeAnIteration) {
  CMPC_MinMaxQP problem(MatrixFC<double>(2, 1, 1.0), MatrixFC<double>(1, 2, 1.0), MatrixFC<double>(1, 1, 1.0));
  // The header is still printed, but no row of numbers follows it, and the status names the
  // iteration limit.
  problem.MaxIterations = 0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(problem.solve().IsSameAs(SolverErr::CvxMaxIterations()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CMPC::solve()\n     pcost      dcost      gap      pres     dres\n");
}

TEST(MPC, ZeroLineSearchLimitCannotBacktrack) {
  CMPC_MinMaxQP problem(MatrixFC<double>(2, 1, 1.0), MatrixFC<double>(1, 2, 1.0), MatrixFC<double>(1, 1, 1.0));
  problem.SetLogChannel(LogChan::MATH);
  // No trial step is allowed, so the first search for a step already fails.
  problem.MaxLineSearchSteps = 0;
  const t_ErrVal status = problem.solve();
  EXPECT_TRUE(status.IsSameAs(SolverErr::MPCCannotBacktrack()));
  // The dense solver has a status of its own for this failure; a caller that tests for the sparse
  // solver's status will not match it.
  EXPECT_FALSE(status.IsSameAs(SolverErr::NlpSparseCannotBacktrack()));
}

TEST(MPC, OptimalStartConvergesAtIterationZero) {
  // min x^2 over x in [-1, 1]: x = 0 is optimal, the gap of s = z = 1 is 2,
  // within an absolute-gap tolerance of 3.
  CMPC_Polynomial problem(2.0, MatrixFC<double>(1, 1, 0.0), MatrixFC<double>(1, 1, 1.0), MatrixFC<double>(0, 1),
                          MatrixFC<double>(0, 1), Values({-1.0}), AllIndices(1), Values({1.0}), AllIndices(1));
  // At x = 0 with s = z = 1 both bound rows hold exactly, as 0 + 1 - 1 = 0, and the two
  // multipliers cancel in the gradient. Both residuals are thus zero, and the gap is all that the
  // tolerance has to admit.
  problem.AbsGapTol = 3.0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(problem.solve().IsEmpty());
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
  // Two header lines and the row of iteration 0; a fourth line would mean that the solver went on
  // to take a step.
  ASSERT_EQ(lines.size(), 3u);
  // The cost is 0 and the dual cost lies below it by the gap of 2, one for each of the two bounds.
  EXPECT_EQ(lines[2], " 0:  0.000e+00 -2.000e+00  2.0e+00  0.0e+00  0.0e+00");
  EXPECT_EQ(problem.IterationIndex, 0);
}

}  // namespace

namespace {

/// A problem on the plain route: no fused passes, and the objective
/// evaluated in full at every trial point of the domain backtracking.
template <typename Problem>
struct PlainRoute : Problem {
  // The switches are set in the body, after the constructor of Problem has run, so they replace
  // whatever it chose. The negative bound keeps every trial point from passing as finite without
  // an evaluation. `this->` is needed because the members belong to a base class that depends on
  // the template parameter.
  template <typename... Args>
  explicit PlainRoute(const Args&... args) : Problem(args...) {
    this->fused_ = false;
    this->finiteBelow_ = -1.0;
  }
};

void ExpectSameBits(const MatrixFC<double>& a, const MatrixFC<double>& b, const std::string& what) {
  ASSERT_EQ(a.GetNumberOfElements(), b.GetNumberOfElements()) << what;
  for (int i = 0; i < a.GetNumberOfElements(); ++i)
    EXPECT_EQ(std::memcmp(&a.GetData()[i], &b.GetData()[i], sizeof(double)), 0)
        << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

// `make` is called twice for each case, because solving changes x, y, z and s and each route needs
// a fresh problem. The lambdas capture the data of the test by reference, so a case must not
// outlive it.
struct RouteCase {
  const char* name;
  /// Makes the problem on the fused route, or with `plain` on the plain one.
  std::function<std::unique_ptr<AMath::Opt::CMPC>(bool plain)> make;
};

template <typename Problem, typename... Args>
std::unique_ptr<AMath::Opt::CMPC> Make(bool plain, const Args&... args) {
  // Both branches convert to a pointer to the common base, so the cases can set MeritLineSearch
  // and the tolerances without knowing which route they were given.
  if (plain) return std::make_unique<PlainRoute<Problem>>(args...);
  return std::make_unique<Problem>(args...);
}

/// A dense equality block (every entry non-zero) with a feasible point in
/// (0, 1).
struct DenseRows {
  MatrixFC<double> A{3, 12, 0.0};
  MatrixFC<double> b{3, 1, 0.0};
  DenseRows() {
    MatrixFC<double> x(12, 1, 0.0);
    for (int j = 0; j < 12; ++j) {
      x[j] = 0.1 + 0.05 * j;
      // The entries run from 0.3 to 0.7 and are never zero: row 0 starts 0.3, 0.5, 0.7, 0.4.
      for (int i = 0; i < 3; ++i) A(i, j) = 0.3 + 0.1 * ((i + 2 * j) % 5);
    }
    // b is computed from x, whose entries go from 0.1 to 0.65, so the rows can be met strictly
    // inside the bounds of 0 and 1.
    A.Gemv(x, b, 'N', 1.0, 0.0);
  }
};

}  // namespace

TEST(MPC, FusedPassesMatchThePlainRouteToTheBit) {
  // The passes that fuse the element-wise work of bound lists in variable
  // order, and the finiteness bound that spares the objective at trial
  // points, must leave every iterate and the log as the plain sequence of
  // operations makes them.
  const osmira::test::SolverForm& f = Recruitment();
  const int n = f.A.GetCols();
  const DenseRows dense;
  const MatrixFC<double> ones(n, 1, 1.0), zeros(n, 1, 0.0), ones12(12, 1, 1.0), zeros12(12, 1, 0.0);
  MatrixFC<double> k(n, 1, 0.0), q(n, 1, 0.0), c(n, 1, 0.0), o(12, 1, 0.0), a(12, 1, 0.0);
  // The linear terms run from -0.04 to 0.04 and every third q is zero, so the case mixes both
  // signs with variables that have no quadratic term.
  for (int i = 0; i < n; ++i) k[i] = 0.5 + 0.1 * (i % 7), q[i] = 0.01 * (i % 3), c[i] = 0.02 * ((i % 5) - 2);
  for (int i = 0; i < 12; ++i) o[i] = 0.05 * (i % 3), a[i] = 1.0 + 0.5 * (i % 2);
  const Indices all = AllIndices(n), all12 = AllIndices(12), none(0, 1);
  const MatrixFC<double> noValues(0, 1);
  const RouteCase cases[] = {
      {"min/max on the recruitment",
       [&](bool plain) { return Make<CMPC_MinMaxQP>(plain, ones, zeros, zeros, f.A, f.b, zeros, all, ones, all); }},
      {"min/max with quadratic and linear terms, merit line search",
       [&](bool plain) {
         auto problem = Make<CMPC_MinMaxQP>(plain, k, q, c, f.A, f.b, zeros, all, ones, all);
         problem->MeritLineSearch = true;
         return problem;
       }},
      {"min/max, upper bounds only",
       [&](bool plain) { return Make<CMPC_MinMaxQP>(plain, k, zeros, zeros, f.A, f.b, noValues, none, ones, all); }},
      {"short min/max, dense equality rows",
       [&](bool plain) { return Make<CMPC_MinMaxQP>(plain, ones12, dense.A, dense.b); }},
      {"cubic on the recruitment, merit line search",
       [&](bool plain) {
         auto problem = Make<CMPC_Polynomial>(plain, 3.0, zeros, ones, f.A, f.b, zeros, all, ones, all);
         problem->MeritLineSearch = true;
         // The default tolerance times 0.1^3, for the power of three.
         problem->DualTol = problem->PrimalTol * 1e-3;
         return problem;
       }},
      {"power 2.5 (through pow), lower bounds only",
       [&](bool plain) {
         return Make<CMPC_Polynomial>(plain, 2.5, o, a, dense.A, dense.b, zeros12, all12, noValues, none);
       }},
      {"cubic without equality rows, merit line search",
       [&](bool plain) {
         auto problem = Make<CMPC_Polynomial>(plain, 3.0, o, ones12, MatrixFC<double>(0, 12), MatrixFC<double>(0, 1),
                                              zeros12, all12, ones12, all12);
         problem->MeritLineSearch = true;
         return problem;
       }},
      {"quartic with offsets, dense equality rows, merit line search",
       [&](bool plain) {
         auto problem = Make<CMPC_Polynomial>(plain, 4.0, o, a, dense.A, dense.b, zeros12, all12, ones12, all12);
         problem->MeritLineSearch = true;
         return problem;
       }},
  };
  for (const RouteCase& route : cases) {
    std::unique_ptr<AMath::Opt::CMPC> fused = route.make(false), plain = route.make(true);
    // Each solve has its own capture, read before the next one starts, because only one capture of
    // the standard output can be active at a time. The problems keep their default log channel for
    // this reason.
    testing::internal::CaptureStdout();
    const t_ErrVal fusedStatus = fused->solve();
    const std::string fusedLog = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const t_ErrVal plainStatus = plain->solve();
    const std::string plainLog = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Succeeded(fusedStatus)) << route.name;
    EXPECT_TRUE(fusedStatus.IsSameAs(plainStatus)) << route.name;
    // A solve that stopped at once would make the routes agree without testing the passes; more
    // than three iterations give them something to differ in.
    EXPECT_GT(fused->IterationIndex, 3) << route.name;
    EXPECT_EQ(fused->IterationIndex, plain->IterationIndex) << route.name;
    // The log has a row of costs, gap and residuals for the iterations, so it shows the path to
    // the printed digits, while the comparisons below hold the final iterates to the bit.
    EXPECT_EQ(fusedLog, plainLog) << route.name;
    ExpectSameBits(fused->x, plain->x, std::string(route.name) + " x");
    ExpectSameBits(fused->y, plain->y, std::string(route.name) + " y");
    ExpectSameBits(fused->z, plain->z, std::string(route.name) + " z");
    ExpectSameBits(fused->s, plain->s, std::string(route.name) + " s");
  }
}

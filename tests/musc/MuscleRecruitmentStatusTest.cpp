// The statuses the criteria return, one table: failures and retries, the
// overload status with its fallback solution, and the overload test that
// looks at muscles only.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "musc/MuscleRecruitmentDense.h"
#include "musc/MuscleRecruitmentSparse.h"
#include "tests/musc/RecruitmentTestModel.h"

namespace osmira::test {
namespace {

using namespace AMusc;
using AMath::LinAlg::MatrixFC;
namespace SolverErr = AMath::SolverErr;

/// Two muscles sharing one equation x0 + x1 = load, optionally a reaction.
struct Setup {
  std::vector<int> kinds;
  int m;
  std::vector<double> C, d;
  std::vector<std::pair<int, double>> lower, upper;
};

Setup TwoMuscles(double load, double upper) {
  Setup s{{3, 3}, 1, {1.0, 1.0}, {load}, {{0, 0.0}, {1, 0.0}}, {}};
  if (upper > 0.0) s.upper = {{0, upper}, {1, upper}};
  return s;
}

/// Six muscles, three equations; once x5 is fixed in the first stage, the
/// last two equations differ by 3e-8 in x4's coefficient. A pivot tolerance
/// of 1e-8 keeps the second of them, and the next program, which asks for
/// x4 from a difference of rounding residues, is infeasible; ten times that
/// tolerance drops it. Solution: x0 = x5 = 1, x2 = x3 = x4 = 0.125.
Setup NearlyDependent() {
  Setup s{std::vector<int>(6, 3),
          3,
          {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.8, 0.6, 0.0, 0.0, 0.0, 1.0, 0.8, 0.6 + 3e-8, 1.0},
          {2.0, 0.3, 1.3 + 1.5e-8},
          {},
          {}};
  for (int i = 0; i < 6; ++i) s.lower.push_back({i, 0.0});
  return s;
}

int Count(const Setup& s) { return static_cast<int>(s.kinds.size()); }

/// `value` for every muscle and 0 for every reaction, as the recruitment
/// step weighs them.
MatrixFC<double> MuscleColumn(const Setup& s, double value) {
  MatrixFC<double> column(Count(s), 1, 0.0);
  for (int i = 0; i < Count(s); ++i) column[i] = s.kinds[i] == MuscleActivity ? value : 0.0;
  return column;
}

enum class Expect { Success, Overload, Setbacks, SetbacksSparse, PrimalInfeasible, OtherFailure };

using Make = std::function<std::unique_ptr<CMuscleRecruitment>(CMuscleSystemModel*, const Setup&)>;

Make Iterative(int attempts = 4) {
  return [attempts](CMuscleSystemModel* model, const Setup& s) -> std::unique_ptr<CMuscleRecruitment> {
    const BoundLists b = MakeBounds(s.lower, s.upper);
    return std::make_unique<CMuscleRecruitmentIterativeMinMax>(model, MatrixFC<double>(Count(s), 1, 1.0), b.lbValues,
                                                               b.lbIndices, b.ubValues, b.ubIndices, attempts, 1e-8,
                                                               1e-6);
  };
}
Make IterativeSparse(int attempts = 4) {
  return [attempts](CMuscleSystemModel* model, const Setup& s) -> std::unique_ptr<CMuscleRecruitment> {
    const BoundLists b = MakeBounds(s.lower, s.upper);
    return std::make_unique<CMuscleRecruitmentIterativeMinMax_sparse>(model, MatrixFC<double>(Count(s), 1, 1.0),
                                                                      b.lbValues, b.lbIndices, b.ubValues, b.ubIndices,
                                                                      attempts, 1e-8, 1e-6, false, 1);
  };
}
Make MinMaxAux(bool sparse) {
  return [sparse](CMuscleSystemModel* model, const Setup& s) -> std::unique_ptr<CMuscleRecruitment> {
    const BoundLists b = MakeBounds(s.lower, s.upper);
    const MatrixFC<double> W = MuscleColumn(s, 1.0), Q = MuscleColumn(s, 0.1), L(Count(s), 1, 0.0);
    if (sparse)
      return std::make_unique<CMuscleRecruitmentMinMaxAux_sparse>(model, W, Q, L, b.lbValues, b.lbIndices, b.ubValues,
                                                                  b.ubIndices, 1e-6, false, 1);
    return std::make_unique<CMuscleRecruitmentMinMaxAux>(model, W, Q, L, b.lbValues, b.lbIndices, b.ubValues,
                                                         b.ubIndices, 1e-6);
  };
}
Make Quadratic() {
  return [](CMuscleSystemModel* model, const Setup& s) -> std::unique_ptr<CMuscleRecruitment> {
    const BoundLists b = MakeBounds(s.lower, s.upper);
    return std::make_unique<CMuscleRecruitmentLinearQuadratic>(model, MuscleColumn(s, 1.0),
                                                               MatrixFC<double>(Count(s), 1, 0.0), b.lbValues,
                                                               b.lbIndices, b.ubValues, b.ubIndices, 1e-6);
  };
}
Make Polynomial(bool sparse) {
  return [sparse](CMuscleSystemModel* model, const Setup& s) -> std::unique_ptr<CMuscleRecruitment> {
    const BoundLists b = MakeBounds(s.lower, s.upper);
    const MatrixFC<double> W = MuscleColumn(s, 1.0);
    if (sparse)
      return std::make_unique<CMuscleRecruitmentPolynomial_sparse>(model, W, b.lbValues, b.lbIndices, b.ubValues,
                                                                   b.ubIndices, 3.0, 1e-6, false, 1);
    return std::make_unique<CMuscleRecruitmentPolynomial>(model, W, b.lbValues, b.lbIndices, b.ubValues, b.ubIndices,
                                                          3.0, 1e-6);
  };
}

struct Case {
  const char* name;
  Setup setup;
  Make make;
  Expect expect;
  std::vector<double> solution;  ///< empty: not checked
};

const Case kCases[] = {
    // Every attempt meets an infeasible program: the setbacks status, and
    // the solution stays as it was.
    {"dense_all_attempts_fail", TwoMuscles(-1.0, 0.0), Iterative(), Expect::Setbacks, {0.0, 0.0}},
    {"dense_no_attempt", TwoMuscles(1.0, 0.0), Iterative(0), Expect::Setbacks, {0.0, 0.0}},
    {"sparse_all_attempts_fail", TwoMuscles(-1.0, 0.0), IterativeSparse(), Expect::SetbacksSparse, {}},
    // The first attempt (pivot tolerance 1e-8) fails and the second (1e-7)
    // succeeds with its solution; given only the first, the criterion fails.
    {"sparse_second_attempt_succeeds",
     NearlyDependent(),
     IterativeSparse(),
     Expect::Success,
     {1.0, 0.0, 0.125, 0.125, 0.125, 1.0}},
    {"sparse_first_attempt_only", NearlyDependent(), IterativeSparse(0), Expect::SetbacksSparse, {}},
    // A muscle upper bound makes the problem infeasible: the solution
    // without the muscles' bounds, reported as an overload.
    {"dense_minmax_overload", TwoMuscles(3.0, 1.0), Iterative(), Expect::Overload, {1.5, 1.5}},
    {"sparse_minmax_retry_overload", TwoMuscles(3.0, 1.0), IterativeSparse(), Expect::Overload, {1.5, 1.5}},
    {"dense_aux_fallback_overload", TwoMuscles(3.0, 1.0), MinMaxAux(false), Expect::Overload, {1.5, 1.5}},
    {"dense_quadratic_fallback_overload", TwoMuscles(3.0, 1.0), Quadratic(), Expect::Overload, {1.5, 1.5}},
    {"dense_polynomial_fallback_overload", TwoMuscles(3.0, 1.0), Polynomial(false), Expect::Overload, {1.5, 1.5}},
    {"sparse_aux_fallback_overload", TwoMuscles(3.0, 1.0), MinMaxAux(true), Expect::Overload, {1.5, 1.5}},
    {"sparse_polynomial_fallback_overload", TwoMuscles(3.0, 1.0), Polynomial(true), Expect::Overload, {1.5, 1.5}},
    // Within the bounds the sparse retry is a success.
    {"sparse_minmax_within_bounds", TwoMuscles(1.0, 1.0), IterativeSparse(), Expect::Success, {0.5, 0.5}},
    // Every upper-bound entry belongs to a reaction (x0 - r = -1, r <= 0):
    // the kernel's status at once, no retry.
    {"sparse_reaction_bounds_only",
     Setup{{3, -1}, 1, {1.0, -1.0}, {-1.0}, {{0, 0.0}}, {{1, 0.0}}},
     IterativeSparse(),
     Expect::PrimalInfeasible,
     {}},
    // The polynomial problem is infeasible (x0 >= 0.9 but x0 + x1 = 0.5);
    // its fallback, which keeps signs only, stays inside the upper bounds:
    // the polynomial status, with the fallback solution.
    {"dense_polynomial_fallback_within_bounds",
     Setup{{3, 3}, 1, {1.0, 1.0}, {0.5}, {{0, 0.9}, {1, 0.0}}, {{0, 1.0}, {1, 1.0}}},
     Polynomial(false),
     Expect::OtherFailure,
     {0.25, 0.25}},
    // Without upper bounds the solver's failure comes back unchanged.
    {"dense_aux_no_upper_bounds", TwoMuscles(-1.0, 0.0), MinMaxAux(false), Expect::OtherFailure, {}},
    {"sparse_aux_no_upper_bounds", TwoMuscles(-1.0, 0.0), MinMaxAux(true), Expect::OtherFailure, {}},
    {"dense_polynomial_no_upper_bounds", TwoMuscles(-1.0, 0.0), Polynomial(false), Expect::OtherFailure, {}},
    // A reaction of 50 N above the muscles' bound of 1 is no overload.
    {"dense_reaction_above_muscle_bounds",
     Setup{{3, 3, 1},
           2,
           {1.0, 1.0, 0.0, 0.0, 0.0, 1.0},
           {1.0, 50.0},
           {{0, 0.0}, {1, 0.0}, {2, 0.0}},
           {{0, 1.0}, {1, 1.0}}},
     Iterative(),
     Expect::Success,
     {0.5, 0.5, 50.0}},
    // Reactions that pull (kind -1) or have no sign (kind 2) keep their
    // sign in the dense kernel: x0 + x1 + r = 1 with r = -1.
    {"dense_pulling_reaction",
     Setup{{3, 3, -1}, 2, {1.0, 1.0, 1.0, 0.0, 0.0, 1.0}, {1.0, -1.0}, {{0, 0.0}, {1, 0.0}}, {{2, 0.0}}},
     Iterative(),
     Expect::Success,
     {1.0, 1.0, -1.0}},
    // An unrestricted reaction has neither cost nor bound, which the dense
    // interior-point solvers cannot take: it is eliminated. Here it carries
    // the load alone, and no equation is left for the muscles.
    {"dense_aux_reaction_carries_all",
     Setup{{3, 3, 2}, 1, {1.0, 1.0, 1.0}, {1.0}, {{0, 0.0}, {1, 0.0}}, {}},
     MinMaxAux(false),
     Expect::Success,
     {0.0, 0.0, 1.0}},
    // x0 + x1 + r = 1 and x1 - r = 0 with an unrestricted r: the muscles
    // share, r follows.
    {"dense_aux_unrestricted_reaction",
     Setup{{3, 3, 2}, 2, {1.0, 1.0, 1.0, 0.0, 1.0, -1.0}, {1.0, 0.0}, {{0, 0.0}, {1, 0.0}}, {}},
     MinMaxAux(false),
     Expect::Success,
     {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}},
    {"dense_unrestricted_reaction",
     Setup{{3, 3, 2}, 2, {1.0, 1.0, 1.0, 0.0, 0.0, 1.0}, {1.0, -1.0}, {{0, 0.0}, {1, 0.0}}, {}},
     Iterative(),
     Expect::Success,
     {1.0, 1.0, -1.0}},
};

class RecruitmentStatus : public testing::TestWithParam<Case> {};

TEST_P(RecruitmentStatus, ReturnsTheExpectedStatus) {
  const Case& c = GetParam();
  CTestMuscleSystemModel model(c.setup.kinds, c.setup.m, c.setup.C, c.setup.d);
  auto criterion = c.make(&model, c.setup);
  const t_ErrVal status = criterion->Solve();
  switch (c.expect) {
    case Expect::Success:
      EXPECT_TRUE(status.IsEmpty()) << status.what();
      break;
    case Expect::Overload:
      EXPECT_TRUE(status.IsSameAs(SolverErr::MusInfeasibleUpperBounds())) << status.what();
      break;
    case Expect::Setbacks:
      EXPECT_TRUE(status.IsSameAs(SolverErr::MusMaxSetbacks())) << status.what();
      break;
    case Expect::SetbacksSparse:
      EXPECT_TRUE(status.IsSameAs(SolverErr::MusMaxSetbacksSparse())) << status.what();
      break;
    case Expect::PrimalInfeasible:
      EXPECT_TRUE(status.IsSameAs(SolverErr::ConePrimalInfeasible())) << status.what();
      break;
    case Expect::OtherFailure:
      EXPECT_FALSE(status.IsEmpty());
      EXPECT_FALSE(status.IsSameAs(SolverErr::MusInfeasibleUpperBounds())) << status.what();
      EXPECT_FALSE(status.IsSameAs(SolverErr::MusMaxSetbacks())) << status.what();
      break;
  }
  for (size_t i = 0; i < c.solution.size(); ++i)
    EXPECT_NEAR(criterion->Solution[static_cast<int>(i)], c.solution[i], 1e-5) << "unknown " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, RecruitmentStatus, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RecruitmentStatus, NearlyOptimalCountsAsSuccess) {
  EXPECT_TRUE(IsSolverSuccess(t_ErrVal()));
  EXPECT_TRUE(IsSolverSuccess(SolverErr::CvxNearlyOptimal()));
  EXPECT_FALSE(IsSolverSuccess(SolverErr::CvxMaxIterations()));
  // Another value with the same text is another failure.
  EXPECT_FALSE(IsSolverSuccess(t_ErrVal(SolverErr::CvxNearlyOptimal().what())));
}

}  // namespace
}  // namespace osmira::test

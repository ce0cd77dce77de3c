/*
 * Tests the two-phase simplex solver at two levels: SolveLP, which takes costs, rows and
 * right-hand sides and minimises over non-negative unknowns, and SimplexSolve, which maximises on
 * a prepared tableau. Small programs with known answers cover each outcome, the tolerances and the
 * error reports. A reference table then compares status and objective with GLPK. SolveLP changes
 * its row arrays in place, so the tests either pass copies or refill the arrays between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "math/opt/SimplexLP.h"

namespace {

using AMath::Opt::SimplexSolve;
using AMath::Opt::SimplexTableau;
using AMath::Opt::SolveLP;

/// A program in the caller's form; Solve works on copies.
struct Program {
  int n;
  std::vector<double> costs;
  // Coefficients row by row, n for each constraint.
  std::vector<double> rows;
  // Kind of each row: 1 for less or equal, 2 for greater or equal, 3 for equal.
  std::vector<int> types;
  std::vector<double> rhs;

  int m() const { return static_cast<int>(rhs.size()); }
  int Solve(std::vector<double>& x, const double* tolerances = nullptr) const {
    // SolveLP flips the sign of rows with a negative right-hand side in the caller's arrays. The
    // copies keep the program constant, so one test can solve it again with other tolerances.
    std::vector<double> r = rows, b = rhs;
    std::vector<int> t = types;
    x.assign(n, -7.0);  // a sentinel: left alone unless an optimum is found
    return SolveLP(n, m(), t.data(), x.data(), b.data(), costs.data(), r.data(), tolerances);
  }
};

TEST(SimplexLP, MinimumOnAGreaterOrEqualRow) {
  const Program p{2, {1.0, 1.0}, {1.0, 1.0}, {2}, {1.0}};
  std::vector<double> x;
  EXPECT_EQ(p.Solve(x), AMath::Opt::LP_OPTIMUM);
  // Each point with x1 + x2 = 1 and no negative component is optimal, so only the sum can be
  // tested, not the single values.
  EXPECT_NEAR(x[0] + x[1], 1.0, 1e-12);
  EXPECT_GE(x[0], 0.0);
  EXPECT_GE(x[1], 0.0);
}

TEST(SimplexLP, UnlimitedVariableIsUnbounded) {
  // The first unknown lowers the cost as it grows and has coefficient 0 in the only row, so
  // nothing stops it.
  const Program p{2, {-1.0, 0.0}, {0.0, 1.0}, {1}, {1.0}};
  std::vector<double> x;
  EXPECT_EQ(p.Solve(x), AMath::Opt::LP_UNBOUNDED);
  EXPECT_EQ(x, (std::vector<double>{-7.0, -7.0}));
}

TEST(SimplexLP, ContradictoryRowsAreInfeasible) {
  // The rows ask for x1 <= 1 and x1 >= 2 at once.
  const Program p{1, {1.0}, {1.0, 1.0}, {1, 2}, {1.0, 2.0}};
  std::vector<double> x;
  EXPECT_EQ(p.Solve(x), AMath::Opt::LP_INFEASIBLE);
  EXPECT_EQ(x, (std::vector<double>{-7.0}));
}

TEST(SimplexLP, NegativeRightHandSideTurnsALessRowIntoAGreaterRow) {
  // -x1 - x2 <= -2 is x1 + x2 >= 2.
  std::vector<double> rows = {-1.0, -1.0}, rhs = {-2.0}, costs = {1.0, 3.0}, x(2);
  std::vector<int> types = {1};
  EXPECT_EQ(SolveLP(2, 1, types.data(), x.data(), rhs.data(), costs.data(), rows.data()), 0);
  // The arrays come back in the form the solver worked with: the kind switched from 1 to 2, and
  // the right-hand side and coefficients negated.
  EXPECT_EQ(types[0], 2);
  EXPECT_EQ(rhs[0], 2.0);
  EXPECT_EQ(rows, (std::vector<double>{1.0, 1.0}));
  // A unit of x1 costs 1 and a unit of x2 costs 3, so the whole requirement of 2 falls on x1.
  EXPECT_NEAR(x[0], 2.0, 1e-12);
  EXPECT_NEAR(x[1], 0.0, 1e-12);
}

TEST(SimplexLP, SolutionBelowTheNegativeValueLimitIsFlagged) {
  // x1 = -5e-5 misses x1 >= 0 by less than eps1 = 1e-4, so phase 1 accepts it.
  const Program p{1, {1.0}, {1.0}, {3}, {-5e-5}};
  std::vector<double> x;
  EXPECT_EQ(p.Solve(x), AMath::Opt::LP_OPTIMUM_NEGATIVE);
  EXPECT_NEAR(x[0], -5e-5, 1e-15);
  // With (eps1, eps2) = (1e-3, 1e-6) the limit is -1e-3: an ordinary optimum.
  const double loose[] = {1e-3, 1e-6};
  EXPECT_EQ(p.Solve(x, loose), AMath::Opt::LP_OPTIMUM);
  EXPECT_NEAR(x[0], -5e-5, 1e-15);
  // With eps1 = 1e-6 the program is infeasible.
  const double strict[] = {1e-6, 1e-6};
  EXPECT_EQ(p.Solve(x, strict), AMath::Opt::LP_INFEASIBLE);
}

/// Fills a tableau for <= rows only: maximise x1 + x2 with x1 <= 2, x2 <= 3.
SimplexTableau LessRowsTableau() {
  // Indices start at 1. Row 1 holds the objective, the rows below it the constraints, with the
  // right-hand side in column 1 and the coefficients negated after it: x1 <= 2 becomes 2, -1, 0.
  SimplexTableau t(2, 2);
  t(1, 2) = 1.0;
  t(1, 3) = 1.0;
  t(2, 1) = 2.0;
  t(2, 2) = -1.0;
  t(3, 1) = 3.0;
  t(3, 3) = -1.0;
  return t;
}

TEST(SimplexLP, LessRowsWithNonNegativeRightHandSidesSkipPhaseOne) {
  SimplexTableau t = LessRowsTableau();
  EXPECT_EQ(t.GetRowCount(), 7);
  EXPECT_EQ(t.GetRowWidth(), 7);
  // On return rows[i] names the unknown that is basic in constraint i, also counted from 1. The
  // order of the two is left open by the check at the end.
  std::vector<int> columns, rows;
  // After the two sizes come the numbers of less, greater and equal rows; they must add up to the
  // number of constraints.
  EXPECT_EQ(SimplexSolve(t, 2, 2, 2, 0, 0, 1e-4, 1e-6, columns, rows), 0);
  EXPECT_EQ(t(1, 1), 5.0);
  // Row 4 is the auxiliary objective of phase 1. Its zeros show that no artificial problem was set
  // up.
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(t(4, col), 0.0) << "phase-1 row, column " << col;
  // Both unknowns are basic, with their values in column 1.
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(t(i + 1, 1), rows[i] == 1 ? 2.0 : 3.0);
}

TEST(SimplexLP, NegativeRightHandSideForcesPhaseOne) {
  std::vector<double> rows = {1.0, 0.0, 0.0, 1.0}, rhs = {-1.0, 3.0}, costs = {-1.0, -1.0}, x(2);
  std::vector<int> types = {1, 1};
  rows[0] = -1.0;  // -x1 <= -1, so x1 >= 1, found by phase 1
  // With cost -1 on x1 and only a lower bound on it, the program is unbounded, but only after
  // phase 1 has found a feasible start.
  EXPECT_EQ(SolveLP(2, 2, types.data(), x.data(), rhs.data(), costs.data(), rows.data()), 1);
  // The first call has rewritten the negative row, so the arrays are filled again before the
  // second.
  rows = {-1.0, 0.0, 0.0, 1.0};
  rhs = {-1.0, 3.0};
  types = {1, 1};
  costs = {1.0, -1.0};
  EXPECT_EQ(SolveLP(2, 2, types.data(), x.data(), rhs.data(), costs.data(), rows.data()), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 3.0, 1e-12);
}

TEST(SimplexLP, InconsistentCountsAreAKernelError) {
  SimplexTableau t = LessRowsTableau();
  std::vector<int> columns, rows;
  testing::internal::CaptureStdout();
  try {
    // One less row is announced for two constraints, so the counts disagree.
    SimplexSolve(t, 2, 2, 1, 0, 0, 1e-4, 1e-6, columns, rows);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "simplx: bad input constraint counts");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nERROR  :   Unexpected error in system kernel : Simplex Routine : bad input constraint counts.");
}

TEST(SimplexLP, NegativeRightHandSideInTheTableauIsAKernelError) {
  SimplexTableau t = LessRowsTableau();
  // The tableau form requires right-hand sides that are not negative. SolveLP brings this about by
  // flipping rows; a direct caller has to do it.
  t(3, 1) = -3.0;
  std::vector<int> columns, rows;
  testing::internal::CaptureStdout();
  // EXPECT_THROW checks only the type, so the inner handler compares the message and passes the
  // exception on.
  EXPECT_THROW(
      {
        try {
          SimplexSolve(t, 2, 2, 2, 0, 0, 1e-4, 1e-6, columns, rows);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "simplx: bad input tableau");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nERROR  :   Unexpected error in system kernel : Simplex Routine : bad input tableau.");
}

TEST(SimplexLP, UnknownRowKindIsRejected) {
  const Program p{1, {1.0}, {1.0}, {7}, {1.0}};
  std::vector<double> x;
  testing::internal::CaptureStdout();
  EXPECT_THROW(p.Solve(x), std::runtime_error);
  // The text is not of interest, but the capture has to be ended: GoogleTest allows only one at a
  // time for stdout.
  testing::internal::GetCapturedStdout();
}

TEST(SimplexLP, KernelErrorWithoutTexts) {
  testing::internal::CaptureStdout();
  AMath::ReportKernelError("Routine");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nERROR  :   Unexpected error in system kernel : Routine.");
  testing::internal::CaptureStdout();
  // A null text in the middle is skipped and leaves no extra space behind.
  AMath::ReportKernelError("Routine", "one", nullptr, "three");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nERROR  :   Unexpected error in system kernel : Routine : one three.");
}

struct LpReference {
  const char* name;
  int n;
  int m;
  std::vector<double> costs;
  std::vector<double> rows;
  std::vector<int> types;
  std::vector<double> rhs;
  int status;
  double objective;
};

const LpReference kLpReferences[] = {
#include "tests/math/ref/LpReference.inc"
};

class SimplexAgainstGlpk : public testing::TestWithParam<LpReference> {};

TEST_P(SimplexAgainstGlpk, SameStatusAndObjective) {
  const LpReference& r = GetParam();
  const Program p{r.n, r.costs, r.rows, r.types, r.rhs};
  std::vector<double> x;
  ASSERT_EQ(p.Solve(x), r.status);
  // Infeasible and unbounded programs have no objective to compare; the status is the whole
  // result.
  if (r.status != 0) return;
  double objective = 0.0;
  for (int k = 0; k < r.n; ++k) {
    objective += r.costs[k] * x[k];
    EXPECT_GE(x[k], -1e-9);
  }
  // The tolerance is relative for large objectives and absolute below 1: an objective of 1000 may
  // differ by 1e-4. Optimal points need not be unique, so feasibility is checked below in place of
  // the point itself.
  EXPECT_NEAR(objective, r.objective, 1e-7 * std::max(1.0, std::fabs(r.objective)));
  for (int i = 0; i < r.m; ++i) {
    double lhs = 0.0;
    for (int k = 0; k < r.n; ++k) lhs += r.rows[i * r.n + k] * x[k];
    const double slack = 1e-7 * std::max(1.0, std::fabs(r.rhs[i]));
    // Leaving out only kind 2 here, and only kind 1 below, makes equality rows pass through both
    // checks, which bounds them from either side.
    if (r.types[i] != 2) {
      EXPECT_LE(lhs, r.rhs[i] + slack) << "row " << i;
    }
    if (r.types[i] != 1) {
      EXPECT_GE(lhs, r.rhs[i] - slack) << "row " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SmallPrograms, SimplexAgainstGlpk, testing::ValuesIn(kLpReferences),
                         [](const testing::TestParamInfo<LpReference>& info) { return info.param.name; });

}  // namespace

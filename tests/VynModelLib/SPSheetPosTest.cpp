/*
 * Poses small string and sheet problems, solves them over all coordinates or reduced to the loaded
 * ones, and compares the results with closed forms, stored references or a second problem given
 * the same step. A step runs Reset, then rows and string ends, then Assemble, then Solve;
 * classification, weak-row checks and row queries read what those calls leave behind. The tests of
 * kept state ask for equality to the bit, because a problem object reuses solvers and matrices
 * between steps and a tolerance could hide leftovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "VynModelLib/SPSheetPos.h"
#include "WrapTestUtil.h"
#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"

using wraptest::PositionCase;

namespace {

// The same problem must come out alike in both forms, so many tests loop over these codes instead
// of fixing one.
constexpr int kCodes[] = {SPSolverFull, SPSolverModes};

// With no rows posed, only stiffness and end loads act, and the points divide the chord evenly.
// For n = 3 and L = 2.5 the expected x values are 0.625, 1.25 and 1.875.
TEST(SPSheetPos, FreeStringLiesEvenlyOnItsChord) {
  const double L = 2.5;
  for (int code : kCodes)
    for (int n : {1, 3, 10}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " n " << n);
      SPSheetPos p(n, 1, 1.0, 1.0, 2, code, nullptr, nullptr);
      p.Reset(2 * n);
      const double o[3] = {0, 0, 0}, e[3] = {L, 0, 0};
      p.SetStringEnds(o, e, 0);
      ASSERT_TRUE(p.Assemble().IsEmpty());
      ASSERT_TRUE(p.Solve(0.0).IsEmpty());
      std::vector<double> points(3 * n);
      // GetPoints writes x, y, z triples point by point, while Solution holds the x of all points
      // first, then y, then z. That is why the index here is 3 * i and not i.
      p.GetPoints(reinterpret_cast<double(*)[3]>(points.data()));
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(points[3 * i], (i + 1) * L / (n + 1), 1e-12);
        EXPECT_NEAR(points[3 * i + 1], 0.0, 1e-14);
      }
    }
}

TEST(SPSheetPos, NoRowsAndNoEndsGivesZero) {
  SPSheetPos p(4, 2, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  // The fill makes the zeros below meaningful: a Solve that returned early without writing
  // Solution would leave the sevens in place.
  p.Solution.Fill(7.0);
  p.Reset(8);
  ASSERT_TRUE(p.Assemble().IsEmpty());
  EXPECT_TRUE(p.Solve(0.0).IsEmpty());
  for (int k = 0; k < p.Solution.GetRows(); ++k) EXPECT_EQ(p.Solution[k], 0.0);
}

// SetStringEnds adds to the linear term instead of replacing it, so calling it twice without a
// Reset between doubles the load. Without rows the solution is linear in that load: the first of
// three points between x = 1 and x = 4 sits at 1.75, and at 3.5 in the doubled problem.
TEST(SPSheetPos, EndsSetTwiceDoubleTheLoad) {
  SPSheetPos once(3, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr),
      twice(3, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  const double o[3] = {1, 2, 3}, e[3] = {4, -1, 0.5};
  for (SPSheetPos* p : {&once, &twice}) p->Reset(3);
  once.SetStringEnds(o, e, 0);
  twice.SetStringEnds(o, e, 0);
  twice.SetStringEnds(o, e, 0);
  for (SPSheetPos* p : {&once, &twice}) {
    p->Assemble();
    p->Solve(0.0);
  }
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(twice.Solution[k], 2.0 * once.Solution[k], 1e-12);
}

class PositionReference : public testing::TestWithParam<PositionCase> {};

// Solves each reference case in both forms and checks positions, multipliers and row states
// against the stored values. The multipliers get the looser bound, 1e-6 against 1e-8 for the
// positions.
TEST_P(PositionReference, MatchesCvxoptInBothForms) {
  const PositionCase& c = GetParam();
  std::vector<std::vector<double>> solutions;
  for (int code : kCodes) {
    SCOPED_TRACE(code == SPSolverFull ? "full" : "modes");
    auto p = wraptest::MakeProblem(c, code);
    const t_ErrVal status = wraptest::PoseAndSolve(*p, c);
    ASSERT_TRUE(status.IsEmpty()) << status.what();
    wraptest::ExpectVectorNear(p->Solution.GetData(), c.x, 1e-8);
    wraptest::ExpectVectorNear(p->InequalityMultipliers.GetData(), c.z, 1e-6);
    // Has to follow the solve, since the states are derived from its multipliers and slacks. Row
    // states are numbered from 1 while the multipliers start at 0, hence the i + 1 below.
    p->ClassifyConstraints();
    uint64_t active = 0;
    for (size_t i = 0; i < c.z.size(); ++i) {
      // Rows the reference loads are active; the others are free or touching.
      if (c.z[i] > 1e-6) EXPECT_EQ(p->GetConstraintState(i + 1), 1) << "row " << i;
      // Touching rows have a nonzero state as well, so ActiveRowCount covers them along with the
      // loaded ones.
      if (p->GetConstraintState(i + 1) != 0) ++active;
    }
    EXPECT_EQ(p->ActiveRowCount, active);
    solutions.emplace_back(p->Solution.GetData(), p->Solution.GetData() + p->Solution.GetRows());
  }
  // Two results that each lie within 1e-8 of the reference may still be 2e-8 apart, so the forms
  // are also compared with each other directly.
  for (size_t k = 0; k < solutions[0].size(); ++k) EXPECT_NEAR(solutions[0][k], solutions[1][k], 1e-8) << k;
}

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PositionReference, testing::ValuesIn(wraptest::PositionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The solvers a problem keeps between steps must solve the next step as new
// ones would: a step in between, with the same reduced order or another,
// leaves no trace in the repeated step.
TEST(SPSheetPos, StepAfterOtherStepsIsTheFirstStepToTheBit) {
  struct Between {
    const char* name;
    double shift;      // added to every contact's right-hand side
    size_t keepFirst;  // contacts kept
  };
  // The 99 means all contacts, because the resize below clamps it to the number the case has. Zero
  // removes the contacts only; distance and linear rows of the case stay in the copy.
  const Between betweens[] = {{"same rows moved", 0.01, 99}, {"one row", 0.0, 1}, {"no rows", 0.0, 0}};
  for (const PositionCase& c : wraptest::PositionCases())
    for (int code : kCodes)
      for (const Between& b : betweens) {
        SCOPED_TRACE(testing::Message() << c.name << " code " << code << " " << b.name);
        auto p = wraptest::MakeProblem(c, code);
        ASSERT_TRUE(wraptest::PoseAndSolve(*p, c).IsEmpty());
        // Copied out because the later solves on the same object overwrite Solution and
        // InequalityMultipliers.
        const std::vector<double> first(p->Solution.GetData(), p->Solution.GetData() + p->Solution.GetRows());
        const std::vector<double> firstZ(p->InequalityMultipliers.GetData(),
                                         p->InequalityMultipliers.GetData() + p->InequalityMultipliers.GetRows());
        PositionCase other = c;
        other.contacts.resize(std::min(b.keepFirst, c.contacts.size()));
        for (wraptest::ContactRow& row : other.contacts) row.rhs += b.shift;
        // The status of this step is deliberately left unchecked: it only has to disturb the kept
        // solvers, and the repeated step after it is the one that must succeed.
        wraptest::PoseAndSolve(*p, other);
        ASSERT_TRUE(wraptest::PoseAndSolve(*p, c).IsEmpty());
        for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(p->Solution[k], first[k]) << k;
        for (size_t k = 0; k < firstZ.size(); ++k) EXPECT_EQ(p->InequalityMultipliers[k], firstZ[k]) << k;
      }
}

// The row matrices keep their storage between steps and grow when a step
// has more rows than any before: a step after smaller ones must pose and
// solve exactly what a new problem does.
TEST(SPSheetPos, StepAfterSmallerStepsIsTheFreshStepToTheBit) {
  for (const PositionCase& c : wraptest::PositionCases())
    for (int code : kCodes) {
      SCOPED_TRACE(testing::Message() << c.name << " code " << code);
      auto fresh = wraptest::MakeProblem(c, code);
      ASSERT_TRUE(wraptest::PoseAndSolve(*fresh, c).IsEmpty());
      auto grown = wraptest::MakeProblem(c, code);
      // Contact counts go from none to one to the full case, so the storage has to grow after it
      // has already been used.
      for (size_t keep : {size_t{0}, size_t{1}}) {
        PositionCase smaller = c;
        smaller.contacts.resize(std::min(keep, c.contacts.size()));
        wraptest::PoseAndSolve(*grown, smaller);
      }
      ASSERT_TRUE(wraptest::PoseAndSolve(*grown, c).IsEmpty());
      // Sizes are asserted before the loops because these index both matrices by the counts of the
      // fresh one; with unequal sizes they could read past the end of the grown one.
      ASSERT_EQ(grown->Inequality.GetRows(), fresh->Inequality.GetRows());
      ASSERT_EQ(grown->Inequality.GetNumberOfElements(), fresh->Inequality.GetNumberOfElements());
      // Compressed column storage has one start more than it has columns, the last being the total
      // entry count, so the loop includes j == GetCols().
      for (int j = 0; j <= fresh->Inequality.GetCols(); ++j)
        EXPECT_EQ(grown->Inequality.GetColStarts()[j], fresh->Inequality.GetColStarts()[j]) << j;
      for (int e = 0; e < fresh->Inequality.GetNumberOfElements(); ++e) {
        EXPECT_EQ(grown->Inequality.GetRowIndices()[e], fresh->Inequality.GetRowIndices()[e]) << e;
        EXPECT_EQ(grown->Inequality.GetValues()[e], fresh->Inequality.GetValues()[e]) << e;
      }
      // The same rows are now read through the row-wise access, where index i selects a row and
      // the returned indices are coordinates. It is compared separately so that both layouts are
      // known to be rebuilt.
      for (uint64_t i = 0; i < static_cast<uint64_t>(fresh->Inequality.GetRows()); ++i) {
        const double *freshValues = nullptr, *grownValues = nullptr;
        const int *freshRows = nullptr, *grownRows = nullptr;
        int freshCount = 0, grownCount = 0;
        ASSERT_TRUE(fresh->GetInequalityColumn(i, &freshValues, &freshRows, &freshCount).IsEmpty());
        ASSERT_TRUE(grown->GetInequalityColumn(i, &grownValues, &grownRows, &grownCount).IsEmpty());
        ASSERT_EQ(grownCount, freshCount) << i;
        for (int e = 0; e < freshCount; ++e) {
          EXPECT_EQ(grownRows[e], freshRows[e]) << i;
          EXPECT_EQ(grownValues[e], freshValues[e]) << i;
        }
      }
      for (int k = 0; k < fresh->Solution.GetRows(); ++k) EXPECT_EQ(grown->Solution[k], fresh->Solution[k]) << k;
    }
}

// What a solve's watcher is shown must be the program the solver solved: a
// solver made afresh from it, with the same settings, takes the same
// iterations to the same iterate. The sweep benchmarks time the solver alone
// on programs recorded this way.
struct WatchedSolves {
  // seen goes up with each watcher call, reproduced only when the rerun matches, so equal counts
  // mean that no watched solve failed or differed.
  int seen = 0, reproduced = 0;
};
// The watcher's parameters carry nothing of the test, so it finds its counters here. SolveAgain
// dereferences the pointer without a check, so it must be set whenever the watcher is installed.
WatchedSolves* gWatched = nullptr;

// Builds a second solver from the given program, runs it and compares the outcome with the
// finished run. It is a template because the dense and the sparse solver take different matrix
// types, while the right-hand sides come from the problem in both forms.
template <typename Solver, typename Matrix>
bool SolvesAgainAlike(const Matrix& H, const SPSheetBase::Dense& c, const Matrix& G, const SPSheetBase& problem,
                      const SPSheetBase::Dense& A, const AMath::Opt::CCvxSolverBase& run, int kktMode) {
  Solver again(H, c, G, problem.InequalityRhs, A, problem.EqualityRhs, kktMode);
  again.KKTMode = kktMode;
  // Tolerances decide when the iteration stops, so a rerun with others could halt at a different
  // iterate even on the same program.
  again.PrimalTol = run.PrimalTol;
  again.DualTol = run.DualTol;
  again.RelGapTol = run.RelGapTol;
  again.AbsGapTol = run.AbsGapTol;
  again.SetLogChannel(run.GetLogChannel());
  again.solve();
  // The size comparison comes before memcmp and short-circuits it, which keeps the byte comparison
  // inside both vectors. Comparing bytes also tells 0.0 from -0.0, which == would not.
  return again.IterationIndex == run.IterationIndex && again.x.GetRows() == run.x.GetRows() &&
         std::memcmp(again.x.GetData(), run.x.GetData(), sizeof(double) * static_cast<size_t>(run.x.GetRows())) == 0;
}

// The solver's dynamic type tells which program it was given: the dense one has the reduced
// matrices, the sparse one the full ones. A failed status or another solver type is counted as
// seen but not reproduced, which makes the test fail.
void SolveAgain(const SPSheetBase& problem, const AMath::Opt::CCvxSolverBase& solver, const t_ErrVal& status) {
  ++gWatched->seen;
  if (!status.IsEmpty()) return;
  bool same = false;
  if (const auto* dense = dynamic_cast<const SPSheetBase::DenseSolver*>(&solver))
    same = SolvesAgainAlike<SPSheetBase::DenseSolver>(problem.ReducedHessian(), problem.ReducedCost(),
                                                      problem.ReducedInequality(), problem, problem.ReducedEquality(),
                                                      solver, dense->KKTMode);
  else if (const auto* sparse = dynamic_cast<const SPSheetBase::SparseSolver*>(&solver))
    same = SolvesAgainAlike<SPSheetBase::SparseSolver>(problem.Stiffness, problem.LinearTerm, problem.Inequality,
                                                       problem, problem.EqualityDense, solver, sparse->KKTMode);
  gWatched->reproduced += same;
}

TEST(SPSheetPos, AWatchedSolveShowsTheProgramItsSolverSolved) {
  for (const PositionCase& c : wraptest::PositionCases())
    for (int code : kCodes) {
      SCOPED_TRACE(testing::Message() << c.name << " code " << code);
      auto p = wraptest::MakeProblem(c, code);
      WatchedSolves watched;
      // The counters are hooked up before the watcher is installed, since the first solve may call
      // it at once.
      gWatched = &watched;
      SPSheetBase::SolveWatch = &SolveAgain;
      // The second step reuses the solvers of the first.
      const bool solved = wraptest::PoseAndSolve(*p, c).IsEmpty() && wraptest::PoseAndSolve(*p, c).IsEmpty();
      // Both globals are cleared before the assertion: ASSERT_TRUE returns from the test on
      // failure, and a watcher left installed would then point at the dead local counters.
      SPSheetBase::SolveWatch = nullptr;
      gWatched = nullptr;
      ASSERT_TRUE(solved);
      // A case without rows is solved without a watched solver and shows nothing; otherwise each
      // of the two steps shows one solve.
      EXPECT_EQ(watched.seen, c.contacts.empty() && c.distances.empty() && c.linears.empty() ? 0 : 2);
      EXPECT_EQ(watched.reproduced, watched.seen);
    }
}

// The distance row of the sheet acts on the points between its chain's ends
// too; the reduced problem must include their coordinates to agree.
TEST(SPSheetPos, DistanceRowLoadsEveryCoordinateItActsOn) {
  const PositionCase& c = wraptest::PositionCases()[2];
  // The case is picked by position in the list, so this guards against a list whose third case has
  // no distance row, which would leave the loop below without a subject.
  ASSERT_FALSE(c.distances.empty());
  auto p = wraptest::MakeProblem(c, SPSolverModes);
  wraptest::PoseAndSolve(*p, c);
  // An entry of 1 marks a coordinate that the reduced problem keeps. A column of the row without
  // that mark would be missing from the reduced rows, and the two forms would disagree.
  for (int column : c.distances[0].columns) EXPECT_EQ(p->UsedCoordinates[column], 1) << column;
}

// A linear row passed with the equality flag is stored in the equality lists but gives no row in
// the Equality matrix, so the solution stays the one of the contacts alone.
TEST(SPSheetPos, EqualityLinearRowChangesNothing) {
  const PositionCase& c = wraptest::PositionCases()[0];
  auto p = wraptest::MakeProblem(c, SPSolverFull);
  std::vector<double> row(3 * p->PointCount, 0.0);
  row[2] = 1.0;
  row[5] = 1e-16;  // at the threshold: dropped
  p->Reset(p->PointCount);
  for (size_t k = 0; k < c.contacts.size(); ++k)
    p->AddContact(k, c.contacts[k].point, c.contacts[k].c, c.contacts[k].rhs);
  p->AddLinearConstraint(row.data(), -5.0, true);
  p->SetStringEnds(c.ends[0].origin, c.ends[0].insertion, 0);
  p->Assemble();
  ASSERT_TRUE(p->Solve(0.0).IsEmpty());
  wraptest::ExpectVectorNear(p->Solution.GetData(), c.x, 1e-8);
  // The last start equals the number of stored entries: of the two coefficients given, 1.0 is kept
  // and 1e-16 is dropped, which leaves 1.
  EXPECT_EQ(p->EqualityRowStarts.back(), 1);
  EXPECT_EQ(p->Equality.GetRows(), 0);
}

// Pins the order and strictness of the state rules. A multiplier above tau gives state 1 whatever
// the slack; otherwise a slack below tau gives 2, and the rest is 0. A value equal to tau passes
// neither test.
TEST(SPSheetPos, ClassificationThresholds) {
  const double tol = 1e-10, tau = 1000.0 * tol;
  // These are the doubles directly next to tau, so a rule written with >= instead of > would
  // change a state. For the same reason tau is formed as a product and not typed as 1e-7, which
  // could round differently.
  const double above = std::nextafter(tau, 1.0), below = std::nextafter(tau, 0.0);
  struct Case {
    double z, s;
    int state;
  };
  const Case cases[] = {{tau, 1.0, 0},   {above, 1.0, 1}, {above, 0.0, 1}, {0.0, tau, 0},
                        {0.0, below, 2}, {tau, below, 2}, {0.0, 0.5, 0}};
  SPSheetPos p(3, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
  p.Reset(3);
  const double c[3] = {0, 0, -1};
  const int count = static_cast<int>(std::size(cases));
  p.Reset(count);
  for (int k = 0; k < count; ++k) p.AddContact(k, 1 + k % 3, c, 1.0);
  p.Assemble();
  for (int k = 0; k < count; ++k) {
    // No solver runs in this test: after Assemble the multipliers and slacks are written by hand,
    // which brings each pair to the classification exactly as listed.
    p.InequalityMultipliers[k] = cases[k].z;
    p.Slacks[k] = cases[k].s;
  }
  p.ClassifyConstraints();
  for (int k = 0; k < count; ++k) EXPECT_EQ(p.GetConstraintState(k + 1), cases[k].state) << "case " << k;
  // Two rows end in state 1 and two in state 2, giving 4.
  EXPECT_EQ(p.ActiveRowCount, 4u);
  std::vector<int64_t> flags(count, 0);
  // The tag given to AddContact is the index into flags. Here tag and row order coincide, and
  // states 1 and 2 both set the flag.
  p.MarkContactSurfaces(flags.data());
  for (int k = 0; k < count; ++k) EXPECT_EQ(flags[k], cases[k].state != 0 ? 1 : 0);
}

TEST(SPSheetPos, WeakRowsAreCheckedWithTheirTags) {
  // A free string on the x axis; weak rows z >= d are violated by d.
  const double tau = 1000.0 * 1e-10;
  struct Row {
    int tag;
    // How far the string at z = 0 lies beyond the row; a negative value means the row holds with
    // that much room.
    double violation;
    bool reported;
  };
  // The limit itself is still accepted, a little more than it is reported, and -1.0 asks only for
  // z >= -1, which holds. The tags are out of order so that a flag written by row number instead
  // of by tag would show.
  const Row rows[] = {{4, tau, false}, {7, std::nextafter(tau, 1.0) * 1.5, true}, {2, -1.0, false}};
  SPSheetPos p(3, 1, 1.0, 1.0, 3, SPSolverFull, nullptr, nullptr);
  p.Reset(9);
  const double c[3] = {0, 0, -1}, o[3] = {0, 0, 0}, e[3] = {1, 0, 0};
  for (int k = 0; k < 3; ++k) p.AddWeakContact(rows[k].tag, k + 1, c, -rows[k].violation);
  p.SetStringEnds(o, e, 0);
  p.Assemble();
  ASSERT_TRUE(p.Solve(0.0).IsEmpty());
  // Weak rows never enter the program, so they cannot move the string; they are only compared with
  // the finished positions.
  EXPECT_EQ(p.Inequality.GetRows(), 0);
  std::vector<int64_t> flags(9, 0);
  // The return value is 0.0 when some weak row is violated beyond tau and 1.0 when none is. The
  // flags are optional: the call below with null gives the same verdict.
  EXPECT_EQ(p.CheckWeakContacts(nullptr, flags.data()), 0.0);
  for (const Row& r : rows) EXPECT_EQ(flags[r.tag], r.reported ? 1 : 0) << r.tag;
  EXPECT_EQ(p.CheckWeakContacts(nullptr, nullptr), 0.0);

  // Reset must drop the earlier weak rows: if the violated row with tag 7 survived, the verdict
  // would stay 0.0.
  p.Reset(9);
  p.AddWeakContact(4, 1, c, -tau);
  p.SetStringEnds(o, e, 0);
  p.Assemble();
  p.Solve(0.0);
  EXPECT_EQ(p.CheckWeakContacts(nullptr, nullptr), 1.0);
  // With no weak rows there is nothing to violate, so the verdict is 1.0 even though this step is
  // never solved.
  p.Reset(9);
  p.Assemble();
  EXPECT_EQ(p.CheckWeakContacts(nullptr, nullptr), 1.0);
}

TEST(SPSheetPos, RowQueries) {
  SPSheetPos p(2, 2, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  p.Reset(2);
  const double c[3] = {0.1, 0.2, 0.3};
  // The tag 5 is only a label and may exceed the number of rows. Points count from 1, so point 3
  // of the four has coordinates 2, 6 and 10: its x index 2, then a step of 4 for each axis.
  p.AddContact(5, 3, c, 1.0);
  std::vector<double> row(12, 0.0);
  row[4] = 2.0;
  row[11] = -1.0;
  p.AddLinearConstraint(row.data(), 0.5, false);
  p.Assemble();
  double coefficients[3];
  int64_t coordinates[3];
  // Contact rows are asked for by numbers starting at 1, unlike the inequality rows further down,
  // which start at 0.
  p.GetContactRow(1, coefficients, coordinates);
  EXPECT_EQ(coefficients[2], 0.3);
  EXPECT_EQ(coordinates[0], 2);
  EXPECT_EQ(coordinates[2], 10);
  // Row 2 exists in the problem but is the linear row, and this query covers contacts only.
  EXPECT_THROW(p.GetContactRow(2, coefficients, coordinates), std::out_of_range);

  const double* values = nullptr;
  const int* columns = nullptr;
  int count = -1;
  // Inequality rows list the contact first and the linear row after it, so index 1 is the linear
  // row. Only its nonzero coefficients, at 4 and 11, are returned.
  ASSERT_TRUE(p.GetInequalityColumn(1, &values, &columns, &count).IsEmpty());
  ASSERT_EQ(count, 2);
  EXPECT_EQ(columns[1], 11);
  EXPECT_EQ(values[0], 2.0);
  const double* keep = values;
  // A refused query returns an error instead of throwing and leaves the caller's pointers and
  // count as they were, which the next two checks confirm.
  EXPECT_TRUE(p.GetInequalityColumn(2, &values, &columns, &count).IsSameAs(AMath::SolverErr::SheetIndexOutOfRange()));
  EXPECT_EQ(values, keep);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(p.GetEqualityColumn(0, &values, &columns, &count).IsSameAs(AMath::SolverErr::SheetIndexOutOfRange()));
}

TEST(SPSheetPos, BadIndicesThrowInsteadOfWritingPastTheLists) {
  SPSheetPos p(2, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr);
  p.Reset(1);
  const double c[3] = {0, 0, 1};
  // Points are numbered from 1, so with two points both 0 and 3 are out of range.
  EXPECT_THROW(p.AddContact(0, 0, c, 0.0), std::out_of_range);
  EXPECT_THROW(p.AddContact(0, 3, c, 0.0), std::out_of_range);
  p.AddContact(0, 1, c, 0.0);
  // Point 2 is valid here; the call throws because the list set up by Reset(1) already holds its
  // one contact.
  EXPECT_THROW(p.AddContact(0, 2, c, 0.0), std::out_of_range);
  const double o[3] = {0, 0, 0};
  EXPECT_THROW(p.SetStringEnds(o, o, 1), std::out_of_range);
  EXPECT_THROW(SPSheetPos(0, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr), std::out_of_range);
  // 2^30 points still fit an int, but their 3221225472 coordinates exceed its maximum of
  // 2147483647, and the checked conversion throws instead of wrapping.
  EXPECT_THROW(SPSheetPos(1u << 30, 1, 1.0, 1.0, 1, SPSolverFull, nullptr, nullptr), boost::numeric::positive_overflow);
}

}  // namespace

namespace {
// A linear row whose coefficients are all dropped is a row without entries:
// it constrains nothing and the problem still solves, in both forms.
TEST(SPSheetPos, RowOfDroppedCoefficientsIsAnEmptyRow) {
  for (int code : kCodes)
    for (double end : {0.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << code << " " << end);
      SPSheetPos p(3, 1, 1.0, 1.0, 1, code, nullptr, nullptr);
      p.Reset(3);
      std::vector<double> row(9, 1e-16);
      // A negative coefficient shows that dropping goes by magnitude and not by sign.
      row[4] = -1e-16;
      p.AddLinearConstraint(row.data(), 1.0, false);
      const double o[3] = {0, 0, 0}, e[3] = {end, 0, 0};
      if (end != 0.0) p.SetStringEnds(o, e, 0);
      p.Assemble();
      // The empty row still counts as a row, so rows after it would keep their numbers. It reads 0
      // <= 1 and holds for any position.
      EXPECT_EQ(p.Inequality.GetRows(), 1);
      EXPECT_EQ(p.Inequality.GetNumberOfElements(), 0);
      const t_ErrVal status = p.Solve(0.0);
      EXPECT_TRUE(status.IsEmpty()) << status.what();
      // With the end at 4 the points lie at 1, 2 and 3; with no ends set the load is zero and so
      // are the positions.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.Solution[i], (i + 1.0) * end / 4.0, 1e-8);
    }
}
}  // namespace

namespace {
// The reduced solve keeps the columns it took from the stiffness inverse
// while the loaded coordinates stay the same. A stiffness built anew between
// two solves with the same rows must be read anew: the second solve is the
// solve of a problem made with that stiffness, to the bit.
TEST(SPSheetPos, ReducedSolveAfterANewStiffnessIsTheFreshSolveToTheBit) {
  const wraptest::PositionCase& c = wraptest::PositionCases()[2];
  ASSERT_GE(c.nLat, 2);
  auto kept = wraptest::MakeProblem(c, SPSolverModes);
  ASSERT_TRUE(wraptest::PoseAndSolve(*kept, c).IsEmpty());
  // The stiffness is rebuilt after a first solve on purpose: by then the columns of the old
  // inverse are held, and the same rows follow, so nothing but the rebuild itself can tell the
  // next solve to read them again.
  kept->BuildSheetStiffnessWithSprings({0}, {1}, {2.0});
  ASSERT_TRUE(wraptest::PoseAndSolve(*kept, c).IsEmpty());
  auto fresh = wraptest::MakeProblem(c, SPSolverModes);
  fresh->BuildSheetStiffnessWithSprings({0}, {1}, {2.0});
  ASSERT_TRUE(wraptest::PoseAndSolve(*fresh, c).IsEmpty());
  // A problem without the springs shows that they matter. If no coordinate moved by more than
  // 1e-6, stale columns could pass the comparison unnoticed.
  auto plain = wraptest::MakeProblem(c, SPSolverModes);
  ASSERT_TRUE(wraptest::PoseAndSolve(*plain, c).IsEmpty());
  bool moved = false;
  for (int k = 0; k < fresh->Solution.GetRows(); ++k) {
    EXPECT_EQ(kept->Solution[k], fresh->Solution[k]) << k;
    moved = moved || std::fabs(fresh->Solution[k] - plain->Solution[k]) > 1e-6;
  }
  EXPECT_TRUE(moved) << "the springs do not change the solution: the case shows nothing";
}
}  // namespace

namespace {
// A change of insertionY alters only the linear term, while a change of contacts alters the rows
// and possibly the loaded coordinates.
struct SheetStep {
  std::vector<wraptest::ContactRow> contacts;
  double insertionY;
};

// Poses and solves one step the same way for kept and fresh problems and returns a copy, since the
// kept object overwrites Solution in the next step. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::vector<double> SolveStep(SPSheetPos& p, const SheetStep& step) {
  p.Reset(p.PointCount);
  for (size_t k = 0; k < step.contacts.size(); ++k)
    p.AddContact(k, step.contacts[k].point, step.contacts[k].c, step.contacts[k].rhs);
  const double o[3] = {0, 0, 0}, e[3] = {5.0, step.insertionY, 0.2};
  p.SetStringEnds(o, e, 0);
  EXPECT_TRUE(p.Assemble().IsEmpty());
  EXPECT_TRUE(p.Solve(0.0).IsEmpty());
  return {p.Solution.GetData(), p.Solution.GetData() + p.Solution.GetRows()};
}

// The reduced solve hands a kept solver the reduced stiffness only when it
// was not given that very matrix before, and keeps the reduced cost while
// the loaded coordinates and the linear term stay. Solvers kept for other
// row counts come back holding the stiffness of an older step: each step
// must still be the solve of a problem made for it alone, to the bit.
TEST(SPSheetPos, KeptModesSolversSolveEachStepAsAFreshProblem) {
  // Rows read c * x <= rhs, so up with -0.5 asks for z >= 0.5 and slant with -0.7 for 0.6 y + 0.8
  // z >= 0.7. In the first step the free string has z = 0.08 at point 2, so the first row really
  // loads it.
  const double up[3] = {0, 0, -1}, slant[3] = {0, -0.6, -0.8};
  const SheetStep steps[] = {
      {{{2, {up[0], up[1], up[2]}, -0.5}}, 0.0},
      {{{2, {up[0], up[1], up[2]}, -0.5}, {2, {slant[0], slant[1], slant[2]}, -0.7}}, 0.0},
      // The same rows and coordinates under another linear term.
      {{{2, {up[0], up[1], up[2]}, -0.5}, {2, {slant[0], slant[1], slant[2]}, -0.7}}, 0.4},
      // Other coordinates of the same count, with the row counts of the
      // steps before: the kept solvers hold the first point's stiffness.
      {{{3, {up[0], up[1], up[2]}, -0.6}}, 0.4},
      {{{3, {up[0], up[1], up[2]}, -0.6}, {3, {slant[0], slant[1], slant[2]}, -0.9}}, 0.4},
      {{{3, {up[0], up[1], up[2]}, -0.6}, {3, {slant[0], slant[1], slant[2]}, -0.9}}, 0.0},
  };
  SPSheetPos kept(4, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
  std::vector<double> before;
  for (size_t s = 0; s < std::size(steps); ++s) {
    SCOPED_TRACE(testing::Message() << "step " << s);
    const std::vector<double> solved = SolveStep(kept, steps[s]);
    SPSheetPos fresh(4, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
    const std::vector<double> expected = SolveStep(fresh, steps[s]);
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(solved[k], expected[k]) << k;
    // The first step passes this check trivially, as before is still empty.
    EXPECT_NE(expected, before) << "the step poses what the one before did: it shows nothing";
    before = expected;
  }
}

// The reduced rows G S (S the columns of the stiffness inverse at the loaded
// coordinates) are formed over the nonzero part of S only; they must be the
// product over all of S to the bit, as a row's terms come in the same order.
TEST(SPSheetPos, ReducedRowsAreTheWholeProductToTheBit) {
  // Each value adds one feature to the same two contacts, so a failing case points to the kind of
  // row or inverse that causes it.
  enum class Extra { kNone, kUnsortedDistanceRow, kLinearRows, kCoupledInverse, kNonFinite };
  struct Case {
    const char* name;
    Extra extra;
  };
  const Case cases[] = {{"contacts", Extra::kNone},
                        {"distance row given unsorted", Extra::kUnsortedDistanceRow},
                        {"linear rows", Extra::kLinearRows},
                        {"inverse coupling the axes", Extra::kCoupledInverse},
                        {"non-finite coefficient", Extra::kNonFinite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPSheetPos p(3, 2, 1.0, 0.5, 1, SPSolverModes, nullptr, nullptr);
    const int n = static_cast<int>(p.PointCount), nVar = 3 * n;
    if (c.extra == Extra::kCoupledInverse)
      for (int i = 0; i < n; ++i) {
        // Links the x of each point with its y and z. Each entry is added together with its mirror
        // image, which keeps the inverse symmetric.
        p.StiffnessInverse(i, i + n) += 0.01 * (i + 1);
        p.StiffnessInverse(i + n, i) += 0.01 * (i + 1);
        p.StiffnessInverse(i + 2 * n, i) += 0.003;
        p.StiffnessInverse(i, i + 2 * n) += 0.003;
      }
    p.Reset(p.PointCount);
    const double a[3] = {0.3, -0.2, -0.9327379053}, b[3] = {-0.6, 0.0, -0.8};
    p.AddContact(0, 2, a, -0.4);
    p.AddContact(1, 5, b, -0.3);
    if (c.extra == Extra::kNonFinite) {
      // NaN times zero is NaN, so a product that skips a zero of S would lose it and differ from
      // the whole product.
      const double bad[3] = {0.0, std::numeric_limits<double>::quiet_NaN(), -1.0};
      p.AddContact(2, 3, bad, -0.2);
    }
    if (c.extra == Extra::kUnsortedDistanceRow) {
      // With n = 6 these are 15, 3, 7, 1, 9 and 13, so the row's terms must be put in order before
      // their sums can agree to the last bit.
      const int columns[] = {2 * n + 3, 3, n + 1, 1, n + 3, 2 * n + 1};
      const double values[] = {0.5, -0.6, 0.3, 0.6, -0.3, -0.5};
      p.AddDistanceConstraint(columns, values, 6, -0.5, 1, 3);
    }
    if (c.extra == Extra::kLinearRows) {
      std::vector<double> row(nVar, 0.0);
      row[0] = 0.7;
      row[n + 4] = -1.1;
      row[2 * n + 5] = 0.25;
      p.AddLinearConstraint(row.data(), 2.0, false);
      std::fill(row.begin(), row.end(), 0.0);
      row[n + 2] = 1.0;
      p.AddLinearConstraint(row.data(), 1.0, false);
    }
    const double o[3] = {0, 0, 0}, e[3] = {4, 0.5, 0.1};
    p.SetStringEnds(o, e, 0);
    p.SetStringEnds(o, e, 1);
    ASSERT_TRUE(p.Assemble().IsEmpty());
    // The status is not checked, as the NaN case need not have a solution; the test only reads the
    // reduced rows that the call formed.
    p.Solve(0.0);
    std::vector<int> used;
    // Collected in ascending order, which is the column order expected of the reduced matrix.
    for (int k = 0; k < nVar; ++k)
      if (p.UsedCoordinates[k] == 1) used.push_back(k);
    SPSheetBase::Dense S(nVar, static_cast<int>(used.size()));
    for (size_t u = 0; u < used.size(); ++u)
      for (int k = 0; k < nVar; ++k) S(k, static_cast<int>(u)) = p.StiffnessInverse(k, used[u]);
    SPSheetBase::Dense expected(p.Inequality.GetRows(), static_cast<int>(used.size()));
    expected.Fill(0.0);
    p.Inequality.Gemm(S, expected, 'N', 'N', 1.0, 0.0);
    const SPSheetBase::Dense& reduced = p.ReducedInequality();
    ASSERT_EQ(reduced.GetRows(), expected.GetRows());
    ASSERT_EQ(reduced.GetCols(), expected.GetCols());
    for (int r = 0; r < expected.GetRows(); ++r)
      for (int u = 0; u < expected.GetCols(); ++u)
        EXPECT_EQ(std::memcmp(&reduced(r, u), &expected(r, u), sizeof(double)), 0)
            << "row " << r << " mode " << u << ": " << reduced(r, u) << " vs " << expected(r, u);
  }
}

// The row lists are public: lists that disagree with their entries are
// refused instead of being read past their end.
TEST(SPSheetPos, AssembleRefusesRowListsThatDisagreeWithTheirEntries) {
  struct Case {
    const char* name;
    std::vector<int64_t> starts;
  };
  // Two contacts of three entries each have the starts 0, 3, 6. The first case claims nine entries
  // where six exist; the second ends its last row before it begins.
  const Case cases[] = {{"start past the entries", {0, 3, 9}}, {"starts out of order", {0, 3, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPSheetPos p(3, 1, 1.0, 1.0, 1, SPSolverModes, nullptr, nullptr);
    p.Reset(3);
    const double up[3] = {0, 0, -1};
    p.AddContact(0, 1, up, 0.0);
    p.AddContact(1, 2, up, 0.0);
    p.ContactRowStarts = c.starts;
    EXPECT_THROW(p.Assemble(), std::out_of_range);
  }
}
}  // namespace

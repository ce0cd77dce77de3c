/*
 * Checks how the outcome of the inner solvers becomes the status a wrapping problem reports, and
 * whether the solution is copied out. A subclass lets the real solver run and then swaps in a
 * chosen status, so rare failures can be tested on a problem whose right answer is known. The
 * remaining tests cover the status classification by itself, a problem that has no solution, and
 * the passing on of the tolerance.
 */
#include <gtest/gtest.h>

#include "VynModelLib/SPSheetPos.h"
#include "WrapTestUtil.h"
#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"

namespace SolverErr = AMath::SolverErr;

namespace {

/// A position problem whose solver runs, after which the status the test
/// chooses replaces the real one: the full and the reduced solver each get
/// their own.
class ScriptedProblem : public SPSheetPos {
 public:
  using SPSheetPos::SPSheetPos;
  // Null means that the solver reports success, the same as pointing at an empty status.
  const t_ErrVal* fullStatus = nullptr;
  const t_ErrVal* modesStatus = nullptr;

 protected:
  // The solver really runs before its status is replaced, so its iterate is a true solution
  // whatever is reported. Both addresses are compared as base pointers, and a solver that is not
  // the full one is taken to be the reduced one.
  t_ErrVal RunSolver(AMath::Opt::CCvxSolverBase& solver) override {
    solver.solve();
    const bool full = FullSolver && &solver == static_cast<AMath::Opt::CCvxSolverBase*>(FullSolver.get());
    const t_ErrVal* chosen = full ? fullStatus : modesStatus;
    return chosen ? *chosen : t_ErrVal();
  }
};

struct Case {
  const char* name;
  int code;
  const t_ErrVal* full;
  const t_ErrVal* modes;
  const t_ErrVal* expected;  // null: success
  bool copied;               // the solution fields hold the new solve
};

// In the full form a nearly optimal end is reported as a fallback, while in the reduced form it
// counts as success. A worse reduced result makes the full solver run, and its status then
// decides: success or nearly optimal gives SheetOuterFallback, the others their own error.
TEST(SPSheetStatus, SolverOutcomesMapToWrappingStatuses) {
  const t_ErrVal none;
  const Case cases[] = {
      {"full success", SPSolverFull, &none, nullptr, nullptr, true},
      {"full nearly optimal", SPSolverFull, &SolverErr::CvxNearlyOptimal(), nullptr, &SolverErr::SheetInnerFallback(),
       true},
      {"full singular", SPSolverFull, &SolverErr::CvxSingularKKT(), nullptr, &SolverErr::SheetSingularKKT(), false},
      {"full cannot backtrack", SPSolverFull, &SolverErr::NlpSparseCannotBacktrack(), nullptr,
       &SolverErr::SheetSingularKKT(), false},
      {"full not run", SPSolverFull, &SolverErr::CvxNotRun(), nullptr, &SolverErr::SheetSingularKKT(), false},
      {"full max iterations", SPSolverFull, &SolverErr::CvxMaxIterations(), nullptr, &SolverErr::SheetNotAccurate(),
       true},
      {"full max line search", SPSolverFull, &SolverErr::NlpSparseMaxLineSearch(), nullptr,
       &SolverErr::SheetNotAccurate(), true},
      {"modes success", SPSolverModes, nullptr, &none, nullptr, true},
      {"modes nearly optimal", SPSolverModes, nullptr, &SolverErr::CvxNearlyOptimal(), nullptr, true},
      {"modes fallback", SPSolverModes, &none, &SolverErr::CvxMaxIterations(), &SolverErr::SheetOuterFallback(), true},
      {"modes fallback nearly optimal", SPSolverModes, &SolverErr::CvxNearlyOptimal(), &SolverErr::CvxSingularKKT(),
       &SolverErr::SheetOuterFallback(), true},
      {"modes fallback singular", SPSolverModes, &SolverErr::CvxSingularKKT(), &SolverErr::CvxSingularKKT(),
       &SolverErr::SheetSingularKKT(), true},
      {"modes fallback not accurate", SPSolverModes, &SolverErr::CvxMaxIterations(),
       &SolverErr::NlpDenseMaxLineSearch(), &SolverErr::SheetNotAccurate(), true},
  };
  const wraptest::PositionCase& ref = wraptest::PositionCases()[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedProblem p(ref.nAxial, ref.nLat, ref.longitudinal, ref.lateral, 1, c.code, nullptr, nullptr);
    p.fullStatus = c.full;
    p.modesStatus = c.modes;
    // A marker value that no solve would produce, so an untouched Solution can be recognised. The
    // full form leaves it untouched when the outcome is singular.
    p.Solution.Fill(-9.0);
    const t_ErrVal status = wraptest::PoseAndSolve(p, ref);
    if (c.expected)
      EXPECT_TRUE(status.IsSameAs(*c.expected)) << status.what();
    else
      EXPECT_TRUE(status.IsEmpty()) << status.what();
    // Even under a reported failure the copied values must match the reference, because the
    // scripted status does not alter what the solver computed.
    if (c.copied)
      wraptest::ExpectVectorNear(p.Solution.GetData(), ref.x, 1e-8);
    else
      EXPECT_EQ(p.Solution[0], -9.0);
  }
}

TEST(SPSheetStatus, UnforeseenSolverStatusIsNotSuccess) {
  // A status made from bare text is classed as not accurate, and the factorization and unspecified
  // errors as singular, so none of them can pass as success.
  EXPECT_EQ(SPSheetBase::ClassifySolverStatus(t_ErrVal("solver aborted after maximum number of iterations")),
            SPSheetBase::Outcome::NotAccurate);
  EXPECT_EQ(SPSheetBase::ClassifySolverStatus(SolverErr::KKTUnableToFactorize()), SPSheetBase::Outcome::Singular);
  EXPECT_EQ(SPSheetBase::ClassifySolverStatus(SolverErr::KKTNotFactorized()), SPSheetBase::Outcome::Singular);
  EXPECT_EQ(SPSheetBase::ClassifySolverStatus(SolverErr::CvxUnspecifiedError()), SPSheetBase::Outcome::Singular);
}

// Contradicting rows (x <= -1 and -x <= -1 on one coordinate): whatever the
// solver stops with, the problem does not report success.
TEST(SPSheetStatus, InfeasibleProblemIsNeverSuccess) {
  for (int code : {SPSolverFull, SPSolverModes}) {
    SPSheetPos p(2, 1, 1.0, 1.0, 1, code, nullptr, nullptr);
    p.Reset(2);
    const double up[3] = {1, 0, 0}, down[3] = {-1, 0, 0};
    // The two rows ask for x <= -1 and x >= 1 on the same point, which no position meets.
    p.AddContact(0, 1, up, -1.0);
    p.AddContact(1, 1, down, -1.0);
    p.Assemble();
    const t_ErrVal status = p.Solve(0.0);
    EXPECT_FALSE(status.IsEmpty());
    // The fallback status is excluded too, since it says that the full solver found a usable
    // solution after the reduced one failed.
    EXPECT_FALSE(status.IsSameAs(SolverErr::SheetOuterFallback())) << status.what();
  }
}

TEST(SPSheetStatus, ToleranceArgumentSetsSolverTolerances) {
  const wraptest::PositionCase& ref = wraptest::PositionCases()[0];
  auto p = wraptest::MakeProblem(ref, SPSolverFull);
  p->Reset(p->PointCount);
  const t_ErrVal status = wraptest::PoseAndSolve(*p, ref);
  ASSERT_TRUE(status.IsEmpty());
  EXPECT_DOUBLE_EQ(p->FullSolver->PrimalTol, 1e-11);
  // Solves the rows already posed once more, without Reset or Assemble. Each of the four solver
  // tolerances is set to a tenth of the argument, so 1e-6 becomes 1e-7, replacing the 1e-11 seen
  // before.
  p->Solve(1e-6);
  for (double t :
       {p->FullSolver->PrimalTol, p->FullSolver->DualTol, p->FullSolver->RelGapTol, p->FullSolver->AbsGapTol})
    EXPECT_DOUBLE_EQ(t, 1e-7);
}

}  // namespace

// The Moré-Garbow-Hillstrom systems of nonlinear equations from their
// standard start points, every solver against the point SciPy's root
// (MINPACK hybrj) reaches from the same start (tests/math/ref/mgh_roots.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/NonLinEqSolverTrustRegion.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/NonLinTestSystems.h"

namespace {

using namespace AMath::Opt;
namespace Err = AMath::SolverErr;

constexpr int kSolverCount = 9;
constexpr const char* kSolverNames[kSolverCount] = {"Plain",           "GoldenSection", "Relaxed",
                                                    "SteepestDescent", "TrustRegion",   "Adaptive",
                                                    "ConstStep",       "NewtonGSS",     "RoughStep"};

std::unique_ptr<CNonLinEqSolver> MakeSolver(int index, CNonLinEqWithJac& problem) {
  switch (index) {
    case 0:
      return std::make_unique<CNonLinEqSolverNewtonRaphsonBase>(problem);
    case 1:
      return std::make_unique<CNonLinEqSolverNewtonRaphsonGSS>(problem);
    case 2:
      return std::make_unique<CNonLinEqSolverNewtonRaphsonRelax>(problem);
    case 3:
      return std::make_unique<CNonLinEqSolverSteepestDescend>(problem);
    case 4:
      return std::make_unique<CNonLinEqSolverTrustRegion>(problem);
    case 5:
      return std::make_unique<CNonLinEqSolverContinuationMethod>(problem);
    case 6:
      return std::make_unique<CNonLinEqSolverContinuationMethodConstStep>(problem);
    case 7:
      return std::make_unique<CNonLinEqSolverContinuationMethodNewtonGSS>(problem);
    default:
      return std::make_unique<CNonLinEqSolverContinuationMethodConstRoughStep>(problem);
  }
}

/// What each solver does, one letter per solver in the order of
/// kSolverNames: R reaches SciPy's point, O reaches another root (F within
/// tolerance); a failure names its error: M maximum iterations, L line search,
/// N not converged. m is a run that ends near its iteration limit: it
/// reaches SciPy's point or stops at the limit, as the last bits of the BLAS
/// kernel the processor gets decide.
struct SystemCase {
  const char* system;
  const char* start;
  const char* outcomes;
};

// clang-format off
const SystemCase kSystems[] = {
  //                                        Newton family | continuation
  {"rosenbrock",                 "x0",    "RRRMR"        "RRRR"},
  {"powell_singular",            "x0",    "RRRMR"        "RLMR"},
  {"powell_badly_scaled",        "x0",    "RRRMM"        "RRMR"},
  // SciPy stops at a saddle point of Wood's function, a root of its gradient
  // system; the adaptive continuation reaches the minimum (1, 1, 1, 1).
  {"wood",                       "x0",    "RRRMR"        "ORMR"},
  // The adaptive continuation creeps along x2 -> 0 near the root, taking
  // from under 50 to about 200 steps on different BLAS kernels.
  {"helical_valley",             "x0",    "RRRMR"        "mRRR"},
  // SciPy ends at the local minimum (11.41, -0.897) of |F|; plain Newton
  // reaches the root (5, 4). Every homotopy path from here folds back at
  // lambda = 0.41 before reaching lambda = 0.
  {"freudenstein_roth",          "x0",    "OLMMM"        "MLMN"},
  // Just right of the fold x2 = 2.2301 of det J: the first Newton step is
  // nearly singular and the maximum step throttles the way back, while the
  // continuation follows the path to (5, 4).
  {"freudenstein_roth",          "fold",  "MRRMR"        "RRRR"},
  {"broyden_tridiagonal",        "x0",    "RRRRR"        "RRRR"},
  {"broyden_banded",             "x0",    "RRRMR"        "RRMR"},
  {"discrete_boundary_value",    "x0",    "RRRMR"        "RRRR"},
  {"discrete_integral_equation", "x0",    "RRRRR"        "RRRR"},
  // SciPy does not converge from x0; the solvers that do reach other roots.
  {"trigonometric",              "x0",    "OOOMM"        "MOMO"},
  // The trust region reaches the root (a, ..., a, a^-9), a = 0.9794.
  {"brown_almost_linear",        "x0",    "RRRMO"        "LLMN"},
  {"variably_dimensioned",       "x0",    "RRRMR"        "RRRR"},
};
// clang-format on

struct Case {
  const SystemCase* system;
  int solver;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const SystemCase& system : kSystems)
    for (int solver = 0; solver < kSolverCount; ++solver) cases.push_back({&system, solver});
  return cases;
}

const t_ErrVal& ExpectedError(char code) {
  switch (code) {
    case 'M':
      return Err::NonLinMaxIterations();
    case 'L':
      return Err::NonLinLineSearchFailed();
    default:
      return Err::NonLinNotConverged();
  }
}

/// How far a converged point may lie from SciPy's, per unknown: the error
/// tolerance on F allows about this much in x, except at the singular root
/// of Powell's function, where |x| goes like the square root of |F|.
double PointTolerance(const std::string& system, double reference) {
  if (system == "powell_singular") return 2e-3;
  return 1e-4 * std::max(1.0, std::fabs(reference));
}

class MghSystems : public testing::TestWithParam<Case> {};

TEST_P(MghSystems, ReachTheReferenceRootOrFailWithTheirText) {
  const SystemCase& system = *GetParam().system;
  const char outcome = system.outcomes[GetParam().solver];
  const osmira::test::MghReference& reference = osmira::test::GetMghReference(system.system, system.start);
  auto problem = osmira::test::MakeMghSystem(reference.name, reference.n);
  auto solver = MakeSolver(GetParam().solver, *problem);
  solver->SetStartValues(reference.start.data());
  testing::internal::CaptureStdout();  // the continuation's progress lines
  const bool solved = solver->Solve();
  testing::internal::GetCapturedStdout();
  if (outcome == 'm' && !solved) {
    EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinMaxIterations())) << solver->GetError().what();
    return;
  }

  if (outcome != 'R' && outcome != 'O' && outcome != 'm') {
    EXPECT_FALSE(solved);
    EXPECT_TRUE(solver->GetError().IsSameAs(ExpectedError(outcome))) << solver->GetError().what();
    return;
  }
  ASSERT_TRUE(solved) << solver->GetError().what();
  // Success leaves the problem at its last iterate with that point's residual.
  const std::vector<double> x(problem->GetUnknowns(), problem->GetUnknowns() + reference.n);
  ASSERT_TRUE(problem->EvaluateResidual());
  for (size_t i = 0; i < reference.n; ++i) EXPECT_LT(std::fabs(problem->GetResidualData()[i]), 1e-6) << i;
  double farthest = 0.0;
  for (size_t i = 0; i < reference.n; ++i) {
    const double off = std::fabs(x[i] - reference.root[i]);
    if (outcome == 'R' || outcome == 'm') {
      EXPECT_LE(off, PointTolerance(reference.name, reference.root[i])) << "unknown " << i;
    }
    farthest = std::max(farthest, off);
  }
  if (outcome == 'O') {
    EXPECT_GT(farthest, 1e-3) << "this is SciPy's point after all";
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, MghSystems, testing::ValuesIn(AllCases()), [](const auto& info) {
  return std::string(info.param.system->system) + "_" + info.param.system->start + "_" +
         kSolverNames[info.param.solver];
});

TEST(MghReference, TableCoversEverySolverOfEverySystem) {
  for (const SystemCase& system : kSystems) {
    EXPECT_EQ(std::string(system.outcomes).size(), static_cast<size_t>(kSolverCount)) << system.system;
    EXPECT_NO_THROW(osmira::test::GetMghReference(system.system, system.start)) << system.system;
  }
}

TEST(MghReference, FreudensteinRothFoldStartIsSciPysRoot) {
  // The root both the continuation solvers and SciPy reach from the fold start.
  const osmira::test::MghReference& fold = osmira::test::GetMghReference("freudenstein_roth", "fold");
  EXPECT_TRUE(fold.scipySuccess);
  EXPECT_NEAR(fold.root[0], 5.0, 1e-12);
  EXPECT_NEAR(fold.root[1], 4.0, 1e-12);
}

}  // namespace

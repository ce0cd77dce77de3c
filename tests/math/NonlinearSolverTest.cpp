// The nonlinear interior-point solver with the quadratic objective on the
// public QP test problems (Hock-Schittkowski problems of the Maros-Meszaros
// set written from their published definitions, the SHARE2B QP of CoinUtils),
// checked against the published optima and CVXOPT; the iteration log; the
// edge cases of the iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "math/opt/NonlinearObjectives.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/QpsReader.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonlinearSolver_QP;
namespace SolverErr = AMath::SolverErr;
using osmira::test::SolverForm;

using SparseQP = CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;
using DenseQP = CNonlinearSolver_QP<MatrixFC<double>, MatrixFC<double>>;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

/// Both triangles of H, dense, for the dense instance (which reads the lower one).
MatrixFC<double> DenseOf(const MatrixCCS<double>& M) { return M.ToDense(); }

void Tighten(AMath::Opt::CCvxSolverBase& solver, double tolerance) {
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = tolerance;
}

/// Every caller counts "nearly optimal solution found" as success.
bool Succeeded(const t_ErrVal& status) { return status.IsEmpty() || status.IsSameAs(SolverErr::CvxNearlyOptimal()); }

/// Relative agreement, absolute for values below 1.
void ExpectObjectiveNear(double value, double reference, double tolerance, const std::string& what) {
  EXPECT_NEAR(value, reference, tolerance * std::max(1.0, std::fabs(reference))) << what;
}

struct QpCase {
  const char* file;
  double published;  ///< optimum of the collection, the file's constant included
  /// Whether the own LDL back end reaches the accuracy too: its absolute
  /// pivot drop tolerance (1e-14) ends SHARE2B at a gap of 8e-4, as "solver
  /// aborted due to singular KKT matrix", where CHOLMOD goes on.
  bool ldl;
  /// The dense instance's tolerance and how close it comes to CVXOPT. The
  /// dense KKT factors of SHARE2B lose their last digits near the optimum:
  /// with the AVX-512 BLAS kernels the solve ends "nearly optimal" about
  /// 8e-7 from CVXOPT's value (and at 1e-9 aborts on a singular KKT
  /// matrix), with the AVX2 ones about 8e-9 from it.
  double denseTolerance = 1e-9;
  double denseAgreement = 1e-6;
};

// Maros-Meszaros optima (their report), the constant being minus the RHS of
// the objective row.
const QpCase kQpCases[] = {
    {"hs21.qps", -9.99599999e+01, true},
    {"hs35.qps", 1.11111111e-01, true},
    {"hs51.qps", 0.0, true},
    {"hs52.qps", 5.32664756e+00, true},
    {"hs53.qps", 4.09302326e+00, true},
    {"hs76.qps", -4.68181818e+00, true},
    {"hs118.qps", 6.64820452e+02, true},
    {"tame.qps", 0.0, true},
    {"share2qp.mps", kNone, false, 1e-8, 2e-6},
};

class QpProblems : public testing::TestWithParam<QpCase> {};

TEST_P(QpProblems, ReachOptimumOfCvxoptAndPublishedTable) {
  const QpCase& qp = GetParam();
  const osmira::test::QpsProblem problem = osmira::test::ReadQps(qp.file);
  const SolverForm f = osmira::test::ToSolverForm(problem);
  const double reference = osmira::test::FindCvxoptReference(qp.file, true).objective;
  const double constant = -problem.objectiveRhs;
  std::vector<MatrixFC<double>> solutions;
  for (const int option : {0, 1}) {
    if (option == 1 && !qp.ldl) continue;
    SparseQP solver(f.H, f.c, f.G, f.h, f.A, f.b);
    solver.SetLogChannel(LogChan::MATH);
    Tighten(solver, 1e-9);
    solver.FactorizationOption = option;
    const t_ErrVal status = solver.solve();
    ASSERT_TRUE(Succeeded(status)) << qp.file << " option " << option << ": " << status.what();
    const double value = osmira::test::QuadraticObjective(f, solver.x);
    ExpectObjectiveNear(value, reference, 1e-6, std::string(qp.file) + " against CVXOPT");
    if (!std::isnan(qp.published))
      ExpectObjectiveNear(value + constant, qp.published, 1e-6, std::string(qp.file) + " against the table");
    solutions.push_back(solver.x);
  }
  DenseQP dense(DenseOf(f.H), f.c, f.G.ToDense(), f.h, f.A, f.b);
  dense.SetLogChannel(LogChan::MATH);
  Tighten(dense, qp.denseTolerance);
  ASSERT_TRUE(Succeeded(dense.solve())) << qp.file;
  ExpectObjectiveNear(osmira::test::QuadraticObjective(f, dense.x), reference, qp.denseAgreement, "dense instance");
  if (solutions.size() == 2) osmira::test::ExpectMatrixNear(solutions[0], solutions[1], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(MarosMeszaros, QpProblems, testing::ValuesIn(kQpCases),
                         [](const testing::TestParamInfo<QpCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(NonlinearSolver, RecruitmentProblemAtDefaultToleranceMatchesCvxopt) {
  const SolverForm f = osmira::test::MakeRecruitmentProblem(300, 50, 12345);
  SparseQP solver(f.H, f.c, f.G, f.h, f.A, f.b);
  solver.SetLogChannel(LogChan::MATH);
  ASSERT_TRUE(solver.solve().IsEmpty());
  const double reference = osmira::test::FindCvxoptReference("recruitment-300-50-12345", true).objective;
  ExpectObjectiveNear(osmira::test::QuadraticObjective(f, solver.x), reference, 1e-6, "recruitment");
  for (int i = 0; i < solver.n; ++i) {
    EXPECT_GE(solver.x[i], -1e-7);
    EXPECT_LE(solver.x[i], 1.0 + 1e-7);
  }
}

/// min 1/2 x^2 subject to x <= 1: the start (x = 0, z = s = 1) has
/// rx = 1, rz = 0, gap 1, pcost 0 and dcost -1.
SparseQP OneVariableProblem() {
  const MatrixFC<double> one(1, 1, 1.0), zero(1, 1, 0.0), none(0, 1), noRows(0, 1);
  return SparseQP(MatrixCCS<double>(one), zero, MatrixCCS<double>(one), one, noRows, none);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(NonlinearSolver, IterationLogHasFixedWidthColumns) {
  SparseQP solver = OneVariableProblem();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(solver.solve().IsEmpty());
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "CNonlinearSolver<U,V>::solve(..)");
  EXPECT_EQ(lines[1], "     pcost      dcost      gap      pres     dres");
  EXPECT_EQ(lines[2], " 0:  0.000e+00 -1.000e+00  1.0e+00  0.0e+00  1.0e+00");
  for (size_t k = 2; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].size(), 52u) << lines[k];
    EXPECT_EQ(std::stoi(lines[k].substr(0, 2)), static_cast<int>(k - 2));
  }
  EXPECT_EQ(static_cast<int>(lines.size()) - 3, solver.IterationIndex);
}

TEST(NonlinearSolver, DebugChannelThatIsOffWritesNoLog) {
  SparseQP solver = OneVariableProblem();
  solver.SetLogChannel(LogChan::MATH);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(solver.solve().IsEmpty());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NonlinearSolver, NoVariablesSucceedsWithoutHeader) {
  const MatrixFC<double> none(0, 1), empty(0, 0);
  SparseQP solver(MatrixCCS<double>(0, 0, 0, nullptr, nullptr, nullptr), none,
                  MatrixCCS<double>(0, 0, 0, nullptr, nullptr, nullptr), none, empty, none);
  testing::internal::CaptureStdout();
  const t_ErrVal status = solver.solve();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(status.IsEmpty());
  EXPECT_TRUE(solver.Status.IsEmpty());
}

TEST(NonlinearSolver, ZeroIterationLimitStopsAfterHeader) {
  SparseQP solver = OneVariableProblem();
  solver.MaxIterations = 0;
  testing::internal::CaptureStdout();
  const t_ErrVal status = solver.solve();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CNonlinearSolver<U,V>::solve(..)\n     pcost      dcost      gap      pres     dres\n");
  EXPECT_TRUE(status.IsSameAs(SolverErr::CvxMaxIterations()));
  EXPECT_TRUE(solver.Status.IsSameAs(SolverErr::CvxMaxIterations()));
}

TEST(NonlinearSolver, OptimalStartConvergesAtIterationZero) {
  // min 1/2 |x|^2 without constraints: x = 0 is optimal and the gap is 0.
  const MatrixFC<double> none(0, 1), noRows(0, 2), c(2, 1, 0.0);
  MatrixFC<double> h(2, 2, 0.0);
  h(0, 0) = h(1, 1) = 1.0;
  SparseQP solver(MatrixCCS<double>(h), c, MatrixCCS<double>(0, 2, 0, nullptr, nullptr, nullptr), none, noRows, none);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.solve().IsEmpty());
  EXPECT_EQ(Lines(testing::internal::GetCapturedStdout()).size(), 3u);
  EXPECT_EQ(solver.IterationIndex, 0);
}

TEST(NonlinearSolver, WithoutInequalitiesEachStepIsNinetyNinePercentOfNewton) {
  // min 1/2 x^2 - x: the Newton step from 0 reaches 1; the solver takes 0.99 of it.
  const MatrixFC<double> one(1, 1, 1.0), minusOne(1, 1, -1.0), none(0, 1), noRows(0, 1);
  SparseQP solver(MatrixCCS<double>(one), minusOne, MatrixCCS<double>(0, 1, 0, nullptr, nullptr, nullptr), none, noRows,
                  none);
  solver.SetLogChannel(LogChan::MATH);
  solver.MaxIterations = 1;
  EXPECT_TRUE(solver.solve().IsSameAs(SolverErr::CvxMaxIterations()));
  EXPECT_NEAR(solver.x[0], 0.99, 1e-12);
  solver.MaxIterations = 1;
  solver.solve();  // continues from the held iterate
  EXPECT_NEAR(solver.x[0], 0.9999, 1e-12);
}

/// A QP whose objective is +infinity, or NaN, away from the start.
class OutsideDomainQP : public SparseQP {
 public:
  OutsideDomainQP(double outside, const SolverForm& f) : SparseQP(f.H, f.c, f.G, f.h, f.A, f.b), outside_(outside) {}
  double ObjectiveValue() override {
    ++calls;
    return x.Nrm2() == 0.0 ? SparseQP::ObjectiveValue() : outside_;
  }
  // Not the quadratic's objective: nothing is known about where it is finite.
  bool FiniteWithin(double, long) override { return false; }
  int calls = 0;

 private:
  double outside_;
};

TEST(NonlinearSolver, InfiniteObjectiveAlongTheStepCannotBacktrack) {
  const SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("hs35.qps"));
  OutsideDomainQP solver(std::numeric_limits<double>::infinity(), f);
  solver.SetLogChannel(LogChan::MATH);
  const t_ErrVal status = solver.solve();
  EXPECT_TRUE(status.IsSameAs(SolverErr::NlpSparseCannotBacktrack())) << status.what();
  EXPECT_FALSE(status.IsSameAs(SolverErr::NlpDenseCannotBacktrack()));
  EXPECT_EQ(solver.calls, 1 + 20);  // the pcost of iteration 0, then 20 halvings
  EXPECT_EQ(solver.x.Nrm2(), 0.0);
}

TEST(NonlinearSolver, NaNObjectiveStopsTheHalving) {
  const SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("hs35.qps"));
  OutsideDomainQP solver(std::numeric_limits<double>::quiet_NaN(), f);
  solver.SetLogChannel(LogChan::MATH);
  solver.MaxIterations = 1;
  EXPECT_TRUE(solver.solve().IsSameAs(SolverErr::CvxMaxIterations()));
  EXPECT_EQ(solver.calls, 3);  // pcost, one predictor trial, one corrector trial
}

TEST(NonlinearSolver, StoppingModesReachTheSameSolution) {
  const SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("hs118.qps"));
  std::vector<MatrixFC<double>> solutions;
  for (const int mode : {0, 1, 2}) {
    SparseQP solver(f.H, f.c, f.G, f.h, f.A, f.b);
    solver.SetLogChannel(LogChan::MATH);
    Tighten(solver, 1e-9);
    ASSERT_TRUE(solver.solve(mode).IsEmpty()) << "mode " << mode;
    solutions.push_back(solver.x);
  }
  osmira::test::ExpectMatrixNear(solutions[1], solutions[0], 1e-6);
  osmira::test::ExpectMatrixNear(solutions[2], solutions[0], 1e-6);
}

/// A variable that occurs neither in H nor in G: K is singular until A^T A
/// is added. x3 appears only in x1 + x2 + x3 = 3 and x3 = 1.
SolverForm SingularFirstKkt(bool boundThirdVariable) {
  SolverForm f;
  MatrixFC<double> h(3, 3, 0.0);
  h(0, 0) = h(1, 1) = 2.0;
  f.H = MatrixCCS<double>(h);
  f.c = MatrixFC<double>(3, 1, 0.0);
  MatrixFC<double> g(boundThirdVariable ? 3 : 2, 3, 0.0);
  g(0, 0) = g(1, 1) = -1.0;
  if (boundThirdVariable) g(2, 2) = -1.0;
  f.G = MatrixCCS<double>(g);
  f.h = MatrixFC<double>(g.GetRows(), 1, 0.0);
  if (boundThirdVariable) f.h[2] = 100.0;  // x3 >= -100 never binds
  f.A = MatrixFC<double>(2, 3, 0.0);
  f.A(0, 0) = f.A(0, 1) = f.A(0, 2) = 1.0;
  f.A(1, 2) = 1.0;
  f.b = MatrixFC<double>(2, 1, 0.0);
  f.b[0] = 3.0;
  f.b[1] = 1.0;
  return f;
}

/// Exposes the KKT flags the retry sets.
class SparseQPProbe : public SparseQP {
 public:
  using SparseQP::SparseQP;
  bool IsRegularized() const { return Regularized; }
};

TEST(NonlinearSolver, SingularFirstKktRetriesWithTheSameAnswer) {
  const SolverForm singular = SingularFirstKkt(false), regular = SingularFirstKkt(true);
  SparseQPProbe reference(regular.H, regular.c, regular.G, regular.h, regular.A, regular.b);
  reference.SetLogChannel(LogChan::MATH);
  Tighten(reference, 1e-10);
  ASSERT_TRUE(reference.solve().IsEmpty());
  EXPECT_FALSE(reference.IsRegularized());
  for (const int option : {0, 1}) {
    SparseQPProbe solver(singular.H, singular.c, singular.G, singular.h, singular.A, singular.b);
    solver.SetLogChannel(LogChan::MATH);
    solver.FactorizationOption = option;
    Tighten(solver, 1e-10);
    ASSERT_TRUE(solver.solve().IsEmpty()) << "option " << option;
    EXPECT_TRUE(solver.IsRegularized());
    osmira::test::ExpectMatrixNear(solver.x, reference.x, 1e-7);
  }
  DenseQP dense(DenseOf(singular.H), singular.c, singular.G.ToDense(), singular.h, singular.A, singular.b);
  dense.SetLogChannel(LogChan::MATH);
  Tighten(dense, 1e-10);
  ASSERT_TRUE(dense.solve().IsEmpty());
  osmira::test::ExpectMatrixNear(dense.x, reference.x, 1e-7);
  EXPECT_NEAR(reference.x[0], 1.0, 1e-7);
  EXPECT_NEAR(reference.x[2], 1.0, 1e-7);
}

TEST(NonlinearSolver, ToleranceLoopKeepsFirstSolutionAndTolerances) {
  const SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("hs76.qps"));
  SparseQP solver(f.H, f.c, f.G, f.h, f.A, f.b);
  SparseQP single(f.H, f.c, f.G, f.h, f.A, f.b);
  single.SetLogChannel(LogChan::MATH);
  ASSERT_TRUE(single.solve().IsEmpty());
  testing::internal::CaptureStdout();
  const t_ErrVal status = solver.SolveWithToleranceLoop(0);
  // The diagnostic lines, without the iteration tables on the same channel.
  std::vector<std::string> lines;
  for (const std::string& line : Lines(testing::internal::GetCapturedStdout()))
    if (line.rfind("for tol change ", 0) == 0 || line == "1" || line == "solve done") lines.push_back(line);
  EXPECT_TRUE(status.IsEmpty());
  osmira::test::ExpectMatrixNear(solver.x, single.x, 1e-14);
  EXPECT_NEAR(solver.PrimalTol, 1e-7, 1e-20);
  EXPECT_NEAR(solver.RelGapTol, 1e-6, 1e-19);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("for tol change 0.1;0.1;0.1;0.1;( 1e-08, 1e-08, 1e-08, 1e-07) : 2-err=", 0), 0u) << lines[0];
  EXPECT_EQ(lines[5].rfind("for tol change 1000;1000;1000;1000;( 0.0001, 0.0001, 0.0001, 0.001) : 2-err=", 0), 0u)
      << lines[5];
  EXPECT_NE(lines[2].find(", iter: "), std::string::npos);
  EXPECT_EQ(lines[6], "solve done");
}

}  // namespace

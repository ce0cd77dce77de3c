// The homogeneous cone solver on NETLIB linear programs (published optima
// and CVXOPT), on infeasible programs (certificates), and its log.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "math/opt/ConicSolver.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/QpsReader.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using Cone = AMath::Opt::CConicSolver<MatrixCCS<double>, MatrixFC<double>>;
namespace SolverErr = AMath::SolverErr;

bool Succeeded(const t_ErrVal& status) { return status.IsEmpty() || status.IsSameAs(SolverErr::CvxNearlyOptimal()); }

struct LpCase {
  const char* file;
  double published;  ///< NETLIB optimum c^T x (the objective row's RHS not added)
  /// The four stopping tolerances. FINNIS's Schur complement of the equality
  /// rows stops being positive definite at a relative gap of 5e-7, so it is
  /// solved to the default tolerances ("nearly optimal" there). E226's is at
  /// the edge near a relative gap of 1e-6: whether the factorisation after
  /// it succeeds depends on the last bits of the iterates, so it is solved
  /// to 1e-8, where either way ends "nearly optimal" or better. SHARE2B's
  /// KKT matrix turns singular at a gap that depends on the BLAS kernel the
  /// processor gets (near 1e-7 with the AVX-512 ones, below 1e-9 with the
  /// AVX2 ones), so it is solved to 1e-8 too.
  double tolerance;
};

const LpCase kLpCases[] = {
    {"afiro.mps", -4.6475314286e+02, 1e-9},
    {"share2qp.mps", -4.1573224074e+02, 1e-8},  // SHARE2B: the linear part of the file
    {"e226.mps", -1.8751928596e+01, 1e-8},
    {"finnis.mps", 1.7279106559e+05, 1e-7},
};

class NetlibLps : public testing::TestWithParam<LpCase> {};

TEST_P(NetlibLps, ReachPublishedOptimum) {
  const LpCase& lp = GetParam();
  const osmira::test::SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps(lp.file), false);
  Cone solver(f.c, f.G, f.h, f.A, f.b);
  solver.SetLogChannel(LogChan::MATH);
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = lp.tolerance;
  const t_ErrVal status = solver.solve();
  ASSERT_TRUE(Succeeded(status)) << lp.file << ": " << status.what();
  const double value = osmira::test::QuadraticObjective(f, solver.x, false);
  EXPECT_NEAR(value, lp.published, 1e-6 * std::fabs(lp.published)) << lp.file;
  const double cvxopt = osmira::test::FindCvxoptReference(lp.file, false).objective;
  EXPECT_NEAR(value, cvxopt, 1e-6 * std::fabs(cvxopt)) << lp.file;
  // The solution is feasible to the tolerance of a nearly optimal end (100
  // times the tolerance, with a margin), measured as the solver does:
  // residual norms relative to the right-hand sides' scale.
  MatrixFC<double> gx(f.G.GetRows(), 1, 0.0), ax(f.A.GetRows(), 1, 0.0);
  f.G.Gemv(solver.x, gx, 'N', 1.0, 0.0);
  double violation = 0.0;
  for (int i = 0; i < gx.GetRows(); ++i) violation += std::pow(std::max(0.0, gx[i] - f.h[i]), 2);
  EXPECT_LE(std::sqrt(violation), 1000.0 * lp.tolerance * std::max(1.0, f.h.Nrm2())) << lp.file;
  f.A.Gemv(solver.x, ax, 'N', 1.0, 0.0);
  ax.Subtract(f.b);
  EXPECT_LE(ax.Nrm2(), 1000.0 * lp.tolerance * std::max(1.0, f.b.Nrm2())) << lp.file;
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibLps, testing::ValuesIn(kLpCases),
                         [](const testing::TestParamInfo<LpCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(ConicSolver, OwnLdlBackEndReachesTheSameOptimum) {
  const osmira::test::SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("afiro.mps"), false);
  Cone solver(f.c, f.G, f.h, f.A, f.b);
  solver.SetLogChannel(LogChan::MATH);
  solver.FactorizationOption = 1;
  ASSERT_TRUE(Succeeded(solver.solve()));
  EXPECT_NEAR(osmira::test::QuadraticObjective(f, solver.x, false), -4.6475314286e+02, 1e-6 * 464.75);
}

TEST(ConicSolver, InfeasibleNetlibProgramGivesPrimalCertificate) {
  // GALENET of the NETLIB infeasible set: supplies of 60 cannot meet demands of 60 through the capacities.
  const osmira::test::SolverForm f = osmira::test::ToSolverForm(osmira::test::ReadQps("galenet.mps"), false);
  ASSERT_EQ(std::string(osmira::test::FindCvxoptReference("galenet.mps", false).status), "primal infeasible");
  Cone solver(f.c, f.G, f.h, f.A, f.b);
  solver.SetLogChannel(LogChan::MATH);
  const t_ErrVal status = solver.solve();
  EXPECT_TRUE(status.IsSameAs(SolverErr::ConePrimalInfeasible())) << status.what();
  EXPECT_STREQ(status.what(), "certificate of primal infeasibiliy found");
  EXPECT_LT(solver.Tau, solver.AbsGapTol);
  // The certificate: z >= 0 with G^T z + A^T y = 0 and h^T z + b^T y < 0,
  // up to the iteration's accuracy.
  MatrixFC<double> dual(f.G.GetCols(), 1, 0.0);
  f.G.Gemv(solver.z, dual, 'T', 1.0, 0.0);
  f.A.Gemv(solver.y, dual, 'T', 1.0, 1.0);
  const double value = f.h.Dot(solver.z) + f.b.Dot(solver.y);
  EXPECT_LT(value, 0.0);
  EXPECT_LT(dual.Nrm2(), 1e-3 * std::fabs(value));
}

/// One variable: minimise c x with rows a x <= h (sparse) and no equality rows.
Cone OneVariableLp(double c, const std::vector<std::pair<double, double>>& rows) {
  MatrixFC<double> g(static_cast<int>(rows.size()), 1, 0.0), h(static_cast<int>(rows.size()), 1, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    g[static_cast<int>(i)] = rows[i].first;
    h[static_cast<int>(i)] = rows[i].second;
  }
  return Cone(MatrixFC<double>(1, 1, c), MatrixCCS<double>(g), h, MatrixFC<double>(0, 1), MatrixFC<double>(0, 1));
}

TEST(ConicSolver, ContradictoryBoundsGivePrimalCertificate) {
  Cone solver = OneVariableLp(1.0, {{-1.0, -1.0}, {1.0, 0.0}});  // x >= 1 and x <= 0
  solver.SetLogChannel(LogChan::MATH);
  EXPECT_TRUE(solver.solve().IsSameAs(SolverErr::ConePrimalInfeasible()));
}

TEST(ConicSolver, UnboundedProgramGivesDualCertificate) {
  Cone solver = OneVariableLp(-1.0, {{-1.0, 0.0}});  // minimise -x over x >= 0
  solver.SetLogChannel(LogChan::MATH);
  const t_ErrVal status = solver.solve();
  EXPECT_TRUE(status.IsSameAs(SolverErr::ConeDualInfeasible())) << status.what();
  EXPECT_STREQ(status.what(), "certificate of dual infeasibiliy found");
  EXPECT_GT(solver.x[0], 0.0);  // the ray along which c^T x falls
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ConicSolver, IterationLogHasSevenColumns) {
  // minimise x over 1 <= x <= 2: the start (x = 0, z = s = 1, tau = kappa = 1)
  // has pcost 0, dcost -h^T z = -1, gap 2, rz = (2, -1) (pres 1 by its own
  // scale), rx = -c (dres 1), k/t 1 and tau 1.
  Cone solver = OneVariableLp(1.0, {{-1.0, -1.0}, {1.0, 2.0}});
  testing::internal::CaptureStdout();
  ASSERT_TRUE(solver.solve().IsEmpty());
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "CConicSolver<U,V>::solve()");
  EXPECT_EQ(lines[1], "     pcost      dcost      gap      pres     dres     k/t");
  EXPECT_EQ(lines[2], " 0:  0.000e+00 -1.000e+00  2.0e+00  1.0e+00  1.0e+00  1.0e+00  1.0e+00");
  for (size_t k = 2; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 70u) << lines[k];
  EXPECT_NEAR(solver.x[0], 1.0, 1e-6);
}

TEST(ConicSolver, ZeroIterationLimitStopsAfterHeader) {
  Cone solver = OneVariableLp(1.0, {{-1.0, -1.0}});
  solver.MaxIterations = 0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.solve().IsSameAs(SolverErr::CvxMaxIterations()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CConicSolver<U,V>::solve()\n     pcost      dcost      gap      pres     dres     k/t\n");
}

TEST(ConicSolver, WithoutInequalitiesTheEqualitiesDecide) {
  // minimise x1 + x2 with x1 + x2 = 2 and x1 - x2 = 0 (m = 0: K is zero, so
  // the first factorisation needs the A^T A term).
  MatrixFC<double> A(2, 2, 1.0), b(2, 1, 0.0);
  A(1, 1) = -1.0;
  b[0] = 2.0;
  Cone solver(MatrixFC<double>(2, 1, 1.0), MatrixCCS<double>(0, 2, 0, nullptr, nullptr, nullptr),
              MatrixFC<double>(0, 1), A, b);
  solver.SetLogChannel(LogChan::MATH);
  ASSERT_TRUE(Succeeded(solver.solve()));
  EXPECT_NEAR(solver.x[0], 1.0, 1e-7);
  EXPECT_NEAR(solver.x[1], 1.0, 1e-7);
}

TEST(ConicSolver, NoVariablesSucceedsAtOnce) {
  Cone solver(MatrixFC<double>(0, 1), MatrixCCS<double>(0, 0, 0, nullptr, nullptr, nullptr), MatrixFC<double>(0, 1),
              MatrixFC<double>(0, 0), MatrixFC<double>(0, 1));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.solve().IsEmpty());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace

// The objective variants of the nonlinear interior-point solver: the power
// objective against finite differences and against the quadratic one it
// reduces to, and the constant-KKT quadratic solver in its three modes and
// with its setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "math/opt/ConicSolver.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/NonlinearObjectives.h"
#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/QpsReader.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using SparseQP = AMath::Opt::CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;
using SparsePower = AMath::Opt::CNonlinearSolver_Polynomial<MatrixCCS<double>, MatrixFC<double>>;
using SparseConst = AMath::Opt::CNonlinearSolver_QP_const<MatrixCCS<double>, MatrixFC<double>>;
using DenseConst = AMath::Opt::CNonlinearSolver_QP_const<MatrixFC<double>, MatrixFC<double>>;
namespace SolverErr = AMath::SolverErr;

bool Succeeded(const t_ErrVal& status) { return status.IsEmpty() || status.IsSameAs(SolverErr::CvxNearlyOptimal()); }

void Tighten(AMath::Opt::CCvxSolverBase& solver, double tolerance) {
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = tolerance;
  solver.SetLogChannel(LogChan::MATH);
}

MatrixFC<double> Weights(int n) {
  MatrixFC<double> w(n, 1, 0.0);
  for (int i = 0; i < n; ++i) w[i] = 0.5 + 0.05 * (i % 11);
  return w;
}

TEST(NonlinearObjectives, PowerTwoIsTheQuadraticWithTwiceTheSquaredWeights) {
  const osmira::test::SolverForm f = osmira::test::MakeRecruitmentProblem(80, 12, 31);
  const int n = f.A.GetCols();
  const MatrixFC<double> w = Weights(n);
  MatrixFC<double> h(n, n, 0.0);
  for (int i = 0; i < n; ++i) h(i, i) = 2.0 * w[i] * w[i];
  SparseQP qp(MatrixCCS<double>(h), MatrixFC<double>(n, 1, 0.0), f.G, f.h, f.A, f.b);
  Tighten(qp, 1e-10);
  ASSERT_TRUE(Succeeded(qp.solve()));
  for (const bool merit : {false, true}) {
    SparsePower power(2.0, w, f.G, f.h, f.A, f.b);
    Tighten(power, 1e-10);
    power.MeritLineSearch = merit;
    ASSERT_TRUE(Succeeded(power.solve())) << "merit " << merit;
    // Weakly active bounds leave some activities determined to 1e-6 only.
    osmira::test::ExpectMatrixNear(power.x, qp.x, 1e-6);
    EXPECT_NEAR(power.ObjectiveValue(), qp.ObjectiveValue(), 1e-9);
  }
}

/// Exposes the hooks at a chosen point.
class PowerProbe : public SparsePower {
 public:
  using SparsePower::SparsePower;
  double At(const MatrixFC<double>& point) {
    x.AssignValues(point);
    return ObjectiveValue();
  }
};

PowerProbe MakePower(double q, int n) {
  const MatrixFC<double> none(0, 1);
  return PowerProbe(q, Weights(n), MatrixCCS<double>(0, n, 0, nullptr, nullptr, nullptr), none, MatrixFC<double>(0, n),
                    none);
}

TEST(NonlinearObjectives, PowerGradientAndHessianMatchDifferences) {
  constexpr int n = 5;
  const double point[n] = {0.7, -0.3, 1.2, -1.5, 0.4};
  for (const double q : {3.0, 2.5}) {
    PowerProbe power = MakePower(q, n);
    MatrixFC<double> x0(n, 1, 0.0);
    for (int i = 0; i < n; ++i) x0[i] = point[i];
    MatrixFC<double> gradient(n, 1, 0.0), numeric(n, 1, 0.0), curvature(n, 1, 0.0), step(n, 1, 0.0);
    power.At(x0);
    power.AddGradient(gradient);
    const double eps = 1e-6;
    for (int i = 0; i < n; ++i) {
      MatrixFC<double> plus(x0), minus(x0);
      plus[i] += eps, minus[i] -= eps;
      numeric[i] = (power.At(plus) - power.At(minus)) / (2 * eps);
    }
    osmira::test::ExpectMatrixNear(gradient, numeric, 1e-7);
    // H e_i against the difference of gradients.
    for (int i = 0; i < n; ++i) {
      MatrixFC<double> plus(x0), minus(x0), gPlus(n, 1, 0.0), gMinus(n, 1, 0.0), unit(n, 1, 0.0), hv(n, 1, 0.0);
      plus[i] += eps, minus[i] -= eps, unit[i] = 1.0;
      power.At(plus);
      power.AddGradient(gPlus);
      power.At(minus);
      power.AddGradient(gMinus);
      power.At(x0);
      power.AddHessianProduct(unit, hv);
      EXPECT_NEAR(hv[i], (gPlus[i] - gMinus[i]) / (2 * eps), 1e-5 * std::max(1.0, std::fabs(hv[i]))) << q << " " << i;
    }
  }
}

TEST(NonlinearObjectives, PowerBelowTwoHasInfiniteCurvatureAtZero) {
  PowerProbe power = MakePower(1.5, 3);
  MatrixFC<double> unit(3, 1, 0.0), hv(3, 1, 0.0);
  unit[1] = 1.0;
  power.At(MatrixFC<double>(3, 1, 0.0));
  power.AddHessianProduct(unit, hv);
  EXPECT_EQ(hv[1], std::numeric_limits<double>::infinity());
  PowerProbe square = MakePower(2.0, 3);
  square.At(MatrixFC<double>(3, 1, 0.0));
  MatrixFC<double> sv(3, 1, 0.0);
  square.AddHessianProduct(unit, sv);
  EXPECT_DOUBLE_EQ(sv[1], 2.0 * Weights(3)[1] * Weights(3)[1]);  // independent of x for q = 2
}

/// A box-constrained QP with coupled rows and no equality rows, the shape
/// the wrapping sheets solve with the constant-KKT modes.
struct BoxQp {
  MatrixFC<double> H, c, G, h;
  MatrixFC<double> A{0, 6};
  MatrixFC<double> b{0, 1};
  BoxQp()
      : H(osmira::test::RandomSpdMatrix(6, 41)), c(osmira::test::RandomMatrix(6, 1, 42)), G(14, 6, 0.0), h(14, 1, 0.5) {
    for (int i = 0; i < 6; ++i) {
      G(i, i) = 1.0;
      G(6 + i, i) = -1.0;
    }
    G(12, 0) = G(12, 1) = G(12, 2) = 1.0;
    G(13, 3) = G(13, 4) = -1.0, G(13, 5) = 2.0;
    c.Scale(20.0);  // pushes the solution onto several of the rows
  }
  MatrixCCS<double> LowerH() const {
    MatrixFC<double> lower(H);
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < j; ++i) lower(i, j) = 0.0;
    return MatrixCCS<double>(lower);
  }
};

TEST(NonlinearObjectives, ConstantKktModesAgreeWithoutEqualityRows) {
  const BoxQp qp;
  SparseQP reference(qp.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b);
  Tighten(reference, 1e-10);
  ASSERT_TRUE(Succeeded(reference.solve()));
  for (const int mode : {0, 1, 2}) {
    SparseConst sparse(qp.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, mode);
    Tighten(sparse, 1e-10);
    ASSERT_TRUE(Succeeded(sparse.solve())) << "mode " << mode;
    osmira::test::ExpectMatrixNear(sparse.x, reference.x, 1e-7);
    DenseConst dense(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, mode);
    Tighten(dense, 1e-10);
    ASSERT_TRUE(Succeeded(dense.solve())) << "mode " << mode;
    osmira::test::ExpectMatrixNear(dense.x, reference.x, 1e-7);
  }
}

TEST(NonlinearObjectives, SingularHessianIsAcceptedOnlyInModeZero) {
  // H = 0: a linear program, which mode 0 solves like the cone solver.
  const BoxQp qp;
  const MatrixFC<double> zero(6, 6, 0.0);
  const MatrixCCS<double> empty(6, 6, 0, nullptr, nullptr, nullptr);
  SparseConst linear(empty, qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, 0);
  Tighten(linear, 1e-10);
  ASSERT_TRUE(Succeeded(linear.solve()));
  AMath::Opt::CConicSolver<MatrixCCS<double>, MatrixFC<double>> cone(qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b);
  Tighten(cone, 1e-10);
  ASSERT_TRUE(Succeeded(cone.solve()));
  EXPECT_NEAR(qp.c.Dot(linear.x), qp.c.Dot(cone.x), 1e-7);
  for (const int mode : {1, 2}) {
    try {
      SparseConst refused(empty, qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, mode);
      ADD_FAILURE() << "mode " << mode << " accepted a singular H";
    } catch (const t_ErrVal& error) {
      EXPECT_TRUE(error.IsSameAs(SolverErr::KKTUnableToFactorize())) << error.what();
    }
  }
  // Mode 1 checks with CHOLMOD, mode 2 at this order inverts with the small
  // kernel: both refuse.
  for (const int mode : {1, 2}) {
    try {
      DenseConst refused(zero, qp.c, qp.G, qp.h, qp.A, qp.b, mode);
      ADD_FAILURE() << "the dense mode " << mode << " accepted a singular H";
    } catch (const t_ErrVal& error) {
      EXPECT_STREQ(error.what(), "Unable to factorize KKT system!");
    }
  }
}

TEST(NonlinearObjectives, SettersGiveTheSolutionOfAFreshSolver) {
  const BoxQp qp;
  for (const int mode : {0, 1, 2}) {
    SparseConst held(qp.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, mode);
    Tighten(held, 1e-10);
    ASSERT_TRUE(Succeeded(held.solve()));
    // A G of another shape (the two coupled rows dropped), then a new cost.
    MatrixFC<double> g12(12, 6, 0.0), h12(12, 1, 0.3), cost(qp.c);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 6; ++j) g12(i, j) = qp.G(i, j);
    cost.Scale(-0.5);
    held.SetSparseMatrix(MatrixCCS<double>(g12), h12);
    held.SetCostVector(cost);
    EXPECT_EQ(held.m, 12);
    ASSERT_TRUE(Succeeded(held.solve())) << "mode " << mode;
    SparseConst fresh(qp.LowerH(), cost, MatrixCCS<double>(g12), h12, qp.A, qp.b, mode);
    Tighten(fresh, 1e-10);
    ASSERT_TRUE(Succeeded(fresh.solve()));
    osmira::test::ExpectMatrixNear(held.x, fresh.x, 1e-9);
  }
  // Mode 0 also takes equality rows through SetDenseMatrix.
  SparseConst held(qp.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, 0);
  MatrixFC<double> a(1, 6, 1.0), rhs(1, 1, 0.2);
  held.SetDenseMatrix(a, rhs);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  EXPECT_EQ(held.p, 1);
  double sum = 0.0;
  for (int i = 0; i < 6; ++i) sum += held.x[i];
  EXPECT_NEAR(sum, 0.2, 1e-9);
}

/// minimise 1/2 x^T H x + c^T x with x_i <= 1 on all but the last two
/// variables, which two equality rows fix at 0.2 and 0.1. H is diagonal;
/// with `singular` its last two entries are 0, so that the first KKT matrix
/// is singular and the solver must add A^T A. The solution is closed:
/// x_i = min(1, -c_i / h_i), then 0.2 and 0.1.
struct FixedTailQp {
  FixedTailQp(int n, bool singular) : H(n, n, 0.0), c(n, 1, 0.0), G(n - 2, n, 0.0), h(n - 2, 1, 1.0), A(2, n, 0.0) {
    b = MatrixFC<double>(2, 1, 0.0);
    b[0] = 0.27, b[1] = 0.18;
    expected = MatrixFC<double>(n, 1, 0.0);
    for (int i = 0; i < n - 2; ++i) {
      H(i, i) = 1.0 + 0.1 * i;
      c[i] = -(0.5 + 0.6 * (i % 3)) * H(i, i);
      G(i, i) = 1.0;
      expected[i] = std::min(1.0, -c[i] / H(i, i));
    }
    H(n - 2, n - 2) = singular ? 0.0 : 1.37;
    H(n - 1, n - 1) = singular ? 0.0 : 0.83;
    A(0, n - 2) = 0.7, A(0, n - 1) = 1.3;
    A(1, n - 2) = 1.1, A(1, n - 1) = -0.4;
    expected[n - 2] = 0.2, expected[n - 1] = 0.1;
  }
  MatrixFC<double> H, c, G, h, A, b, expected;
};

TEST(NonlinearObjectives, DenseConstantKktSolvesSmallAndLargeWithEqualityRows) {
  // 6 variables take the solver's own small loops, 70 the BLAS route.
  for (const int n : {6, 70})
    for (const bool singular : {false, true}) {
      const FixedTailQp qp(n, singular);
      DenseConst dense(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 0);
      Tighten(dense, 1e-10);
      ASSERT_TRUE(Succeeded(dense.solve())) << n << " singular " << singular;
      osmira::test::ExpectMatrixNear(dense.x, qp.expected, 1e-7);
    }
}

TEST(NonlinearObjectives, DenseHessianSetterGivesAFreshSolverToTheBit) {
  // The held solver first needs A^T A (singular H); the new H does not, and
  // the solve after the setters must be the fresh solver's, iterate for
  // iterate (x alone can agree even when the multipliers do not).
  FixedTailQp first(6, true), second(6, false);
  // A row that reaches a bounded variable too, so that A^T A changes more
  // than the fixed tail.
  first.A(0, 0) = second.A(0, 0) = 0.5;
  DenseConst held(first.H, first.c, first.G, first.h, first.A, first.b, 0);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  MatrixFC<double> cost(second.c);
  cost.Scale(0.8);
  held.SetHessian(second.H);
  held.SetCostVector(cost);
  ASSERT_TRUE(Succeeded(held.solve()));
  DenseConst fresh(second.H, cost, second.G, second.h, second.A, second.b, 0);
  Tighten(fresh, 1e-10);
  ASSERT_TRUE(Succeeded(fresh.solve()));
  EXPECT_EQ(held.IterationIndex, fresh.IterationIndex);
  const std::pair<const MatrixFC<double>*, const MatrixFC<double>*> vectors[] = {
      {&held.x, &fresh.x}, {&held.y, &fresh.y}, {&held.z, &fresh.z}, {&held.s, &fresh.s}};
  for (const auto& [a, b] : vectors)
    for (int i = 0; i < a->GetRows(); ++i) EXPECT_EQ((*a)[i], (*b)[i]) << i;
}

TEST(NonlinearObjectives, EqualityRowsAloneSolveToTheClosedFormAndFollowTheSetters) {
  // No inequality rows: the KKT matrix is the same in every iteration of a
  // solve. The solution is closed (FixedTailQp without its bounds, so
  // x_i = -c_i / h_i ahead of the fixed tail), and after SetHessian and
  // SetCostVector the held solver must be a fresh one, iterate for
  // iterate: nothing made for the last problem may reach the next.
  struct Case {
    int mode;
    bool singular;
  };
  const Case cases[] = {{0, false}, {0, true}, {2, false}};
  for (const Case& k : cases) {
    const FixedTailQp first(6, k.singular), second(6, !k.singular && k.mode == 0);
    const MatrixFC<double> noRows(0, 6, 0.0), noRhs(0, 1, 0.0);
    DenseConst held(first.H, first.c, noRows, noRhs, first.A, first.b, k.mode);
    Tighten(held, 1e-10);
    ASSERT_TRUE(Succeeded(held.solve())) << k.mode << " singular " << k.singular;
    ASSERT_GT(held.IterationIndex, 1);
    MatrixFC<double> expected(6, 1, 0.0);
    for (int i = 0; i < 4; ++i) expected[i] = -first.c[i] / first.H(i, i);
    expected[4] = 0.2, expected[5] = 0.1;
    osmira::test::ExpectMatrixNear(held.x, expected, 1e-7);

    MatrixFC<double> hessian(second.H), cost(second.c);
    for (int i = 0; i < 6; ++i) hessian(i, i) *= 1.5;
    cost.Scale(0.8);
    held.SetHessian(hessian);
    held.SetCostVector(cost);
    ASSERT_TRUE(Succeeded(held.solve()));
    DenseConst fresh(hessian, cost, noRows, noRhs, second.A, second.b, k.mode);
    Tighten(fresh, 1e-10);
    ASSERT_TRUE(Succeeded(fresh.solve()));
    EXPECT_EQ(held.IterationIndex, fresh.IterationIndex);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(held.x[i], fresh.x[i]) << k.mode << " singular " << k.singular << " " << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(held.y[i], fresh.y[i]) << k.mode << " singular " << k.singular << " " << i;
  }
}

TEST(NonlinearObjectives, DenseInverseFollowsTheHessianSetter) {
  // Mode 2 without equality rows solves through H^-1: after SetHessian it
  // must be the new H's, as in a fresh solver.
  const BoxQp qp;
  BoxQp twice;
  twice.H.Scale(2.0);
  const MatrixFC<double>& doubled = twice.H;
  DenseConst held(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  held.SetHessian(doubled);
  ASSERT_TRUE(Succeeded(held.solve()));
  DenseConst fresh(doubled, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(fresh, 1e-10);
  ASSERT_TRUE(Succeeded(fresh.solve()));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(held.x[i], fresh.x[i]) << i;
  SparseQP reference(twice.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b);
  Tighten(reference, 1e-10);
  ASSERT_TRUE(Succeeded(reference.solve()));
  osmira::test::ExpectMatrixNear(held.x, reference.x, 1e-7);
}

TEST(NonlinearObjectives, SameHessianAgainKeepsItsInverseButNeverAFailedOne) {
  // The setter keeps the inverse when handed the H it holds; a solve after
  // it is still a fresh solver's. An H whose factorisation failed must fail
  // again when handed once more, not solve with the inverse of the H before.
  const BoxQp qp;
  DenseConst held(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  MatrixFC<double> cost(qp.c);
  cost.Scale(0.5);
  held.SetHessian(qp.H);
  held.SetCostVector(cost);
  ASSERT_TRUE(Succeeded(held.solve()));
  DenseConst fresh(qp.H, cost, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(fresh, 1e-10);
  ASSERT_TRUE(Succeeded(fresh.solve()));
  EXPECT_EQ(held.IterationIndex, fresh.IterationIndex);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(held.x[i], fresh.x[i]) << i;

  MatrixFC<double> indefinite(qp.H);
  indefinite.Scale(-1.0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      held.SetHessian(indefinite);
      ADD_FAILURE() << "attempt " << attempt << " took an indefinite H";
    } catch (const t_ErrVal& error) {
      EXPECT_TRUE(error.IsSameAs(SolverErr::KKTUnableToFactorize())) << error.what();
    }
  }
  held.SetHessian(qp.H);
  ASSERT_TRUE(Succeeded(held.solve()));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(held.x[i], fresh.x[i]) << i;
}

TEST(NonlinearObjectives, BlockDiagonalHessianSolvesAsAnyOtherAndFollowsTheSetter) {
  // A string's stiffness couples no two axes: H and H^-1 are block diagonal
  // and their products skip the zero blocks. The solution must be the
  // general solver's, and a held solver handed an H of another pattern must
  // solve as a fresh one, to the bit, in both directions.
  const BoxQp qp;
  MatrixFC<double> blocks(6, 6, 0.0);
  const MatrixFC<double> first = osmira::test::RandomSpdMatrix(3, 51), second = osmira::test::RandomSpdMatrix(3, 52);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      blocks(i, j) = first(i, j);
      blocks(3 + i, 3 + j) = second(i, j);
    }
  MatrixFC<double> lower(blocks);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < j; ++i) lower(i, j) = 0.0;
  SparseQP reference(MatrixCCS<double>(lower), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b);
  Tighten(reference, 1e-10);
  ASSERT_TRUE(Succeeded(reference.solve()));
  for (const int mode : {0, 2}) {
    DenseConst dense(blocks, qp.c, qp.G, qp.h, qp.A, qp.b, mode);
    Tighten(dense, 1e-10);
    ASSERT_TRUE(Succeeded(dense.solve())) << "dense mode " << mode;
    osmira::test::ExpectMatrixNear(dense.x, reference.x, 1e-7);
  }
  SparseConst sparse(MatrixCCS<double>(lower), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, 2);
  Tighten(sparse, 1e-10);
  ASSERT_TRUE(Succeeded(sparse.solve()));
  osmira::test::ExpectMatrixNear(sparse.x, reference.x, 1e-7);

  DenseConst held(blocks, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  const MatrixFC<double>* hessians[] = {&qp.H, &blocks};
  for (const MatrixFC<double>* H : hessians) {
    held.SetHessian(*H);
    ASSERT_TRUE(Succeeded(held.solve()));
    DenseConst fresh(*H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
    Tighten(fresh, 1e-10);
    ASSERT_TRUE(Succeeded(fresh.solve()));
    EXPECT_EQ(held.IterationIndex, fresh.IterationIndex);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(held.x[i], fresh.x[i]) << (H == &blocks ? "blocks " : "full ") << i;
  }
}

/// The dense mode-2 solver's H^-1.
struct InverseDenseConst : DenseConst {
  using DenseConst::DenseConst;
  const MatrixFC<double>& Inverse() const { return Hinv; }
};

TEST(NonlinearObjectives, InverseOfABlockDiagonalHessianIsTheWholeSolvesToTheBit) {
  // H^-1 is solved block by block where H is block diagonal. The products
  // downstream read its zeros, so it must be the inverse that the columns
  // solved with the whole factor give, bit for bit: the zeros outside the
  // blocks (+0 there), and the NaN that 0 times an infinite entry spreads
  // over a column when a block's inverse overflows. Blocks of the wrapping
  // programs' sizes, off the four-row grid of the factor, and ones joined
  // only by a single entry far from the diagonal.
  struct Case {
    const char* name;
    std::vector<int> blocks;
    std::vector<std::pair<int, int>> links;  // (row, column) entries joining blocks
    double subnormalPivot;                   // 0: none; else H(k, k) of a 1x1 block at the end
  };
  const Case cases[] = {
      {"three of 12", {12, 12, 12}, {}, 0.0},
      {"three of 15", {15, 15, 15}, {}, 0.0},
      {"uneven", {3, 11, 1, 6}, {}, 0.0},
      {"ones", {1, 1, 1, 1, 1}, {}, 0.0},
      {"first and last joined", {5, 5, 5}, {{14, 0}}, 0.0},
      {"last column of a block joined", {4, 6, 5}, {{12, 9}}, 0.0},
      {"one block", {9}, {}, 0.0},
      {"overflowing block", {6, 1}, {}, 1e-310},
  };
  for (const Case& k : cases) {
    int n = 0;
    for (const int b : k.blocks) n += b;
    MatrixFC<double> H(n, n, 0.0);
    int at = 0;
    uint32_t seed = 90;
    for (const int b : k.blocks) {
      const MatrixFC<double> block = osmira::test::RandomSpdMatrix(b, ++seed);
      for (int j = 0; j < b; ++j)
        for (int i = 0; i < b; ++i) H(at + i, at + j) = block(i, j);
      at += b;
    }
    // Negative zeros outside the blocks count as zeros.
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; i += 2)
        if (H(i, j) == 0.0) H(i, j) = -0.0;
    for (const auto& [row, column] : k.links) H(row, column) = H(column, row) = 0.25;
    if (k.subnormalPivot != 0.0) H(n - 1, n - 1) = k.subnormalPivot;
    const MatrixFC<double> G = osmira::test::RandomMatrix(3, n, 7), c(n, 1, 0.0), h(3, 1, 1.0), A(0, n, 0.0),
                           b(0, 1, 0.0);
    const InverseDenseConst solver(H, c, G, h, A, b, 2);
    const MatrixFC<double>& inverse = solver.Inverse();
    ASSERT_EQ(inverse.GetRows(), n) << k.name;
    ASSERT_EQ(inverse.GetCols(), n) << k.name;

    MatrixFC<double> factor(n, n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) factor(i, j) = H(i, j);
    ASSERT_TRUE(AMath::Opt::detail::SmallCholesky(factor)) << k.name;
    std::vector<double> column(n);
    for (int j = 0; j < n; ++j) {
      std::fill(column.begin(), column.end(), 0.0);
      column[j] = 1.0;
      AMath::Opt::detail::SmallCholeskySolve(factor, column.data());
      EXPECT_EQ(std::memcmp(column.data(), inverse.GetData() + static_cast<int64_t>(j) * n, n * sizeof(double)), 0)
          << k.name << ", column " << j;
    }
    if (k.subnormalPivot != 0.0) {
      EXPECT_TRUE(std::isnan(inverse(0, n - 1))) << k.name;
      continue;
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int l = 0; l < n; ++l) sum += H(i, l) * inverse(l, j);
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-9) << k.name << " (" << i << ", " << j << ")";
      }
  }
}

/// The dense mode-2 solver with its scaling d set from outside, as an
/// iteration sets it before each factorisation.
struct ScaledDenseConst : DenseConst {
  using DenseConst::DenseConst;
  void SetScaling(const MatrixFC<double>& scaling) { d.AssignValues(scaling); }
};

TEST(NonlinearObjectives, SmallReducedKktSolveSatisfiesItsSystem) {
  // The small mode-2 elimination takes H^-1 by blocks and G H^-1 and Gs^T
  // through transposed copies. Checked against the system itself with
  // plain loops: H dx + G^T dz = -bx and G dx - D^2 dz = -bz, with the
  // solve returning D dz. An entry lost from a copy or a block leaves a
  // residual of the size of the data; the refinement of a whole solve
  // would hide it. Blocks of 3, 6, 7 and 11 rows, 5 and 9 inequality rows.
  for (const std::vector<int>& blocks : std::vector<std::vector<int>>{{6, 7}, {3, 11, 6}, {7, 7, 7}}) {
    for (const int m : {5, 9}) {
      int n = 0;
      for (const int b : blocks) n += b;
      MatrixFC<double> H(n, n, 0.0);
      int at = 0, seed = 60;
      for (const int b : blocks) {
        const MatrixFC<double> block = osmira::test::RandomSpdMatrix(b, ++seed);
        for (int j = 0; j < b; ++j)
          for (int i = 0; i < b; ++i) H(at + i, at + j) = block(i, j);
        at += b;
      }
      const MatrixFC<double> G = osmira::test::RandomMatrix(m, n, 70 + m), c(n, 1, 0.0), h(m, 1, 1.0), A(0, n, 0.0),
                             b(0, 1, 0.0);
      ScaledDenseConst solver(H, c, G, h, A, b, 2);
      MatrixFC<double> scaling(m, 1, 0.0);
      for (int i = 0; i < m; ++i) scaling[i] = 0.3 + 0.4 * i;
      solver.SetScaling(scaling);
      ASSERT_EQ(solver.FactorKKT(), 0);
      const MatrixFC<double> rx = osmira::test::RandomMatrix(n, 1, 81), rz = osmira::test::RandomMatrix(m, 1, 82);
      for (int pass = 0; pass < 2; ++pass) {  // a second solve with the same factors
        MatrixFC<double> bx(rx), by(0, 1, 0.0), bz(rz);
        solver.SolveKKT(bx, by, bz);
        const std::string what =
            std::to_string(n) + " variables, " + std::to_string(m) + " rows, pass " + std::to_string(pass);
        for (int i = 0; i < n; ++i) {
          double r = rx[i];
          for (int j = 0; j < n; ++j) r += H(i, j) * bx[j];
          for (int k = 0; k < m; ++k) r += G(k, i) * (bz[k] / scaling[k]);
          EXPECT_NEAR(r, 0.0, 1e-9) << what << ", variable " << i;
        }
        for (int k = 0; k < m; ++k) {
          double r = rz[k] - scaling[k] * bz[k];
          for (int j = 0; j < n; ++j) r += G(k, j) * bx[j];
          EXPECT_NEAR(r, 0.0, 1e-9) << what << ", row " << k;
        }
      }
    }
  }
}

/// x, y, z, s and the iteration count of two solvers, compared to the bit.
void ExpectSameIterate(const AMath::Opt::CCvxSolverBase& a, const AMath::Opt::CCvxSolverBase& b, const char* what) {
  EXPECT_EQ(a.IterationIndex, b.IterationIndex) << what;
  const std::pair<const MatrixFC<double>*, const MatrixFC<double>*> pairs[] = {
      {&a.x, &b.x}, {&a.y, &b.y}, {&a.z, &b.z}, {&a.s, &b.s}};
  for (const auto& [left, right] : pairs) {
    ASSERT_EQ(left->GetNumberOfElements(), right->GetNumberOfElements()) << what;
    for (int i = 0; i < left->GetNumberOfElements(); ++i) EXPECT_EQ((*left)[i], (*right)[i]) << what << " " << i;
  }
}

TEST(NonlinearObjectives, WholeProblemSetterSolvesAsAFreshSolverToTheBit) {
  // A kept solver takes each new problem through one call with a single
  // reset: it must solve every step as a solver made on that step's data,
  // whether the rows keep their shape, lose some, or (mode 0) gain an
  // equality row.
  const BoxQp qp;
  struct Step {
    int rows;
    double rhs, costScale;
    bool equality;
  };
  const Step steps[] = {{14, 0.5, 1.0, false},
                        {14, 0.4, -0.5, false},
                        {12, 0.3, 0.8, false},
                        {12, 0.3, 0.8, true},
                        {14, 0.6, 1.2, false}};
  for (const int mode : {0, 2}) {
    SparseConst sparse(qp.LowerH(), qp.c, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b, mode);
    DenseConst dense(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, mode);
    for (const Step& step : steps) {
      if (step.equality && mode != 0) continue;
      MatrixFC<double> g(step.rows, 6, 0.0), h(step.rows, 1, step.rhs), cost(qp.c);
      for (int i = 0; i < step.rows; ++i)
        for (int j = 0; j < 6; ++j) g(i, j) = qp.G(i, j);
      cost.Scale(step.costScale);
      MatrixFC<double> a(step.equality ? 1 : 0, 6, 1.0), b(step.equality ? 1 : 0, 1, 0.2);
      const std::string what = "mode " + std::to_string(mode) + ", " + std::to_string(step.rows) + " rows" +
                               (step.equality ? ", an equality row" : "");
      sparse.SetProblem(MatrixCCS<double>(g), h, a, b, cost);
      dense.SetProblem(qp.H, g, h, a, b, cost);
      SparseConst freshSparse(qp.LowerH(), cost, MatrixCCS<double>(g), h, a, b, mode);
      DenseConst freshDense(qp.H, cost, g, h, a, b, mode);
      for (AMath::Opt::CCvxSolverBase* solver :
           std::initializer_list<AMath::Opt::CCvxSolverBase*>{&sparse, &dense, &freshSparse, &freshDense}) {
        Tighten(*solver, 1e-10);
        ASSERT_TRUE(Succeeded(solver->solve())) << what;
      }
      ExpectSameIterate(sparse, freshSparse, ("sparse, " + what).c_str());
      ExpectSameIterate(dense, freshDense, ("dense, " + what).c_str());
      if (step.equality) {
        double sum = 0.0;
        for (int i = 0; i < 6; ++i) sum += sparse.x[i];
        EXPECT_NEAR(sum, 0.2, 1e-9);
      }
    }
  }
  // An H the dense mode 2 cannot invert is refused as SetHessian refuses
  // it, and the rows the call carried are not taken.
  DenseConst held(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  MatrixFC<double> indefinite(qp.H);
  indefinite(0, 0) = -indefinite(0, 0);
  const MatrixFC<double> g12(12, 6, 0.0), h12(12, 1, 0.3);
  try {
    held.SetProblem(indefinite, g12, h12, qp.A, qp.b, qp.c);
    ADD_FAILURE() << "an indefinite H was taken";
  } catch (const t_ErrVal& error) {
    EXPECT_TRUE(error.IsSameAs(SolverErr::KKTUnableToFactorize())) << error.what();
  }
  EXPECT_EQ(held.m, 14);
}

TEST(NonlinearObjectives, QuadraticSaysFiniteOnlyWhereItIs) {
  // The predictor skips its objective where FiniteWithin holds: wherever it
  // says so, f must be finite at the far corners and ends of the reach
  // (sparse and dense alike); where f overflows there it must not say so.
  const BoxQp qp;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double hScale, cScale, reach;
    bool finite;
  };
  const Case cases[] = {{1.0, 1.0, 1e3, true},          {1.0, 1.0, 1e140, true},     {1e300, 1.0, 1e10, false},
                        {1.0, 1e305, 1e6, false},       {1e200, 1e200, 1e60, false}, {1.0, 1.0, inf, false},
                        {1.0, 1.0, std::nan(""), false}};
  for (const Case& c : cases) {
    MatrixFC<double> h(qp.H), cost(qp.c);
    h.Scale(c.hScale);
    cost.Scale(c.cScale);
    MatrixFC<double> lower(h);
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < j; ++i) lower(i, j) = 0.0;
    SparseQP sparse(MatrixCCS<double>(lower), cost, MatrixCCS<double>(qp.G), qp.h, qp.A, qp.b);
    DenseConst dense(h, cost, qp.G, qp.h, qp.A, qp.b, 0);
    const auto check = [&](auto& solver, const char* kind) {
      const bool says = solver.FiniteWithin(c.reach, 1);
      EXPECT_EQ(says, c.finite) << kind << " H x " << c.hScale << ", c x " << c.cScale << ", reach " << c.reach;
      if (!says) return;
      for (int corner = 0; corner < 64 + 12; ++corner) {
        for (int i = 0; i < 6; ++i)
          solver.x[i] = corner < 64 ? ((corner >> i) & 1 ? c.reach : -c.reach) / 6.0
                                    : (i == (corner - 64) / 2 ? ((corner & 1) ? c.reach : -c.reach) : 0.0);
        EXPECT_TRUE(std::isfinite(solver.ObjectiveValue())) << kind << " corner " << corner;
      }
    };
    check(sparse, "sparse");
    check(dense, "dense");
  }
  // The sums follow the data from one solve to the next.
  DenseConst held(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  EXPECT_TRUE(held.FiniteWithin(1e3, 1));
  MatrixFC<double> huge(qp.c);
  huge.Scale(1e305);
  held.SetCostVector(huge);
  EXPECT_FALSE(held.FiniteWithin(1e3, 2));
}

TEST(NonlinearObjectives, GradientFromTheObjectivesProductIsThePlainOneToTheBit) {
  // The residuals' gradient reuses H x from the last objective evaluation
  // when that was at the same x: it must equal 0 + AddGradient bit for bit
  // (H by its column spans, by plain columns, and by BLAS beyond both), and
  // must not be taken once x or H has changed since.
  struct Case {
    const char* what;
    int n, blocks;
  };
  const Case cases[] = {
      {"plain columns", 6, 1}, {"column spans", 12, 3}, {"spans past the small products", 42, 3}, {"BLAS", 40, 1}};
  for (const Case& k : cases) {
    MatrixFC<double> H(k.n, k.n, 0.0);
    const int size = k.n / k.blocks;
    for (int b = 0; b < k.blocks; ++b) {
      const MatrixFC<double> block = osmira::test::RandomSpdMatrix(size, 60 + b);
      for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) H(b * size + i, b * size + j) = block(i, j);
    }
    const MatrixFC<double> c = osmira::test::RandomMatrix(k.n, 1, 70), G(2, k.n, 1.0), h(2, 1, 1.0);
    const MatrixFC<double> A(0, k.n), b(0, 1);
    DenseConst solver(H, c, G, h, A, b, 2);
    const MatrixFC<double> at = osmira::test::RandomMatrix(k.n, 1, 71);
    const auto expectPlain = [&](const char* when) {
      MatrixFC<double> got(k.n, 1, std::nan("")), plain(k.n, 1, 0.0);
      solver.SetGradient(got);
      solver.AddGradient(plain);
      EXPECT_EQ(std::memcmp(got.GetData(), plain.GetData(), sizeof(double) * k.n), 0) << k.what << ", " << when;
    };
    solver.x.AssignValues(at);
    solver.ObjectiveValue();
    expectPlain("at the evaluated x");
    solver.x[k.n / 2] += 0.25;
    expectPlain("x moved since");
    solver.x.AssignValues(at);
    solver.ObjectiveValue();
    MatrixFC<double> doubled(H);
    doubled.Scale(2.0);
    solver.SetProblem(doubled, G, h, A, b, c);
    solver.x.AssignValues(at);
    expectPlain("H changed since");
  }
}

TEST(NonlinearObjectives, NewRowValuesOfTheSameShapeReachEveryProductOfAKeptSolver) {
  // The small reduced elimination keeps G^T and Gs^T for the residuals'
  // products: a kept solver given rows of the same shape but other values
  // must solve as a fresh one, from the residuals of its first iteration on.
  const BoxQp qp;
  MatrixFC<double> scaled(qp.G), turned(qp.G), coupled(qp.G);
  scaled.Scale(2.0);
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < 6; ++j) turned(i, j) = qp.G(i, 5 - j);
  coupled(12, 5) = 0.5, coupled(13, 0) = -0.25, coupled(0, 1) = 0.3;
  struct Case {
    const char* what;
    const MatrixFC<double>* g;
    bool wholeProblem;
  };
  const Case cases[] = {{"scaled rows", &scaled, true},
                        {"columns turned", &turned, true},
                        {"entries added", &coupled, false},
                        {"the first rows again", &qp.G, false},
                        {"columns turned again", &turned, false}};
  DenseConst held(qp.H, qp.c, qp.G, qp.h, qp.A, qp.b, 2);
  Tighten(held, 1e-10);
  ASSERT_TRUE(Succeeded(held.solve()));
  for (const Case& c : cases) {
    if (c.wholeProblem)
      held.SetProblem(*c.g, qp.h, qp.A, qp.b, qp.c);
    else
      held.SetSparseMatrix(*c.g, qp.h);
    DenseConst fresh(qp.H, qp.c, *c.g, qp.h, qp.A, qp.b, 2);
    Tighten(fresh, 1e-10);
    ASSERT_TRUE(Succeeded(held.solve())) << c.what;
    ASSERT_TRUE(Succeeded(fresh.solve())) << c.what;
    ExpectSameIterate(held, fresh, c.what);
  }
}

}  // namespace

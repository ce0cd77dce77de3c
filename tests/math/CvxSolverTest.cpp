// The KKT machinery of the interior-point solvers: the reduced solve of
// both instances and all factorisation back ends against a dense LU solve
// of the full KKT system, the regularised retry of a singular first K, and
// iterative refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "math/opt/NonlinearObjectives.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using SparseQP = AMath::Opt::CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;
using DenseQP = AMath::Opt::CNonlinearSolver_QP<MatrixFC<double>, MatrixFC<double>>;

/// Opens the KKT members to the tests.
template <typename Base>
class KktProbe : public Base {
 public:
  using Base::Base;
  using Base::d;
  using Base::FirstFactorization;
  using Base::Regularized;
};

/// A QP's data, dense; H symmetric.
struct Problem {
  MatrixFC<double> H, G, A;
  int m() const { return G.GetRows(); }
  int n() const { return G.GetCols(); }
  int p() const { return A.GetRows(); }
};

/// The shapes of K the sparse instance factorises differently.
enum class Shape {
  General,   ///< coupled rows and a full H
  Diagonal,  ///< H diagonal and every row of G on one variable: K diagonal
  Bordered,  ///< as Diagonal, but some rows also on the last variable
};

/// sparseA: A with a quarter of its entries non-zero, so that the solver
/// takes its products and Schur complement by entries. n variables in
/// n + 3 rows of G: a general K of more than six is wider than a border.
Problem MakeProblem(Shape shape, int p, uint32_t seed, bool sparseA = false, int n = 6) {
  const int m = n + 3;
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0.5, 2.0);
  Problem problem{MatrixFC<double>(n, n, 0.0), MatrixFC<double>(m, n, 0.0), osmira::test::RandomMatrix(p, n, seed + 1)};
  if (shape == Shape::General) {
    problem.H = osmira::test::RandomSpdMatrix(n, seed + 2);
    for (int i = 0; i < m; ++i) {
      problem.G(i, i % n) = uniform(generator);
      problem.G(i, (i + 2) % n) = -uniform(generator);
    }
  } else {
    for (int j = 0; j < n; ++j) problem.H(j, j) = uniform(generator);
    for (int i = 0; i < m; ++i) problem.G(i, i % n) = (i % 2 ? -1.0 : 1.0) * uniform(generator);
    if (shape == Shape::Bordered)
      for (int i = 1; i < m; i += 2)
        if (i % n != n - 1) problem.G(i, n - 1) = -uniform(generator);
  }
  if (sparseA) {
    const MatrixFC<double> full(problem.A);
    problem.A.Fill(0.0);
    for (int i = 0; i < p; ++i) problem.A(i, i) = full(i, i);
    if (p > 1) problem.A(1, n - 1) = full(1, n - 1);
  }
  return problem;
}

/// (dx, dy, D dz) of  [H A^T G^T; A 0 0; G 0 -D^2] (dx, dy, dz) = -(bx, by, bz)  by dense LU.
MatrixFC<double> DirectSolve(const Problem& pr, const MatrixFC<double>& d, const MatrixFC<double>& rhs) {
  const int n = pr.n(), p = pr.p(), m = pr.m(), size = n + p + m;
  MatrixFC<double> K(size, size, 0.0), x(size, 1, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) K(i, j) = pr.H(i, j);
    for (int i = 0; i < p; ++i) K(n + i, j) = K(j, n + i) = pr.A(i, j);
    for (int i = 0; i < m; ++i) K(n + p + i, j) = K(j, n + p + i) = pr.G(i, j);
  }
  for (int i = 0; i < m; ++i) K(n + p + i, n + p + i) = -d[i] * d[i];
  for (int i = 0; i < size; ++i) x[i] = -rhs[i];
  AMath::LinAlg::MatrixFC<int> pivots(size, 1);
  EXPECT_EQ(K.Getrf(pivots), 0);
  K.Getrs(x, pivots);
  for (int i = 0; i < m; ++i) x[n + p + i] *= d[i];
  return x;
}

MatrixFC<double> Stack(const MatrixFC<double>& a, const MatrixFC<double>& b, const MatrixFC<double>& c) {
  MatrixFC<double> all(a.GetRows() + b.GetRows() + c.GetRows(), 1, 0.0);
  int at = 0;
  for (const MatrixFC<double>* v : {&a, &b, &c})
    for (int i = 0; i < v->GetRows(); ++i) all[at++] = (*v)[i];
  return all;
}

/// Factorises for a random scaling and solves for random right-hand sides;
/// returns (result, expected).
template <typename Solver>
std::pair<MatrixFC<double>, MatrixFC<double>> SolveBothWays(Solver& solver, const Problem& pr, bool refined) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> uniform(0.1, 3.0);
  for (int i = 0; i < pr.m(); ++i) solver.d[i] = uniform(generator);
  EXPECT_EQ(solver.FactorKKT(), 0);
  MatrixFC<double> bx = osmira::test::RandomMatrix(pr.n(), 1, 11), by = osmira::test::RandomMatrix(pr.p(), 1, 12),
                   bz = osmira::test::RandomMatrix(pr.m(), 1, 13);
  const MatrixFC<double> expected = DirectSolve(pr, solver.d, Stack(bx, by, bz));
  if (refined)
    solver.SolveKKTRefined(bx, by, bz);
  else
    solver.SolveKKT(bx, by, bz);
  return {Stack(bx, by, bz), expected};
}

template <typename Solver>
std::unique_ptr<Solver> Make(const Problem& pr) {
  const MatrixFC<double> c(pr.n(), 1, 0.0), h(pr.m(), 1, 1.0), b(pr.p(), 1, 0.0);
  if constexpr (std::is_same_v<Solver, KktProbe<DenseQP>>)
    return std::make_unique<Solver>(pr.H, c, pr.G, h, pr.A, b);
  else
    return std::make_unique<Solver>(osmira::test::LowerTriangle(pr.H), c, MatrixCCS<double>(pr.G), h, pr.A, b);
}

struct KktCase {
  const char* name;
  int backEnd;  ///< 0 CHOLMOD, 1 own LDL, 2 the dense instance
  Shape shape;
  int p;
  bool sparseA = false;
};

const KktCase kKktCases[] = {
    {"CholmodGeneral", 0, Shape::General, 2},         {"LdlGeneral", 1, Shape::General, 2},
    {"DenseGeneral", 2, Shape::General, 2},           {"CholmodDiagonal", 0, Shape::Diagonal, 2},
    {"LdlDiagonal", 1, Shape::Diagonal, 2},           {"DenseDiagonal", 2, Shape::Diagonal, 2},
    {"DiagonalSparseA", 0, Shape::Diagonal, 2, true}, {"LdlDiagonalSparseA", 1, Shape::Diagonal, 2, true},
    {"CholmodBordered", 0, Shape::Bordered, 2},       {"LdlBordered", 1, Shape::Bordered, 2},
    {"BorderedSparseA", 0, Shape::Bordered, 2, true}, {"DenseBordered", 2, Shape::Bordered, 2, true},
    {"CholmodNoEqualities", 0, Shape::General, 0},    {"DiagonalNoEqualities", 0, Shape::Diagonal, 0},
    {"BorderedNoEqualities", 1, Shape::Bordered, 0},  {"DenseNoEqualities", 2, Shape::General, 0},
};

class KktSolve : public testing::TestWithParam<KktCase> {};

TEST_P(KktSolve, ReducedSolveMatchesFullSystem) {
  const KktCase& kase = GetParam();
  const Problem pr = MakeProblem(kase.shape, kase.p, 3, kase.sparseA);
  for (const bool refined : {false, true}) {
    std::pair<MatrixFC<double>, MatrixFC<double>> result;
    if (kase.backEnd == 2) {
      auto solver = Make<KktProbe<DenseQP>>(pr);
      result = SolveBothWays(*solver, pr, refined);
    } else {
      auto solver = Make<KktProbe<SparseQP>>(pr);
      solver->FactorizationOption = kase.backEnd;
      result = SolveBothWays(*solver, pr, refined);
      EXPECT_FALSE(solver->Regularized);
    }
    osmira::test::ExpectMatrixNear(result.first, result.second, 1e-10);
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, KktSolve, testing::ValuesIn(kKktCases),
                         [](const testing::TestParamInfo<KktCase>& info) { return std::string(info.param.name); });

/// Variable 5 occurs neither in H nor in G; the equality rows give it rank.
Problem SingularFirstK(bool sparseA = false) {
  Problem pr = MakeProblem(Shape::Diagonal, 2, 5, sparseA);
  pr.H(5, 5) = 0.0;
  for (int i = 0; i < pr.m(); ++i) pr.G(i, 5) = 0.0;
  return pr;
}

template <typename Solver>
void ExpectRegularizedRetry(Solver& solver, const Problem& pr) {
  EXPECT_TRUE(solver.FirstFactorization);
  const auto [result, expected] = SolveBothWays(solver, pr, false);
  EXPECT_TRUE(solver.Regularized);
  EXPECT_FALSE(solver.FirstFactorization);
  // The A^T A term cancels through A dx = -by: the unregularised system's solution.
  osmira::test::ExpectMatrixNear(result, expected, 1e-9);
}

TEST(CvxSolver, SingularFirstKIsRetriedWithATransposeA) {
  const Problem pr = SingularFirstK();
  for (const int option : {0, 1}) {
    auto solver = Make<KktProbe<SparseQP>>(pr);
    solver->FactorizationOption = option;
    ExpectRegularizedRetry(*solver, pr);
  }
  auto dense = Make<KktProbe<DenseQP>>(pr);
  ExpectRegularizedRetry(*dense, pr);
}

TEST(CvxSolver, LaterFailureIsNotRetried) {
  // Variable 0 has no Hessian term; its rows 0 and 6 of G keep K regular
  // until an infinite scaling removes them.
  Problem pr = MakeProblem(Shape::Diagonal, 2, 9);
  pr.H(0, 0) = 0.0;
  const auto fail = [&pr](auto& solver) {
    for (int i = 0; i < pr.m(); ++i) solver.d[i] = 1.0;
    ASSERT_EQ(solver.FactorKKT(), 0);
    solver.d[0] = solver.d[6] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(solver.FactorKKT(), -1);
    EXPECT_FALSE(solver.Regularized);
    EXPECT_FALSE(solver.FirstFactorization);
  };
  for (const int option : {0, 1}) {
    auto solver = Make<KktProbe<SparseQP>>(pr);
    solver->FactorizationOption = option;
    fail(*solver);
  }
  auto dense = Make<KktProbe<DenseQP>>(pr);
  fail(*dense);
}

TEST(CvxSolver, ResetMayRetryAgainAndKeepsRegularized) {
  const Problem pr = SingularFirstK();
  auto solver = Make<KktProbe<SparseQP>>(pr);
  SolveBothWays(*solver, pr, false);
  ASSERT_TRUE(solver->Regularized);
  solver->Reset(true);
  EXPECT_TRUE(solver->FirstFactorization);
  EXPECT_TRUE(solver->Regularized);
  const auto [result, expected] = SolveBothWays(*solver, pr, true);
  osmira::test::ExpectMatrixNear(result, expected, 1e-9);
}

// A renewal leaves the new equality matrix to the sparse mirror; the
// factorisations that read it whole (a K that is not diagonal, and the
// A^T A of a regularised one, which the renewal keeps) must see the new
// values, not those of the problem before.
TEST(CvxSolver, ARenewedSolverFactorisesWithTheNewEqualityMatrix) {
  const struct {
    const char* name;
    Problem first;
    bool regularised;
  } cases[] = {{"general K", MakeProblem(Shape::General, 2, 3, true, 12), false},
               {"regularised K", SingularFirstK(true), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto solver = Make<KktProbe<SparseQP>>(c.first);
    const auto before = SolveBothWays(*solver, c.first, false);
    osmira::test::ExpectMatrixNear(before.first, before.second, 1e-9);
    ASSERT_EQ(solver->Regularized, c.regularised);
    Problem second = c.first;
    for (int j = 0; j < second.n(); ++j)
      for (int i = 0; i < second.p(); ++i) second.A(i, j) *= 1.5 + i + 2 * j;
    const MatrixFC<double> h(second.m(), 1, 1.0), b(second.p(), 1, 0.0);
    ASSERT_TRUE(solver->Renew(MatrixCCS<double>(second.G), h, second.A, b));
    const auto after = SolveBothWays(*solver, second, false);
    EXPECT_EQ(solver->Regularized, c.regularised);
    osmira::test::ExpectMatrixNear(after.first, after.second, 1e-9);
  }
}

}  // namespace

// Every back end on positive definite, symmetric indefinite and unsymmetric
// systems, checked by residual and against UMFPACK and dense LAPACK.
#include <SuiteSparse_config.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "math/SparseFactor.h"
#include "tests/math/MathTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using osmira::test::ExpectMatrixNear;

/// A random sparse symmetric matrix (both triangles) plus shift * I.
MatrixFC<double> RandomSymmetric(int n, double density, double shift, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0), coin(0.0, 1.0);
  MatrixFC<double> m(n, n, 0.0);
  for (int j = 0; j < n; ++j) {
    // The diagonal lies within 1 of the shift. A shift of 8 outweighs the few off-diagonal entries
    // of a sparse row; a shift of 0 gives diagonal entries of both signs and so an indefinite
    // matrix.
    m(j, j) = shift + uniform(generator);
    for (int r = j + 1; r < n; ++r)
      if (coin(generator) < density) m(r, j) = m(j, r) = uniform(generator);
  }
  return m;
}

// Zeroes the strict upper triangle, for the solvers that are handed symmetric matrices as their
// lower half.
MatrixFC<double> LowerOf(const MatrixFC<double>& m) {
  MatrixFC<double> t(m);
  for (int j = 0; j < m.GetCols(); ++j)
    for (int r = 0; r < j; ++r) t(r, j) = 0.0;
  return t;
}

/// max |A x - b| / max(|A| |x| + |b|) for each column.
double RelativeResidual(const MatrixFC<double>& A, const MatrixFC<double>& x, const MatrixFC<double>& b) {
  // Gemm computes 1.0 * A * x - 1.0 * r into r, so r has to start as a copy of b to end as A x -
  // b.
  MatrixFC<double> r(b);
  A.Gemm(x, r, 'N', 'N', 1.0, -1.0);
  double scale = 0.0, worst = 0.0;
  for (int i = 0; i < A.GetNumberOfElements(); ++i) scale = std::max(scale, std::fabs(A[i]));
  double xMax = 0.0, bMax = 0.0;
  for (int i = 0; i < x.GetNumberOfElements(); ++i) xMax = std::max(xMax, std::fabs(x[i]));
  for (int i = 0; i < b.GetNumberOfElements(); ++i) bMax = std::max(bMax, std::fabs(b[i]));
  for (int i = 0; i < r.GetNumberOfElements(); ++i) worst = std::max(worst, std::fabs(r[i]));
  // One number covers all columns together, built from the largest entries. At order 40 with
  // entries up to 9 in A, 2 in x and 1 in b the divisor is 9 * 2 * 40 + 1 = 721.
  return worst / (scale * xMax * A.GetCols() + bMax);
}

struct System {
  const char* name;
  MatrixFC<double> dense;  ///< both triangles
  // Decides whether PARDISO runs in symmetric mode on the lower triangle or in unsymmetric mode on
  // the full matrix.
  bool symmetric;
  // Set only for matrices that a Cholesky factorisation can handle; the CHOLMOD test skips the
  // rest.
  bool definite;
};

std::vector<System> Systems() {
  std::vector<System> s;
  s.push_back({"random SPD", RandomSymmetric(40, 0.1, 8.0, 70), true, true});
  s.push_back({"random symmetric indefinite", RandomSymmetric(40, 0.1, 0.0, 71), true, false});
  s.push_back({"random unsymmetric", osmira::test::RandomMatrix(25, 25, 72), false, false});
  s.push_back({"HB/lund_a", osmira::test::ReadMatrixMarket("lund_a.mtx", true).ToDense(), true, true});
  s.push_back({"HB/pores_1", osmira::test::ReadMatrixMarket("pores_1.mtx", false).ToDense(), false, false});
  return s;
}

TEST(SparseFactor, UmfpackSolvesEverySystem) {
  for (const System& sys : Systems()) {
    const int n = sys.dense.GetRows();
    const MatrixCCS<double> A(sys.dense);
    const MatrixFC<double> b = osmira::test::RandomMatrix(n, 3, 73);
    MatrixFC<double> x(n, 3), y(n, 3);
    AMath::UMFPACK::FactorObject umfpack(A);
    ASSERT_TRUE(umfpack.Factorize(A).IsEmpty()) << sys.name;
    ASSERT_TRUE(umfpack.Solve(A, x, b).IsEmpty()) << sys.name;
    // The residual is measured against the dense original, so an error in the conversion to
    // compressed columns would show as well.
    EXPECT_LT(RelativeResidual(sys.dense, x, b), 1e-10) << sys.name;
    // The one-shot solve covers every column of the right-hand side.
    ASSERT_TRUE(AMath::SolveSparseUmfpack(A, y, b).IsEmpty()) << sys.name;
    ExpectMatrixNear(y, x, 1e-12);
  }
}

TEST(SparseFactor, PardisoAndDssAgreeWithUmfpack) {
  for (const System& sys : Systems()) {
    const int n = sys.dense.GetRows();
    const MatrixCCS<double> full(sys.dense), lower(LowerOf(sys.dense));
    const MatrixFC<double> b = osmira::test::RandomMatrix(n, 2, 74);
    MatrixFC<double> reference(n, 2), pardiso(n, 2), dss(n, 2), oneShot(n, 2);
    ASSERT_TRUE(AMath::SolveSparseUmfpack(full, reference, b).IsEmpty()) << sys.name;

    // Symmetric systems are given as their lower triangle here, while Solve receives the full
    // matrix in both modes.
    AMath::APARDISO::FactorObject p(sys.symmetric ? lower : full, sys.symmetric, 0.0, true, 2);
    ASSERT_TRUE(p.Factorize().IsEmpty()) << sys.name;
    ASSERT_TRUE(p.Solve(full, pardiso, b).IsEmpty()) << sys.name;
    EXPECT_LT(RelativeResidual(sys.dense, pardiso, b), 1e-10) << sys.name;
    // Looser than the residual bound: a small residual still allows a solution error larger by the
    // condition number of the matrix.
    ExpectMatrixNear(pardiso, reference, 1e-8);
    ASSERT_TRUE(
        AMath::SolveSparsePardiso(sys.symmetric ? lower : full, oneShot, b, sys.symmetric, 0.0, true, 0).IsEmpty());
    ExpectMatrixNear(oneShot, reference, 1e-8);

    // This interface has no symmetry flag, so it gets both triangles for every system.
    AMath::ADSS::FactorObject d(full);
    ASSERT_TRUE(d.Factorize(full).IsEmpty()) << sys.name;
    ASSERT_TRUE(d.Solve(full, dss, b).IsEmpty()) << sys.name;
    EXPECT_LT(RelativeResidual(sys.dense, dss, b), 1e-10) << sys.name;
    ExpectMatrixNear(dss, reference, 1e-8);
  }
}

TEST(SparseFactor, CholmodSolvesDefiniteSystems) {
  for (const System& sys : Systems()) {
    if (!sys.definite) continue;
    const int n = sys.dense.GetRows();
    const MatrixCCS<double> lower(LowerOf(sys.dense)), full(sys.dense);
    MatrixFC<double> b = osmira::test::RandomMatrix(n, 2, 75), reference(n, 2);
    // The CHOLMOD solve overwrites b with the solution. The residual needs the original right-hand
    // side, so a copy is taken first.
    const MatrixFC<double> rhs(b);
    ASSERT_TRUE(AMath::SolveSparseUmfpack(full, reference, rhs).IsEmpty());
    AMath::CHOLMOD::FactorObject cholmod(lower);
    // There is no status to test: a failed CHOLMOD factorisation throws a t_ErrVal instead.
    cholmod.Factorize(lower);
    cholmod.Solve(b);
    EXPECT_LT(RelativeResidual(sys.dense, b, rhs), 1e-10) << sys.name;
    ExpectMatrixNear(b, reference, 1e-9);
  }
}

// The solves keep their buffers between calls: single columns, blocks, the
// half solve's systems and a refactorisation in turn must each give what a
// fresh object gives.
TEST(SparseFactor, CholmodRepeatedSolvesOfMixedShapesMatchFreshObjects) {
  const MatrixFC<double> dense = RandomSymmetric(30, 0.15, 8.0, 90);
  MatrixFC<double> shifted(dense);
  // Adding 1 to the diagonal keeps the pattern and leaves the matrix positive definite, so the
  // second round can refactorise the same object.
  for (int j = 0; j < 30; ++j) shifted(j, j) += 1.0;
  const MatrixCCS<double> lower(LowerOf(dense)), lowerShifted(LowerOf(shifted));
  AMath::CHOLMOD::FactorObject reused(lower);
  reused.Factorize(lower);
  // Takes b by value because the solve works in place; the caller's right-hand side stays as it
  // was for comparison.
  const auto fresh = [](const MatrixCCS<double>& m, MatrixFC<double> b, int system) {
    AMath::CHOLMOD::FactorObject once(m);
    once.Factorize(m);
    once.Solve(b, system);
    return b;
  };
  for (int round = 0; round < 2; ++round) {
    const MatrixCCS<double>& m = round == 0 ? lower : lowerShifted;
    if (round == 1) reused.Factorize(lowerShifted);
    // The column counts go up and down so that a buffer kept from a larger block is met by a
    // smaller solve, and the other way round.
    for (const int columns : {1, 5, 1, 3}) {
      // Different kinds of solve follow each other on the same object, so leftovers from one would
      // disturb the next.
      for (const int system : {0, 7, 4}) {
        const MatrixFC<double> b = osmira::test::RandomMatrix(30, columns, 91 + columns + system);
        MatrixFC<double> x(b);
        reused.Solve(x, system);
        // The zero tolerance asks for identical results, not merely close ones.
        ExpectMatrixNear(x, fresh(m, b, system), 0.0);
      }
    }
  }
}

TEST(SparseFactor, CholmodRefusesAnIndefiniteMatrix) {
  // With a shift of 0 the diagonal holds values between -1 and 1, and a single negative one
  // already rules out a Cholesky factorisation.
  const MatrixFC<double> dense = RandomSymmetric(20, 0.2, 0.0, 76);
  const MatrixCCS<double> lower(LowerOf(dense));
  AMath::CHOLMOD::FactorObject cholmod(lower);
  try {
    cholmod.Factorize(lower);
    FAIL() << "no exception";
  } catch (const t_ErrVal& e) {
    EXPECT_STREQ(e.what(), "singular matrix");
  }
  // The object remembers the failure: solving afterwards throws the same error and does not use
  // half-finished factors.
  MatrixFC<double> b(20, 1, 1.0);
  try {
    cholmod.Solve(b);
    FAIL() << "no exception";
  } catch (const t_ErrVal& e) {
    EXPECT_STREQ(e.what(), "singular matrix");
  }
}

TEST(SparseFactor, UmfpackStructurallySingularMatrix) {
  MatrixFC<double> dense(3, 3, 0.0);
  dense(0, 0) = 1.0, dense(1, 0) = 2.0, dense(2, 2) = 3.0;  // column 1 is empty
  const MatrixCCS<double> A(dense);
  AMath::UMFPACK::FactorObject umfpack(A);
  EXPECT_STREQ(umfpack.Factorize(A).what(), "singular matrix");
  // The object's own status stays empty although Factorize has just returned an error, so callers
  // have to look at the returned value.
  EXPECT_TRUE(umfpack.GetStatus().IsEmpty());
  MatrixFC<double> x(3, 1), b(3, 1, 1.0);
  EXPECT_STREQ(umfpack.Solve(A, x, b).what(), "unspecified UMFPACK error");
  // The one-shot call factorises first and hands back that error, where the separate solve above
  // gives only the unspecific one.
  EXPECT_STREQ(AMath::SolveSparseUmfpack(A, x, b).what(), "singular matrix");
}

TEST(SparseFactor, PardisoSuppliesMissingDiagonalEntries) {
  // Lower triangle of order 3: column 1 has no diagonal, column 2 is empty.
  MatrixFC<double> lower(3, 3, 0.0);
  lower(0, 0) = 4.0, lower(1, 0) = 1.0, lower(2, 1) = 0.5;
  AMath::APARDISO::FactorObject p(MatrixCCS<double>(lower), true, 1e-8, true, 0);
  // The entries (1, 1) and (2, 2) are absent and get supplied, which PARDISO's symmetric format
  // needs.
  EXPECT_EQ(p.GetSuppliedDiagonalCount(), 2);
  // Column 0 holds rows 0 and 1, column 1 the supplied diagonal and row 2, column 2 only its
  // supplied diagonal: lengths 2, 2 and 1. The lower triangle by columns is the upper triangle by
  // rows, so the arrays can serve as PARDISO's row form.
  EXPECT_EQ(p.GetRowStarts(), (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(p.GetColumnIndices(), (std::vector<int>{0, 1, 1, 2, 2}));
  EXPECT_EQ(p.GetParameters()[20], 1);
  EXPECT_EQ(p.GetParameters()[9], 8);
}

// Declared ahead because the next test needs it before its definition further down.
MatrixFC<double> KKTValues(int n, int m, double diagonal, uint32_t seed);

// Refactorising on the kept analysis takes each new value from its place in
// A, and a supplied diagonal entry again from the given value: the factors
// are a fresh object's, so the solutions are too, to the bit.
TEST(SparseFactor, PardisoRefactorisesNewValuesOnTheKeptAnalysis) {
  const MatrixFC<double> first = RandomSymmetric(30, 0.15, 4.0, 11);
  MatrixFC<double> second = first;  // same pattern, other values
  // Only non-zero entries change, so the pattern survives. A diagonal entry of 4 becomes 0.7 * 4 -
  // 6.5 = -3.7, which turns the signs of the pivots around, and the term 0.1 * (i - j) differs
  // between the triangles, so the matrix is no longer symmetric.
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 30; ++i)
      if (second(i, j) != 0.0) second(i, j) = 0.7 * second(i, j) + (i == j ? -6.5 : 0.1 * (i - j));
  struct Case {
    const char* name;
    bool symmetric;
    std::vector<MatrixFC<double>> values;  // one pattern
    double diagonal;
  };
  // The lists that end with their first matrix again check that nothing of the second one is left
  // behind in the kept object.
  const Case cases[] = {
      {"symmetric", true, {first, second, first}, 0.0},
      {"unsymmetric", false, {first, second, first}, 0.0},
      // The zero block has no diagonal: 6 entries supplied.
      {"symmetric KKT, supplied diagonal",
       true,
       {KKTValues(24, 6, 1.0, 1), KKTValues(24, 6, 1e-3, 2), KKTValues(24, 6, 10.0, 3)},
       0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.values[0].GetRows();
    MatrixFC<double> b(n, 2, 0.0), kept(n, 2), fresh(n, 2);
    for (int i = 0; i < n; ++i) b(i, 0) = 1.0 + i, b(i, 1) = std::sin(i);
    AMath::APARDISO::FactorObject p(MatrixCCS<double>(c.values[0]), c.symmetric, c.diagonal, true, 2);
    // Without an argument the values given to the constructor are factorised; the loop below
    // passes new ones.
    ASSERT_TRUE(p.Factorize().IsEmpty());
    for (size_t v = 1; v < c.values.size(); ++v) {
      SCOPED_TRACE(v);
      const MatrixCCS<double> A(c.values[v]);
      ASSERT_TRUE(p.Factorize(A).IsEmpty());
      ASSERT_TRUE(p.Solve(A, kept, b).IsEmpty());
      AMath::APARDISO::FactorObject q(A, c.symmetric, c.diagonal, true, 2);
      ASSERT_TRUE(q.Factorize().IsEmpty());
      ASSERT_TRUE(q.Solve(A, fresh, b).IsEmpty());
      // The count must describe the matrix and not add up over refactorisations: the KKT case
      // stays at 6.
      EXPECT_EQ(p.GetSuppliedDiagonalCount(), q.GetSuppliedDiagonalCount());
      // Solutions are compared entry by entry without tolerance, over both columns.
      for (int k = 0; k < 2 * n; ++k) EXPECT_EQ(kept.GetData()[k], fresh.GetData()[k]) << k;
    }
  }
}

// Sends the log into a temporary directory of its own, so a test can read back exactly what the
// solver wrote.
class PardisoSummary : public testing::Test {
 protected:
  // Has to be set before the log is configured in the test body, so that the log files end up
  // under the temporary directory.
  void SetUp() override { setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1); }
  // Joins the contents of the regular files found at any depth, so the tests need not know how the
  // log names its files.
  std::string LogText() const {
    std::string all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
      if (e.is_regular_file()) all += osmira::test::ReadFile(e.path().string());
    return all;
  }
  osmira::test::TempDir dir_;
};

TEST_F(PardisoSummary, PhasesAreSummarisedOnTrace) {
  // The log is one object for the whole process. Configuring it in a child process keeps the
  // setting away from the other tests.
  EXPECT_TRUE(osmira::test::RunInChild([this] {
    LogSystem::Instance().Configure("MATH=TRACE");
    MatrixFC<double> lower(3, 3, 0.0);
    lower(0, 0) = 4.0, lower(1, 0) = 1.0, lower(2, 1) = 0.5;
    // Nothing is factorised here: the constructor alone runs the analysis, phase 11, and writes
    // its summary. The matrix lacks two diagonal entries, hence the two added ones in the expected
    // text.
    AMath::APARDISO::FactorObject p(MatrixCCS<double>(lower), true, 1e-08, true, 0);
    const std::string text = LogText();
    // Lines whose figures depend on the solver are matched only up to the colon.
    for (const char* line :
         {"PARDISO: Solver phase: 11", "PARDISO: Matrix type: -2, Symmetric", "PARDISO: Matrix dimension: 3",
          "PARDISO: Matrix modifications: Number of Eps (1e-08) added to the diagonal: 2",
          "PARDISO: Pivoting scheme (BunchKaufman2x2 or 1x1): 1", "PARDISO OUTPUT: Number of iterative refinements: ",
          "PARDISO OUTPUT: Number of perturbed pivots: ", "PARDISO OUTPUT: Number of nonzeros in the factor LU: ",
          "PARDISO OUTPUT: Mflops for LU factorization: ", "PARDISO OUTPUT: Number of CG Iterations: 0",
          "PARDISO OUTPUT: Number of positive eigenvalues: ", "PARDISO OUTPUT: Number of negative eigenvalues: ",
          "PARDISO OUTPUT: Number of zero/negative pivots: ",
          "PARDISO OUTPUT: Schur complement matrix computation control: 0",
          "PARDISO OUTPUT: Size of the minimum OOC memory: 0"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("PARDISO ERROR"), std::string::npos);
    EXPECT_NE(text.find("MATH TRACE"), std::string::npos);
  }));
}

TEST_F(PardisoSummary, FailedPhaseIsSummarisedOnDebugWithError) {
  EXPECT_TRUE(osmira::test::RunInChild([this] {
    LogSystem::Instance().Configure("MATH=DEBUG");
    // Elimination leaves 1 - 1 * 1 = 0 as the second pivot, so the numerical phase fails while the
    // analysis, done in the constructor, does not.
    MatrixFC<double> singular(2, 2, 1.0);  // rank 1, unsymmetric mode
    const MatrixCCS<double> A(singular);
    AMath::APARDISO::FactorObject p(A, false, 0.0, false, 0);
    EXPECT_STREQ(p.Factorize().what(), "error in numerical factorization");
    MatrixFC<double> x(2, 1), b(2, 1, 1.0);
    // After a failed factorisation the solve returns the same error.
    EXPECT_STREQ(p.Solve(A, x, b).what(), "error in numerical factorization");
    const std::string text = LogText();
    EXPECT_NE(text.find("MATH DEBUG  PARDISO: Solver phase: 22"), std::string::npos) << text;
    EXPECT_NE(text.find("PARDISO: Matrix type: 11, Non-symmetric"), std::string::npos);
    EXPECT_NE(text.find("PARDISO ERROR: 1"), std::string::npos);
  }));
}

TEST(SparseFactor, DssReportsAFailedFactorisation) {
  MatrixFC<double> singular(2, 2, 1.0);
  const MatrixCCS<double> A(singular);
  AMath::ADSS::FactorObject d(A);
  EXPECT_STREQ(d.Factorize(A).what(), "error in numerical factorization");
  // Here the object keeps the error as its status, unlike the UMFPACK object above.
  EXPECT_STREQ(d.GetStatus().what(), "error in numerical factorization");
  // A matrix that is not square is refused at an earlier step than a singular one, and the message
  // tells the two apart.
  const MatrixCCS<double> wide(MatrixFC<double>(2, 3, 1.0));
  AMath::ADSS::FactorObject w(wide);
  EXPECT_STREQ(w.Factorize(wide).what(), "error on creating factorization");
}

/// A KKT matrix [[H, J^T], [J, 0]] of n coordinates and m constraints on one
/// pattern; `diagonal` scales H's diagonal, so small values push the pivots
/// off the diagonal and make the factors fill in more.
MatrixFC<double> KKTValues(int n, int m, double diagonal, uint32_t seed) {
  // The pattern has a generator with a fixed seed, and only the values depend on the argument.
  // Matrices of equal n and m therefore share one pattern for any seed and scale, which
  // refactorising on a kept analysis requires. Drawing values from patternGenerator would break
  // this.
  std::mt19937 patternGenerator(90), generator(seed);
  std::uniform_real_distribution<double> coin(0.0, 1.0), uniform(0.5, 1.5);
  MatrixFC<double> K(n + m, n + m, 0.0);
  for (int j = 0; j < n; ++j) {
    K(j, j) = diagonal * (2.0 + uniform(generator));
    for (int r = j + 1; r < n; ++r)
      if (coin(patternGenerator) < 0.12) K(r, j) = K(j, r) = uniform(generator) - 1.0;
  }
  // The test j % m == i gives each coordinate one certain constraint: with m = 6, constraint 2
  // gets coordinates 2, 8, 14 and so on, so no row of J is empty while n >= m. It skips the coin
  // by index alone, which keeps the draws in step between calls.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      if (j % m == i || coin(patternGenerator) < 0.1) K(n + i, j) = K(j, n + i) = uniform(generator);
  return K;
}

TEST(SparseFactor, UmfpackRefactorisationsOnTheKeptAnalysisMatchFreshObjects) {
  // The kept object reuses its blocks and starts with the room the last
  // factorisation needed. Between its calls another kept object, a CHOLMOD
  // factor and a one-off solve allocate through the same library; each
  // result must equal, to the bit, that of an object made for these values.
  constexpr int n = 36, m = 12;
  const MatrixCCS<double> first(KKTValues(n, m, 1.0, 1));
  // The analysis comes from the first matrix only; later calls to Factorize bring new values for
  // it.
  AMath::UMFPACK::FactorObject kept(first);
  const MatrixCCS<double> otherMatrix(osmira::test::ReadMatrixMarket("pores_1.mtx", false).ToDense());
  AMath::UMFPACK::FactorObject other(otherMatrix);
  const MatrixFC<double> spd = RandomSymmetric(30, 0.1, 8.0, 91);
  const MatrixCCS<double> spdLower(LowerOf(spd));
  const MatrixFC<double> b = osmira::test::RandomMatrix(n + m, 3, 92);
  const MatrixFC<double> bOther = osmira::test::RandomMatrix(otherMatrix.GetRows(), 1, 93);
  // Diagonal scales: dominant, then ever smaller (more fill), then back.
  const double scales[] = {1.0, 1e-3, 1.0, 1e-8, 0.5, 1e-8, 2.0};
  for (int k = 0; k < 7; ++k) {
    const MatrixFC<double> dense = KKTValues(n, m, scales[k], 100 + k);
    const MatrixCCS<double> A(dense);
    // A quick check that the pattern is still that of the analysis, since its reuse depends on it.
    ASSERT_EQ(A.GetNumberOfElements(), first.GetNumberOfElements()) << k;
    ASSERT_TRUE(kept.Factorize(A).IsEmpty()) << k;
    MatrixFC<double> x(n + m, 3), y(n + m, 3), xOther(otherMatrix.GetRows(), 1), z(30, 1, 1.0);
    // The other objects work between the factorisation and the solve of the kept one, so its
    // factors have to survive their allocations.
    ASSERT_TRUE(other.Factorize(otherMatrix).IsEmpty());
    ASSERT_TRUE(other.Solve(otherMatrix, xOther, bOther).IsEmpty());
    AMath::CHOLMOD::FactorObject cholmod(spdLower);
    cholmod.Factorize(spdLower);
    cholmod.Solve(z);
    ASSERT_TRUE(kept.Solve(A, x, b).IsEmpty()) << k;
    EXPECT_LT(RelativeResidual(dense, x, b), 1e-14) << k;
    EXPECT_LT(RelativeResidual(spd, z, MatrixFC<double>(30, 1, 1.0)), 1e-14) << k;
    // This object analyses A itself. Equal bits show that the analysis depends on the pattern here
    // and not on the values it was made with.
    AMath::UMFPACK::FactorObject fresh(A);
    ASSERT_TRUE(fresh.Factorize(A).IsEmpty());
    ASSERT_TRUE(fresh.Solve(A, y, b).IsEmpty());
    for (int i = 0; i < x.GetNumberOfElements(); ++i) ASSERT_EQ(x[i], y[i]) << "values " << k << ", entry " << i;
    MatrixFC<double> oneOff(n + m, 3);
    ASSERT_TRUE(AMath::SolveSparseUmfpack(A, oneOff, b).IsEmpty());
    for (int i = 0; i < x.GetNumberOfElements(); ++i) ASSERT_EQ(x[i], oneOff[i]) << "values " << k << ", entry " << i;
  }
}

/// Counts, while it lives, SuiteSparse's reallocations that ask for more
/// than the block held (UMFPACK growing its factors' space, a copy each
/// time); every call goes on to the functions installed before it.
class GrowthCounter {
 public:
  GrowthCounter()
      : malloc_(SuiteSparse_config.malloc_func),
        calloc_(SuiteSparse_config.calloc_func),
        realloc_(SuiteSparse_config.realloc_func),
        free_(SuiteSparse_config.free_func) {
    // The hooks are plain function pointers, so the lambdas cannot capture anything and reach the
    // counter through this static pointer. Only one counter may live at a time.
    active_ = this;
    SuiteSparse_config.malloc_func = [](size_t size) { return active_->Record(active_->malloc_(size), size); };
    SuiteSparse_config.calloc_func = [](size_t count, size_t size) {
      return active_->Record(active_->calloc_(count, size), count * size);
    };
    SuiteSparse_config.realloc_func = [](void* data, size_t size) {
      // The old size has to be looked up before the entry is erased. Going from 100 to 150 bytes
      // counts as growth, from 150 to 80 does not. A block allocated before the counter existed
      // has no known size and is counted too; a null pointer is a new allocation and is not.
      const auto known = active_->sizes_.find(data);
      if (data && (known == active_->sizes_.end() || size > known->second)) ++active_->growths;
      // The block may move, so its old address is dropped and Record enters the new one.
      if (data) active_->sizes_.erase(data);
      return active_->Record(active_->realloc_(data, size), size);
    };
    SuiteSparse_config.free_func = [](void* data) {
      active_->sizes_.erase(data);
      active_->free_(data);
    };
  }
  // Puts the former functions back before the pointer is cleared, since a hook called without a
  // counter would dereference null.
  ~GrowthCounter() {
    SuiteSparse_config.malloc_func = malloc_;
    SuiteSparse_config.calloc_func = calloc_;
    SuiteSparse_config.realloc_func = realloc_;
    SuiteSparse_config.free_func = free_;
    active_ = nullptr;
  }
  // A copy would restore the hooks a second time when it dies, while the static pointer still
  // refers to the first object.
  GrowthCounter(const GrowthCounter&) = delete;
  GrowthCounter& operator=(const GrowthCounter&) = delete;

  int growths = 0;

 private:
  // Notes the size of a block and passes it through. A failed allocation returns null and is not
  // entered.
  void* Record(void* data, size_t size) {
    if (data) sizes_[data] = size;
    return data;
  }

  static inline GrowthCounter* active_ = nullptr;
  void* (*malloc_)(size_t);
  void* (*calloc_)(size_t, size_t);
  void* (*realloc_)(void*, size_t);
  void (*free_)(void*);
  // Sizes of the blocks handed out while the counter lives, by address.
  std::map<void*, size_t> sizes_;
};

TEST(SparseFactor, UmfpackRefactorisationsSettleWithoutGrowingTheirSpace) {
  // A kept object refactorising values it has met must, after a few calls,
  // find room enough from the start: a start taken from UMFPACK's reported
  // peak alone fell short at every call on these KKT matrices (the second
  // size is that of the identification's step). The solutions stay those of
  // an object on the same analysis that starts with UMFPACK's own guess.
  struct Case {
    int n, m;
  };
  for (const Case c : {Case{30, 10}, Case{119, 69}}) {
    const MatrixCCS<double> first(KKTValues(c.n, c.m, 1.0, 1));
    AMath::UMFPACK::FactorObject kept(first);
    const MatrixFC<double> b = osmira::test::RandomMatrix(c.n + c.m, 2, 94);
    for (const double scale : {1.0, 1e-3, 1e-8}) {
      const MatrixCCS<double> A(KKTValues(c.n, c.m, scale, 7));
      // The calls that may still grow the space run before counting starts, since the object
      // learns from them how much it needs.
      for (int settle = 0; settle < 3; ++settle) ASSERT_TRUE(kept.Factorize(A).IsEmpty());
      int growths = 0;
      for (int again = 0; again < 2; ++again) {
        // Lives for one factorisation only, so the hooks are gone again before the next counter
        // and before the comparison below.
        GrowthCounter counter;
        ASSERT_TRUE(kept.Factorize(A).IsEmpty());
        growths += counter.growths;
      }
      EXPECT_EQ(growths, 0) << c.n << " x " << c.m << ", scale " << scale;
      // Built from the first matrix, like the kept object, so both share the analysis and differ
      // only in the space they start with.
      AMath::UMFPACK::FactorObject fresh(first);
      ASSERT_TRUE(fresh.Factorize(A).IsEmpty());
      MatrixFC<double> x(c.n + c.m, 2), y(c.n + c.m, 2);
      ASSERT_TRUE(kept.Solve(A, x, b).IsEmpty());
      ASSERT_TRUE(fresh.Solve(A, y, b).IsEmpty());
      for (int i = 0; i < x.GetNumberOfElements(); ++i)
        ASSERT_EQ(x[i], y[i]) << c.n << " x " << c.m << ", scale " << scale << ", entry " << i;
    }
  }
}

/// The PARDISO lines of a log text, without their time stamps.
std::vector<std::string> PardisoLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    // The last line may have no line break; find then returns npos, and the minimum turns that
    // into the end of the text.
    end = std::min(text.find('\n', start), text.size());
    const size_t at = text.find("PARDISO", start);
    // The comparison with end rejects two cases at once: no further match, where at is npos, and a
    // match that belongs to a later line. Cutting from at drops the time stamp, which would differ
    // between two runs.
    if (at < end) lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// One pass of the solver for factorisation and solve must leave what the two
// calls leave: status, solutions to the bit, parameters, and the two phase
// summaries, also when the factorisation fails and after it.
TEST_F(PardisoSummary, FactorisingAndSolvingInOnePassIsTheTwoCalls) {
  EXPECT_TRUE(osmira::test::RunInChild([this] {
    LogSystem::Instance().Configure("MATH=TRACE");
    // Both matrices are full, so they share a pattern and one object can take them in turn. With
    // 4, 5 and 6 on the diagonal the second is diagonally dominant and therefore regular.
    MatrixFC<double> ones(3, 3, 1.0), shifted(3, 3, 1.0);  // rank 1; then regular
    for (int i = 0; i < 3; ++i) shifted(i, i) = 4.0 + i;
    struct Case {
      const char* name;
      bool symmetric;
      std::vector<MatrixFC<double>> values;  // one pattern, both triangles
      int columns;
    };
    // The singular matrix stands between two regular ones, so the case covers the failure itself
    // and the behaviour of an object that has failed before. The last case has zero columns, where
    // solving has nothing to do but must still leave the same traces.
    const Case cases[] = {
        {"symmetric KKT, supplied diagonal",
         true,
         {KKTValues(24, 6, 1.0, 1), KKTValues(24, 6, 1e-3, 2), KKTValues(24, 6, 10.0, 3)},
         3},
        {"unsymmetric",
         false,
         {osmira::test::RandomMatrix(25, 25, 4), osmira::test::RandomMatrix(25, 25, 5),
          osmira::test::RandomMatrix(25, 25, 6)},
         2},
        {"a singular matrix, then a regular one", false, {shifted, ones, shifted}, 2},
        {"no right-hand side", true, {KKTValues(24, 6, 1.0, 7), KKTValues(24, 6, 2.0, 8)}, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Symmetric cases are passed as their lower triangle, for the constructor as well as for
      // later values.
      auto matrix = [&](const MatrixFC<double>& m) { return MatrixCCS<double>(c.symmetric ? LowerOf(m) : m); };
      const int n = c.values[0].GetRows();
      MatrixFC<double> b(n, c.columns, 0.0);
      for (int k = 0; k < b.GetNumberOfElements(); ++k) b.GetData()[k] = std::cos(0.7 * k) + 0.1 * k;
      // Two objects with equal settings go through the same sequence of matrices, so their states
      // stay comparable at each step.
      AMath::APARDISO::FactorObject twoCalls(matrix(c.values[0]), c.symmetric, 1e-12, false, 10);
      AMath::APARDISO::FactorObject onePass(matrix(c.values[0]), c.symmetric, 1e-12, false, 10);
      for (size_t v = 0; v < c.values.size(); ++v) {
        SCOPED_TRACE(v);
        const MatrixCCS<double> A = matrix(c.values[v]);
        MatrixFC<double> x2(n, c.columns), x1(n, c.columns);
        // Remembers the length of the log, so that the text after it belongs to the calls that
        // follow. The same is done again before the single pass.
        size_t logged = LogText().size();
        // The returned status is not needed here: the solve that follows reports a failed
        // factorisation.
        twoCalls.Factorize(A);
        const t_ErrVal s2 = twoCalls.Solve(A, x2, b);
        const std::vector<std::string> log2 = PardisoLines(LogText().substr(logged));
        logged = LogText().size();
        const t_ErrVal s1 = onePass.FactorizeAndSolve(A, x1, b);
        const std::vector<std::string> log1 = PardisoLines(LogText().substr(logged));
        EXPECT_EQ(std::string(s1.IsEmpty() ? "" : s1.what()), std::string(s2.IsEmpty() ? "" : s2.what()));
        // PARDISO writes results such as counts into the same array as its settings, so equal
        // arrays mean that the single pass reported the same figures.
        EXPECT_EQ(onePass.GetParameters(), twoCalls.GetParameters());
        EXPECT_EQ(log1, log2);
        // An object that failed before logs nothing more.
        if (v == 0) {
          // Two empty lists would be equal as well; this makes sure that something was logged and
          // compared at the first matrix.
          EXPECT_FALSE(log1.empty());
        }
        // After a failure the contents of the solutions have no meaning, so they are compared only
        // on success.
        if (s2.IsEmpty()) {
          for (int k = 0; k < x2.GetNumberOfElements(); ++k) EXPECT_EQ(x1.GetData()[k], x2.GetData()[k]) << k;
        }
      }
    }
  }));
}

}  // namespace

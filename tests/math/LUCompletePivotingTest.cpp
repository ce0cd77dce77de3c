#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "math/LUCompletePivoting.h"
#include "tests/math/MathTestUtil.h"

// LAPACK's complete-pivoting LU; its C headers do not declare it.
extern "C" {
void dgetc2_(const int* n, double* a, const int* lda, int* ipiv, int* jpiv, int* info);
void dgesc2_(const int* n, const double* a, const int* lda, double* rhs, const int* ipiv, const int* jpiv,
             double* scale);
}

namespace {

using AMath::LinAlg::LUCompletePivotingSolve;
using AMath::LinAlg::LUDecomposeCompletePivoting;
using AMath::LinAlg::LUDecomposeCompletePivotingByColumns;
using osmira::test::ExpectMatrixNear;

/// Row-major copy of a seeded random n x n matrix.
std::vector<double> RandomRowMajor(int n, uint32_t seed) {
  const auto m = osmira::test::RandomMatrix(n, n, seed);
  std::vector<double> a(n * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) a[r * n + c] = m(r, c);
  return a;
}

/// LAPACK's 1-based interchange sequence as "original index at position i".
std::vector<int> PermutationOf(const std::vector<lapack_int>& swaps) {
  std::vector<int> p(swaps.size());
  std::iota(p.begin(), p.end(), 0);
  for (size_t i = 0; i < swaps.size(); ++i) std::swap(p[i], p[swaps[i] - 1]);
  return p;
}

TEST(LUCompletePivoting, AgreesWithLapackDgetc2AndDgesc2) {
  for (uint32_t seed : {31u, 32u, 33u}) {
    const lapack_int n = 7;
    std::vector<double> ours = RandomRowMajor(n, seed);
    // LAPACK works column-major: hand it the transpose of the row-major array.
    std::vector<double> lapack(n * n);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) lapack[r + c * n] = ours[r * n + c];
    std::vector<int> P(n), Q(n);
    std::vector<lapack_int> ipiv(n), jpiv(n);
    lapack_int info = 0;
    ASSERT_EQ(LUDecomposeCompletePivoting(ours.data(), n, n, P.data(), Q.data(), 1.0, 1e-14), n);
    dgetc2_(&n, lapack.data(), &n, ipiv.data(), jpiv.data(), &info);
    ASSERT_EQ(info, 0);
    std::vector<double> lapackRowMajor(n * n);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) lapackRowMajor[r * n + c] = lapack[r + c * n];
    ExpectMatrixNear(ours, lapackRowMajor, 1e-13);
    EXPECT_EQ(P, PermutationOf(ipiv));
    EXPECT_EQ(Q, PermutationOf(jpiv));

    std::vector<double> b(n), rhs(n);
    for (int i = 0; i < n; ++i) b[i] = rhs[i] = 0.25 * i - 1.0;
    double scale = 1.0;
    ASSERT_EQ(LUCompletePivotingSolve(ours.data(), n, n, b.data(), 1, P.data(), Q.data(), n, 1e-14), 0);
    dgesc2_(&n, lapack.data(), &n, rhs.data(), ipiv.data(), jpiv.data(), &scale);
    for (double& x : rhs) x /= scale;
    ExpectMatrixNear(b, rhs, 1e-12);
  }
}

TEST(LUCompletePivoting, SizeTVersionAgreesWithIntVersion) {
  const size_t n = 5;
  std::vector<double> a32 = RandomRowMajor(5, 34), a64 = a32;
  std::vector<int> P32(n), Q32(n);
  std::vector<size_t> P64(n), Q64(n);
  EXPECT_EQ(LUDecomposeCompletePivoting(a32.data(), 5, 5, P32.data(), Q32.data(), 1.05, 1e-16), 5);
  EXPECT_EQ(LUDecomposeCompletePivoting(a64.data(), n, n, P64.data(), Q64.data(), 1.05, 1e-16), n);
  ExpectMatrixNear(a32, a64, 0.0);
  std::vector<double> b32 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, b64 = b32;
  EXPECT_EQ(LUCompletePivotingSolve(a32.data(), 5, 5, b32.data(), 2, P32.data(), Q32.data(), 5, 1e-16), 0);
  EXPECT_EQ(LUCompletePivotingSolve(a64.data(), n, n, b64.data(), size_t{2}, P64.data(), Q64.data(), n, 1e-16),
            size_t{0});
  ExpectMatrixNear(b32, b64, 0.0);
}

TEST(LUCompletePivoting, RankDeficientSystemChecksConsistency) {
  const std::vector<double> A = {1, 2, 3, 4, 5, 7, 5, 7, 10};  // row 3 = row 1 + row 2
  std::vector<double> lu = A;
  std::vector<int> P(3), Q(3);
  const int rank = LUDecomposeCompletePivoting(lu.data(), 3, 3, P.data(), Q.data(), 1.0, 1e-12);
  ASSERT_EQ(rank, 2);
  std::vector<double> b = {1, 2, 3};  // consistent: b3 = b1 + b2
  EXPECT_EQ(LUCompletePivotingSolve(lu.data(), 3, 3, b.data(), 1, P.data(), Q.data(), rank, 1e-12), 0);
  EXPECT_EQ(b[Q[2]], 0.0);  // the free unknown of the permuted order
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(A[3 * r] * b[0] + A[3 * r + 1] * b[1] + A[3 * r + 2] * b[2], r + 1.0, 1e-12);
  std::vector<double> bad = {1, 2, 4};
  EXPECT_EQ(LUCompletePivotingSolve(lu.data(), 3, 3, bad.data(), 1, P.data(), Q.data(), rank, 1e-12), 1);
}

TEST(LUCompletePivoting, PivotFactorKeepsANearlyLargestDiagonal) {
  std::vector<double> a = {1.0, 1.04, 0.5, 1.0};
  std::vector<int> P(2), Q(2);
  EXPECT_EQ(LUDecomposeCompletePivoting(a.data(), 2, 2, P.data(), Q.data(), 1.05, 1e-12), 2);
  EXPECT_EQ(Q, (std::vector<int>{0, 1}));
  EXPECT_EQ(a[1], 1.04);  // no swap happened
  std::vector<double> b = {1.0, 1.06, 0.5, 1.0};
  EXPECT_EQ(LUDecomposeCompletePivoting(b.data(), 2, 2, P.data(), Q.data(), 1.05, 1e-12), 2);
  EXPECT_EQ(Q, (std::vector<int>{1, 0}));
}

TEST(LUCompletePivoting, FirstOfEqualMagnitudesWins) {
  std::vector<double> a = {1, -2, 2, 1};
  std::vector<int> P(2), Q(2);
  LUDecomposeCompletePivoting(a.data(), 2, 2, P.data(), Q.data(), 1.0, 1e-12);
  EXPECT_EQ(P, (std::vector<int>{0, 1}));
  EXPECT_EQ(Q, (std::vector<int>{1, 0}));
}

/// The elimination as a plain row-major scan for the pivot and a full
/// update of every row below it; with keepZeroMultiplierRows, a row whose
/// multiplier is zero is left as it is. Without pivoting the diagonal is
/// taken as it comes.
int PlainDecompose(std::vector<double>& a, int m, int n, std::vector<int>& P, std::vector<int>& Q, double factor,
                   double tol, bool keepZeroMultiplierRows = false, bool pivoting = true) {
  std::iota(P.begin(), P.end(), 0);
  std::iota(Q.begin(), Q.end(), 0);
  for (int i = 0;; ++i) {
    if (i == m || i == n) return i;
    int pr = i, pc = i;
    double largest = std::fabs(a[i * n + i]);
    for (int r = i; r < m && pivoting; ++r)
      for (int c = i; c < n; ++c)
        if (std::fabs(a[r * n + c]) > largest) largest = std::fabs(a[r * n + c]), pr = r, pc = c;
    if (tol > largest) return i;
    if (largest > factor * std::fabs(a[i * n + i])) {
      for (int c = 0; c < n; ++c) std::swap(a[i * n + c], a[pr * n + c]);
      std::swap(P[i], P[pr]);
      for (int r = 0; r < m; ++r) std::swap(a[r * n + i], a[r * n + pc]);
      std::swap(Q[i], Q[pc]);
    }
    for (int k = i + 1; k < m; ++k) {
      const double f = a[k * n + i] / a[i * n + i];
      if (!(keepZeroMultiplierRows && f == 0.0))
        for (int c = i + 1; c < n; ++c) a[k * n + c] -= f * a[i * n + c];
      a[k * n + i] = f;
    }
  }
}

/// m x n entries, each picked from the next value of a linear
/// congruential sequence.
std::vector<double> SeededEntries(int m, int n, uint32_t& seed, const std::function<double(uint32_t)>& pick) {
  std::vector<double> a(static_cast<size_t>(m) * n);
  for (double& v : a) {
    seed = seed * 1664525u + 1013904223u;
    v = pick(seed >> 16);
  }
  return a;
}

struct ABothFactors {
  std::vector<double> lu, plain;
};

/// Factors a both ways and checks that rank and orders agree.
ABothFactors FactorBothWays(const std::vector<double>& a, int m, int n, double factor, bool keepZeroMultiplierRows) {
  ABothFactors f{a, a};
  std::vector<int> P(m), Q(n), plainP(m), plainQ(n);
  const int rank = LUDecomposeCompletePivoting(f.lu.data(), m, n, P.data(), Q.data(), factor, 1e-12);
  EXPECT_EQ(rank, PlainDecompose(f.plain, m, n, plainP, plainQ, factor, 1e-12, keepZeroMultiplierRows));
  EXPECT_EQ(P, plainP);
  EXPECT_EQ(Q, plainQ);
  return f;
}

// Sparse matrices of small whole numbers, as the reactions of a body study
// give them: many zeros and many equal magnitudes, so that the pivots are
// decided by ties and most rows have nothing to eliminate.
TEST(LUCompletePivoting, SparseMatricesWithTiesFactorAsThePlainScanDoes) {
  struct Case {
    int m, n;
    double factor;
  };
  // The last is the size of a body study's reactions, where a row's kept
  // largest magnitude serves many steps before the row changes.
  const Case cases[] = {{12, 7, 1.0}, {7, 12, 1.1}, {30, 20, 1.1}, {9, 9, 1.0}, {120, 70, 1.1}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(::testing::Message() << c.m << " x " << c.n << " round " << round);
      const ABothFactors f =
          FactorBothWays(SeededEntries(c.m, c.n, seed,
                                       [](uint32_t pick) {
                                         pick %= 10;
                                         return pick < 6 ? 0.0 : (pick < 8 ? 1.0 : -2.0) * (pick % 2 == 0 ? 1.0 : -1.0);
                                       }),
                         c.m, c.n, c.factor, false);
      for (size_t k = 0; k < f.lu.size(); ++k)
        EXPECT_EQ(f.lu[k] == 0.0 ? 0.0 : f.lu[k], f.plain[k] == 0.0 ? 0.0 : f.plain[k]) << k;
    }
  }
}

// Rows with nothing below the pivot are left alone, their multiplier a zero
// whose sign is the division's (negative pivots and negative zeros flip
// it), and a row's largest magnitude is taken as the row is updated: the
// factor must be the plain elimination's to the bit, signs of zeros
// included, on sparse matrices of mixed signs and magnitudes.
TEST(LUCompletePivoting, SparseFactorIsThePlainEliminationToTheBitWithSignedZeros) {
  struct Case {
    int m, n;
    double factor;
  };
  const Case cases[] = {{12, 7, 1.0}, {7, 12, 1.1}, {30, 20, 1.1}, {120, 70, 1.1}};
  const double values[] = {0.0, -0.0, 1.0, -2.0, 3.5, -0.75, 1e-3};
  uint32_t seed = 11;
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(::testing::Message() << c.m << " x " << c.n << " round " << round);
      const ABothFactors f = FactorBothWays(SeededEntries(c.m, c.n, seed,
                                                          [&values](uint32_t pick) {
                                                            pick %= 16;
                                                            return pick < 7 ? values[pick % 2] : values[pick % 7];
                                                          }),
                                            c.m, c.n, c.factor, true);
      size_t differing = 0, negativeZeros = 0;
      for (size_t k = 0; k < f.lu.size(); ++k) {
        differing += std::memcmp(&f.lu[k], &f.plain[k], sizeof(double)) != 0 ? 1 : 0;
        negativeZeros += f.lu[k] == 0.0 && std::signbit(f.lu[k]) ? 1 : 0;
      }
      EXPECT_EQ(differing, 0u);
      EXPECT_GT(negativeZeros, 0u);
    }
  }
}

// Wide rows are updated only where the pivot row is nonzero. That leaves
// the bits of a full update only for rows without negative zeros (-0 less
// a product -0 is +0) and for finite multipliers (an infinite one times a
// zero is NaN): rare negative zeros among rows without any, and, without
// pivoting, multipliers that overflow, must still give the plain
// elimination's factor bit for bit.
TEST(LUCompletePivoting, WideRowsUpdatedByThePivotRowsEntriesAreThePlainEliminationToTheBit) {
  struct Case {
    const char* name;
    int m, n;
    bool pivoting;
    uint32_t negativeZeroIn;  // one entry in this many is -0; 0: none
    double overflowing;       // below the first pivot in every third row
  };
  const Case cases[] = {
      {"no negative zeros", 120, 70, true, 0, 0.0},
      {"no negative zeros, wide", 40, 90, true, 0, 0.0},
      {"rare negative zeros", 120, 70, true, 400, 0.0},
      {"rare negative zeros, square", 60, 60, true, 150, 0.0},
      {"no pivoting, overflowing multipliers", 30, 24, false, 0, 1e300},
      {"no pivoting, negative zeros", 30, 24, false, 60, 0.0},
  };
  const double values[] = {1.0, -2.0, 3.5, -0.75, 1e-3, 4.0};
  uint32_t seed = 23;
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(::testing::Message() << c.name << " round " << round);
      std::vector<double> a =
          SeededEntries(c.m, c.n, seed, [&](uint32_t pick) { return pick % 16 < 11 ? 0.0 : values[(pick >> 4) % 6]; });
      if (!c.pivoting) {
        // A diagonal that takes every step, small enough that a large entry
        // below it overflows its multiplier.
        for (int i = 0; i < std::min(c.m, c.n); ++i) a[static_cast<size_t>(i) * c.n + i] = 1e-10 * (i % 2 ? -1 : 1);
        for (int r = 1; r < c.m; r += 3) a[static_cast<size_t>(r) * c.n] = c.overflowing;
      }
      std::vector<double> lu = a, plain = a;
      std::vector<int> P(c.m), Q(c.n), plainP(c.m), plainQ(c.n);
      const int rank = c.pivoting ? LUDecomposeCompletePivoting(lu.data(), c.m, c.n, P.data(), Q.data(), 1.1, 1e-12)
                                  : LUDecomposeCompletePivoting(lu.data(), c.m, c.n, nullptr, nullptr, 1.1, 1e-12);
      EXPECT_EQ(rank, PlainDecompose(plain, c.m, c.n, plainP, plainQ, 1.1, 1e-12, true, c.pivoting));
      if (c.pivoting) {
        EXPECT_EQ(P, plainP);
        EXPECT_EQ(Q, plainQ);
      }
      size_t differing = 0;
      for (size_t k = 0; k < lu.size(); ++k) differing += std::memcmp(&lu[k], &plain[k], sizeof(double)) != 0 ? 1 : 0;
      EXPECT_EQ(differing, 0u);
    }
  }
}

// A row's largest magnitude and whether it holds a negative zero are read
// from every one of its columns, the last few included, whatever its
// width: one large entry, or a negative zero in every row, sits in each
// column in turn. A large entry missed moves the first pivot; a negative
// zero missed leaves the row to the update by entries, which keeps -0
// where the full update gives +0.
TEST(LUCompletePivoting, EveryColumnOfARowCountsForItsLargestAndItsNegativeZeros) {
  struct Case {
    const char* name;
    bool largeEntry;  // else a negative zero in every row
  };
  const Case cases[] = {{"one large entry", true}, {"negative zeros", false}};
  const double values[] = {1.0, -2.0, 3.5, -0.75};
  constexpr int m = 12;
  uint32_t seed = 31;
  for (const Case& c : cases)
    for (int n = 16; n <= 24; ++n)
      for (int column = 0; column < n; ++column) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << n << " columns, column " << column);
        std::vector<double> a = SeededEntries(
            m, n, seed, [&values](uint32_t pick) { return pick % 3 == 0 ? values[(pick >> 2) % 4] : 0.0; });
        for (int r = 0; r < m; ++r) {
          double& entry = a[static_cast<size_t>(r) * n + column];
          if (!c.largeEntry)
            entry = -0.0;
          else if (r == column % m)
            entry = 9.0;
        }
        const ABothFactors f = FactorBothWays(a, m, n, 1.1, true);
        size_t differing = 0;
        for (size_t k = 0; k < f.lu.size(); ++k)
          differing += std::memcmp(&f.lu[k], &f.plain[k], sizeof(double)) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0u);
      }
}

// A zero or NaN pivot (without pivoting and without a tolerance) leaves no
// zero below it a signed zero: each is divided, 0 / 0 giving NaN, and the
// rows take the full update from there on.
TEST(LUCompletePivoting, BelowAZeroOrNaNPivotEveryEntryIsDivided) {
  struct Case {
    const char* name;
    int m, n;
    double pivot;  // the fourth diagonal entry
  };
  const Case cases[] = {
      {"zero pivot, wide", 30, 24, 0.0},
      {"negative zero pivot, wide", 30, 24, -0.0},
      {"NaN pivot, wide", 30, 24, std::numeric_limits<double>::quiet_NaN()},
      {"zero pivot, narrow", 12, 8, 0.0},
  };
  const double values[] = {1.0, -2.0, 3.5, -0.75, -0.0, 4.0};
  uint32_t seed = 41;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a =
        SeededEntries(c.m, c.n, seed, [&](uint32_t pick) { return pick % 16 < 11 ? 0.0 : values[(pick >> 4) % 6]; });
    for (int i = 0; i < std::min(c.m, c.n); ++i) a[static_cast<size_t>(i) * c.n + i] = i % 2 ? -1.0 : 2.0;
    // The fourth and fifth rows reach the fourth step as they are: the
    // pivot and a zero below it.
    std::fill_n(a.begin() + 3 * static_cast<size_t>(c.n), 3, 0.0);
    a[3 * static_cast<size_t>(c.n) + 3] = c.pivot;
    std::fill_n(a.begin() + 4 * static_cast<size_t>(c.n), 4, 0.0);
    std::vector<double> lu = a, plain = a;
    std::vector<int> plainP(c.m), plainQ(c.n);
    EXPECT_EQ(LUDecomposeCompletePivoting(lu.data(), c.m, c.n, nullptr, nullptr, 1.1, 0.0),
              PlainDecompose(plain, c.m, c.n, plainP, plainQ, 1.1, 0.0, true, false));
    size_t differing = 0;
    for (size_t k = 0; k < lu.size(); ++k) differing += std::memcmp(&lu[k], &plain[k], sizeof(double)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(std::isnan(lu[4 * static_cast<size_t>(c.n) + 3]));
  }
}

// A row that the elimination leaves alone can still lose its largest
// magnitude: the entry below the pivot when it is so small that its
// multiplier underflows to zero, or when the row holds nothing else. The
// next pivot must come from what the row has left.
TEST(LUCompletePivoting, ARowLosingItsLargestEntryBelowThePivotIsSearchedAgain) {
  struct Case {
    const char* name;
    std::vector<double> a;
    int m, n;
  };
  const Case cases[] = {
      {"multiplier underflows", {1e200, 0, 0, 1e-200, 1e-201, 0, 0, 0, 2e-201}, 3, 3},
      {"row of zeros but the pivot's column", {4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0}, 4, 3},
      {"tie with the removed entry", {1e200, 1, 0, 1e-200, 1e-200, 0, 0, 0, 5e-201}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.a, plain = c.a;
    std::vector<int> P(c.m), Q(c.n), plainP(c.m), plainQ(c.n);
    const int rank = LUDecomposeCompletePivoting(a.data(), c.m, c.n, P.data(), Q.data(), 1.0, 1e-250);
    EXPECT_EQ(rank, PlainDecompose(plain, c.m, c.n, plainP, plainQ, 1.0, 1e-250));
    EXPECT_EQ(P, plainP);
    EXPECT_EQ(Q, plainQ);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k] == 0.0 ? 0.0 : a[k], plain[k] == 0.0 ? 0.0 : plain[k]) << k;
    // The factor by columns must search such rows again as the row-major
    // one does, and give its factor to the bit.
    std::vector<double> byColumns(c.a.size());
    for (int r = 0; r < c.m; ++r)
      for (int j = 0; j < c.n; ++j) byColumns[static_cast<size_t>(j) * c.m + r] = c.a[static_cast<size_t>(r) * c.n + j];
    std::vector<int> columnP(c.m), columnQ(c.n);
    EXPECT_EQ(
        LUDecomposeCompletePivotingByColumns(byColumns.data(), c.m, c.n, columnP.data(), columnQ.data(), 1.0, 1e-250),
        rank);
    EXPECT_EQ(columnP, P);
    EXPECT_EQ(columnQ, Q);
    for (int r = 0; r < c.m; ++r)
      for (int j = 0; j < c.n; ++j)
        EXPECT_EQ(std::memcmp(&byColumns[static_cast<size_t>(j) * c.m + r], &a[static_cast<size_t>(r) * c.n + j],
                              sizeof(double)),
                  0)
            << r << ", " << j;
  }
}

// The factorisation by columns must make every choice of the row-major one
// and give its factor to the bit: ties decided in row-major order, signed
// zeros below negative pivots, rows with negative zeros or non-finite
// entries (the full update), rows losing their largest entry, multipliers
// that underflow, NaN and zero pivots once the tolerance lets them through,
// and the narrow form without the update by entries.
TEST(LUCompletePivoting, ByColumnsIsTheRowMajorFactorToTheBit) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    int m, n;
    double factor, tol;
    std::vector<double> values;                     // picked from at random, zeros in between
    int zeroShare;                                  // of 16 entries, how many are +0
    std::vector<std::pair<size_t, double>> placed;  // entries set afterwards
    bool negativeZeroRows = false;                  // rows r with r % 3 != 0 hold -0 for +0
    // Entries further than this from the diagonal's line are zero (0:
    // none), so that the pivot rows stay sparse as a body study's do.
    int band = 0;
  };
  const Case cases[] = {
      {"ties, reaction size", 120, 70, 1.1, 1e-6, {1.0, -1.0, 2.0, -2.0}, 10, {}},
      {"ties, wide", 40, 90, 1.1, 1e-6, {1.0, -1.0, 2.0}, 11, {}},
      {"ties, narrow", 12, 7, 1.0, 1e-12, {1.0, -2.0}, 8, {}},
      {"signed zeros", 120, 70, 1.1, 1e-6, {-0.0, -0.0, 1.0, -2.0, 3.5, -0.75, 1e-3}, 9, {}},
      {"rare negative zeros",
       120,
       70,
       1.1,
       1e-6,
       {1.0, -2.0, 3.5, -0.75, 1e-3, 4.0, 1.0, -1.0},
       11,
       {{17, -0.0}, {2403, -0.0}, {7001, -0.0}}},
      // Rows not in whole blocks of eight, two in three with negative zeros.
      {"negative zeros in most rows", 127, 70, 1.1, 1e-6, {1.0, -1.0, 2.0, -0.5}, 8, {}, true, 5},
      {"negative zeros in most rows, short", 23, 17, 1.1, 1e-6, {1.0, -1.0, 2.0}, 6, {}, true, 3},
      {"ties, banded", 125, 70, 1.1, 1e-6, {1.0, -1.0, 2.0, -2.0}, 6, {}, false, 4},
      {"infinities and NaNs",
       60,
       40,
       1.1,
       1e-6,
       {1.0, -2.0, 0.5, 3.0},
       11,
       {{5, kInf}, {333, -kInf}, {901, kNaN}, {1999, kNaN}}},
      {"subnormals and underflow", 30, 24, 1.0, 0.0, {1e200, -1e-200, 4.9e-324, -1e-310, 1.0}, 10, {}},
      {"NaN first pivot", 20, 18, 1.1, 1e-6, {1.0, -3.0, 2.5}, 9, {{0, kNaN}}},
      {"rank deficient, zero tolerance", 24, 20, 1.1, 0.0, {1.0, 2.0, -1.0}, 12, {}},
      // NaNs in rows that become pivot rows by a swap, beyond their pivots:
      // the rows below that take the update by entries must take them too.
      {"NaNs in sparse pivot rows",
       120,
       70,
       1.1,
       1e-6,
       {1.0, -2.0, 0.5, 3.0},
       12,
       {{40, kNaN}, {1234, kNaN}, {2999, kNaN}, {4444, kNaN}, {6001, kNaN}, {7777, kNaN}}},
  };
  uint32_t seed = 53;
  for (const Case& c : cases)
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << c.name << " round " << round);
      std::vector<double> a = SeededEntries(c.m, c.n, seed, [&c](uint32_t pick) {
        return static_cast<int>(pick % 16) < c.zeroShare ? 0.0 : c.values[(pick >> 4) % c.values.size()];
      });
      if (c.band > 0)
        for (size_t k = 0; k < a.size(); ++k) {
          const auto r = static_cast<int>(k / c.n), j = static_cast<int>(k % c.n);
          if (std::abs(j - r * c.n / c.m) > c.band) a[k] = 0.0;
        }
      for (const auto& [place, value] : c.placed) a[place % a.size()] = value;
      if (c.negativeZeroRows)
        for (size_t k = 0; k < a.size(); ++k)
          if ((k / c.n) % 3 != 0 && a[k] == 0.0) a[k] = -0.0;
      if (std::string(c.name).find("rank deficient") == 0)
        // The last quarter of the rows repeats the first: a zero block
        // remains once the rank is reached, and its pivots are zero.
        for (int r = c.m - c.m / 4; r < c.m; ++r)
          std::copy_n(a.begin() + static_cast<size_t>(r - (c.m - c.m / 4)) * c.n, c.n,
                      a.begin() + static_cast<size_t>(r) * c.n);
      std::vector<double> byRows = a, byColumns(a.size());
      for (int r = 0; r < c.m; ++r)
        for (int j = 0; j < c.n; ++j) byColumns[static_cast<size_t>(j) * c.m + r] = a[static_cast<size_t>(r) * c.n + j];
      std::vector<int> P(c.m), Q(c.n), columnP(c.m), columnQ(c.n);
      const int rank = LUDecomposeCompletePivoting(byRows.data(), c.m, c.n, P.data(), Q.data(), c.factor, c.tol);
      EXPECT_EQ(LUDecomposeCompletePivotingByColumns(byColumns.data(), c.m, c.n, columnP.data(), columnQ.data(),
                                                     c.factor, c.tol),
                rank);
      EXPECT_EQ(columnP, P);
      EXPECT_EQ(columnQ, Q);
      size_t differing = 0;
      for (int r = 0; r < c.m; ++r)
        for (int j = 0; j < c.n; ++j)
          differing += std::memcmp(&byRows[static_cast<size_t>(r) * c.n + j],
                                   &byColumns[static_cast<size_t>(j) * c.m + r], sizeof(double)) != 0
                           ? 1
                           : 0;
      EXPECT_EQ(differing, 0u);
    }
  std::vector<int> P(1), Q(1);
  EXPECT_EQ(LUDecomposeCompletePivotingByColumns(nullptr, 0, 3, P.data(), Q.data(), 1.1, 1e-6), 0);
}

TEST(LUCompletePivoting, WithoutPermutationsStopsAtZeroDiagonal) {
  std::vector<double> a = {0, 1, 1, 0};
  EXPECT_EQ(LUDecomposeCompletePivoting(a.data(), 2, 2, nullptr, nullptr, 1.0, 1e-12), 0);
  std::vector<double> empty;
  EXPECT_EQ(LUDecomposeCompletePivoting(empty.data(), 0, 3, nullptr, nullptr, 1.0, 1e-12), 0);
}

TEST(LUCompletePivoting, SolveWithoutUnknownsCountsNonZeroEntries) {
  std::vector<double> b = {0.0, 0.0};
  EXPECT_EQ(LUCompletePivotingSolve(nullptr, 2, 0, b.data(), 1, nullptr, nullptr, 0, 1e-12), 0);
  b[1] = 1e-30;
  EXPECT_EQ(LUCompletePivotingSolve(nullptr, 2, 0, b.data(), 1, nullptr, nullptr, 0, 1e-12), 1);
  EXPECT_EQ(b[1], 1e-30);
}

TEST(LUCompletePivoting, NegativeRankCountsLargeDiagonalEntries) {
  // Diagonal 2, 1e-20, 3 (no pivoting): every entry at least tol counts, not
  // only a leading run, so the rank is 2 and the third equation is checked.
  const std::vector<double> lu = {2, 0, 0, 0, 1e-20, 0, 0, 0, 3};
  std::vector<double> negative = {4, 0, 6}, explicitRank = negative;
  EXPECT_EQ(LUCompletePivotingSolve(lu.data(), 3, 3, negative.data(), 1, nullptr, nullptr, -1, 1e-12), 1);
  EXPECT_EQ(LUCompletePivotingSolve(lu.data(), 3, 3, explicitRank.data(), 1, nullptr, nullptr, 2, 1e-12), 1);
  ExpectMatrixNear(negative, explicitRank, 0.0);
}

// The solve keeps its work rows from call to call: a wide system solved
// after a larger one must still find zeros, not the last solve's numbers,
// in the unknowns beyond the rank.
TEST(LUCompletePivoting, WideSystemAfterALargerSolveLeavesTheFreeUnknownZero) {
  std::vector<double> big = RandomRowMajor(6, 11);
  std::vector<int> P6(6), Q6(6);
  const int rank6 = LUDecomposeCompletePivoting(big.data(), 6, 6, P6.data(), Q6.data(), 1.05, 1e-16);
  ASSERT_EQ(rank6, 6);
  std::vector<double> b6 = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(LUCompletePivotingSolve(big.data(), 6, 6, b6.data(), 1, P6.data(), Q6.data(), rank6, 1e-16), 0);

  const std::vector<double> a = {1, 2, 3, 4, 5, 7};
  std::vector<double> lu = a;
  std::vector<int> P(2), Q(3);
  const int rank = LUDecomposeCompletePivoting(lu.data(), 2, 3, P.data(), Q.data(), 1.05, 1e-16);
  ASSERT_EQ(rank, 2);
  std::vector<double> x = {6, 16, 0};  // rows beyond the equations hold the extra unknowns
  ASSERT_EQ(LUCompletePivotingSolve(lu.data(), 2, 3, x.data(), 1, P.data(), Q.data(), rank, 1e-16), 0);
  EXPECT_EQ(x[Q[2]], 0.0);
  EXPECT_NEAR(a[0] * x[0] + a[1] * x[1] + a[2] * x[2], 6.0, 1e-13);
  EXPECT_NEAR(a[3] * x[0] + a[4] * x[1] + a[5] * x[2], 16.0, 1e-13);
}

// Many right-hand sides at once take work rows of their own; the result is
// the same as for the kept rows.
TEST(LUCompletePivoting, InverseOfAWideRightHandSideBlock) {
  const int n = 260;  // n * n values: more than the kept work rows hold
  const std::vector<double> a = RandomRowMajor(n, 5);
  std::vector<double> lu = a;
  std::vector<int> P(n), Q(n);
  ASSERT_EQ(LUDecomposeCompletePivoting(lu.data(), n, n, P.data(), Q.data(), 1.05, 1e-16), n);
  std::vector<double> x(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i) * n + i] = 1.0;
  ASSERT_EQ(LUCompletePivotingSolve(lu.data(), n, n, x.data(), n, P.data(), Q.data(), n, 1e-16), 0);
  double worst = 0.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += a[static_cast<size_t>(r) * n + k] * x[static_cast<size_t>(k) * n + c];
      worst = std::max(worst, std::fabs(sum - (r == c ? 1.0 : 0.0)));
    }
  EXPECT_LT(worst, 1e-9);
}

}  // namespace

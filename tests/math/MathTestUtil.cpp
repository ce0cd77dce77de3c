/*
 * Builds the inputs and does the comparisons for the numerical tests. Both ExpectMatrixNear
 * overloads check the sizes and then share ExpectNear, which scales the tolerance by the second
 * argument, so the reference result belongs there. The random matrices depend on their seed alone,
 * and the sparse results hold zero-based indices in column order.
 */
#include "tests/math/MathTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "tests/support/TestPaths.h"

namespace osmira::test {

namespace {

void ExpectNear(const double* a, const double* b, size_t n, double tol) {
  double scale = 1.0;
  for (size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(b[i]));
  // The comparison below is written negated so that a NaN difference, for which <= is false,
  // counts as a failure. It stops at the first one to keep the output short.
  for (size_t i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol * scale)) {
      ADD_FAILURE() << "element " << i << ": " << a[i] << " vs " << b[i] << " (tolerance " << tol * scale << ")";
      return;
    }
}

}  // namespace

void ExpectMatrixNear(const AMath::LinAlg::MatrixF<double>& a, const AMath::LinAlg::MatrixF<double>& b, double tol) {
  // A failed ASSERT leaves just this function, which keeps ExpectNear from reading past the
  // shorter array; the calling test goes on.
  ASSERT_EQ(a.GetRows(), b.GetRows());
  ASSERT_EQ(a.GetCols(), b.GetCols());
  // Elements are paired by storage index, not by row and column, so both matrices need the same
  // storage order.
  ExpectNear(a.GetData(), b.GetData(), static_cast<size_t>(a.GetNumberOfElements()), tol);
}

void ExpectMatrixNear(const std::vector<double>& a, const std::vector<double>& b, double tol) {
  ASSERT_EQ(a.size(), b.size());
  ExpectNear(a.data(), b.data(), a.size(), tol);
}

AMath::LinAlg::MatrixFC<double> RandomMatrix(int rows, int cols, uint32_t seed) {
  std::mt19937 generator(seed);
  // The standard fixes the sequence of mt19937 but not how this distribution maps it, so the
  // values can differ between standard libraries.
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  AMath::LinAlg::MatrixFC<double> m(rows, cols);
  for (int i = 0; i < m.GetNumberOfElements(); ++i) m[i] = uniform(generator);
  return m;
}

AMath::LinAlg::MatrixCCS<double> LowerTriangle(const AMath::LinAlg::MatrixFC<double>& M) {
  AMath::LinAlg::MatrixFC<double> lower(M);
  for (int j = 0; j < M.GetCols(); ++j)
    for (int i = 0; i < j; ++i) lower(i, j) = 0.0;
  // The conversion from dense drops zeros, so a zero inside the lower triangle is not stored
  // either.
  return AMath::LinAlg::MatrixCCS<double>(lower);
}

AMath::LinAlg::MatrixFC<double> RandomSpdMatrix(int n, uint32_t seed) {
  const AMath::LinAlg::MatrixFC<double> b = RandomMatrix(n, n, seed);
  AMath::LinAlg::MatrixFC<double> a(n, n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // B * B^T alone is only semidefinite; adding n on the diagonal lifts every eigenvalue to
      // about n or more.
      double sum = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) sum += b(i, k) * b(j, k);
      a(i, j) = sum;
    }
  return a;
}

AMath::LinAlg::MatrixCCS<double> ReadMatrixMarket(const std::string& name, bool bothTriangles) {
  std::ifstream in(osmira::test::SourcePath("tests/math/data") + "/" + name);
  std::string line;
  std::getline(in, line);
  const bool symmetric = line.find("symmetric") != std::string::npos;
  // Skips the comment lines and leaves the first other line, the one with the sizes, in line for
  // the parse below.
  while (std::getline(in, line) && line[0] == '%') {
  }
  size_t rows = 0, cols = 0, count = 0;
  std::istringstream(line) >> rows >> cols >> count;
  std::vector<std::tuple<size_t, size_t, double>> entries;
  for (size_t k = 0; k < count; ++k) {
    size_t r = 0, c = 0;
    double v = 0;
    in >> r >> c >> v;
    // File indices start at 1. The column goes first in the tuple so that plain tuple order is
    // column, then row.
    entries.emplace_back(c - 1, r - 1, v);
    // Diagonal entries are not mirrored, or they would be stored twice.
    if (symmetric && bothTriangles && r != c) entries.emplace_back(r - 1, c - 1, v);
  }
  std::sort(entries.begin(), entries.end());  // by column, then row
  std::vector<size_t> r, c;
  std::vector<double> v;
  for (const auto& [col, row, value] : entries) c.push_back(col), r.push_back(row), v.push_back(value);
  // Passes r.size(), not count, because mirroring adds entries: 3 diagonal and 2 lower ones make 7
  // with both triangles.
  return AMath::LinAlg::MatrixCCS<double>(r.data(), c.data(), v.data(), rows, cols, r.size());
}

}  // namespace osmira::test

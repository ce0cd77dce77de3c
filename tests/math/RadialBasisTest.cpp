/*
 * Exercises radial basis interpolation from the bottom up: single kernel values, the kernel matrix
 * between two point sets, the polynomial basis, the solved system, and the RadialBasisMap3 object
 * built on these. A fit is one matrix with a row of weights for each centre, followed by the
 * polynomial coefficients. Interpolate relies on that layout to rebuild values from a fit. The
 * parameterised tests share centres and values and take kernel, constant, degree and expected
 * results from the included reference table. Failed fits are covered too: they must show as NaN,
 * not as plausible numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/opt/RadialBasis.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::BuildPolynomialBasis;
using AMath::LinAlg::BuildRadialBasisMatrix;
using AMath::LinAlg::MatrixFC;
using AMath::LinAlg::RadialBasisMap3;
using AMath::LinAlg::RadialBasisValue;
using AMath::LinAlg::SolveRadialBasisSystem;

/// Points stored row by row into a rows x cols matrix.
MatrixFC<double> FromRows(const double* values, int rows, int cols) {
  MatrixFC<double> m(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int k = 0; k < cols; ++k) m(i, k) = values[i * cols + k];
  return m;
}

/// The fitted interpolant at the given points: kernel weights, then the
/// polynomial part, both through the routines under test.
MatrixFC<double> Interpolate(const MatrixFC<double>& centres, const MatrixFC<double>& fit, int kernel, double c,
                             int degree, const MatrixFC<double>& at) {
  // The first r rows of fit are kernel weights, one for each centre; the rows after them belong to
  // the polynomial. Each column of fit is one interpolated quantity.
  const int r = centres.GetRows(), m = at.GetRows(), columns = fit.GetCols();
  MatrixFC<double> phi(m, r);
  BuildRadialBasisMatrix(at, centres, kernel, c, phi);
  MatrixFC<double> basis;
  BuildPolynomialBasis(at, degree, basis);
  // BuildPolynomialBasis leaves its output alone for a negative degree, so the column count of
  // basis may not be relied on there; q is set to zero explicitly.
  const int q = degree < 0 ? 0 : basis.GetCols();
  MatrixFC<double> values(m, columns, 0.0);
  for (int k = 0; k < columns; ++k)
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < r; ++j) values(i, k) += phi(i, j) * fit(j, k);
      // The offset r skips the kernel weights. With 10 centres and degree 1 in three dimensions,
      // the constant sits in row 10 and the linear terms in rows 11 to 13.
      for (int j = 0; j < q; ++j) values(i, k) += basis(i, j) * fit(r + j, k);
    }
  return values;
}

TEST(RadialBasis, PolynomialBasisHasPowersWithoutMixedTerms) {
  const double point[] = {1.0, 2.0};
  const MatrixFC<double> p = FromRows(point, 1, 2);
  MatrixFC<double> basis;
  BuildPolynomialBasis(p, 0, basis);
  EXPECT_EQ(basis.GetCols(), 1);
  EXPECT_EQ(basis(0, 0), 1.0);
  BuildPolynomialBasis(p, 2, basis);
  ASSERT_EQ(basis.GetCols(), 5);
  // At the point (1, 2) the columns are 1, x = 1, y = 2, x squared = 1, y squared = 4. A mixed
  // term xy would have made a sixth column.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(basis(0, k), (std::vector<double>{1, 1, 2, 1, 4})[k]);
  // A negative degree means no polynomial: the output must keep both its size and its contents,
  // which the fill value 5 makes visible.
  MatrixFC<double> untouched(2, 2, 5.0);
  BuildPolynomialBasis(p, -1, untouched);
  EXPECT_EQ(untouched.GetRows(), 2);
  EXPECT_EQ(untouched(1, 1), 5.0);
}

struct KernelCase {
  int kernel;
  // The squared distance, not the distance: rho = 4 stands for r = 2, so kernel 1 gives 2 and
  // kernel 2 gives 8.
  double rho;
  double c;
  double expected;
};

TEST(RadialBasis, KernelValues) {
  // Kernel 4 is r squared times log r, hence 4 log 2 at rho 4, with the value 0 set at r = 0.
  // Kernel 5 is the root of rho + c squared: 0.1 + 0.25 = 0.35 under the root. Kernel 6 is its
  // reciprocal, except that it gives 0 where both terms vanish.
  const KernelCase cases[] = {
      {1, 4.0, 0.5, 2.0},
      {7, 4.0, 0.5, 2.0},  // unknown codes are linear
      {2, 4.0, 0.5, 8.0},
      {3, 4.0, 0.5, std::exp(-2.0)},
      {4, 4.0, 0.0, 4.0 * std::log(2.0)},
      {4, 0.25, 0.0, 0.25 * std::log(0.5)},
      {4, 0.0, 0.0, 0.0},
      {5, 4.0, 0.5, std::sqrt(4.25)},
      // Multiquadrics are defined at every distance, also below c.
      {5, 0.0, 0.5, 0.5},
      {5, 0.1, 0.5, std::sqrt(0.35)},
      {6, 4.0, 0.5, 1.0 / std::sqrt(4.25)},
      {6, 0.0, 0.5, 2.0},
      {6, 0.1, 0.5, 1.0 / std::sqrt(0.35)},
      {6, 0.0, 0.0, 0.0},  // r = c = 0: no division by zero
  };
  for (const KernelCase& k : cases)
    EXPECT_NEAR(RadialBasisValue(k.kernel, k.rho, k.c), k.expected, 1e-15)
        << "kernel " << k.kernel << " at rho " << k.rho << ", c " << k.c;
}

TEST(RadialBasis, MatrixBetweenTwoPointSets) {
  const double a[] = {0.0, 0.0, 1.0, 0.0, 0.0, 2.0};
  const double b[] = {0.0, 0.0, 3.0, 4.0};
  const MatrixFC<double> p1 = FromRows(a, 3, 2), p2 = FromRows(b, 2, 2);
  MatrixFC<double> m(4, 3, -1.0);  // larger than needed: only the 3 x 2 block is written
  BuildRadialBasisMatrix(p1, p2, 1, 0.0, m);
  // Rows follow the first point set and columns the second. From (1, 0) to (3, 4) the distance is
  // the root of 4 + 16 = 20, from (0, 2) it is the root of 9 + 4 = 13.
  const double expected[3][2] = {{0.0, 5.0}, {1.0, std::sqrt(20.0)}, {2.0, std::sqrt(13.0)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(m(i, j), expected[i][j]);
  // Row 3 and column 2 lie just outside the 3 x 2 block and must still hold the fill value.
  EXPECT_EQ(m(3, 0), -1.0);
  EXPECT_EQ(m(0, 2), -1.0);
}

TEST(RadialBasis, ThinPlateKernelIsZeroOnTheDiagonal) {
  const MatrixFC<double> p = osmira::test::RandomMatrix(5, 3, 3);
  MatrixFC<double> m(5, 5);
  BuildRadialBasisMatrix(p, p, 4, 0.0, m);
  // Compared exactly: evaluating the formula at distance zero would multiply 0 by minus infinity
  // and give NaN, so the kernel has to treat that point separately.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m(i, i), 0.0);
}

// One row of the reference table: a kernel setup and the interpolant's values at the evaluation
// points, three for each point.
struct RbfReferenceCase {
  const char* name;
  int kernel;
  double c;
  int degree;
  std::vector<double> expected;  // row by row
};

#include "tests/math/ref/RbfReference.inc"

class RadialBasisFit : public testing::TestWithParam<RbfReferenceCase> {
 protected:
  const MatrixFC<double> centres = FromRows(kRbfCentrePoints, kRbfCentres, 3);
  const MatrixFC<double> values = FromRows(kRbfCentreValues, kRbfCentres, 3);
};

TEST_P(RadialBasisFit, ReproducesTheDataAtTheCentres) {
  const RbfReferenceCase& c = GetParam();
  MatrixFC<double> fit;
  ASSERT_EQ(SolveRadialBasisSystem(centres, values, c.kernel, c.c, c.degree, fit), 0);
  // In three dimensions a degree d adds 3 d + 1 rows: 1 for a constant, 4 for degree 1. A negative
  // degree adds none.
  EXPECT_EQ(fit.GetRows(), kRbfCentres + (c.degree < 0 ? 0 : 3 * c.degree + 1));
  EXPECT_EQ(fit.GetCols(), 3);
  osmira::test::ExpectMatrixNear(Interpolate(centres, fit, c.kernel, c.c, c.degree, centres), values, 1e-10);
}

TEST_P(RadialBasisFit, AgreesWithScipy) {
  const RbfReferenceCase& c = GetParam();
  MatrixFC<double> fit;
  ASSERT_EQ(SolveRadialBasisSystem(centres, values, c.kernel, c.c, c.degree, fit), 0);
  const MatrixFC<double> at = FromRows(kRbfEvaluationPoints, kRbfEvaluations, 3);
  const MatrixFC<double> expected = FromRows(c.expected.data(), kRbfEvaluations, 3);
  // Evaluation happens away from the fitting step, so an error in the weights, in the polynomial
  // rows or in their order shows up here.
  osmira::test::ExpectMatrixNear(Interpolate(centres, fit, c.kernel, c.c, c.degree, at), expected, 1e-9);
}

// The names in the table become part of the test names, so they must be unique and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Kernels, RadialBasisFit, testing::ValuesIn(kRbfReferenceCases),
                         [](const testing::TestParamInfo<RbfReferenceCase>& info) { return info.param.name; });

TEST(RadialBasis, SingularSystemIsAFailedFitWithoutWeights) {
  // Two equal centres: the linear kernel matrix is all zeros.
  const double points[] = {1.0, 2.0, 3.0, 1.0, 2.0, 3.0};
  const double data[] = {5.0, 6.0};
  MatrixFC<double> fit;
  const int info = SolveRadialBasisSystem(FromRows(points, 2, 3), FromRows(data, 2, 1), 1, 0.0, -1, fit);
  EXPECT_NE(info, 0);
  // The output gets its normal shape even on failure, but is filled with NaN, so a caller who
  // overlooks the return code cannot take it for weights.
  ASSERT_EQ(fit.GetRows(), 2);
  ASSERT_EQ(fit.GetCols(), 1);
  EXPECT_TRUE(std::isnan(fit(0, 0)));
  EXPECT_TRUE(std::isnan(fit(1, 0)));
}

TEST(RadialBasisMap3, ReproducesAnAffineMapAwayFromItsCentres) {
  // With a first-degree polynomial part, data from an affine map are fitted
  // by the polynomial alone, so the map equals it everywhere, not only at
  // the centres.
  const auto affine = [](const double* p, double* q) {
    q[0] = 1.0 + 2.0 * p[0] - 0.5 * p[2];
    q[1] = -3.0 + 0.25 * p[1];
    q[2] = 0.5 + p[0] + p[1] + p[2];
  };
  // The origin and the three unit points already determine an affine map uniquely; the last two
  // centres add conditions that the same map fulfils, so the kernel weights come out as zero up to
  // rounding.
  const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0.3, -0.7, 2.0};
  RadialBasisMap3 map;
  map.Centres() = FromRows(points, 6, 3);
  MatrixFC<double> values(6, 3);
  for (int i = 0; i < 6; ++i) {
    double q[3];
    affine(&points[3 * i], q);
    for (int k = 0; k < 3; ++k) values(i, k) = q[k];
  }
  for (const int kernel : {1, 2, 3, 4}) {
    ASSERT_TRUE(map.Fit(values, kernel, 1.0, 1)) << kernel;
    // The second point lies well outside the centres. At the first, the map gives 1 + 1 - 0.25 =
    // 1.75, -3 + 0.125 = -2.875 and 0.5 + 1.5 = 2.
    for (const auto& at : {std::vector<double>{0.5, 0.5, 0.5}, std::vector<double>{-2.0, 3.0, 7.5}}) {
      double expected[3], got[3];
      affine(at.data(), expected);
      map.Evaluate(at.data(), got);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 1e-9) << "kernel " << kernel << " coordinate " << k;
    }
  }
}

TEST(RadialBasisMap3, ResetGivesTheZeroMapAndAFailedFitSaysSo) {
  const double points[] = {1.0, 2.0, 3.0, 1.0, 2.0, 3.0};
  RadialBasisMap3 map;
  // The two centres coincide. Reset does not solve anything and is not troubled by that; the
  // linear fit further down fails because of it.
  map.Centres() = FromRows(points, 2, 3);
  // Degree 0 gives the map a single polynomial row, which is what makes the entry (0, 1) below the
  // constant of the second coordinate.
  map.Reset(1, 0.0, 0);
  const double at[] = {4.0, 5.0, 6.0};
  double out[3] = {9.0, 9.0, 9.0};
  map.Evaluate(at, out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
  // Given coefficients are taken as they are: a constant term of 7 in y.
  map.PolyCoefs()(0, 1) = 7.0;
  map.Evaluate(at, out);
  EXPECT_EQ(out[1], 7.0);

  MatrixFC<double> values(2, 3, 1.0);
  // The failed fit replaces the coefficients set by hand: evaluation now yields NaN instead of the
  // former map's values.
  EXPECT_FALSE(map.Fit(values, 1, 0.0, -1));
  map.Evaluate(at, out);
  EXPECT_TRUE(std::isnan(out[0]));
}

}  // namespace

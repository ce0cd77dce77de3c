#pragma once
/// Radial-basis interpolation on dense matrices: the kernel matrix between
/// two point sets, the polynomial basis of a point set (powers of each
/// coordinate, no mixed terms) and the fit of the weights. Points are rows,
/// coordinates columns.

#include "math/MatrixFC.h"

namespace AMath::LinAlg {

/// Kernel codes; every code not listed is the linear kernel r.
enum RadialBasisKernel : int {
  RBF_LINEAR = 1,
  RBF_CUBIC = 2,                 ///< r^3
  RBF_GAUSSIAN = 3,              ///< exp(-c r^2)
  RBF_THIN_PLATE = 4,            ///< r^2 ln r
  RBF_MULTIQUADRIC = 5,          ///< sqrt(r^2 + c^2)
  RBF_INVERSE_MULTIQUADRIC = 6,  ///< 1 / sqrt(r^2 + c^2), 0 where r = c = 0
};

/// The kernel of a code at the squared distance rho.
double RadialBasisValue(int kernel, double rho, double c);

/// basis := r x (degree * d + 1): a column of ones, then for j = 1 .. degree
/// the d coordinates raised to the power j. Nothing happens for degree < 0.
void BuildPolynomialBasis(const MatrixFC<double>& points, int degree, MatrixFC<double>& basis);

/// Writes the kernel of the squared distance between point i of p1 and
/// point j of p2 into element (i, j) of the target, which must have at
/// least as many rows as p1 and columns as p2.
void BuildRadialBasisMatrix(const MatrixFC<double>& p1, const MatrixFC<double>& p2, int kernel, double c,
                            MatrixFC<double>& target);

/// Fits the interpolant through values (one row per point) at the points:
/// result := (r + q) x (columns of values), the r kernel weights first, then
/// the q = degree * d + 1 polynomial coefficients (none for degree < 0).
/// Returns the LAPACK info of the symmetric indefinite solve, 0 on success;
/// on failure every element of the result is NaN, never the right-hand side.
int SolveRadialBasisSystem(const MatrixFC<double>& points, const MatrixFC<double>& values, int kernel, double c,
                           int degree, MatrixFC<double>& result);

/// A radial-basis map of 3-D points to 3-D points, fitted once and then
/// evaluated one point at a time without allocating: the centres, their
/// kernel weights and the polynomial coefficients, with the scratch of a
/// query.
class RadialBasisMap3 {
 public:
  /// The centres of the next Fit or Reset, one point per row.
  MatrixFC<double>& Centres() { return centres_; }
  const MatrixFC<double>& Centres() const { return centres_; }

  /// Fits the map through the values (one row per centre). False when the
  /// system has no solution: every coefficient is then NaN.
  bool Fit(const MatrixFC<double>& values, int kernel, double c, int degree);
  /// Zero weights and coefficients for the centres, for a caller that fills
  /// in coefficients it was given instead of fitting them.
  void Reset(int kernel, double c, int degree);
  /// Rows are centres, then polynomial terms; columns the three coordinates.
  MatrixFC<double>& Weights() { return weights_; }
  MatrixFC<double>& PolyCoefs() { return polyCoefs_; }

  /// out := the map at the point in.
  void Evaluate(const double* in, double* out);

 private:
  void Prepare(int kernel, double c, int degree);

  int kernel_ = RBF_GAUSSIAN;
  double c_ = 1.0;
  int degree_ = -1;
  int terms_ = 0;
  MatrixFC<double> centres_;
  MatrixFC<double> weights_;
  MatrixFC<double> polyCoefs_;
  MatrixFC<double> query_;
  MatrixFC<double> kernelColumn_;
  MatrixFC<double> basisRow_;
};

}  // namespace AMath::LinAlg

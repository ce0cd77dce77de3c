/*
 * Evaluates radial kernels on squared distances and uses them to fit and apply interpolants. A fit
 * joins the kernel matrix of the points with a polynomial basis in one symmetric system, whose
 * solution holds kernel weights first and polynomial coefficients after them. RadialBasisMap3
 * splits that solution into two matrices, and its Evaluate rebuilds the same kernel and basis
 * terms for a single query point. Centres must therefore be filled before Fit or Reset, which size
 * the weights and scratch from them.
 */
#include "math/opt/RadialBasis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Check.h"

namespace AMath::LinAlg {

namespace {

// One function per kernel of the squared distance, so that a whole matrix is
// filled with the kernel chosen once instead of once per element.
double Linear(double rho, double) { return std::sqrt(rho); }
// With rho = r^2 = 4 this gives 4 * 2 = 8, which is r^3 for r = 2.
double Cubic(double rho, double) { return rho * std::sqrt(rho); }
double Gaussian(double rho, double c) { return std::exp(-c * rho); }
// rho ln r, 0 at r = 0. For 0 < r < 1 this is the same number as r ln(r^r)
// without the pow, and without the cancellation of ln(r^r) near 1 that costs
// that form its last digits for small r.
double ThinPlate(double rho, double) { return rho > 0.0 ? 0.5 * rho * std::log(rho) : 0.0; }
double Multiquadric(double rho, double c) { return std::sqrt(rho + c * c); }
double InverseMultiquadric(double rho, double c) {
  // Zero only when the points coincide and c is 0; the test below then avoids an infinite matrix
  // entry.
  const double s = rho + c * c;
  return s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;
}

template <double (*Kernel)(double, double)>
void FillKernelMatrix(const MatrixFC<double>& p1, const MatrixFC<double>& p2, double c, MatrixFC<double>& target) {
  // Taken from p1 alone, so p2 must have as many columns; BuildRadialBasisMatrix checks that
  // before it calls.
  const int d = p1.GetCols();
  for (int j = 0; j < p2.GetRows(); ++j)
    for (int i = 0; i < p1.GetRows(); ++i) {
      double rho = 0.0;
      for (int k = 0; k < d; ++k) {
        const double delta = p1(i, k) - p2(j, k);
        rho += delta * delta;
      }
      target(i, j) = Kernel(rho, c);
    }
}

}  // namespace

// RBF_LINEAR has no case of its own and takes the default. A new kernel needs a case here and in
// BuildRadialBasisMatrix, or the two disagree.
double RadialBasisValue(int kernel, double rho, double c) {
  switch (kernel) {
    case RBF_CUBIC:
      return Cubic(rho, c);
    case RBF_GAUSSIAN:
      return Gaussian(rho, c);
    case RBF_THIN_PLATE:
      return ThinPlate(rho, c);
    case RBF_MULTIQUADRIC:
      return Multiquadric(rho, c);
    case RBF_INVERSE_MULTIQUADRIC:
      return InverseMultiquadric(rho, c);
    default:
      return Linear(rho, c);
  }
}

void BuildPolynomialBasis(const MatrixFC<double>& points, int degree, MatrixFC<double>& basis) {
  if (degree < 0) return;
  const int rows = points.GetRows();
  const int d = points.GetCols();
  basis.SetSize(rows, degree * d + 1);
  for (int i = 0; i < rows; ++i) basis(i, 0) = 1.0;
  // Columns are grouped by power: for d = 3, the square of coordinate 1 (j = 2, k = 1) lands in
  // column 1 * 3 + 1 + 1 = 5.
  for (int j = 1; j <= degree; ++j)
    for (int k = 0; k < d; ++k)
      for (int i = 0; i < rows; ++i) basis(i, (j - 1) * d + 1 + k) = std::pow(points(i, k), j);
}

void BuildRadialBasisMatrix(const MatrixFC<double>& p1, const MatrixFC<double>& p2, int kernel, double c,
                            MatrixFC<double>& target) {
  OSMIRA_DEMAND(p1.GetCols() == p2.GetCols(), "point sets of different dimension");
  // A larger target is allowed and keeps its other elements, which lets SolveRadialBasisSystem
  // fill just the top left block of its system.
  OSMIRA_DEMAND(target.GetRows() >= p1.GetRows() && target.GetCols() >= p2.GetRows(), "kernel matrix too small");
  switch (kernel) {
    case RBF_CUBIC:
      return FillKernelMatrix<Cubic>(p1, p2, c, target);
    case RBF_GAUSSIAN:
      return FillKernelMatrix<Gaussian>(p1, p2, c, target);
    case RBF_THIN_PLATE:
      return FillKernelMatrix<ThinPlate>(p1, p2, c, target);
    case RBF_MULTIQUADRIC:
      return FillKernelMatrix<Multiquadric>(p1, p2, c, target);
    case RBF_INVERSE_MULTIQUADRIC:
      return FillKernelMatrix<InverseMultiquadric>(p1, p2, c, target);
    default:
      return FillKernelMatrix<Linear>(p1, p2, c, target);
  }
}

int SolveRadialBasisSystem(const MatrixFC<double>& points, const MatrixFC<double>& values, int kernel, double c,
                           int degree, MatrixFC<double>& result) {
  OSMIRA_DEMAND(values.GetRows() == points.GetRows(), "one value row per point");
  const int r = points.GetRows();
  MatrixFC<double> basis;
  BuildPolynomialBasis(points, degree, basis);
  // A negative degree leaves the basis unsized, so its column count is not used then.
  const int q = degree < 0 ? 0 : basis.GetCols();
  const int size = r + q;
  const int columns = values.GetCols();
  if (size == 0) {
    result.SetSize(0, columns);
    return 0;
  }

  // The lower right q x q block stays zero. Its rows demand that the weights be orthogonal to each
  // polynomial column, which makes the system square but indefinite.
  MatrixFC<double> system(size, size, 0.0);
  BuildRadialBasisMatrix(points, points, kernel, c, system);
  for (int j = 0; j < q; ++j)
    for (int i = 0; i < r; ++i) {
      system(i, r + j) = basis(i, j);
      system(r + j, i) = basis(i, j);
    }

  // The rows past r stay zero as the right-hand side of those orthogonality conditions; the solve
  // then overwrites all of it with the solution.
  result.ResizeAndFill(size, columns, 0.0);
  for (int k = 0; k < columns; ++k)
    for (int i = 0; i < r; ++i) result(i, k) = values(i, k);
  MatrixFC<int> pivots(size, 1, 0);
  const int info = system.Sysv(result, pivots, 'U');
  // A singular system leaves the right-hand side in place: no weights at all.
  if (info != 0) result.Fill(std::numeric_limits<double>::quiet_NaN());
  return info;
}

void RadialBasisMap3::Prepare(int kernel, double c, int degree) {
  kernel_ = kernel;
  c_ = c;
  degree_ = degree;
  // Must equal the column count BuildPolynomialBasis gives for three coordinates: 7 for degree 2.
  terms_ = degree >= 0 ? 3 * degree + 1 : 0;
  query_.SetSize(1, 3);
  kernelColumn_.SetSize(centres_.GetRows(), 1);
}

void RadialBasisMap3::Reset(int kernel, double c, int degree) {
  Prepare(kernel, c, degree);
  weights_.ResizeAndFill(centres_.GetRows(), 3, 0.0);
  polyCoefs_.ResizeAndFill(terms_, 3, 0.0);
}

bool RadialBasisMap3::Fit(const MatrixFC<double>& values, int kernel, double c, int degree) {
  Reset(kernel, c, degree);
  MatrixFC<double> solution;
  SolveRadialBasisSystem(centres_, values, kernel, c, degree, solution);
  const int n = centres_.GetRows();
  // The solver's info is not looked at: a failed solve shows up as NaN in the solution. With no
  // centres and a negative degree the loop is empty and the fit counts as solved.
  bool solved = true;
  for (int r = 0; r < n + terms_; ++r)
    for (int k = 0; k < 3; ++k) {
      const double v = solution(r, k);
      solved = solved && !std::isnan(v);
      (r < n ? weights_(r, k) : polyCoefs_(r - n, k)) = v;
    }
  return solved;
}

// The input is copied first and the output written last, so both may be the same array. The
// scratch members are overwritten, so one object cannot serve concurrent calls.
void RadialBasisMap3::Evaluate(const double* in, double* out) {
  const int count = centres_.GetRows();
  double s[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < 3; ++k) query_(0, k) = in[k];
  if (count > 0) {
    BuildRadialBasisMatrix(centres_, query_, kernel_, c_, kernelColumn_);
    const double* phi = kernelColumn_.GetData();
    for (int k = 0; k < 3; ++k) {
      // Weights are stored by columns, so coordinate k starts k * count elements in.
      const double* w = weights_.GetData() + static_cast<int64_t>(k) * count;
      double sum = 0.0;
      for (int i = 0; i < count; ++i) sum += phi[i] * w[i];
      s[k] = sum;
    }
  }
  if (degree_ >= 0) {
    BuildPolynomialBasis(query_, degree_, basisRow_);
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < terms_; ++j) s[k] += basisRow_(0, j) * polyCoefs_(j, k);
  }
  std::copy(s, s + 3, out);
}

}  // namespace AMath::LinAlg

#include "math/opt/RadialBasis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Check.h"

namespace AMath::LinAlg {

double RadialBasisValue(int kernel, double rho, double c) {
  const double r = std::sqrt(rho);
  switch (kernel) {
    case RBF_CUBIC:
      return rho * r;
    case RBF_GAUSSIAN:
      return std::exp(-c * rho);
    case RBF_THIN_PLATE:
      // r ln(r^r) keeps the product finite as r goes to 0.
      if (r == 0.0) return 0.0;
      return r >= 1.0 ? rho * std::log(r) : r * std::log(std::pow(r, r));
    case RBF_MULTIQUADRIC:
      return std::sqrt(rho + c * c);
    case RBF_INVERSE_MULTIQUADRIC: {
      const double s = rho + c * c;
      return s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;
    }
    default:
      return r;
  }
}

void BuildPolynomialBasis(const MatrixFC<double>& points, int degree, MatrixFC<double>& basis) {
  if (degree < 0) return;
  const int rows = points.GetRows();
  const int d = points.GetCols();
  basis.SetSize(rows, degree * d + 1);
  for (int i = 0; i < rows; ++i) basis(i, 0) = 1.0;
  for (int j = 1; j <= degree; ++j)
    for (int k = 0; k < d; ++k)
      for (int i = 0; i < rows; ++i) basis(i, (j - 1) * d + 1 + k) = std::pow(points(i, k), j);
}

void BuildRadialBasisMatrix(const MatrixFC<double>& p1, const MatrixFC<double>& p2, int kernel, double c,
                            MatrixFC<double>& target) {
  OSMIRA_DEMAND(p1.GetCols() == p2.GetCols(), "point sets of different dimension");
  OSMIRA_DEMAND(target.GetRows() >= p1.GetRows() && target.GetCols() >= p2.GetRows(), "kernel matrix too small");
  const int d = p1.GetCols();
  for (int j = 0; j < p2.GetRows(); ++j)
    for (int i = 0; i < p1.GetRows(); ++i) {
      double rho = 0.0;
      for (int k = 0; k < d; ++k) {
        const double delta = p1(i, k) - p2(j, k);
        rho += delta * delta;
      }
      target(i, j) = RadialBasisValue(kernel, rho, c);
    }
}

int SolveRadialBasisSystem(const MatrixFC<double>& points, const MatrixFC<double>& values, int kernel, double c,
                           int degree, MatrixFC<double>& result) {
  OSMIRA_DEMAND(values.GetRows() == points.GetRows(), "one value row per point");
  const int r = points.GetRows();
  MatrixFC<double> basis;
  BuildPolynomialBasis(points, degree, basis);
  const int q = degree < 0 ? 0 : basis.GetCols();
  const int size = r + q;
  const int columns = values.GetCols();
  if (size == 0) {
    result.SetSize(0, columns);
    return 0;
  }

  MatrixFC<double> system(size, size, 0.0);
  BuildRadialBasisMatrix(points, points, kernel, c, system);
  for (int j = 0; j < q; ++j)
    for (int i = 0; i < r; ++i) {
      system(i, r + j) = basis(i, j);
      system(r + j, i) = basis(i, j);
    }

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
  bool solved = true;
  for (int r = 0; r < n + terms_; ++r)
    for (int k = 0; k < 3; ++k) {
      const double v = solution(r, k);
      solved = solved && !std::isnan(v);
      (r < n ? weights_(r, k) : polyCoefs_(r - n, k)) = v;
    }
  return solved;
}

void RadialBasisMap3::Evaluate(const double* in, double* out) {
  const int count = centres_.GetRows();
  double s[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < 3; ++k) query_(0, k) = in[k];
  if (count > 0) {
    BuildRadialBasisMatrix(centres_, query_, kernel_, c_, kernelColumn_);
    const double* phi = kernelColumn_.GetData();
    for (int k = 0; k < 3; ++k) {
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

// Least-squares fits of cylinders, ellipsoids and planes. The normal
// equations are summed point by point, so a fit allocates only its small
// LAPACK systems whatever the number of points.
#include "VynModelLib/VynSurfFitSolve.h"

#include <algorithm>
#include <cmath>

#include "math/MatrixFC.h"

namespace surffit {

namespace {

using AMath::LinAlg::MatrixFC;

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

// Scales v to unit length; false when it has no finite nonzero length.
bool Normalise(double v[3]) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!PositiveFinite(length)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

// Solves the symmetric w x w system (lower triangle of N used) for one
// right-hand side, in place; false when the solver reports a failure.
bool SolveSymmetric(MatrixFC<double>& N, double* rhs, int w) {
  MatrixFC<double> b(w, 1);
  std::copy(rhs, rhs + w, b.GetData());
  MatrixFC<int> pivots(w, 1);
  if (N.Sysv(b, pivots, 'L') != 0) return false;
  std::copy(b.GetData(), b.GetData() + w, rhs);
  return std::all_of(rhs, rhs + w, [](double x) { return std::isfinite(x); });
}

void Mean(const double* points, int64_t n, double m[3]) {
  m[0] = m[1] = m[2] = 0.0;
  for (int64_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) m[k] += points[3 * i + k];
  for (int k = 0; k < 3; ++k) m[k] /= static_cast<double>(n);
}

}  // namespace

void RotationFromAxis(const double u[3], double R[9]) {
  const double x = u[0], y = u[1], z = u[2];
  const double e2 = x * x + y * y;
  if (e2 <= 1e-6) {
    std::copy(kIdentity, kIdentity + 9, R);
    return;
  }
  const double e = std::sqrt(e2), f = std::sqrt(e2 + z * z);
  const double cp = x / e, sp = y / e, ct = z / f, st = e / f;
  const double rows[9] = {cp * ct, -sp, cp * st, sp * ct, cp, sp * st, -st, 0.0, ct};
  std::copy(rows, rows + 9, R);
}

const char* FitCylinder(const double* points, int64_t n, bool fixedDirection, const double direction[3], double length,
                        double* projection, ACylinderFit& out) {
  if (n < 1) return kNoPoints;
  Mean(points, n, out.mean);
  MatrixFC<double> S(3, 3, 0.0);
  for (int64_t i = 0; i < n; ++i) {
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = points[3 * i + k] - out.mean[k];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) S(r, k) += c[r] * c[k];
  }
  MatrixFC<double> eigenvalues(3, 1);
  if (S.Syevd(eigenvalues, 'V', 'L') != 0) return kEigenFailed;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) out.eigenvectors[3 * k + j] = S(j, k);
  double d[3];
  for (int j = 0; j < 3; ++j) d[j] = fixedDirection ? direction[j] : S(j, 2);
  if (!Normalise(d)) return kEigenFailed;
  // Along -z the rotation would be the identity: turn d so that the axes
  // and the lower end describe the same direction.
  if (d[0] * d[0] + d[1] * d[1] <= 1e-6 && d[2] < 0.0)
    for (double& v : d) v = -v;
  RotationFromAxis(d, out.axes);
  const double* R = out.axes;
  // Algebraic circle fit in the plane across the axis.
  MatrixFC<double> N(3, 3, 0.0);
  double rhs[3] = {0.0, 0.0, 0.0};
  double spread[3] = {0.0, 0.0, 0.0};
  for (int64_t i = 0; i < n; ++i) {
    double c[3], q[3];
    for (int k = 0; k < 3; ++k) c[k] = points[3 * i + k] - out.mean[k];
    for (int k = 0; k < 2; ++k) q[k] = R[k] * c[0] + R[3 + k] * c[1] + R[6 + k] * c[2];
    q[2] = 0.0;
    std::copy(q, q + 3, projection + 3 * i);
    spread[0] += q[0] * q[0], spread[1] += q[1] * q[1], spread[2] += q[0] * q[1];
    const double row[3] = {q[0], q[1], 1.0};
    const double b = q[0] * q[0] + q[1] * q[1];
    for (int r = 0; r < 3; ++r) {
      rhs[r] += row[r] * b;
      for (int k = 0; k < 3; ++k) N(r, k) += row[r] * row[k];
    }
  }
  // Points whose projections lie on a line have no circle: the solve would
  // answer a radius made of rounding errors. Projections that all meet in
  // one point leave the system exactly singular, which its solve reports.
  const double half = 0.5 * (spread[0] + spread[1]);
  const double smallest = half - std::hypot(0.5 * (spread[0] - spread[1]), spread[2]);
  if (half != 0.0 && !(smallest > 1e-12 * half)) return kNoCircle;
  if (!SolveSymmetric(N, rhs, 3)) return kSolveFailed;
  const double centre[3] = {rhs[0] / 2.0, rhs[1] / 2.0, 0.0};
  out.radius = 0.5 * std::sqrt(rhs[0] * rhs[0] + rhs[1] * rhs[1] + 4.0 * rhs[2]);
  if (!PositiveFinite(out.radius)) return kNoCircle;
  for (int j = 0; j < 3; ++j) {
    const double o = R[3 * j] * centre[0] + R[3 * j + 1] * centre[1];
    out.lowerEnd[j] = out.mean[j] + o - 0.5 * length * d[j];
  }
  return nullptr;
}

namespace {

// One row of the design matrix of the model; answers its width.
int DesignRow(EEllipsoidModel model, int axis, const double* p, double* row) {
  const double x = p[0], y = p[1], z = p[2];
  switch (model) {
    case EEllipsoidModel::Sphere:
      row[0] = x * x + y * y + z * z;
      row[1] = 2 * x, row[2] = 2 * y, row[3] = 2 * z;
      return 4;
    case EEllipsoidModel::AxisSymmetric:
      row[1] = p[axis] * p[axis];
      row[0] = x * x + y * y + z * z - row[1];
      row[2] = 2 * x, row[3] = 2 * y, row[4] = 2 * z;
      return 5;
    case EEllipsoidModel::AxisAligned:
      row[0] = x * x, row[1] = y * y, row[2] = z * z;
      row[3] = 2 * x, row[4] = 2 * y, row[5] = 2 * z;
      return 6;
    case EEllipsoidModel::General:
      break;
  }
  row[0] = x * x, row[1] = y * y, row[2] = z * z;
  row[3] = 2 * x * y, row[4] = 2 * x * z, row[5] = 2 * y * z;
  row[6] = 2 * x, row[7] = 2 * y, row[8] = 2 * z;
  return 9;
}

// The centre, radii and axes of the general quadric s.
const char* GeneralEllipsoid(const double* s, AEllipsoidFit& out) {
  const double Q[4][4] = {
      {s[0], s[3], s[4], s[6]}, {s[3], s[1], s[5], s[7]}, {s[4], s[5], s[2], s[8]}, {s[6], s[7], s[8], -1.0}};
  MatrixFC<double> Q3(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Q3(r, c) = -Q[r][c];
  double x0[3] = {s[6], s[7], s[8]};
  if (!SolveSymmetric(Q3, x0, 3)) return kSolveFailed;
  std::copy(x0, x0 + 3, out.centre);
  // R = T Q Tᵀ with T the identity whose fourth row is (x0, 1).
  double T[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x0[0], x0[1], x0[2], 1}};
  double TQ[4][4] = {}, R[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) TQ[i][j] += T[i][k] * Q[k][j];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) R[i][j] += TQ[i][k] * T[j][k];
  MatrixFC<double> R3(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R3(r, c) = R[r][c] / -R[3][3];
  MatrixFC<double> wr(3, 1), wi(3, 1);
  MatrixFC<double> vl(3, 3), vr(3, 3);
  if (R3.Geev(wr, wi, vl, vr, 'V', 'N') != 0) return kEigenFailed;
  for (int k = 0; k < 3; ++k) {
    out.radii[k] = 1.0 / std::sqrt(wr.GetData()[k]);
    double v[3] = {vl(0, k), vl(1, k), vl(2, k)};
    if (!Normalise(v)) return kEigenFailed;
    std::copy(v, v + 3, out.axes + 3 * k);
  }
  return nullptr;
}

}  // namespace

const char* FitEllipsoid(const double* points, int64_t n, EEllipsoidModel model, int axis, AEllipsoidFit& out) {
  if (n < 1) return kNoPoints;
  axis = std::clamp(axis, 0, 2);
  double row[9];
  const int w = DesignRow(model, axis, points, row);
  MatrixFC<double> N(w, w, 0.0);
  double s[9] = {};
  for (int64_t i = 0; i < n; ++i) {
    DesignRow(model, axis, points + 3 * i, row);
    for (int r = 0; r < w; ++r) {
      s[r] += row[r];
      for (int c = 0; c <= r; ++c) N(r, c) += row[r] * row[c];
    }
  }
  if (!SolveSymmetric(N, s, w)) return kSolveFailed;
  if (w == 9) {
    const char* error = GeneralEllipsoid(s, out);
    if (error) return error;
  } else {
    double coef[3] = {s[0], s[0], s[0]};
    const double* linear = s + 1;
    if (w == 5) {
      coef[axis] = s[1];
      linear = s + 2;
    } else if (w == 6) {
      std::copy(s, s + 3, coef);
      linear = s + 3;
    }
    double k = 1.0;
    for (int j = 0; j < 3; ++j) {
      out.centre[j] = -linear[j] / coef[j];
      k += linear[j] * linear[j] / coef[j];
    }
    for (int j = 0; j < 3; ++j) out.radii[j] = std::sqrt(k / coef[j]);
    std::copy(kIdentity, kIdentity + 9, out.axes);
  }
  for (double r : out.radii)
    if (!PositiveFinite(r)) return kNoEllipsoid;
  return nullptr;
}

const char* FitPlane(const double* points, int64_t n, bool fixedNormal, const double normal[3], bool fixedPoint,
                     const double point[3], APlaneFit& out) {
  if (n < 1) return kNoPoints;
  const auto nearOrigin = [](const double* p) { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < 1e-6; };
  // The plane v · p = -1 cannot pass through the origin: shift along z
  // when a point of the system lies there.
  bool shift = fixedPoint && nearOrigin(point);
  for (int64_t i = 0; i < n && !shift; ++i) shift = nearOrigin(points + 3 * i);
  const double g = shift ? 0.1 : 0.0;
  double m[3];
  Mean(points, n, m);
  double v[3];
  if (fixedNormal) {
    std::copy(normal, normal + 3, v);
  } else {
    MatrixFC<double> N(3, 3, 0.0);
    double rhs[3] = {0.0, 0.0, 0.0};
    const auto add = [&](const double* p, double weight) {
      const double row[3] = {weight * p[0], weight * p[1], weight * (p[2] + g)};
      for (int r = 0; r < 3; ++r) {
        rhs[r] -= row[r] * weight;
        for (int c = 0; c < 3; ++c) N(r, c) += row[r] * row[c];
      }
    };
    for (int64_t i = 0; i < n; ++i) add(points + 3 * i, 1.0);
    if (fixedPoint) add(point, 1000.0);
    if (!SolveSymmetric(N, rhs, 3)) return kSolveFailed;
    std::copy(rhs, rhs + 3, v);
  }
  if (!Normalise(v)) return fixedNormal ? kNoNormal : kSolveFailed;
  RotationFromAxis(v, out.axes);
  std::copy(fixedPoint ? point : m, (fixedPoint ? point : m) + 3, out.point);
  return nullptr;
}

}  // namespace surffit

/*
 * Extracts unit Euler parameters from rotation matrices, repairs nearly orthonormal ones, and
 * builds and combines rotations, without state between calls. Float and double entry points share
 * the templates. Amatrix2eulerpar repairs a copy before extracting, while
 * OrthonormalMatrix2eulerpar extracts directly and so relies on its input being orthonormal.
 */
#include "math/Rotation3x3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AMath {

namespace {

template <typename F>
F Norm(F x, F y, F z) {
  return std::sqrt(x * x + y * y + z * z);
}

template <typename F>
int Orthonormalize(F R[9], F tol) {
  int changed = 0;
  // These point at the columns of the row-major array, so writes through them land in R itself.
  F* a[3] = {&R[0], &R[3], &R[6]};
  F* b[3] = {&R[1], &R[4], &R[7]};
  F* c[3] = {&R[2], &R[5], &R[8]};
  const F na = Norm(*a[0], *a[1], *a[2]);
  if (std::fabs(na - F(1)) > tol) {
    for (F* v : a) *v /= na;
    changed += 3;
  }
  // Column a has unit length by now, so m times a is the part of b along it. Removing that part
  // changes b's length, hence b is normalised afterwards.
  const F m = *b[0] * *a[0] + *b[1] * *a[1] + *b[2] * *a[2];
  if (std::fabs(m) > tol) {
    for (int i = 0; i < 3; ++i) *b[i] -= m * *a[i];
    changed += 3;
  }
  const F nb = Norm(*b[0], *b[1], *b[2]);
  if (std::fabs(nb - F(1)) > tol) {
    for (F* v : b) *v /= nb;
    changed += 3;
  }
  // The third column is compared with a x b, which makes the result right-handed: diag(1, 1, -1)
  // becomes the identity and counts 1.
  const F x[3] = {*a[1] * *b[2] - *a[2] * *b[1], *a[2] * *b[0] - *a[0] * *b[2], *a[0] * *b[1] - *a[1] * *b[0]};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(*c[i] - x[i]) > tol) {
      *c[i] = x[i];
      ++changed;
    }
  return changed;
}

/// Which of three magnitudes decides: the first only when strictly larger
/// than both others, then the second when strictly larger than the third.
template <typename F>
int LargestOf(F e1, F e2, F e3) {
  const F a1 = std::fabs(e1), a2 = std::fabs(e2), a3 = std::fabs(e3);
  if (a1 > a2 && a1 > a3) return 1;
  if (a2 > a3) return 2;
  return 3;
}

/// The Euler parameters of an orthonormal matrix.
template <typename F>
void OrthonormalToEulerParameters(const F R[9], F e[4]) {
  const F eps = std::numeric_limits<F>::epsilon();
  const F R00 = R[0], R01 = R[1], R02 = R[2], R10 = R[3], R11 = R[4], R12 = R[5], R20 = R[6], R21 = R[7], R22 = R[8];
  // For unit parameters the trace is 4 e0^2 - 1, so g = 4 e0^2 and d1 = 4 e1^2, likewise d2 and
  // d3. The identity gives t = 3, g = 4 and e0 = 1.
  const F t = std::max(F(-1), R00 + R11 + R22);
  const F g = std::fabs(t + 1);
  F d1 = std::fabs(2 * R00 + 1 - t), d2 = std::fabs(2 * R11 + 1 - t), d3 = std::fabs(2 * R22 + 1 - t);
  F e0, e1, e2, e3;
  if (g > eps) {
    e0 = std::sqrt(g / 4);
    if (e0 > F(0.01)) {
      e1 = (R21 - R12) / (4 * e0);
      e2 = (R02 - R20) / (4 * e0);
      e3 = (R10 - R01) / (4 * e0);
    } else {
      // Dividing by a tiny e0 would magnify rounding. The differences supply only signs here, and
      // the largest component then becomes the divisor for the others.
      e1 = R21 - R12 > 0 ? std::sqrt(d1 / 4) : -std::sqrt(d1 / 4);
      e2 = R02 - R20 > 0 ? std::sqrt(d2 / 4) : -std::sqrt(d2 / 4);
      e3 = R10 - R01 > 0 ? std::sqrt(d3 / 4) : -std::sqrt(d3 / 4);
      switch (LargestOf(e1, e2, e3)) {
        case 1:
          e0 = (R21 - R12) / (4 * e1), e2 = (R01 + R10) / (4 * e1), e3 = (R20 + R02) / (4 * e1);
          break;
        case 2:
          e0 = (R02 - R20) / (4 * e2), e1 = (R01 + R10) / (4 * e2), e3 = (R12 + R21) / (4 * e2);
          break;
        default:
          e0 = (R10 - R01) / (4 * e3), e1 = (R20 + R02) / (4 * e3), e2 = (R12 + R21) / (4 * e3);
      }
    }
  } else {
    // A half turn: the axis alone, without signs to go by.
    e0 = 0;
    if (!(d1 > eps)) d1 = 0;
    if (!(d2 > eps)) d2 = 0;
    if (!(d3 > eps)) d3 = 0;
    e1 = std::sqrt(d1 / 4), e2 = std::sqrt(d2 / 4), e3 = std::sqrt(d3 / 4);
    // Sums such as R01 + R10 = 4 e1 e2 fix the signs relative to the largest component, which
    // stays positive: diag(-1, -1, 1) gives (0, 0, 0, 1).
    switch (LargestOf(e1, e2, e3)) {
      case 1:
        e2 = (R01 + R10) / (4 * e1), e3 = (R20 + R02) / (4 * e1);
        break;
      case 2:
        e1 = (R01 + R10) / (4 * e2), e3 = (R12 + R21) / (4 * e2);
        break;
      default:
        e1 = (R20 + R02) / (4 * e3), e2 = (R12 + R21) / (4 * e3);
    }
  }
  const F norm = std::sqrt(e0 * e0 + e1 * e1 + e2 * e2 + e3 * e3);
  e[0] = e0 / norm, e[1] = e1 / norm, e[2] = e2 / norm, e[3] = e3 / norm;
}

template <typename F>
void ToEulerParameters(const F Rin[9], F e[4]) {
  F R[9];
  std::copy(Rin, Rin + 9, R);
  // The tolerance is about 1.5e-8 for double and 3.5e-4 for float.
  Orthonormalize(R, std::sqrt(std::numeric_limits<F>::epsilon()));
  OrthonormalToEulerParameters(R, e);
}

}  // namespace

void AxisRotationMatrix(double R[9], double angle, int axis) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(identity, identity + 9, R);
  switch (axis) {
    case 0:
      R[4] = c, R[5] = -s, R[7] = s, R[8] = c;
      break;
    case 1:
      R[0] = c, R[2] = s, R[6] = -s, R[8] = c;
      break;
    case 2:
      R[0] = c, R[1] = -s, R[3] = s, R[4] = c;
      break;
    default:
      break;
  }
}

void MultiplyTransposed3x3(double C[9], const double A[9], const double B[9]) {
  // The product is collected apart from C, so C may be the same array as A or B.
  double result[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result[3 * r + c] = A[r] * B[c] + A[3 + r] * B[3 + c] + A[6 + r] * B[6 + c];
  std::copy(result, result + 9, C);
}

int OrthonormalizeRotationMatrix(double R[9], const double* tol) { return Orthonormalize(R, *tol); }
int OrthonormalizeRotationMatrix(float R[9], const float* tol) { return Orthonormalize(R, *tol); }

void Amatrix2eulerpar(const double R[9], double e[4]) { ToEulerParameters(R, e); }
void Amatrix2eulerpar(const float R[9], float e[4]) { ToEulerParameters(R, e); }
void OrthonormalMatrix2eulerpar(const double R[9], double e[4]) { OrthonormalToEulerParameters(R, e); }

}  // namespace AMath

#pragma once
/// Small fixed-size vector operations of the mechanical classes: three
/// vectors and 3x3 matrices stored row by row, inlined into the per-step
/// updates.

namespace vec3 {

inline void Cross(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// out := A·v.
inline void Mul(const double A[9], const double v[3], double out[3]) {
  const double x = A[0] * v[0] + A[1] * v[1] + A[2] * v[2];
  const double y = A[3] * v[0] + A[4] * v[1] + A[5] * v[2];
  const double z = A[6] * v[0] + A[7] * v[1] + A[8] * v[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

/// out := Aᵀ·v.
inline void MulT(const double A[9], const double v[3], double out[3]) {
  const double x = A[0] * v[0] + A[3] * v[1] + A[6] * v[2];
  const double y = A[1] * v[0] + A[4] * v[1] + A[7] * v[2];
  const double z = A[2] * v[0] + A[5] * v[1] + A[8] * v[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

}  // namespace vec3

namespace vec3 {

/// The rotation matrix, row by row, of unit Euler parameters (e0 scalar).
inline void RotationOfEuler(const double e[4], double R[9]) {
  R[0] = 2.0 * (e[0] * e[0] + e[1] * e[1] - 0.5);
  R[1] = 2.0 * (e[1] * e[2] - e[0] * e[3]);
  R[2] = 2.0 * (e[1] * e[3] + e[0] * e[2]);
  R[3] = 2.0 * (e[1] * e[2] + e[0] * e[3]);
  R[4] = 2.0 * (e[0] * e[0] + e[2] * e[2] - 0.5);
  R[5] = 2.0 * (e[2] * e[3] - e[0] * e[1]);
  R[6] = 2.0 * (e[1] * e[3] - e[0] * e[2]);
  R[7] = 2.0 * (e[2] * e[3] + e[0] * e[1]);
  R[8] = 2.0 * (e[0] * e[0] + e[3] * e[3] - 0.5);
}

}  // namespace vec3

namespace vec3 {

/// A three-vector passed by value, for kernels that keep their vectors in
/// registers: building a vector in a small local array and reading it back
/// made the optimiser store it in pieces of one width and load it in
/// another, and each such load waited for the stores before it. The
/// arithmetic and its order are those of the array forms above.
struct V3 {
  double x, y, z;
};

inline V3 Load(const double* p) { return {p[0], p[1], p[2]}; }

inline void Store(V3 v, double* p) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}

inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// A·v and Aᵀ·v with A row by row.
inline V3 Mul(const double A[9], V3 v) {
  return {A[0] * v.x + A[1] * v.y + A[2] * v.z, A[3] * v.x + A[4] * v.y + A[5] * v.z,
          A[6] * v.x + A[7] * v.y + A[8] * v.z};
}

inline V3 MulT(const double A[9], V3 v) {
  return {A[0] * v.x + A[3] * v.y + A[6] * v.z, A[1] * v.x + A[4] * v.y + A[7] * v.z,
          A[2] * v.x + A[5] * v.y + A[8] * v.z};
}

/// Column c of A.
inline V3 Column(const double A[9], int c) { return {A[c], A[3 + c], A[6 + c]}; }

}  // namespace vec3

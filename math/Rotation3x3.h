#pragma once
/// 3 x 3 rotation matrices (nine numbers, row-major) and their Euler
/// parameters (e0 the scalar part, then e1, e2, e3).

namespace AMath {

/// Elementary rotation by angle [rad] about axis 0 (x), 1 (y) or 2 (z); any
/// other axis gives the identity.
void AxisRotationMatrix(double R[9], double angle, int axis);
/// C := transpose(A) * B.
void MultiplyTransposed3x3(double C[9], const double A[9], const double B[9]);
/// Repairs a nearly orthonormal matrix column by column; returns how many
/// entries it changed (0 to 12). Deviations up to *tol are accepted.
int OrthonormalizeRotationMatrix(double R[9], const double* tol);
int OrthonormalizeRotationMatrix(float R[9], const float* tol);
/// The unit Euler parameters of a rotation matrix (of its repaired copy when
/// R is not quite orthonormal; R itself is not changed).
void Amatrix2eulerpar(const double R[9], double e[4]);
void Amatrix2eulerpar(const float R[9], float e[4]);
/// The same for a matrix built orthonormal, to rounding: the repair would
/// leave it as it is, so it is not attempted.
void OrthonormalMatrix2eulerpar(const double R[9], double e[4]);

}  // namespace AMath

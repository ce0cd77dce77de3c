/*
 * Checks the conversions between 3 x 3 rotation matrices and Euler parameters, and the repair of
 * matrices that are no longer orthonormal. Test rotations are composed from axis rotations by Axis
 * and Product, and RotationOf turns parameters back into a matrix to close the round trip.
 * Matrices are nine values stored row by row throughout. Special attention goes to half turns,
 * where the scalar parameter e0 vanishes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "math/Rotation3x3.h"
#include "tests/math/MathTestUtil.h"

namespace {

using osmira::test::ExpectMatrixNear;

// The reference inverse of the conversion, with e0 as the scalar part. The diagonal formula holds
// only for parameters of unit length. For e = (0, 0, 0, 1) it gives -1, -1 and 2 (1 - 0.5) = 1,
// the half turn about z.
std::vector<double> RotationOf(const double e[4]) {
  const double e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3];
  return {2 * (e0 * e0 + e1 * e1 - 0.5), 2 * (e1 * e2 - e0 * e3),       2 * (e1 * e3 + e0 * e2),
          2 * (e1 * e2 + e0 * e3),       2 * (e0 * e0 + e2 * e2 - 0.5), 2 * (e2 * e3 - e0 * e1),
          2 * (e1 * e3 - e0 * e2),       2 * (e2 * e3 + e0 * e1),       2 * (e0 * e0 + e3 * e3 - 0.5)};
}

std::vector<double> Product(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> c(9, 0.0);
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      for (int k = 0; k < 3; ++k) c[3 * r + col] += a[3 * r + k] * b[3 * k + col];
  return c;
}

// Axes are numbered 0, 1, 2 for x, y, z; another number gives the identity, which the first test
// pins down.
std::vector<double> Axis(double angle, int axis) {
  std::vector<double> r(9);
  AMath::AxisRotationMatrix(r.data(), angle, axis);
  return r;
}

TEST(Rotation3x3, AxisRotationsAndTransposedProduct) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  // A tolerance of zero demands the very values of cos and sin, with no rounding from further
  // arithmetic.
  ExpectMatrixNear(Axis(0.3, 0), {1, 0, 0, 0, c, -s, 0, s, c}, 0.0);
  ExpectMatrixNear(Axis(0.3, 1), {c, 0, s, 0, 1, 0, -s, 0, c}, 0.0);
  ExpectMatrixNear(Axis(0.3, 2), {c, -s, 0, s, c, 0, 0, 0, 1}, 0.0);
  ExpectMatrixNear(Axis(0.3, 7), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
  const std::vector<double> R = Product(Axis(0.4, 0), Axis(-1.1, 2));
  std::vector<double> identity(9);
  AMath::MultiplyTransposed3x3(identity.data(), R.data(), R.data());
  ExpectMatrixNear(identity, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-15);
}

TEST(Rotation3x3, EulerParametersRoundTripOverComposedRotations) {
  // The angles 3.1 and 3.14159 bring the compositions close to half turns, where dividing by a
  // small e0 would lose accuracy.
  for (double a : {0.0, 0.7, 2.0, 3.1})
    for (double b : {-1.2, 0.4, 3.14159})
      for (double c : {0.0, -2.5}) {
        const std::vector<double> R = Product(Product(Axis(a, 0), Axis(b, 1)), Axis(c, 2));
        double e[4];
        AMath::Amatrix2eulerpar(R.data(), e);
        EXPECT_NEAR(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3], 1.0, 1e-15);
        // The matrices are compared, not the parameters, because e and -e describe the same
        // rotation.
        ExpectMatrixNear(RotationOf(e), R, 1e-14);
      }
}

TEST(Rotation3x3, SpecialRotations) {
  struct Case {
    const char* name;
    std::vector<double> R;
    std::vector<double> e;
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0}},
      {"half turn about z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0, 1}},
      {"half turn about x", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<double> e(4);
    AMath::Amatrix2eulerpar(c.R.data(), e.data());
    // Here the parameters themselves are compared, so the sign is fixed as well: a half turn must
    // give +1 for its axis, not -1.
    ExpectMatrixNear(e, c.e, 1e-15);
  }
}

TEST(Rotation3x3, NearHalfTurnUsesTheLargestComponent) {
  // 179.9 degrees about x: e0 = cos(89.95 degrees) is below 0.01.
  const double angle = 179.9 * std::numbers::pi / 180;
  const std::vector<double> R = Axis(angle, 0);
  double e[4];
  AMath::Amatrix2eulerpar(R.data(), e);
  EXPECT_LT(std::fabs(e[0]), 0.01);
  // The expected value is sin(89.95 degrees), about 1 - 3.8e-7, which lies within the tolerance of
  // 1.
  EXPECT_NEAR(std::fabs(e[1]), 1.0, 1e-6);
  ExpectMatrixNear(RotationOf(e), R, 1e-14);
}

TEST(Rotation3x3, OrthonormalMatrixGivesTheParametersOfTheRepairingConversion) {
  // Every branch: general rotations, e0 below 0.01 near a half turn, and
  // exact half turns about each axis.
  const double nearHalf = 179.9 * std::numbers::pi / 180;
  std::vector<std::vector<double>> rotations = {Axis(nearHalf, 0),
                                                Axis(nearHalf, 1),
                                                Axis(-nearHalf, 2),
                                                {-1, 0, 0, 0, -1, 0, 0, 0, 1},
                                                {1, 0, 0, 0, -1, 0, 0, 0, -1},
                                                {-1, 0, 0, 0, 1, 0, 0, 0, -1}};
  for (double a : {0.0, 0.7, 2.0, 3.1})
    for (double b : {-1.2, 0.4, 3.14159}) rotations.push_back(Product(Axis(a, 0), Axis(b, 1)));
  for (const std::vector<double>& R : rotations) {
    double repaired[4];
    double direct[4];
    AMath::Amatrix2eulerpar(R.data(), repaired);
    AMath::OrthonormalMatrix2eulerpar(R.data(), direct);
    // Exact equality is intended: for orthonormal input the conversion without repair must follow
    // the same branches and arithmetic as the repairing one, signs included.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(direct[k], repaired[k]) << k;
    ExpectMatrixNear(RotationOf(direct), R, 1e-14);
  }
}

TEST(Rotation3x3, OrthonormalizeLeavesExactRotationsAlone) {
  std::vector<double> R = Product(Axis(0.8, 1), Axis(0.2, 0));
  const std::vector<double> before = R;
  const double tol = 1e-12;
  // A return value of 0 reports that nothing was corrected, and the entries must then be unchanged
  // to the last digit.
  EXPECT_EQ(AMath::OrthonormalizeRotationMatrix(R.data(), &tol), 0);
  ExpectMatrixNear(R, before, 0.0);
}

TEST(Rotation3x3, OrthonormalizeRepairsADistortedMatrix) {
  std::vector<double> R = Axis(0.5, 2);
  // Scaling one component also tilts the column: its product with the second column becomes -0.01
  // cos(0.5) sin(0.5), about -0.0042, so lengths and angles both need repair.
  R[0] *= 1.01;  // first column too long
  R[8] = 0.9;    // third column wrong in its last component
  const double tol = 1e-12;
  EXPECT_EQ(AMath::OrthonormalizeRotationMatrix(R.data(), &tol), 3 + 3 + 3 + 1);
  std::vector<double> identity(9);
  AMath::MultiplyTransposed3x3(identity.data(), R.data(), R.data());
  ExpectMatrixNear(identity, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-14);
  // The float version gets a coarser tolerance, since float carries only about seven digits. Only
  // the first column's length is wrong here, which counts as 3.
  float f[9] = {1.01f, 0, 0, 0, 1, 0, 0, 0, 1};
  const float ftol = 1e-6f;
  EXPECT_EQ(AMath::OrthonormalizeRotationMatrix(f, &ftol), 3);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
}

}  // namespace

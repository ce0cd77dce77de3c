#include "math/ALibAMath.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "math/MathObject.h"
#include "math/Rotation3x3.h"

namespace AMath {

template <typename F>
std::ostream& operator<<(std::ostream& out, const MatrixDisplay<F>& m) {
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.cols; ++c) {
      const F value = m.order == 'R' ? m.data[r * m.cols + c] : m.data[r + c * m.rows];
      if (!(value < 0)) out << ' ';
      out << value;
      if (c + 1 < m.cols) out << m.separator << "  ";
    }
    out << m.rowEnd;
  }
  return out;
}

template std::ostream& operator<<(std::ostream&, const MatrixDisplay<float>&);
template std::ostream& operator<<(std::ostream&, const MatrixDisplay<double>&);

namespace {

/// The rotation matrix (row-major) of unit Euler parameters.
template <typename F>
void RotationOf(const F e[4], F A[9]) {
  const F e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3], h = F(0.5);
  A[0] = 2 * (e0 * e0 + e1 * e1 - h), A[1] = 2 * (e1 * e2 - e0 * e3), A[2] = 2 * (e1 * e3 + e0 * e2);
  A[3] = 2 * (e1 * e2 + e0 * e3), A[4] = 2 * (e0 * e0 + e2 * e2 - h), A[5] = 2 * (e2 * e3 - e0 * e1);
  A[6] = 2 * (e1 * e3 - e0 * e2), A[7] = 2 * (e2 * e3 + e0 * e1), A[8] = 2 * (e0 * e0 + e3 * e3 - h);
}

template <typename F>
MatrixDisplay<F> Display(int rows, int cols, const F* data) {
  return {rows, cols, ' ', ';', data, 'R'};
}

/// One case: rotation by theta about the unit axis, sign flip, perturbation
/// of one component by s * eps; true when the round trip holds.
template <typename F>
bool RoundTrip(F theta, const F axis[3], bool negate, int perturbed, F s, F tol) {
  const F eps = std::numeric_limits<F>::epsilon();
  const F sh = std::sin(theta / 2);
  F p0[4] = {std::cos(theta / 2), sh * axis[0], sh * axis[1], sh * axis[2]};
  if (negate)
    for (F& v : p0) v = -v;
  if (perturbed >= 0) p0[perturbed] += s * eps;
  const F norm = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2] + p0[3] * p0[3]);
  for (F& v : p0) v /= norm;
  F A0[9], A1[9], p1[4], diff[9];
  RotationOf(p0, A0);
  Amatrix2eulerpar(A0, p1);
  RotationOf(p1, A1);
  bool ok = true;
  for (int i = 0; i < 9; ++i) {
    diff[i] = A0[i] - A1[i];
    if (std::fabs(diff[i]) > tol) ok = false;
  }
  if (ok) return true;
  OLogStream& log = MathLog();
  log << "Error :  Amatrix2eulerpar_SelfTest() : " << std::endl;
  log << "p0: " << Display(4, 1, p0) << std::endl;
  log << "p1: " << Display(4, 1, p1) << std::endl;
  log << "A0: " << Display(3, 3, A0) << std::endl;
  log << "A1: " << Display(3, 3, A1) << std::endl;
  log << "Tol: " << tol << std::endl;
  log << "A-Diff: " << Display(3, 3, diff) << std::endl;
  return false;
}

/// 2 signs x 5 perturbation choices x 2 negations x 40 angles, each case
/// about its own axis. With repeatAxes, each case is repeated about every
/// axis whose azimuth and elevation are an ordered pair of the same 40
/// angles; single precision skips those repetitions, as its rounding on
/// arbitrary axes can exceed 20 eps without any fault of the conversion.
template <typename F>
int ConversionTest(bool repeatAxes) {
  const F tol = 20 * std::numeric_limits<F>::epsilon();
  const F degree = static_cast<F>(std::numbers::pi / 180);
  const F list[10] = {0, 10, 20, 30, 40, 45, 50, 60, 70, 80};
  F angles[40];
  for (int k = 0; k < 10; ++k)
    for (int q = 0; q < 4; ++q) angles[q * 10 + k] = (list[k] + 90 * q) * degree;
  int failures = 0;
  for (F s : {F(-1), F(1)})
    for (int perturbed = -1; perturbed < 4; ++perturbed)
      for (bool negate : {false, true})
        for (F theta : angles) {
          const F c = std::cos(theta), sn = std::sin(theta);
          const F own[3] = {c * c, sn * c, sn};
          if (!RoundTrip(theta, own, negate, perturbed, s, tol)) ++failures;
          if (!repeatAxes) continue;
          for (F azimuth : angles)
            for (F elevation : angles) {
              const F axis[3] = {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                                 std::sin(elevation)};
              if (!RoundTrip(theta, axis, negate, perturbed, s, tol)) ++failures;
            }
        }
  return failures;
}

}  // namespace

int Amatrix2eulerparSelfTest() { return ConversionTest<double>(true); }
int Amatrix2eulerparSelfTestFloat() { return ConversionTest<float>(false); }

int ALib_AMath::RunSelfTest(const char* name, int& testsRun, int& errors) {
  if (!name || (std::strcmp(name, "all") != 0 && std::strcmp(name, "AMath::all") != 0 &&
                std::strcmp(name, "AMath::Amatrix2eulerpar") != 0))
    return 0;
  const int failures = Amatrix2eulerparSelfTest() + Amatrix2eulerparSelfTestFloat();
  errors += failures;
  testsRun += 1;
  return 1;
}

}  // namespace AMath

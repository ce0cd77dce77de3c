#include "math/FilterDesignButterWorth.h"

#include <cmath>
#include <complex>
#include <vector>

#include "base/Check.h"

namespace AMath::DataIO {

namespace {

// The polynomial algebra runs in quadruple precision: the sums of the
// bilinear transform and of the frequency substitutions cancel heavily for
// cut-offs near 0 or 1 (a high-pass of order 10 at 0.1 loses eight digits
// in double), while their inputs (poles, ratios) are exact enough in double.
using Real = __float128;
using Poly = std::vector<Real>;  // coefficients, lowest power first

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;

Poly Multiply(const Poly& p, const Poly& q) {
  Poly r(p.size() + q.size() - 1, Real(0));
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = 0; j < q.size(); ++j) r[i + j] += p[i] * q[j];
  return r;
}

/// sum_j c[j] * up^j * down^(n - j), n the degree of c: c with its variable
/// replaced by the ratio up / down, times down^n. Horner's scheme in up keeps
/// the work quadratic in n.
Poly Substitute(const Poly& c, const Poly& up, const Poly& down) {
  const int n = static_cast<int>(c.size()) - 1;
  std::vector<Poly> downPowers{Poly{Real(1)}};
  for (int j = 1; j <= n; ++j) downPowers.push_back(Multiply(downPowers.back(), down));
  Poly result{c[n]};
  for (int j = n - 1; j >= 0; --j) {
    result = Multiply(result, up);
    const Poly& power = downPowers[n - j];
    if (result.size() < power.size()) result.resize(power.size(), Real(0));
    for (size_t i = 0; i < power.size(); ++i) result[i] += c[j] * power[i];
  }
  return result;
}

struct Design {
  Poly b;
  Poly a;
};

/// Analog Butterworth prototype at the cut-off wp, mapped by the bilinear
/// transform s = (1 - z^-1) / (1 + z^-1); not yet normalised.
Design MakeLowPass(int N, double wp) {
  OSMIRA_DEMAND(N >= 0, "a Butterworth design needs an order of at least 0");
  std::vector<std::complex<double>> poles(N);
  const int half = N / 2;
  for (int i = 0; i < half; ++i) {
    const double theta = (2 * i + 1) * kPi / (2 * N) + kHalfPi;
    poles[i] = {std::cos(theta), std::sin(theta)};
    poles[half + i] = std::conj(poles[i]);
  }
  if (N % 2 == 1) poles[N - 1] = -1.0;
  std::complex<double> product = 1.0;
  for (const auto& p : poles) product *= -p;
  const double gain = product.real() * std::pow(wp, N);

  // The product of (s - p_k) in the pole order, highest power first, as
  // real and imaginary parts.
  std::vector<Real> re{Real(1)}, im{Real(0)};
  for (const auto& pole : poles) {
    const Real pr = pole.real() * wp, pi = pole.imag() * wp;
    std::vector<Real> nextRe(re.size() + 1, Real(0)), nextIm(re.size() + 1, Real(0));
    for (size_t i = 0; i < re.size(); ++i) {
      nextRe[i] += re[i];
      nextIm[i] += im[i];
      nextRe[i + 1] -= pr * re[i] - pi * im[i];
      nextIm[i + 1] -= pr * im[i] + pi * re[i];
    }
    re.swap(nextRe);
    im.swap(nextIm);
  }
  Poly denS(N + 1), numS(N + 1, Real(0));  // lowest power of s first
  for (int j = 0; j <= N; ++j) denS[j] = re[N - j];
  numS[0] = gain;
  const Poly minus{Real(1), Real(-1)}, plus{Real(1), Real(1)};
  return {Substitute(numS, minus, plus), Substitute(denS, minus, plus)};
}

/// Both polynomials divided by a[0], in double.
void Normalised(const Design& d, std::vector<double>& b, std::vector<double>& a) {
  const Real a0 = d.a[0];
  b.resize(d.b.size());
  a.resize(d.a.size());
  for (size_t i = 0; i < d.b.size(); ++i) b[i] = static_cast<double>(d.b[i] / a0);
  for (size_t i = 0; i < d.a.size(); ++i) a[i] = static_cast<double>(d.a[i] / a0);
}

}  // namespace

CFilterDesignLowPassButterWorth::CFilterDesignLowPassButterWorth(int32_t N, double wp, const double* zi,
                                                                 bool forwardBackward) {
  forwardBackward_ = forwardBackward ? 1 : 0;
  std::vector<double> b, a;
  Normalised(MakeLowPass(N, wp), b, a);
  SetCoefficients(N + 1, a.data(), N + 1, b.data(), zi);
}

CFilterDesignLowPassButterWorth::CFilterDesignLowPassButterWorth(int32_t N, double wp, bool automatic,
                                                                 bool forwardBackward) {
  forwardBackward_ = forwardBackward ? 1 : 0;
  std::vector<double> b, a;
  Normalised(MakeLowPass(N, wp), b, a);
  SetCoefficientsZeroState(N + 1, a.data(), N + 1, b.data());
  if (automatic) SetAutomaticInitialState();
}

void CFilterDesignLowPassButterWorth::Transform(double wp, const double* r, const double* s, int d, const double* zi,
                                                bool automatic) {
  // The prototype is designed again in full precision: its stored double
  // coefficients would carry their rounding into the cancelling sums.
  const Design prototype = MakeLowPass(order_, wp);
  const Poly up(r, r + d + 1), down(s, s + d + 1);
  std::vector<double> b, a;
  Normalised({Substitute(prototype.b, up, down), Substitute(prototype.a, up, down)}, b, a);
  const int32_t count = static_cast<int32_t>(a.size());
  if (zi || !automatic) {
    SetCoefficients(count, a.data(), count, b.data(), zi);
  } else {
    SetCoefficientsZeroState(count, a.data(), count, b.data());
    SetAutomaticInitialState();
  }
}

CFilterDesignHighPassButterWorth::CFilterDesignHighPassButterWorth(int32_t N, double wn, const double* zi,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kPi * wn * 0.5), zi, forwardBackward) {
  Build(wn, zi, false);
}

CFilterDesignHighPassButterWorth::CFilterDesignHighPassButterWorth(int32_t N, double wn, bool automatic,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kPi * wn * 0.5), automatic, forwardBackward) {
  Build(wn, nullptr, automatic);
}

void CFilterDesignHighPassButterWorth::Build(double wn, const double* zi, bool automatic) {
  // The prototype's cut-off equals the target's, so the general ratio
  // cos((theta + omega) / 2) / cos((theta - omega) / 2) is cos(omega).
  const double omega = kPi * wn;
  const double beta = std::cos((omega + omega) / 2) / std::cos((omega - omega) / 2);
  const double r[] = {beta, -1.0}, s[] = {1.0, -beta};
  Transform(std::tan(kPi * wn * 0.5), r, s, 1, zi, automatic);
}

CFilterDesignBandPassButterWorth::CFilterDesignBandPassButterWorth(int32_t N, const double* w, const double* zi,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kQuarterPi), zi, forwardBackward) {
  Build(w, zi, false);
}

CFilterDesignBandPassButterWorth::CFilterDesignBandPassButterWorth(int32_t N, const double* w, bool automatic,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kQuarterPi), automatic, forwardBackward) {
  Build(w, nullptr, automatic);
}

void CFilterDesignBandPassButterWorth::Build(const double* w, const double* zi, bool automatic) {
  const double omega1 = kPi * w[0], omega2 = kPi * w[1];
  const double k = std::tan(kQuarterPi) / std::tan((omega2 - omega1) / 2);
  const double g = (k - 1) / (k + 1);
  const double alpha = std::cos((omega1 + omega2) / 2) / std::cos((omega2 - omega1) / 2);
  const double f = 2 * alpha * k / (k + 1);
  const double r[] = {-g, f, -1.0}, s[] = {1.0, -f, g};
  Transform(std::tan(kQuarterPi), r, s, 2, zi, automatic);
}

CFilterDesignBandStopButterWorth::CFilterDesignBandStopButterWorth(int32_t N, const double* w, const double* zi,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kQuarterPi), zi, forwardBackward) {
  Build(w, zi, false);
}

CFilterDesignBandStopButterWorth::CFilterDesignBandStopButterWorth(int32_t N, const double* w, bool automatic,
                                                                   bool forwardBackward)
    : CFilterDesignLowPassButterWorth(N, std::tan(kQuarterPi), automatic, forwardBackward) {
  Build(w, nullptr, automatic);
}

void CFilterDesignBandStopButterWorth::Build(const double* w, const double* zi, bool automatic) {
  const double omega1 = kPi * w[0], omega2 = kPi * w[1];
  const double k = std::tan((omega2 - omega1) / 2) * std::tan(kQuarterPi);
  const double alpha = std::cos((omega1 + omega2) / 2) / std::cos((omega2 - omega1) / 2);
  const double f = -2 * alpha / (k + 1);
  const double g = (1 - k) / (1 + k);
  const double r[] = {g, f, 1.0}, s[] = {1.0, f, g};
  Transform(std::tan(kQuarterPi), r, s, 2, zi, automatic);
}

}  // namespace AMath::DataIO

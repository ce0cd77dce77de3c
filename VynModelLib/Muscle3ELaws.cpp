/*
 * Computes the muscle's force factors, tendon and parallel forces and spring energy from closed
 * formulas. Set turns the parameters into slopes, rates and scales once, and the const methods
 * read these, so a changed parameter takes effect only through Set.
 */
#include "VynModelLib/Muscle3ELaws.h"

#include <cmath>

namespace {

// A quarter of a degree: the legacy form stands in for a zero angle with it.
constexpr double kQuarterDegree = 0.004363323129985824;
// ln-form width of the force-length factor; the power form's constants.
constexpr double kLogWidth = 2.7271775129504348;
constexpr double kPowerExponent = 0.96343;
constexpr double kPowerWidth = 0.35327;
// The force-velocity factor saturates at 1.3 when lengthening.
constexpr double kEccentricLimit = 1.3;

}  // namespace

// The order counts: ltF_ comes before d_, and e_ before the slopes and scales. F0, Lf0, Lt0,
// Epsilon0, Jt and Jpe must not be 0, nor PEFactor 1, since they lead to divisors.
void AMuscle3ELaws::Set(const AMuscle3EParameters& parameters) {
  p_ = parameters;
  h_ = std::sin(p_.Gamma0) * p_.Lf0;
  ltF_ = (p_.Epsilon0 + 1.0) * p_.Lt0;
  d_ = ltF_ - p_.Lt0;
  e_ = std::exp(p_.Jt);
  vMax_ = (p_.Fcfast * p_.K2 + p_.K1) * p_.Lf0;
  a_ = p_.Fcfast * 0.4 + 0.1;
  // Comes to 0.3 * vMax_: with Lf0 0.1, Fcfast 0.5, K1 2 and K2 8, vMax_ is 0.6 and the cap 0.18.
  vCap_ = (kEccentricLimit * p_.F0 - p_.F0) * vMax_ / p_.F0;
  // The two slopes are those of the exponential at its ends, so the tendon law passes into its
  // linear parts without a kink.
  upperSlope_ = p_.Jt / d_ * e_ / (e_ - 1.0) * p_.F0;
  lowerSlope_ = p_.Jt * p_.F0 / ((e_ - 1.0) * d_);
  expJpeMinusOne_ = std::exp(p_.Jpe) - 1.0;
  tendonRate_ = p_.Jt / d_;
  tendonScale_ = p_.F0 / (e_ - 1.0);
  parallelRate_ = p_.Jpe / (p_.Lf0 * p_.PEFactor - p_.Lf0);
  parallelScale_ = p_.F0 / expJpeMinusOne_;
}

double AMuscle3ELaws::ForceLength(double length, double beta) const {
  // The negated test also catches NaN.
  if (!(length > 0.0)) return 0.0;
  double b;
  if (p_.LegacyPennation) {
    // At 0, c would be 1 and the divisor (1.0 - c) * kPowerWidth would be 0.
    if (beta == 0.0) beta = kQuarterDegree;
    const double c = 1.0 / std::cos(beta);
    b = (std::pow(length / p_.Lf0, (1.0 - 1.0 / c) * kPowerExponent) - 1.0) / ((1.0 - c) * kPowerWidth);
  } else {
    b = kLogWidth * std::log(length / p_.Lf0);
  }
  return std::exp(-std::fabs(b * b));
}

double AMuscle3ELaws::ForceVelocity(double velocity) const {
  const double x = vCap_ < velocity ? vCap_ : velocity;
  if (x < 0.0) return -((vMax_ + x) * a_ / (x - vMax_ * a_));
  const double f0 = p_.F0;
  return (vCap_ * a_ * f0 + kEccentricLimit * f0 * x + kEccentricLimit * f0 * x * a_ - a_ * x * f0) /
         ((vCap_ * a_ + x) * f0);
}

double AMuscle3ELaws::TendonForce(double lt) const {
  if (lt < p_.Lt0) return (lt - p_.Lt0) * lowerSlope_;
  if (lt > ltF_) return upperSlope_ * (lt - ltF_) + p_.F0;
  return (std::exp((lt - p_.Lt0) * tendonRate_) - 1.0) * tendonScale_;
}

double AMuscle3ELaws::TendonLength(double force) const {
  if (force <= 0.0) return p_.Lt0;
  if (force >= p_.F0) return (force - p_.F0) / upperSlope_ + ltF_;
  // Solves the middle branch of TendonForce for the length; at F0 it gives ln(e_) * d_ / Jt + Lt0,
  // which is ltF_.
  return std::log((e_ * force - force + p_.F0) / p_.F0) * d_ / p_.Jt + p_.Lt0;
}

double AMuscle3ELaws::ParallelForce(double lf) const {
  if (lf < p_.Lf0) return 0.0;
  // Reaches F0 at lf = Lf0 * PEFactor, where the exponent is Jpe.
  return (std::exp((lf - p_.Lf0) * parallelRate_) - 1.0) * parallelScale_;
}

double AMuscle3ELaws::SpringEnergy(double x, double a, double b, double force, double j) {
  const double e = std::exp((a - x) * j / (a - b));
  return -((e * a - e * b + x * j + b - a * j - a) * force / (std::exp(j) - 1.0) / j);
}

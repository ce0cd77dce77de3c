#pragma once
/// Three-vector helpers on plain arrays, shared by the surface classes.

#include <cmath>
#include <numbers>

namespace AMech::detail {

inline double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const double* a) { return std::sqrt(Dot(a, a)); }
inline void Cross(double* out, const double* a, const double* b) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}
inline double Distance(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Norm(d);
}
inline void Set(double* out, double x, double y, double z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}
/// Writes a / |a|; leaves out as it is when |a| is 0.
inline void Unit(double* out, const double* a) {
  const double len = Norm(a);
  if (len != 0.0) Set(out, a[0] / len, a[1] / len, a[2] / len);
}

/// Cosines and sines of the longitude phi = pi u and latitude psi = pi v / 2
/// of a location (u, v) on the sphere and the ellipsoid.
struct Angles {
  double cf, sf, cp, sp;
};
inline Angles LocationAngles(const double* location) {
  const double phi = std::numbers::pi * location[0];
  const double psi = 0.5 * std::numbers::pi * location[1];
  return {std::cos(phi), std::sin(phi), std::cos(psi), std::sin(psi)};
}

}  // namespace AMech::detail

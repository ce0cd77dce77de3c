/*
 * Evaluates a torus in closed form from its two radii and a location (u, v), and finds the
 * location that belongs to a given point. The evaluating methods turn the location into cosines
 * and sines once and build their results from these. The derivative methods share file-local
 * helpers with GetDifferentials, so both ways give the same values.
 */
#include "mech/SurfaceTorus.h"

#include <cmath>
#include <numbers>

#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Set;
using std::numbers::pi;

namespace {
struct TorusAngles {
  double cf, sf, ct, st;
};
TorusAngles TorusAt(const double* location) {
  const double phi = pi * location[0];
  const double theta = pi * location[1];
  return {std::cos(phi), std::sin(phi), std::cos(theta), std::sin(theta)};
}

// w is the signed distance from the axis. Moving along u runs round a circle of that radius, hence
// the zero z. The factor pi is the chain rule for angle = pi * parameter.
void TorusGetPointDerivative(double* derivative, int i, double major, double minor, const TorusAngles& a) {
  const double w = major + minor * a.ct;
  if (i == 0)
    Set(derivative, -pi * w * a.sf, pi * w * a.cf, 0.0);
  else
    Set(derivative, -pi * minor * a.st * a.cf, -pi * minor * a.st * a.sf, pi * minor * a.ct);
}

void TorusGetPointSecondDerivative(double* derivative, int i, int j, double major, double minor, const TorusAngles& a) {
  const double w = major + minor * a.ct;
  const double p2 = pi * pi;
  if (i == 0 && j == 0)
    Set(derivative, -p2 * w * a.cf, -p2 * w * a.sf, 0.0);
  else if (i != j)
    Set(derivative, p2 * minor * a.st * a.sf, -p2 * minor * a.st * a.cf, 0.0);
  else
    Set(derivative, -p2 * minor * a.ct * a.cf, -p2 * minor * a.ct * a.sf, -p2 * minor * a.st);
}

void TorusGetNormalParameterDerivative(double* derivative, int i, double major, double minor, const TorusAngles& a) {
  // The unit vector of N = r (R + r cos(theta)) n flips with the sign of
  // r (R + r cos(theta)); its derivative flips with it.
  const double sign = minor * (major + minor * a.ct) < 0.0 ? -1.0 : 1.0;
  // With R = 1, r = 2 and v = 1, R + r cos(theta) is -1 and the product -2, so sign is -1. A
  // product of exactly 0 keeps +1.
  if (i == 0)
    Set(derivative, -sign * pi * a.ct * a.sf, sign * pi * a.ct * a.cf, 0.0);
  else
    Set(derivative, -sign * pi * a.st * a.cf, -sign * pi * a.st * a.sf, sign * pi * a.ct);
}
}  // namespace

void Torus::GetPoint(double* point, const double* location) const {
  const TorusAngles a = TorusAt(location);
  const double w = major_ + minor_ * a.ct;
  Set(point, w * a.cf, w * a.sf, minor_ * a.st);
}

void Torus::GetDifferentials(Differentials& out, const double* location) const {
  const TorusAngles a = TorusAt(location);
  const double w = major_ + minor_ * a.ct;
  Set(out.point, w * a.cf, w * a.sf, minor_ * a.st);
  for (int i = 0; i < 2; ++i) {
    TorusGetPointDerivative(out.d[i], i, major_, minor_, a);
    TorusGetNormalParameterDerivative(out.dn[i], i, major_, minor_, a);
  }
  // dd holds uu, uv, vv; the mixed derivative is the same in either order and is stored once.
  TorusGetPointSecondDerivative(out.dd[0], 0, 0, major_, minor_, a);
  TorusGetPointSecondDerivative(out.dd[1], 0, 1, major_, minor_, a);
  TorusGetPointSecondDerivative(out.dd[2], 1, 1, major_, minor_, a);
}

void Torus::GetNormal(double* normal, const double* location) const {
  const TorusAngles a = TorusAt(location);
  Set(normal, a.ct * a.cf, a.ct * a.sf, a.st);
}

// Entry 0 belongs to the tube circle, entry 3 to the circle round the axis. With R = 3 and r = 1,
// entry 3 is 1 / 4 at v = 0 and -1 / 2 at v = 1. Both divisors must be nonzero.
void Torus::GetCurvature(double* curvature, const double* location) const {
  const TorusAngles a = TorusAt(location);
  curvature[0] = 1.0 / minor_;
  curvature[1] = 0.0;
  curvature[2] = 0.0;
  curvature[3] = a.ct / (major_ + minor_ * a.ct);
}

t_ErrVal Torus::FindClosestPoint(const double* point, double* location, bool) const {
  const double x = point[0], y = point[1], z = point[2];
  if (detail::Norm(point) < 1e-14) {
    location[0] = -1.0;
    location[1] = 0.0;
    return t_ErrVal();
  }
  const double rho = std::sqrt(x * x + y * y);
  const double phi = rho == 0.0 ? 0.0 : std::atan2(y / rho, x / rho);
  const double s = rho - std::fabs(major_);
  // This close to the centre circle the direction from it would be rounding noise, so the angle is
  // fixed at 0. With R = 3 and r = 1 the point (2, 0, 0) gives s = -1, theta = pi and v = 1, which
  // GetPoint maps back to it up to rounding.
  const double theta = (std::fabs(z) < 1e-14 && std::fabs(s) < 1e-14) ? 0.0 : std::atan2(z, s);
  location[0] = phi / pi;
  location[1] = theta / pi;
  return t_ErrVal();
}

void Torus::GetPointDerivative(double* derivative, int i, const double* location) const {
  TorusGetPointDerivative(derivative, i, major_, minor_, TorusAt(location));
}

void Torus::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  TorusGetPointSecondDerivative(derivative, i, j, major_, minor_, TorusAt(location));
}

void Torus::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  TorusGetNormalParameterDerivative(derivative, i, major_, minor_, TorusAt(location));
}

}  // namespace AMech

#include "mech/SurfaceSphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Set;
using std::numbers::pi;

namespace {
struct Angles {
  double cf, sf, cp, sp;
};
Angles SphereAngles(const double* location) {
  const double phi = pi * location[0];
  const double psi = 0.5 * pi * location[1];
  return {std::cos(phi), std::sin(phi), std::cos(psi), std::sin(psi)};
}
}  // namespace

void Sphere::GetPoint(double* point, const double* location) const {
  const Angles a = SphereAngles(location);
  Set(point, radius_ * a.cf * a.cp, radius_ * a.sf * a.cp, radius_ * a.sp);
}

void Sphere::GetNormal(double* normal, const double* location) const {
  const Angles a = SphereAngles(location);
  Set(normal, a.cf * a.cp, a.sf * a.cp, a.sp);
}

void Sphere::GetFirstTangent(double* tangent, const double* location) const {
  const Angles a = SphereAngles(location);
  Set(tangent, -a.cf * a.sp, -a.sf * a.sp, a.cp);
}

void Sphere::GetCurvature(double* curvature, const double*) const {
  curvature[0] = 1.0 / radius_;
  curvature[1] = 0.0;
  curvature[2] = 0.0;
  curvature[3] = 1.0 / radius_;
}

t_ErrVal Sphere::FindClosestPoint(const double* point, double* location, bool) const {
  const double d = detail::Norm(point);
  if (d == 0.0) {
    // Every surface point is closest: take the north pole.
    location[0] = 0.0;
    location[1] = 1.0;
  } else {
    location[0] = std::atan2(point[1] / d, point[0] / d) / pi;
    location[1] = std::asin(std::clamp(point[2] / d, -1.0, 1.0)) / (0.5 * pi);
  }
  if (d < radius_ && d < 1e-32) {
    double p[3] = {0, 0, 0};
    GetPoint(p, location);
    if (!(detail::Norm(p) < 1e-32)) return AMath::SolverErr::SurfSphereCentre();
  }
  return t_ErrVal();
}

bool Sphere::IsNear(const double* point, double margin) const {
  return detail::Norm(point) < radius_ + std::max(0.0, margin);
}

void Sphere::GetPointDerivative(double* derivative, int i, const double* location) const {
  const Angles a = SphereAngles(location);
  if (i == 0)
    Set(derivative, -pi * radius_ * a.sf * a.cp, pi * radius_ * a.cf * a.cp, 0.0);
  else
    Set(derivative, -0.5 * pi * radius_ * a.cf * a.sp, -0.5 * pi * radius_ * a.sf * a.sp, 0.5 * pi * radius_ * a.cp);
}

void Sphere::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  const Angles a = SphereAngles(location);
  const double r = radius_;
  if (i == 0 && j == 0)
    Set(derivative, -pi * pi * r * a.cf * a.cp, -pi * pi * r * a.sf * a.cp, 0.0);
  else if (i != j)
    Set(derivative, 0.5 * pi * pi * r * a.sf * a.sp, -0.5 * pi * pi * r * a.cf * a.sp, 0.0);
  else
    Set(derivative, -0.25 * pi * pi * r * a.cf * a.cp, -0.25 * pi * pi * r * a.sf * a.cp, -0.25 * pi * pi * r * a.sp);
}

void Sphere::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  const Angles a = SphereAngles(location);
  if (i == 0)
    Set(derivative, -pi * a.sf * a.cp, pi * a.cf * a.cp, 0.0);
  else
    Set(derivative, -0.5 * pi * a.cf * a.sp, -0.5 * pi * a.sf * a.sp, 0.5 * pi * a.cp);
}

// Torus.

namespace {
struct TorusAngles {
  double cf, sf, ct, st;
};
TorusAngles TorusAt(const double* location) {
  const double phi = pi * location[0];
  const double theta = pi * location[1];
  return {std::cos(phi), std::sin(phi), std::cos(theta), std::sin(theta)};
}
}  // namespace

void Torus::GetPoint(double* point, const double* location) const {
  const TorusAngles a = TorusAt(location);
  const double w = major_ + minor_ * a.ct;
  Set(point, w * a.cf, w * a.sf, minor_ * a.st);
}

void Torus::GetNormal(double* normal, const double* location) const {
  const TorusAngles a = TorusAt(location);
  Set(normal, a.ct * a.cf, a.ct * a.sf, a.st);
}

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
  const double theta = (std::fabs(z) < 1e-14 && std::fabs(s) < 1e-14) ? 0.0 : std::atan2(z, s);
  location[0] = phi / pi;
  location[1] = theta / pi;
  return t_ErrVal();
}

void Torus::GetPointDerivative(double* derivative, int i, const double* location) const {
  const TorusAngles a = TorusAt(location);
  const double w = major_ + minor_ * a.ct;
  if (i == 0)
    Set(derivative, -pi * w * a.sf, pi * w * a.cf, 0.0);
  else
    Set(derivative, -pi * minor_ * a.st * a.cf, -pi * minor_ * a.st * a.sf, pi * minor_ * a.ct);
}

void Torus::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  const TorusAngles a = TorusAt(location);
  const double w = major_ + minor_ * a.ct;
  const double p2 = pi * pi;
  if (i == 0 && j == 0)
    Set(derivative, -p2 * w * a.cf, -p2 * w * a.sf, 0.0);
  else if (i != j)
    Set(derivative, p2 * minor_ * a.st * a.sf, -p2 * minor_ * a.st * a.cf, 0.0);
  else
    Set(derivative, -p2 * minor_ * a.ct * a.cf, -p2 * minor_ * a.ct * a.sf, -p2 * minor_ * a.st);
}

void Torus::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  const TorusAngles a = TorusAt(location);
  // The unit vector of N = r (R + r cos(theta)) n flips with the sign of
  // r (R + r cos(theta)); its derivative flips with it.
  const double sign = minor_ * (major_ + minor_ * a.ct) < 0.0 ? -1.0 : 1.0;
  if (i == 0)
    Set(derivative, -sign * pi * a.ct * a.sf, sign * pi * a.ct * a.cf, 0.0);
  else
    Set(derivative, -sign * pi * a.st * a.cf, -sign * pi * a.st * a.sf, sign * pi * a.ct);
}

}  // namespace AMech

/*
 * Answers the surface queries for a sphere about the origin in closed form, without iteration.
 * Locations are turned into angles once per query, and the file's helpers build the derivatives
 * from them. GetDifferentials and the single derivative methods share these helpers, which keeps
 * their results equal. Only FindClosestPoint goes the other way, from a point to a location.
 */
#include "mech/SurfaceSphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Angles;
using detail::Set;
using std::numbers::pi;

namespace {

// The factors pi and pi / 2 come from the scaling of u and v to angles: with radius 2, on the
// equator, the derivatives have lengths 2 pi and pi.
void SphereGetPointDerivative(double* derivative, int i, double radius, const Angles& a) {
  if (i == 0)
    Set(derivative, -pi * radius * a.sf * a.cp, pi * radius * a.cf * a.cp, 0.0);
  else
    Set(derivative, -0.5 * pi * radius * a.cf * a.sp, -0.5 * pi * radius * a.sf * a.sp, 0.5 * pi * radius * a.cp);
}

void SphereGetPointSecondDerivative(double* derivative, int i, int j, double radius, const Angles& a) {
  const double r = radius;
  if (i == 0 && j == 0)
    Set(derivative, -pi * pi * r * a.cf * a.cp, -pi * pi * r * a.sf * a.cp, 0.0);
  else if (i != j)
    Set(derivative, 0.5 * pi * pi * r * a.sf * a.sp, -0.5 * pi * pi * r * a.cf * a.sp, 0.0);
  else
    Set(derivative, -0.25 * pi * pi * r * a.cf * a.cp, -0.25 * pi * pi * r * a.sf * a.cp, -0.25 * pi * pi * r * a.sp);
}

// The unit normal is the point divided by the radius, so its derivative is that of a sphere of
// radius 1 and the radius argument goes unused.
void SphereGetNormalParameterDerivative(double* derivative, int i, double, const Angles& a) {
  if (i == 0)
    Set(derivative, -pi * a.sf * a.cp, pi * a.cf * a.cp, 0.0);
  else
    Set(derivative, -0.5 * pi * a.cf * a.sp, -0.5 * pi * a.sf * a.sp, 0.5 * pi * a.cp);
}
}  // namespace

void Sphere::GetPoint(double* point, const double* location) const {
  const Angles a = detail::LocationAngles(location);
  Set(point, radius_ * a.cf * a.cp, radius_ * a.sf * a.cp, radius_ * a.sp);
}

void Sphere::GetDifferentials(Differentials& out, const double* location) const {
  const Angles a = detail::LocationAngles(location);
  Set(out.point, radius_ * a.cf * a.cp, radius_ * a.sf * a.cp, radius_ * a.sp);
  for (int i = 0; i < 2; ++i) {
    SphereGetPointDerivative(out.d[i], i, radius_, a);
    SphereGetNormalParameterDerivative(out.dn[i], i, radius_, a);
  }
  SphereGetPointSecondDerivative(out.dd[0], 0, 0, radius_, a);
  SphereGetPointSecondDerivative(out.dd[1], 0, 1, radius_, a);
  SphereGetPointSecondDerivative(out.dd[2], 1, 1, radius_, a);
}

void Sphere::GetNormal(double* normal, const double* location) const {
  const Angles a = detail::LocationAngles(location);
  Set(normal, a.cf * a.cp, a.sf * a.cp, a.sp);
}

// This is the v derivative without its length factor, so it is a unit vector at the poles too and
// needs none of the base class's chord fallback.
void Sphere::GetFirstTangent(double* tangent, const double* location) const {
  const Angles a = detail::LocationAngles(location);
  Set(tangent, -a.cf * a.sp, -a.sf * a.sp, a.cp);
}

void Sphere::GetCurvature(double* curvature, const double*) const {
  curvature[0] = 1.0 / radius_;
  curvature[1] = 0.0;
  curvature[2] = 0.0;
  curvature[3] = 1.0 / radius_;
}

// The incoming location and the restart flag are ignored, since the direction of the point alone
// decides: (0, 3, 0) gives u = 0.5 and v = 0.
t_ErrVal Sphere::FindClosestPoint(const double* point, double* location, bool) const {
  const double d = detail::Norm(point);
  if (d == 0.0) {
    // Every surface point is closest: take the north pole.
    location[0] = 0.0;
    location[1] = 1.0;
  } else {
    location[0] = std::atan2(point[1] / d, point[0] / d) / pi;
    // Rounding can take the quotient just past 1, where asin would return NaN; the clamp prevents
    // that.
    location[1] = std::asin(std::clamp(point[2] / d, -1.0, 1.0)) / (0.5 * pi);
  }
  // A point at the centre has no unique closest point and reports an error, unless the sphere
  // itself is that small. The location has been written by then, so the caller gets a usable one
  // with the error.
  if (d < radius_ && d < 1e-32) {
    double p[3] = {0, 0, 0};
    GetPoint(p, location);
    if (!(detail::Norm(p) < 1e-32)) return AMath::SolverErr::SurfSphereCentre();
  }
  return t_ErrVal();
}

// Points inside count as near, and a negative margin acts as 0. With radius 2 and margin 0.5, a
// distance of 2.4 is near and 2.5 is not.
bool Sphere::IsNear(const double* point, double margin) const {
  return detail::Norm(point) < radius_ + std::max(0.0, margin);
}

void Sphere::GetPointDerivative(double* derivative, int i, const double* location) const {
  SphereGetPointDerivative(derivative, i, radius_, detail::LocationAngles(location));
}

void Sphere::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  SphereGetPointSecondDerivative(derivative, i, j, radius_, detail::LocationAngles(location));
}

void Sphere::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  SphereGetNormalParameterDerivative(derivative, i, radius_, detail::LocationAngles(location));
}

}  // namespace AMech

#pragma once
// The elevation of a wrapping line's mesh point above a surface, inline for
// the contact set-up, which asks it of every mesh point in every contact
// iteration: a call there made the set-up keep its many arrays and
// counters on the stack and fetch them again after every point.

#include <algorithm>
#include <cstddef>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynSurface.h"
#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"

// Forced: the compiler keeps a function this size out of line otherwise.
[[gnu::always_inline]] inline double VynKinSPLine::ElevationAt(VynSurface* surface, const double* p, double* hint,
                                                               ptrdiff_t pair, double* H, double* n, double* local,
                                                               double k, double rad, bool fresh) {
  const double* r = surface->GetFramePosition();
  const double* A = surface->GetFrameAxes();
  const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  vec3::MulT(A, rel, local);
  const AMech::Surface* geometry = surface->GetGeometry();
  if (!(pair >= 0 && deferLocations_ && geometry))
    return ElevationBySearch(surface, hint, pair, H, n, local, k, rad, fresh);
  const size_t at = static_cast<size_t>(pair);
  if (fresh) {
    std::fill(hint, hint + 4, 0.0);
    located_[at] = 1;
  }
  // The geometry's own search, as VynSurface::ClosestPointAndNormalDeferred
  // asks it, without the hop through the script object. The barrel of a
  // cylinder and a proper ellipsoid answer without the virtual call and
  // the status they would make, empty there.
  double m[3];
  double* c = &closest_[3 * at];
  double* root = &searchRoots_[at];
  const AMech::Surface::Shape shape = geometry->GetShape();
  bool located = false;
  if (shape == AMech::Surface::Shape::kCylinder &&
      static_cast<const AMech::Cylinder*>(geometry)->FindOnBarrel(local, hint, c, m)) {
  } else if (shape == AMech::Surface::Shape::kEllipsoid &&
             static_cast<const AMech::Ellipsoid*>(geometry)->FindClosestPointAndNormalProper(local, fresh, c, m,
                                                                                             root)) {
  } else {
    located = SearchWithStatus(surface, local, hint, fresh, c, m, root);
  }
  located_[at] = located;
  // Element by element: a copy of three doubles became a library call.
  double* kept = &searchPoint_[3 * at];
  kept[0] = local[0], kept[1] = local[1], kept[2] = local[2];
  vec3::Mul(A, m, n);
  const double d[3] = {local[0] - c[0], local[1] - c[1], local[2] - c[2]};
  const double e = vec3::Dot(d, m) - rad;
  // The location the normal derivative may read; null when the search left it.
  if (e < 0.0 && H) PenaltyHessian(surface, located ? hint : nullptr, c, local, n, e, k, H);
  return e;
}

[[gnu::always_inline]] inline double VynKinSPLine::ElevationSearchedAhead(VynSurface* surface, size_t pair, double* H,
                                                                          double* n, double k, double rad) {
  // SearchAhead left the normal in the surface's axes in the pair's slot.
  const double m[3] = {n[0], n[1], n[2]};
  const double* local = &searchPoint_[3 * pair];
  const double* c = &closest_[3 * pair];
  vec3::Mul(surface->GetFrameAxes(), m, n);
  const double d[3] = {local[0] - c[0], local[1] - c[1], local[2] - c[2]};
  const double e = vec3::Dot(d, m) - rad;
  // The search left the location.
  if (e < 0.0 && H) PenaltyHessian(surface, nullptr, c, local, n, e, k, H);
  return e;
}

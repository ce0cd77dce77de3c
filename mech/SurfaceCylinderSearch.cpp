// The closest-point search of the capped cylinder.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using std::numbers::pi;

namespace {
constexpr double kGoldenTolerance = 1e-14;
}  // namespace

double Cylinder::GoldenSectionSearch(const double* point, double* location, double lo, double hi,
                                     double reference) const {
  const double g = AMath::SolverErr::GoldenRatio();
  auto dist = [&](double v) {
    const double loc[2] = {location[0], v};
    double p[3];
    GetPoint(p, loc);
    return detail::Distance(point, p);
  };
  double x1 = lo + (1.0 - g) * (hi - lo), x2 = lo + g * (hi - lo);
  double f1 = dist(x1), f2 = dist(x2);
  double fe = 0.0, moved = lo, best = std::min(f1, f2);
  for (int it = 0; it < 50; ++it) {
    if (f2 > f1) {
      hi = x2;
      moved = hi;
      fe = f2;
      x2 = x1;
      f2 = f1;
      x1 = (1.0 - g) * hi + g * lo;
      f1 = dist(x1);
    } else {
      lo = x1;
      moved = lo;
      fe = f1;
      x1 = x2;
      f1 = f2;
      x2 = (1.0 - g) * lo + g * hi;
      f2 = dist(x2);
    }
    best = std::min({f1, f2, fe});
    const double spread = std::max({f1, f2, fe}) - best;
    // Done when the values agree, or when they agree roughly and the cap
    // cannot come near the barrel's distance any more.
    if (spread < kGoldenTolerance || (spread < 1e-8 && best > 10.0 * spread + reference)) break;
  }
  if (f2 > f1)
    location[1] = fe > f1 ? x1 : moved;
  else
    location[1] = fe > f2 ? x2 : moved;
  return best;
}

bool Cylinder::ClosestBeyondEnd(const double* point, double rho, bool top, double* location) const {
  const Ellipsoid* ellipsoid = top ? topEllipsoid_.get() : bottomEllipsoid_.get();
  const double q[3] = {point[0], point[1], top ? point[2] - length_ : point[2]};
  const double side = top ? 1.0 : -1.0;
  if (ellipsoid) {
    double scratch[kSurfaceLocationSize] = {0, 0, 0, 0};
    ellipsoid->FindClosestPoint(q, scratch, false);
    // A closest point on the half of the ellipsoid inside the barrel is
    // not a point of the cylinder.
    if (side * scratch[1] < 0.0) return true;
    location[0] = scratch[0];
    location[1] = 0.5 * scratch[1] + 0.5 * side;
    return false;
  }
  const double rimMajor = top ? rimMajor1_ : rimMajor2_;
  if (rho <= rimMajor) {
    location[1] = side * (1.0 - rho / (kDiscScale * rimMajor));
    return false;
  }
  const Torus& torus = top ? *topTorus_ : *bottomTorus_;
  torus.FindClosestPoint(q, location, false);
  location[1] = 0.5 * location[1] + 0.5 * side;
  return false;
}

double Cylinder::Azimuth(const double* point) { return std::atan2(point[1], point[0]) / pi; }

void Cylinder::ClosestBetweenEnds(const double* point, double rho, double* location, bool& azimuth) const {
  const double z = point[2];
  const bool top = !(z < 0.5 * length_);
  const double e = top ? length_ - z : z;
  const double f = radius_ - rho;
  location[1] = z / length_ - 0.5;
  const bool circular = top ? circular1_ : circular2_;
  if (circular) {
    const double ratio = top ? c1_ : c2_;
    const double rimMajor = top ? rimMajor1_ : rimMajor2_;
    if (f - ratio * radius_ > e)
      location[1] = top ? 1.0 - rho / (kDiscScale * rimMajor) : rho / (kDiscScale * rimMajor) - 1.0;
    return;
  }
  if (f > e) {
    // The cap's profile is searched at the point's own azimuth.
    if (!azimuth) location[0] = Azimuth(point);
    azimuth = true;
    double trial[2] = {location[0], location[1]};
    const double best =
        top ? GoldenSectionSearch(point, trial, 0.5, 1.0, f) : GoldenSectionSearch(point, trial, -1.0, -0.5, f);
    if (f > best) location[1] = trial[1];
  }
}

t_ErrVal Cylinder::Refine(const double* point, double* location) const {
  double p[2] = {0.0, 0.0};
  t_ErrVal status;
  for (int pass = 0; pass < 2; ++pass) {
    PatternSearch(point, p, 0.5);
    status = ParamSurf::FindClosestPoint(point, p, false);
    bool again = false;
    for (int k = 0; k < 2 && !again; ++k) {
      if (p[k] < -1.0 || p[k] > 1.0) {
        p[k] = std::clamp(p[k], -1.0, 1.0);
        again = true;
      }
    }
    if (!again) break;
  }
  double current[3];
  double refined[3];
  GetPoint(current, location);
  GetPoint(refined, p);
  if (detail::Distance(current, point) > detail::Distance(refined, point)) {
    location[0] = p[0];
    location[1] = p[1];
  }
  return status;
}

t_ErrVal Cylinder::AxisRingStatus(const double* point, const double* location) const {
  double p[3];
  double k[4];
  GetPoint(p, location);
  GetCurvature(k, location);
  const double kMin = std::min(k[0], k[3]);
  if (p[2] != 0.0 && (kMin <= 0.0 || detail::Distance(p, point) < 1.0 / kMin))
    return AMath::SolverErr::SurfCylinderAxis();
  return t_ErrVal();
}

t_ErrVal Cylinder::FindClosestPoint(const double* point, double* location, bool) const {
  const double x = point[0], y = point[1], z = point[2];
  const double rho = std::sqrt(x * x + y * y);
  location[0] = Azimuth(point);
  bool azimuth = true;
  bool refine = false;
  if (z < 0.0)
    refine = ClosestBeyondEnd(point, rho, false, location);
  else if (z > length_)
    refine = ClosestBeyondEnd(point, rho, true, location);
  else
    ClosestBetweenEnds(point, rho, location, azimuth);
  if (refine) {
    t_ErrVal status = Refine(point, location);
    if (!status.IsEmpty()) return status;
  }
  // A point on the axis in the end plane z = 0 with the cap's pole nearer
  // than the pole's centre of curvature has a ring of closest points.
  if (z == 0.0 && rho < radius_) return AxisRingStatus(point, location);
  return t_ErrVal();
}

t_ErrVal Cylinder::FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                             double* normal, double* root) const {
  bool located = true;
  const t_ErrVal status = FindClosestPointAndNormalDeferred(point, location, restart, closest, normal, root, located);
  if (!located) CompleteLocation(location, point, closest);
  return status;
}

void Cylinder::CompleteLocation(double* location, const double* point, const double* /*closest*/) const {
  location[0] = Azimuth(point);
}

t_ErrVal Cylinder::FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart,
                                                     double* closest, double* normal, double* /*root*/,
                                                     bool& located) const {
  const double x = point[0], y = point[1], z = point[2];
  located = true;
  if (!(z >= 0.0 && z <= length_)) {
    const t_ErrVal status = FindClosestPoint(point, location, restart);
    GetPointAndNormal(closest, normal, location);
    return status;
  }
  // Between the end planes the search is the one of FindClosestPoint, taken
  // here without a second call and a second distance from the axis: the
  // wrapping lines ask this of every mesh point in every iteration.
  const double rho = std::sqrt(x * x + y * y);
  const bool axisRing = z == 0.0 && rho < radius_;
  // Only a point off the axis whose answer lies on the barrel can leave
  // the azimuth: everything else reads it.
  bool azimuth = axisRing || !(rho > 0.0);
  if (azimuth) location[0] = Azimuth(point);
  ClosestBetweenEnds(point, rho, location, azimuth);
  // The status is made where it is returned: a named one beside the
  // other branch's would be copied and destroyed once more a search. The
  // location it reads is final here (an axis ring has its azimuth).
  double sub[2];
  if (!(rho > 0.0) || PieceAt(location, false, sub) != Piece::kBarrel) {
    if (!azimuth) location[0] = Azimuth(point);
    GetPointAndNormal(closest, normal, location);
    return axisRing ? AxisRingStatus(point, location) : t_ErrVal();
  }
  // On the barrel the azimuth is atan2(y, x): its cosine and sine are the
  // point's own.
  located = azimuth;
  const double cf = x / rho, sf = y / rho;
  detail::Set(closest, radius_ * cf, radius_ * sf, (location[1] + 0.5) * length_);
  detail::Set(normal, cf, sf, 0.0);
  return axisRing ? AxisRingStatus(point, location) : t_ErrVal();
}

}  // namespace AMech

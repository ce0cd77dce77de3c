/*
 * Answers the geometric queries of a capped cylinder whose axis runs along z from 0 to the length,
 * each end closed by a half ellipsoid or by a torus rim around a flat disc. A location holds the
 * azimuth divided by pi and an axial parameter v: the barrel lies between -0.5 and 0.5, the caps
 * beyond. Point, normal, curvature and parameter-derivative queries let PieceAt choose the piece,
 * then use a closed formula or hand a rescaled parameter to the cap surface, whose answer is
 * shifted or scaled back where needed.
 */
#include "mech/SurfaceCylinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Set;
using std::numbers::pi;

namespace {
constexpr double kCapScale = 2.0;         // v per half-ellipsoid or rim parameter
constexpr double kMinDiscRadius = 1e-16;  // keeps the tangent along phi defined at the pole
}  // namespace

// A cap ratio is the height of the cap over the radius. A circular cap is granted only below ratio
// 1, because at 1 the rim's major radius, and with it the disc, would shrink to nothing. Radius 10
// with ratio 0.2 gives a rim of minor radius 2 and major radius 8. Each end gets just one cap
// surface, so the flags decide which pointer may be followed.
Cylinder::Cylinder(double radius, double length, double capRatio1, double capRatio2, bool circular1, bool circular2)
    : radius_(radius),
      length_(length),
      c1_(capRatio1),
      c2_(capRatio2),
      circular1_(circular1 && capRatio1 < 1.0),
      circular2_(circular2 && capRatio2 < 1.0) {
  SetShape(Shape::kCylinder);
  if (circular1_) {
    rimMinor1_ = c1_ * radius_;
    rimMajor1_ = radius_ - rimMinor1_;
    topTorus_ = std::make_unique<Torus>(rimMajor1_, rimMinor1_);
  } else {
    topEllipsoid_ = std::make_unique<Ellipsoid>(radius_, radius_, c1_ * radius_);
  }
  if (circular2_) {
    rimMinor2_ = c2_ * radius_;
    rimMajor2_ = radius_ - rimMinor2_;
    bottomTorus_ = std::make_unique<Torus>(rimMajor2_, rimMinor2_);
  } else {
    bottomEllipsoid_ = std::make_unique<Ellipsoid>(radius_, radius_, c2_ * radius_);
  }
}

Cylinder::~Cylinder() = default;

Cylinder::Piece Cylinder::PieceAt(const double* location, bool closedBarrel, double* sub) const {
  const double v = location[1];
  sub[0] = location[0];
  sub[1] = v;
  const bool barrel = closedBarrel ? (v >= -0.5 && v <= 0.5) : (v > -0.5 && v < 0.5);
  if (barrel) return Piece::kBarrel;
  if (v > 0.0) {
    sub[1] = kCapScale * (v - 0.5);
    if (!circular1_) return Piece::kTopEllipsoid;
    return v < 0.75 ? Piece::kTopRim : Piece::kTopDisc;
  }
  sub[1] = kCapScale * (v + 0.5);
  if (!circular2_) return Piece::kBottomEllipsoid;
  return v > -0.75 ? Piece::kBottomRim : Piece::kBottomDisc;
}

// Barrel and disc pieces must be handled before this call: they would fall to the default, whose
// torus exists only when the bottom end is circular.
const ParamSurf& Cylinder::SubSurface(Piece piece) const {
  switch (piece) {
    case Piece::kTopEllipsoid:
      return *topEllipsoid_;
    case Piece::kTopRim:
      return *topTorus_;
    case Piece::kBottomEllipsoid:
      return *bottomEllipsoid_;
    default:
      return *bottomTorus_;
  }
}

// The radius falls linearly towards the pole at v = 1 or v = -1, where the floor takes over. Any
// piece other than the top disc counts as the bottom one.
double Cylinder::DiscRadius(Piece piece, double v) const {
  if (piece == Piece::kTopDisc) return std::max(kMinDiscRadius, kDiscScale * (1.0 - v) * rimMajor1_);
  return std::max(kMinDiscRadius, kDiscScale * (1.0 + v) * rimMajor2_);
}

void Cylinder::GetPoint(double* point, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, false, sub);
  const double phi = pi * location[0];
  switch (piece) {
    case Piece::kBarrel:
      // Radius 2, length 10 and location (0.5, 0.25) give phi = pi / 2 and the point (0, 2, 7.5).
      Set(point, radius_ * std::cos(phi), radius_ * std::sin(phi), (location[1] + 0.5) * length_);
      return;
    case Piece::kTopDisc:
    case Piece::kBottomDisc: {
      const double rho = DiscRadius(piece, location[1]);
      const double z = piece == Piece::kTopDisc ? length_ + rimMinor1_ : -rimMinor2_;
      Set(point, rho * std::cos(phi), rho * std::sin(phi), z);
      return;
    }
    default:
      SubSurface(piece).GetPoint(point, sub);
      // The cap surfaces sit about their own origin, which suits the bottom end at z = 0; the top
      // ones must be lifted by the length.
      if (piece == Piece::kTopEllipsoid || piece == Piece::kTopRim) point[2] += length_;
  }
}

void Cylinder::GetNormal(double* normal, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, false, sub);
  const double phi = pi * location[0];
  if (piece == Piece::kBarrel)
    Set(normal, std::cos(phi), std::sin(phi), 0.0);
  else if (piece == Piece::kTopDisc)
    Set(normal, 0.0, 0.0, 1.0);
  else if (piece == Piece::kBottomDisc)
    Set(normal, 0.0, 0.0, -1.0);
  else
    SubSurface(piece).GetNormal(normal, sub);
}

void Cylinder::GetPointAndNormal(double* point, double* normal, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, false, sub);
  if (piece != Piece::kBarrel) {
    GetPoint(point, location);
    GetNormal(normal, location);
    return;
  }
  const double phi = pi * location[0];
  const double cf = std::cos(phi), sf = std::sin(phi);
  Set(point, radius_ * cf, radius_ * sf, (location[1] + 0.5) * length_);
  Set(normal, cf, sf, 0.0);
}

void Cylinder::GetCurvature(double* curvature, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, false, sub);
  if (piece == Piece::kBarrel || piece == Piece::kTopDisc || piece == Piece::kBottomDisc) {
    curvature[0] = curvature[1] = curvature[2] = 0.0;
    // Index 3 is the t2 direction, here the one around the axis; along the axis the barrel is
    // straight.
    curvature[3] = piece == Piece::kBarrel ? 1.0 / radius_ : 0.0;
    return;
  }
  // No kCapScale here: the matrix refers to unit tangents, not to the parameter v.
  SubSurface(piece).GetCurvature(curvature, sub);
}

// The volume tested is a plain cylinder around barrel and caps, so a point beside a rounded end
// can pass although it is farther from the surface than the margin.
bool Cylinder::IsNear(const double* point, double margin) const {
  const double m = std::max(0.0, margin);
  const double rho = std::sqrt(point[0] * point[0] + point[1] * point[1]);
  return point[2] >= -c2_ * radius_ - m && point[2] <= length_ + c1_ * radius_ + m && rho <= radius_ + m;
}

void Cylinder::GetPointDerivative(double* derivative, int i, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, true, sub);
  const double phi = pi * location[0];
  const double cf = std::cos(phi), sf = std::sin(phi);
  if (piece == Piece::kBarrel) {
    if (i == 0)
      Set(derivative, -pi * radius_ * sf, pi * radius_ * cf, 0.0);
    else
      Set(derivative, 0.0, 0.0, length_);
  } else if (piece == Piece::kTopDisc || piece == Piece::kBottomDisc) {
    const double rho = DiscRadius(piece, location[1]);
    const double radial = piece == Piece::kTopDisc ? -kDiscScale * rimMajor1_ : kDiscScale * rimMajor2_;
    if (i == 0)
      Set(derivative, -pi * rho * sf, pi * rho * cf, 0.0);
    else
      Set(derivative, radial * cf, radial * sf, 0.0);
  } else {
    SubSurface(piece).GetPointDerivative(derivative, i, sub);
    // Chain rule: the cap differentiates by its own parameter, which runs twice as fast as v.
    if (i == 1)
      for (int k = 0; k < 3; ++k) derivative[k] *= kCapScale;
  }
}

void Cylinder::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, true, sub);
  const double phi = pi * location[0];
  const double cf = std::cos(phi), sf = std::sin(phi);
  if (piece == Piece::kBarrel) {
    if (i == 0 && j == 0)
      Set(derivative, -pi * pi * radius_ * cf, -pi * pi * radius_ * sf, 0.0);
    else
      Set(derivative, 0.0, 0.0, 0.0);
  } else if (piece == Piece::kTopDisc || piece == Piece::kBottomDisc) {
    const double rho = DiscRadius(piece, location[1]);
    const double radial = piece == Piece::kTopDisc ? -kDiscScale * rimMajor1_ : kDiscScale * rimMajor2_;
    // The disc's radius is linear in v, so the second derivative by v vanishes and the mixed one
    // keeps only the radial rate.
    if (i == 0 && j == 0)
      Set(derivative, -pi * pi * rho * cf, -pi * pi * rho * sf, 0.0);
    else if (i != j)
      Set(derivative, -pi * radial * sf, pi * radial * cf, 0.0);
    else
      Set(derivative, 0.0, 0.0, 0.0);
  } else {
    SubSurface(piece).GetPointSecondDerivative(derivative, i, j, sub);
    // One factor for each differentiation by v: 1 for phi-phi, 2 for mixed, 4 for v-v.
    const double scale = (i == 1 ? kCapScale : 1.0) * (j == 1 ? kCapScale : 1.0);
    for (int k = 0; k < 3; ++k) derivative[k] *= scale;
  }
}

void Cylinder::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, true, sub);
  const double phi = pi * location[0];
  if (piece == Piece::kBarrel) {
    if (i == 0)
      Set(derivative, -pi * std::sin(phi), pi * std::cos(phi), 0.0);
    else
      Set(derivative, 0.0, 0.0, 0.0);
  } else if (piece == Piece::kTopDisc || piece == Piece::kBottomDisc) {
    Set(derivative, 0.0, 0.0, 0.0);
  } else {
    SubSurface(piece).GetNormalParameterDerivative(derivative, i, sub);
    if (i == 1)
      for (int k = 0; k < 3; ++k) derivative[k] *= kCapScale;
  }
}

void Cylinder::GetNormalDerivative(double* derivative, const double* location, const double* point) const {
  GetNormalDerivativeAt(derivative, location, nullptr, point);
}

void Cylinder::GetNormalDerivativeAt(double* derivative, const double* location, const double* /*closest*/,
                                     const double* point) const {
  const double x = point[0], y = point[1], z = point[2];
  const double rho = std::sqrt(x * x + y * y);
  // A deferred search leaves the azimuth only on the barrel.
  const bool barrel = !location || (location[1] > -0.5 && location[1] < 0.5);
  // The short form divides by rho and holds only for a point level with the barrel whose location,
  // if given, lies strictly between the barrel's ends.
  if (!(z >= 0.0 && z <= length_ && rho > 0.0 && barrel)) {
    // A deferred search's own query point never gets here without its
    // location; any other point is searched for one.
    double completed[kSurfaceLocationSize] = {0, 0, 0, 0};
    if (!location) FindClosestPoint(point, completed, false);
    // The base version is named explicitly, since a virtual call would come back to this method
    // without end.
    ParamSurf::GetNormalDerivative(derivative, location ? location : completed, point);
    return;
  }
  // The parameter form reduces here to t t^T / rho, t the unit tangent
  // about the axis at the point's own azimuth: no angle need be turned
  // back into a point.
  const double cf = x / rho, sf = y / rho;
  // The radius cancels: (1 / R) / (1 + h / R) is 1 / (R + h), which is 1 / rho. For x = 3, y = 4
  // the entries are 0.128, -0.096 and 0.072. The zero row and column mean that a move along the
  // axis leaves the normal unchanged.
  Set(derivative, sf * sf / rho, -cf * sf / rho, 0.0);
  Set(derivative + 3, -cf * sf / rho, cf * cf / rho, 0.0);
  Set(derivative + 6, 0.0, 0.0, 0.0);
}

void Cylinder::GetDifferentials(Differentials& out, const double* location) const {
  double sub[2];
  const Piece piece = PieceAt(location, true, sub);
  if (piece == Piece::kBarrel) {
    const double phi = pi * location[0];
    const double cf = std::cos(phi), sf = std::sin(phi);
    // The ends v = +-0.5 take their point from the caps (the same ring).
    if (location[1] > -0.5 && location[1] < 0.5)
      Set(out.point, radius_ * cf, radius_ * sf, (location[1] + 0.5) * length_);
    else
      GetPoint(out.point, location);
    Set(out.d[0], -pi * radius_ * sf, pi * radius_ * cf, 0.0);
    Set(out.d[1], 0.0, 0.0, length_);
    Set(out.dd[0], -pi * pi * radius_ * cf, -pi * pi * radius_ * sf, 0.0);
    Set(out.dd[1], 0.0, 0.0, 0.0);
    Set(out.dd[2], 0.0, 0.0, 0.0);
    Set(out.dn[0], -pi * sf, pi * cf, 0.0);
    Set(out.dn[1], 0.0, 0.0, 0.0);
    return;
  }
  if (piece == Piece::kTopDisc || piece == Piece::kBottomDisc) {
    ParamSurf::GetDifferentials(out, location);
    return;
  }
  SubSurface(piece).GetDifferentials(out, sub);
  if (piece == Piece::kTopEllipsoid || piece == Piece::kTopRim) out.point[2] += length_;
  // Only entries differentiated by v take the cap factor, the v-v one in dd[2] twice. Those by
  // azimuth alone stay, since location[0] reaches the cap unchanged.
  for (int k = 0; k < 3; ++k) {
    out.d[1][k] *= kCapScale;
    out.dd[1][k] *= kCapScale;
    out.dd[2][k] *= kCapScale * kCapScale;
    out.dn[1][k] *= kCapScale;
  }
}

}  // namespace AMech

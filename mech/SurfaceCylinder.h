#pragma once
/// Capped cylinder: a barrel of radius R along z from 0 to L, closed at each
/// end by half an ellipsoid or by a circular cap (a quarter torus rim and a
/// flat disc).

#include <cmath>
#include <memory>

#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceTorus.h"

namespace AMech {

/// v runs from the pole of the end at z = 0 (v = -1) over the barrel
/// (-0.5 < v < 0.5) to the pole of the end at z = L (v = 1); a circular cap
/// gives its rim the first quarter of its half of v and its disc the rest.
/// The end at z = L has ratio c1, the end at z = 0 ratio c2.
class Cylinder final : public ParamSurfAnalytical {
 public:
  /// A circular cap needs a ratio below 1: a circular end with ratio 1 or
  /// more gets an ellipsoidal cap instead.
  Cylinder(double radius, double length, double capRatio1, double capRatio2, bool circular1, bool circular2);
  ~Cylinder() override;

  void GetPoint(double* point, const double* location) const override;
  void GetNormal(double* normal, const double* location) const override;
  void GetPointAndNormal(double* point, double* normal, const double* location) const override;
  void GetCurvature(double* curvature, const double* location) const override;
  /// The barrel in closed form, the caps through their sub-surfaces, a
  /// golden-section search between barrel and ellipsoidal cap, a compass
  /// and Newton refinement where a cap's closest point lies on its hidden
  /// half. Reports SurfCylinderAxis for points on the axis in an end plane
  /// with several closest points, and passes on the refinement's status.
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  /// On the barrel, between the end planes, the azimuth's cosine and sine
  /// come from the point itself; elsewhere through the location.
  t_ErrVal FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                     double* normal, double* root) const override;
  /// Leaves the azimuth (an arc tangent of the point) to CompleteLocation
  /// where the answer lies on the barrel between the end planes; the
  /// height there is written.
  t_ErrVal FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart, double* closest,
                                             double* normal, double* root, bool& located) const override;
  void CompleteLocation(double* location, const double* point, const double* closest) const override;
  /// FindClosestPointAndNormalDeferred where its answer is plainly on the
  /// barrel: a point between the end planes, off the axis and nearer the
  /// barrel than its end's cap. Writes what that search writes there (the
  /// height, the closest point and the normal; the azimuth is left, and
  /// the status is empty) and answers true; false, with nothing written,
  /// for every other point. Inline, so that a caller asking for every mesh
  /// point of a wrapping string in every iteration pays no call for it.
  bool FindOnBarrel(const double* point, double* location, double* closest, double* normal) const {
    const double x = point[0], y = point[1], z = point[2];
    if (!(z >= 0.0 && z <= length_)) return false;
    const double rho = std::sqrt(x * x + y * y);
    if (!(rho > 0.0) || (z == 0.0 && rho < radius_)) return false;
    // ClosestBetweenEnds' choice: a cap that may be nearer takes the full
    // search, which also decides the barrel's edge.
    const bool top = !(z < 0.5 * length_);
    const double e = top ? length_ - z : z;
    const double f = radius_ - rho;
    if (top ? circular1_ : circular2_) {
      if (f - (top ? c1_ : c2_) * radius_ > e) return false;
    } else if (f > e) {
      return false;
    }
    const double v = z / length_ - 0.5;
    if (!(v > -0.5 && v < 0.5)) return false;
    location[1] = v;
    const double cf = x / rho, sf = y / rho;
    closest[0] = radius_ * cf, closest[1] = radius_ * sf, closest[2] = (v + 0.5) * length_;
    normal[0] = cf, normal[1] = sf, normal[2] = 0.0;
    return true;
  }
  /// Bounding test: -c2 R <= z <= L + c1 R and rho <= R, grown by the margin.
  bool IsNear(const double* point, double margin) const override;
  void GetPointDerivative(double* derivative, int i, const double* location) const override;
  void GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const override;
  void GetNormalParameterDerivative(double* derivative, int i, const double* location) const override;
  void GetDifferentials(Differentials& out, const double* location) const override;
  /// On the barrel between the end planes the normal turns with the query
  /// point about the axis only, by 1 / (its distance from the axis); the
  /// caps answer through the parameter form.
  void GetNormalDerivative(double* derivative, const double* location, const double* point) const override;
  /// The same; a location a deferred search left (null) lies on the barrel.
  void GetNormalDerivativeAt(double* derivative, const double* location, const double* closest,
                             const double* point) const override;

  bool IsCircularTop() const { return circular1_; }
  bool IsCircularBottom() const { return circular2_; }
  /// Golden-section search along v over [lo, hi] with u = location[0] fixed;
  /// writes the v found into location[1] and answers the best distance.
  /// `reference` is the distance to beat (the barrel's).
  double GoldenSectionSearch(const double* point, double* location, double lo, double hi, double reference) const;

 private:
  /// The flat end disc's radius per unit of v, in rim radii: the value and
  /// closest-point code must agree on it.
  static constexpr double kDiscScale = 4.0;
  enum class Piece { kBarrel, kTopEllipsoid, kTopRim, kTopDisc, kBottomEllipsoid, kBottomRim, kBottomDisc };
  /// The piece holding v and the sub-surface location; the barrel is open
  /// for values and closed for derivatives.
  Piece PieceAt(const double* location, bool closedBarrel, double* sub) const;
  const ParamSurf& SubSurface(Piece piece) const;
  double DiscRadius(Piece piece, double v) const;
  /// The location's u: the query point's own azimuth.
  static double Azimuth(const double* point);
  bool ClosestBeyondEnd(const double* point, double rho, bool top, double* location) const;
  /// `azimuth` says whether location[0] holds it; a cap search that reads
  /// it writes it first.
  void ClosestBetweenEnds(const double* point, double rho, double* location, bool& azimuth) const;
  t_ErrVal Refine(const double* point, double* location) const;
  /// For a point on the axis in the end plane z = 0 and the location found:
  /// SurfCylinderAxis when the point has a ring of closest points, else empty.
  t_ErrVal AxisRingStatus(const double* point, const double* location) const;

  double radius_;
  double length_;
  double c1_;
  double c2_;
  bool circular1_;
  bool circular2_;
  double rimMajor1_ = 0.0, rimMajor2_ = 0.0;
  double rimMinor1_ = 0.0, rimMinor2_ = 0.0;
  std::unique_ptr<Torus> topTorus_, bottomTorus_;
  std::unique_ptr<Ellipsoid> topEllipsoid_, bottomEllipsoid_;
};

}  // namespace AMech

#pragma once
/// Sphere about the origin with the z axis as axis of symmetry.

#include "mech/SurfaceParametric.h"

namespace AMech {

/// Sphere of radius R: u = azimuth / pi, v = latitude / (pi / 2).
class Sphere : public ParamSurfAnalytical {
 public:
  /// R is stored as given; no shape check is made.
  explicit Sphere(double radius) : radius_(radius) {}

  void GetPoint(double* point, const double* location) const override;
  void GetNormal(double* normal, const double* location) const override;
  /// Unit derivative along v written directly, so defined at the poles too.
  void GetFirstTangent(double* tangent, const double* location) const override;
  void GetCurvature(double* curvature, const double* location) const override;
  /// Closed form; a query at the centre reports SurfSphereCentre and writes
  /// the north pole (0, 1).
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  bool IsNear(const double* point, double margin) const override;
  void GetPointDerivative(double* derivative, int i, const double* location) const override;
  void GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const override;
  void GetNormalParameterDerivative(double* derivative, int i, const double* location) const override;
  void GetDifferentials(Differentials& out, const double* location) const override;

  double GetRadius() const { return radius_; }

 private:
  double radius_;
};

}  // namespace AMech

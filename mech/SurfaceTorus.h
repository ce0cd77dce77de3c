#pragma once
/// Torus about the origin with the z axis as axis of symmetry.

#include "mech/SurfaceParametric.h"

namespace AMech {

/// Torus of major radius R (centre circle) and minor radius r (tube):
/// u = azimuth / pi, v = tube angle / pi (0 on the outer equator).
class Torus : public ParamSurfAnalytical {
 public:
  Torus(double majorRadius, double minorRadius) : major_(majorRadius), minor_(minorRadius) {}

  void GetPoint(double* point, const double* location) const override;
  void GetNormal(double* normal, const double* location) const override;
  void GetCurvature(double* curvature, const double* location) const override;
  /// Closed form; points on the axis take azimuth 0, points on the centre
  /// circle tube angle 0, the centre the location (-1, 0).
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  void GetPointDerivative(double* derivative, int i, const double* location) const override;
  void GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const override;
  /// Derivative of the unit normal of N = r (R + r cos(theta)) n: the
  /// negative of the normal's own derivative where R + r cos(theta) < 0.
  void GetNormalParameterDerivative(double* derivative, int i, const double* location) const override;
  void GetDifferentials(Differentials& out, const double* location) const override;

  double GetMajorRadius() const { return major_; }
  double GetMinorRadius() const { return minor_; }

 private:
  double major_;
  double minor_;
};

}  // namespace AMech

#pragma once
/// Ellipsoid about the origin with semi-axes a (x), b (y), c (z).

#include <cmath>
#include <cstddef>

#include "mech/SurfaceParametric.h"

namespace AMech {

/// u = azimuth / pi, v = latitude / (pi / 2) of the parameterisation
/// (a cos(phi) cos(psi), b sin(phi) cos(psi), c sin(psi)).
class Ellipsoid final : public ParamSurfAnalytical {
 public:
  /// The three semi-axes; stored as given, no shape check is made.
  explicit Ellipsoid(const double* semiAxes) : Ellipsoid(semiAxes[0], semiAxes[1], semiAxes[2]) {}
  Ellipsoid(double a, double b, double c);

  void GetPoint(double* point, const double* location) const override;
  void GetNormal(double* normal, const double* location) const override;
  void GetPointAndNormal(double* point, double* normal, const double* location) const override;
  void GetCurvature(double* curvature, const double* location) const override;
  /// Newton's iteration within a bracket on the root of the distance's
  /// Lagrange equation in the first octant with the axes ordered by size;
  /// always succeeds. A zero semi-axis
  /// c (the flat end of a cylinder with cap ratio 0) gives the flat disc,
  /// with the latitude on the side of the point.
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  /// The point of the search itself and the normal from the gradient of the
  /// implicit form; a flat ellipsoid answers through the location.
  t_ErrVal FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                     double* normal, double* root) const override;
  /// Leaves the location's angles (an arc tangent and an arc sine) to
  /// CompleteLocation; a flat ellipsoid writes it.
  t_ErrVal FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart, double* closest,
                                             double* normal, double* root, bool& located) const override;
  void CompleteLocation(double* location, const double* point, const double* closest) const override;
  /// FindClosestPointAndNormalDeferred of a proper ellipsoid, whose status
  /// is always empty and whose location is always left: the closest point
  /// and the normal, and true. False, with nothing written, when a semi-axis
  /// is 0. Inline, so that a caller asking many times pays no call for all
  /// but the search itself.
  bool FindClosestPointAndNormalProper(const double* point, bool restart, double* closest, double* normal,
                                       double* root) const {
    if (!proper_) return false;
    if (root && restart) *root = 0.0;
    FindClosestSurfacePoint(closest, point, root);
    NormalAt(closest, normal);
    return true;
  }
  /// FindClosestPointAndNormalProper of `count` points at once, with a root
  /// each: the searches' steps take turns, each waiting on its own
  /// divisions while the others' run, and each answer is the single
  /// search's to the bit. Point i is at points + 3 stride i; its closest
  /// point, normal and root go to the same places of the other arrays
  /// (root: roots + stride i). False, with nothing written, when a
  /// semi-axis is 0.
  bool FindClosestPointsAndNormalsProper(int count, const double* points, ptrdiff_t stride, bool restart,
                                         double* closest, double* normals, double* roots) const;
  bool IsProper() const { return proper_; }
  bool IsNear(const double* point, double margin) const override;
  void GetPointDerivative(double* derivative, int i, const double* location) const override;
  void GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const override;
  void GetNormalParameterDerivative(double* derivative, int i, const double* location) const override;
  void GetDifferentials(Differentials& out, const double* location) const override;
  /// From the implicit form at the closest point c: with g = G c, G =
  /// diag(1/a^2, 1/b^2, 1/c^2), q - c = lambda g and M = I + lambda G, the
  /// closest point moves by P = M^-1 - M^-1 g g^T M^-1 / (g^T M^-1 g) and the
  /// normal by (I - n n^T) G P / |g|. Where M or the constraint term is
  /// singular (the point on the evolute), the parameter form answers.
  void GetNormalDerivative(double* derivative, const double* location, const double* point) const override;
  /// The same from the given closest point, without turning the location
  /// back into it; only the parameter form reads the location.
  void GetNormalDerivativeAt(double* derivative, const double* location, const double* closest,
                             const double* point) const override;

  /// The closest surface point itself (same search as FindClosestPoint);
  /// with `root` the search starts from the Lagrange root kept there and
  /// leaves its own.
  void FindClosestSurfacePoint(double* closest, const double* point, double* root = nullptr) const;

 private:
  /// The unit normal at the surface point x of a proper ellipsoid. The
  /// gradient (x / a^2, y / b^2, z / c^2) is a b c times the normal of the
  /// parameterisation divided by (a b c)^2: the same direction. Products
  /// with reciprocals: the quotients made a chain of two divisions after
  /// the search's own.
  void NormalAt(const double* x, double* normal) const {
    const double* G = inverseSquares_;
    const double n[3] = {x[0] * G[0], x[1] * G[1], x[2] * G[2]};
    const double toUnit = 1.0 / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    normal[0] = n[0] * toUnit, normal[1] = n[1] * toUnit, normal[2] = n[2] * toUnit;
  }
  /// The location of the surface point x closest to the query point.
  void LocationOf(const double* x, const double* point, double* location) const;
  /// The parameter form at the location, completed from the closest point
  /// x and the query point when a deferred search left it (null).
  void NormalDerivativeByParameters(double* derivative, const double* location, const double* x,
                                    const double* point) const;

  double a_;
  double b_;
  double c_;
  /// The axes by decreasing size, equal ones in order: the searches work
  /// in that order, and the axes never change.
  int order_[3] = {0, 1, 2};
  /// What every search and normal derivative would work out from the axes
  /// again: the axes in that order, their squared ratios to the smallest
  /// (the poles of the Lagrange equation) and the inverses of the squares.
  double sorted_[3] = {0, 0, 0};
  double ratios_[3] = {0, 0, 0};
  double inverseSquares_[3] = {0, 0, 0};
  /// All three semi-axes positive: the implicit form answers.
  bool proper_ = false;
};

}  // namespace AMech

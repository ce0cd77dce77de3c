#pragma once
/// Surfaces given by a map P(u, v) from the parameter square [-1, 1]^2 to a
/// point in the surface's own frame; u is the angle around the shape's z
/// axis divided by pi, so u = -1 and u = 1 are the same points.

#include <cstdint>
#include <memory>

#include "mech/Surface.h"

namespace AMech {

/// Implements the surface interface on a shape's point, normal, curvature
/// and parameter derivatives: tangents, a Newton closest-point search, the
/// normal derivative, a compass search and a wrapping triangle mesh of
/// 100 x 100 vertices built on first use of the mesh view.
class ParamSurf : public Surface {
 public:
  ParamSurf();
  ~ParamSurf() override;

  void GetLocationLowerBounds(double* location) const override;
  void GetLocationUpperBounds(double* location) const override;
  /// Unit derivative of the point along parameter `index` (0: u, 1: v); the
  /// reference vector is not used.
  double GetTangent(double* tangent, int index, const double* location, const double* reference) const override;
  /// Unit derivative along v, or a chord direction where it vanishes.
  void GetFirstTangent(double* tangent, const double* location) const override;
  void GetTangentDerivative(double* derivative, int tangentIndex, int parameterIndex,
                            const double* location) const override;
  /// Damped Newton search on the parameters; `restart` first moves to the
  /// nearest point of a 10 x 10 grid. Reports SurfParamNotConverged when
  /// the search ends unconverged or its Newton matrix is singular.
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  /// By implicit differentiation of the closest-point condition; falls back
  /// on the curvature form where the parameter Hessian is singular.
  void GetNormalDerivative(double* derivative, const double* location, const double* point) const override;

  int32_t GetNumVertices() const override { return nu_ * nv_; }
  const double* GetVertices() const override;
  const double* GetVertexNormals() const override;
  int32_t GetNumTriangles() const override;
  const int32_t* GetTriangles() const override;
  const int32_t* GetTriangleNeighbours() const override;
  const double* GetTriangleNormals() const override;
  double GetTriangleArea(int32_t triangle) const override;
  /// Folds the location into [-1, 1)^2 (written back) and answers the mesh
  /// triangle holding it.
  int32_t GetTriangleIndex(double* location) const override;

  /// Compass search from the location with the given start step, halving
  /// the step until it is at most 1e-4; always answers true.
  bool PatternSearch(const double* point, double* location, double startStep) const;
  /// dP/du_i (u_0 = u, u_1 = v), in length units per parameter unit.
  virtual void GetPointDerivative(double* derivative, int i, const double* location) const = 0;
  /// d^2P/du_i du_j.
  virtual void GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const = 0;
  /// dn/du_i of the unit normal.
  virtual void GetNormalParameterDerivative(double* derivative, int i, const double* location) const = 0;
  /// Everything the normal derivative needs at one location.
  struct Differentials {
    double point[3];
    double d[2][3];   ///< dP/du_i
    double dd[3][3];  ///< d^2P/du^2, d^2P/du dv, d^2P/dv^2
    double dn[2][3];  ///< dn/du_i
  };
  /// Point and parameter derivatives at once; equal to the single
  /// operations. Shapes replace it to share their trigonometry.
  virtual void GetDifferentials(Differentials& out, const double* location) const;
  /// Reflects v at the poles (each reflection adds half a turn to u) and
  /// takes u modulo 2 into the domain.
  void WrapLocation(double* location) const;

 protected:
  /// Fills the mesh arrays; runs once.
  void BuildMesh() const;

 private:
  struct Mesh;
  const Mesh& GetMesh() const;
  double Distance(const double* point, double u, double v) const;

  int32_t nu_ = 100;
  int32_t nv_ = 100;
  mutable std::unique_ptr<Mesh> mesh_;
};

/// The common base of the analytic shapes.
class ParamSurfAnalytical : public ParamSurf {};

}  // namespace AMech

#pragma once
/// The triangulated surface whose locations are points inside triangles:
/// element 0 of the record is the triangle, elements 1 to 3 the barycentric
/// weights of its corners a, b, c.

#include <cstdint>
#include <vector>

#include "mech/STLSurface.h"

namespace AMech {

class STLSurfacebarycentric : public STLSurface {
 public:
  explicit STLSurfacebarycentric(const STLMeshArrays& mesh);

  void GetLocationLowerBounds(double* location) const override;
  void GetLocationUpperBounds(double* location) const override;
  /// The weighted corners.
  void GetPoint(double* point, const double* location) const override;
  /// The weighted vertex normals, not normalised.
  void GetNormal(double* normal, const double* location) const override;
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;
  std::unique_ptr<STLSurface> Refine() override;

  /// Distance from p to triangle k and the weights of its nearest point.
  double Project(const double* p, int32_t k, double* weights) const;

 protected:
  void OnNormalsChanged() override;

 private:
  /// One triangle as the closest-point search reads it, in two cache lines:
  /// x, y and z hold the corners a, b, c and then the triangle normal, so
  /// that the three edges are handled side by side; `bound` is a sphere
  /// around the triangle (centre, radius; radius -1 when a corner is not a
  /// vertex of the mesh).
  struct alignas(64) Facet {
    double x[4], y[4], z[4];
    double bound[4];
  };
  void SetFacetNormal(uint64_t t);
  void ReportUnexpected() const;

  std::vector<Facet> facets_;
};

}  // namespace AMech

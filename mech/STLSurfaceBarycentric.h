#pragma once
/// The triangulated surface whose locations are points inside triangles:
/// element 0 of the record is the triangle, elements 1 to 3 the barycentric
/// weights of its corners a, b, c.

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

 private:
  /// One triangle's edges b - a, c - b, a - c and their squared lengths,
  /// side by side so that a projection reads them in one go.
  struct Edges {
    double edge[3][3];
    double length2[3];
  };
  std::vector<Edges> edges_;
};

}  // namespace AMech

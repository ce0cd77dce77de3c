/*
 * Supplies default answers for the abstract surface, built from the few queries that a kind must
 * give itself. The combined closest-point calls run the search first and then read point and
 * normal from the location it wrote, so that record carries the data from step to step. The normal
 * derivative joins tangents, curvature and signed distance at one location.
 */
#include "mech/Surface.h"

#include <cmath>

#include "mech/SurfaceVec.h"

namespace AMech {

// The reference must not be parallel to the normal, since the length left after projection is the
// divisor. With n = (0, 0, 1) and reference (3, 0, 4) the answer is 3 and the tangent (1, 0, 0),
// or (0, 1, 0) for index 1.
double Surface::GetTangent(double* tangent, int index, const double* location, const double* reference) const {
  double n[3] = {0, 0, 0};
  GetNormal(n, location);
  const double nr = n[0] * reference[0] + n[1] * reference[1] + n[2] * reference[2];
  double w[3] = {reference[0] - n[0] * nr, reference[1] - n[1] * nr, reference[2] - n[2] * nr};
  if (index != 0) {
    // A copy, because the cross product writes w while reading it.
    const double v[3] = {w[0], w[1], w[2]};
    detail::Cross(w, n, v);
  }
  const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  for (int k = 0; k < 3; ++k) tangent[k] = w[k] / len;
  return len;
}

void Surface::GetPointAndNormal(double* point, double* normal, const double* location) const {
  GetPoint(point, location);
  GetNormal(normal, location);
}

t_ErrVal Surface::FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                            double* normal, double* /*root*/) const {
  const t_ErrVal status = FindClosestPoint(point, location, restart);
  GetPointAndNormal(closest, normal, location);
  return status;
}

t_ErrVal Surface::FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart,
                                                    double* closest, double* normal, double* root,
                                                    bool& located) const {
  located = true;
  return FindClosestPointAndNormal(point, location, restart, closest, normal, root);
}

void Surface::GetSecondTangent(double* tangent, const double* location) const {
  double t1[3] = {0, 0, 0};
  double n[3] = {0, 0, 0};
  GetFirstTangent(t1, location);
  GetNormal(n, location);
  detail::Cross(tangent, n, t1);
}

void Surface::GetNormalDerivativeAt(double* derivative, const double* location, const double* /*closest*/,
                                    const double* point) const {
  if (location) {
    GetNormalDerivative(derivative, location, point);
    return;
  }
  // Only the kinds that defer their searches' locations are handed none,
  // and they answer for themselves: here the point is searched afresh.
  double completed[kSurfaceLocationSize] = {0, 0, 0, 0};
  // Restart is true because the zeros in the record are no earlier result to start from.
  FindClosestPoint(point, completed, true);
  GetNormalDerivative(derivative, completed, point);
}

// On a sphere of radius 2 with the point 1 outside, K is 0.5 I, h is 1 and the product is 1/3 I,
// one over the distance from the centre. At a centre of curvature, here h = -2, det is zero and no
// derivative exists.
void Surface::GetNormalDerivative(double* derivative, const double* location, const double* point) const {
  double e[2][3] = {{0, 0, 0}, {0, 0, 0}};
  double k[4] = {0, 0, 0, 0};
  GetFirstTangent(e[0], location);
  GetSecondTangent(e[1], location);
  double n[3] = {0, 0, 0};
  double p[3] = {0, 0, 0};
  GetNormal(n, location);
  GetPoint(p, location);
  GetCurvature(k, location);
  // The normal at the closest point turns with the query point by the
  // curvature, damped by the distance along the normal: K (I + h K)^-1.
  const double h = (point[0] - p[0]) * n[0] + (point[1] - p[1]) * n[1] + (point[2] - p[2]) * n[2];
  const double a00 = h * k[0] + 1.0, a01 = h * k[1], a10 = h * k[2], a11 = h * k[3] + 1.0;
  const double det = a00 * a11 - a01 * a10;
  const double b[4] = {a11 / det, -a01 / det, -a10 / det, a00 / det};
  const double kb[4] = {k[0] * b[0] + k[1] * b[2], k[0] * b[1] + k[1] * b[3], k[2] * b[0] + k[3] * b[2],
                        k[2] * b[1] + k[3] * b[3]};
  // Row r is a component of the normal, column c a coordinate of the query point.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) s += e[i][r] * kb[2 * i + j] * e[j][c];
      derivative[3 * r + c] = s;
    }
  }
}

}  // namespace AMech

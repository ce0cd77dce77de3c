/*
 * Builds tangents, their derivatives, the normal's sensitivity to the query point and parameter
 * folding on the point, normal and derivative functions a shape supplies. GetNormalDerivative
 * works from one GetDifferentials bundle and holds only where the location is already closest to
 * the query point, so a closest-point search comes first. PatternSearch folds each candidate with
 * WrapLocation before measuring it, so its steps may cross the seam or a pole. GetTriangleIndex
 * has to number triangles as BuildMesh does.
 */
#include "mech/SurfaceParametric.h"

#include <cmath>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Dot;
using detail::Norm;

void ParamSurf::GetLocationLowerBounds(double* location) const {
  location[0] = -1.0;
  location[1] = -1.0;
}

void ParamSurf::GetLocationUpperBounds(double* location) const {
  location[0] = 1.0;
  location[1] = 1.0;
}

// The return value is the length of the raw derivative: at a pole it is 0 although the tangent
// written is still a unit vector.
double ParamSurf::GetTangent(double* tangent, int index, const double* location, const double*) const {
  double t[3] = {0, 0, 0};
  GetPointDerivative(t, index, location);
  const double len = Norm(t);
  if (len != 0.0) {
    detail::Set(tangent, t[0] / len, t[1] / len, t[2] / len);
    return len;
  }
  // A pole: the tangent follows from the other direction and the normal.
  double n[3] = {0, 0, 0};
  double s[3] = {0, 0, 0};
  GetNormal(n, location);
  GetPointDerivative(s, 1 - index, location);
  double w[3];
  // The order of the factors keeps the sense of the tangent. At a sphere's north pole with u = 0,
  // s points along (-1, 0, 0) and n is (0, 0, 1), so s x n points along (0, 1, 0), the way u
  // grows.
  if (index == 0)
    detail::Cross(w, s, n);
  else
    detail::Cross(w, n, s);
  detail::Unit(tangent, w);
  return len;
}

void ParamSurf::GetFirstTangent(double* tangent, const double* location) const {
  double t[3] = {0, 0, 0};
  GetPointDerivative(t, 1, location);
  const double len = Norm(t);
  if (len != 0.0) {
    detail::Set(tangent, t[0] / len, t[1] / len, t[2] / len);
    return;
  }
  // The substitute is the chord from the surface point at (0, 0), or from the north pole if that
  // chord has no length. Taking out its part along the normal leaves a direction in the tangent
  // plane.
  double p[3] = {0, 0, 0};
  double p0[3] = {0, 0, 0};
  GetPoint(p, location);
  const double origin[2] = {0.0, 0.0};
  GetPoint(p0, origin);
  double d[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
  if (Norm(d) == 0.0) {
    const double north[2] = {0.0, 1.0};
    GetPoint(p0, north);
    detail::Set(d, p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]);
  }
  double n[3] = {0, 0, 0};
  GetNormal(n, location);
  const double nd = Dot(n, d);
  for (int k = 0; k < 3; ++k) d[k] -= n[k] * nd;
  detail::Unit(tangent, d);
}

void ParamSurf::GetTangentDerivative(double* derivative, int tangentIndex, int parameterIndex,
                                     const double* location) const {
  double t[3] = {0, 0, 0};
  double dp[3] = {0, 0, 0};
  GetTangent(t, tangentIndex, location, nullptr);
  GetPointDerivative(dp, tangentIndex, location);
  const double len = Norm(dp);
  if (!(len > 0.0)) {
    detail::Set(derivative, 0.0, 0.0, 0.0);
    return;
  }
  double s[3] = {0, 0, 0};
  GetPointSecondDerivative(s, tangentIndex, parameterIndex, location);
  // Differentiating dP / |dP| keeps only the part of the second derivative across t, so the result
  // is perpendicular to the tangent.
  const double ts = Dot(t, s);
  for (int k = 0; k < 3; ++k) derivative[k] = (s[k] - t[k] * ts) / len;
}

double ParamSurf::Distance(const double* point, double u, double v) const {
  const double loc[2] = {u, v};
  double p[3] = {0, 0, 0};
  GetPoint(p, loc);
  return detail::Distance(point, p);
}

void ParamSurf::GetDifferentials(Differentials& out, const double* location) const {
  GetPoint(out.point, location);
  for (int i = 0; i < 2; ++i) {
    GetPointDerivative(out.d[i], i, location);
    GetNormalParameterDerivative(out.dn[i], i, location);
  }
  GetPointSecondDerivative(out.dd[0], 0, 0, location);
  GetPointSecondDerivative(out.dd[1], 0, 1, location);
  GetPointSecondDerivative(out.dd[2], 1, 1, location);
}

void ParamSurf::GetNormalDerivative(double* derivative, const double* location, const double* point) const {
  Differentials g;
  GetDifferentials(g, location);
  const double* t0 = g.d[0];
  const double* t1 = g.d[1];
  const double d[3] = {point[0] - g.point[0], point[1] - g.point[1], point[2] - g.point[2]};
  // H is the parameter derivative of the closest-point conditions d . t_i = 0. For a sphere of
  // radius 2 and a query point (3, 0, 0), h00 = -2 pi^2 - 4 pi^2 = -6 pi^2 and derivative[4]
  // becomes 1/3, one over the distance to the centre.
  const double h00 = Dot(d, g.dd[0]) - Dot(t0, t0);
  const double h01 = Dot(d, g.dd[1]) - Dot(t0, t1);
  const double h11 = Dot(d, g.dd[2]) - Dot(t1, t1);
  const double det = h00 * h11 - h01 * h01;
  if (std::fabs(det) < 1e-60) {
    Surface::GetNormalDerivative(derivative, location, point);
    return;
  }
  // Parameters follow the query point: d(u, v)/dq = -H^-1 [t_0; t_1].
  double m[2][3];
  for (int k = 0; k < 3; ++k) {
    m[0][k] = -(h11 * t0[k] - h01 * t1[k]) / det;
    m[1][k] = -(h00 * t1[k] - h01 * t0[k]) / det;
  }
  // Row r is a component of the normal, column c a coordinate of the query point.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) derivative[3 * r + c] = g.dn[0][r] * m[0][c] + g.dn[1][r] * m[1][c];
}

bool ParamSurf::PatternSearch(const double* point, double* location, double startStep) const {
  double best[2] = {location[0], location[1]};
  double dist = Distance(point, best[0], best[1]);
  double step = startStep;
  while (step > 1e-4) {
    // The candidates stay around this sweep's centre even after one becomes the best. Only a
    // strict gain counts, so ties halve the step and the loop can end; from 0.1, ten halvings
    // reach about 9.8e-5.
    double cand[4][2] = {
        {best[0] - step, best[1]}, {best[0] + step, best[1]}, {best[0], best[1] - step}, {best[0], best[1] + step}};
    bool improved = false;
    for (auto& c : cand) {
      WrapLocation(c);
      const double dc = Distance(point, c[0], c[1]);
      if (dc < dist) {
        dist = dc;
        best[0] = c[0];
        best[1] = c[1];
        improved = true;
      }
    }
    if (!improved) step *= 0.5;
  }
  location[0] = best[0];
  location[1] = best[1];
  return true;
}

// v goes first because its reflection can push u out of range: (0.3, 1.2) becomes (1.3, 0.8) and
// then (-0.7, 0.8). The fixed 1 and 2 below rely on bounds of -1 and 1.
void ParamSurf::WrapLocation(double* location) const {
  double lo[2];
  double hi[2];
  GetLocationLowerBounds(lo);
  GetLocationUpperBounds(hi);
  double& u = location[0];
  double& v = location[1];
  // Past a pole the parameter line comes back on the far side: v reflects
  // and u turns half a period.
  if (v > hi[1]) {
    const double x = v - hi[1];
    const double k = std::floor(x / 2.0);
    v = hi[1] - (x - 2.0 * k);
    if (std::fmod(k, 2.0) == 0.0) u += 1.0;
  }
  if (v < lo[1]) {
    const double x = lo[1] - v;
    const double k = std::floor(x / 2.0);
    v = lo[1] + (x - 2.0 * k);
    if (std::fmod(k, 2.0) == 0.0) u += 1.0;
  }
  if (u > hi[0]) {
    const double x = u - hi[0];
    u = lo[0] + (x - 2.0 * std::floor(x / 2.0));
  }
  if (u < lo[0]) {
    const double x = lo[0] - u;
    u = hi[0] - (x - 2.0 * std::floor(x / 2.0));
  }
}

int32_t ParamSurf::GetTriangleIndex(double* location) const {
  for (int k = 0; k < 2; ++k) {
    double x = location[k] + 1.0;
    x -= 2.0 * std::trunc(x / 2.0);
    if (x < 0.0) x += 2.0;
    location[k] = x - 1.0;
  }
  const double a = (location[0] + 1.0) / 2.0 * nu_;
  const double b = (location[1] + 1.0) / 2.0 * nv_;
  const double i = std::floor(a);
  const double j = std::floor(b);
  // The fractions tell on which side of the cell's diagonal the point lies. (0.013, -0.985) gives
  // a = 50.65 and b = 0.75, whose fractions sum to 1.4, so the answer is 50 + 10000 = 10050; a sum
  // of exactly 1 stays with the lower triangle.
  int32_t index = nu_ * static_cast<int32_t>(j) + static_cast<int32_t>(i);
  if ((a - i) + (b - j) > 1.0) index += nu_ * nv_;
  return index;
}

}  // namespace AMech

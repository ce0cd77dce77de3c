// The generic closest-point search of the parametric surfaces.
#include <cmath>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceParametric.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Dot;
using detail::Norm;

namespace {

/// The state of the search at one parameter pair: the offset d = q - P, the
/// parameter derivatives t_i with their lengths, the direction vectors e_i
/// and the gradient components g_i = d . t_i (scaled as the step asks).
struct SearchPoint {
  double d[3];
  double t[2][3];
  double len[2];
  double e[2][3];
  double g[2];
  double GradientNorm() const { return std::sqrt(g[0] * g[0] + g[1] * g[1]); }
};

enum class Scaling { kUnitBoth, kRawBoth, kUnitDirectionRawGradient };

void Evaluate(const ParamSurf& surface, const double* q, double u, double v, Scaling scaling, SearchPoint& s) {
  const double loc[2] = {u, v};
  double p[3] = {0, 0, 0};
  surface.GetPoint(p, loc);
  for (int k = 0; k < 3; ++k) s.d[k] = q[k] - p[k];
  for (int i = 0; i < 2; ++i) {
    detail::Set(s.t[i], 0, 0, 0);
    surface.GetPointDerivative(s.t[i], i, loc);
    s.len[i] = Norm(s.t[i]);
    const double scale = scaling == Scaling::kRawBoth ? 1.0 : 1.0 / s.len[i];
    for (int k = 0; k < 3; ++k) s.e[i][k] = s.t[i][k] * scale;
    s.g[i] = scaling == Scaling::kUnitBoth ? Dot(s.d, s.e[i]) : Dot(s.d, s.t[i]);
  }
}

/// Newton matrix of the gradient, used as symmetric.
void NewtonMatrix(const ParamSurf& surface, double u, double v, const SearchPoint& s, double j[2][2]) {
  const double loc[2] = {u, v};
  const int pairs[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  for (const auto& pr : pairs) {
    const int i = pr[0];
    const int k = pr[1];
    double sd[3] = {0, 0, 0};
    surface.GetPointSecondDerivative(sd, i, k, loc);
    const double c = Dot(sd, s.t[i]) / (s.len[i] * s.len[i] * s.len[i]);
    double a[3];
    for (int m = 0; m < 3; ++m) a[m] = sd[m] / s.len[i] - c * s.e[i][m];
    j[i][k] = Dot(a, s.d) - Dot(s.e[i], s.t[k]);
  }
  j[0][1] = j[1][0];
}

void GridStart(const ParamSurf& surface, const double* q, double* location) {
  double lo[2];
  double hi[2];
  surface.GetLocationLowerBounds(lo);
  surface.GetLocationUpperBounds(hi);
  double best = 1e100;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const double loc[2] = {lo[0] + i * (hi[0] - lo[0]) / 10.0, lo[1] + j * (hi[1] - lo[1]) / 10.0};
      double p[3] = {0, 0, 0};
      surface.GetPoint(p, loc);
      const double dist = detail::Distance(q, p);
      if (dist < best) {
        best = dist;
        location[0] = loc[0];
        location[1] = loc[1];
      }
    }
  }
}

}  // namespace

t_ErrVal ParamSurf::FindClosestPoint(const double* point, double* location, bool restart) const {
  if (restart) GridStart(*this, point, location);
  double u = location[0];
  double v = location[1];
  SearchPoint s;
  Evaluate(*this, point, u, v, Scaling::kUnitBoth, s);
  double gNorm = s.GradientNorm();
  bool converged = false;
  for (int count = 0;;) {
    if (std::fabs(s.g[0]) <= 1e-16 && std::fabs(s.g[1]) <= 1e-16) {
      converged = true;
      break;
    }
    double j[2][2];
    NewtonMatrix(*this, u, v, s, j);
    const double det = j[0][0] * j[1][1] - j[1][0] * j[1][0];
    // A singular (or undefined) Newton matrix gives no direction.
    if (det == 0.0 || !std::isfinite(det)) break;
    const double du = (j[1][1] * s.g[0] - j[1][0] * s.g[1]) / det;
    const double dv = (j[0][0] * s.g[1] - j[1][0] * s.g[0]) / det;
    const double stepLen = std::sqrt(du * du + dv * dv);
    double b = stepLen < 0.05 ? 1.0 : 0.05 / stepLen;
    double w[2] = {u - b * du, v - b * dv};
    Evaluate(*this, point, w[0], w[1], Scaling::kRawBoth, s);
    const double gOld = gNorm;
    gNorm = s.GradientNorm();
    while (gNorm > gOld && b > 1e-4) {
      b *= 0.5;
      w[0] = u - b * du;
      w[1] = v - b * dv;
      Evaluate(*this, point, w[0], w[1], Scaling::kUnitDirectionRawGradient, s);
      gNorm = s.GradientNorm();
    }
    // Rounding keeps the gradient above its tolerance once the search has
    // reached the closest point to the last bit: a step that no longer
    // moves the parameters has converged as far as doubles can.
    const bool stationary = w[0] == u && w[1] == v;
    u = w[0];
    v = w[1];
    if (stationary) {
      converged = true;
      break;
    }
    if (++count > 50000) break;
  }
  location[0] = u;
  location[1] = v;
  return converged ? t_ErrVal() : AMath::SolverErr::SurfParamNotConverged();
}

}  // namespace AMech

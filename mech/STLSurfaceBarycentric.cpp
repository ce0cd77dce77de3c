#include "mech/STLSurfaceBarycentric.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "math/opt/KernelClones.h"
#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Cross;
using detail::Dot;

namespace {

// Four lanes of doubles: the three edges of a triangle side by side, the
// fourth lane riding along unused. Without wider units the compiler splits
// them into pairs.
using FacetLanes = double __attribute__((vector_size(32)));
using FacetLaneMask = long __attribute__((vector_size(32)));

double FacetDist2(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

STLSurfacebarycentric::STLSurfacebarycentric(const STLMeshArrays& mesh) : STLSurface(mesh) {
  facets_.resize(nT_);
  for (uint64_t t = 0; t < nT_; ++t) {
    Facet& f = facets_[t];
    f = Facet{};
    if (!HasValidCorners(t)) {
      f.bound[3] = -1.0;
      continue;
    }
    const double* c[3] = {Vertex(m_.triangles[3 * t]), Vertex(m_.triangles[3 * t + 1]),
                          Vertex(m_.triangles[3 * t + 2])};
    for (int i = 0; i < 3; ++i) {
      f.x[i] = c[i][0];
      f.y[i] = c[i][1];
      f.z[i] = c[i][2];
    }
    for (int k = 0; k < 3; ++k) f.bound[k] = (c[0][k] + c[1][k] + c[2][k]) / 3.0;
    f.bound[3] = std::sqrt(std::max({FacetDist2(f.bound, c[0]), FacetDist2(f.bound, c[1]), FacetDist2(f.bound, c[2])}));
    SetFacetNormal(t);
  }
}

void STLSurfacebarycentric::SetFacetNormal(uint64_t t) {
  const double* n = m_.triangleNormals ? m_.triangleNormals + 3 * t : nullptr;
  facets_[t].x[3] = n ? n[0] : 0.0;
  facets_[t].y[3] = n ? n[1] : 0.0;
  facets_[t].z[3] = n ? n[2] : 0.0;
}

void STLSurfacebarycentric::OnNormalsChanged() {
  for (uint64_t t = 0; t < facets_.size(); ++t) SetFacetNormal(t);
}

void STLSurfacebarycentric::GetLocationLowerBounds(double* location) const { std::fill(location, location + 4, 0.0); }

void STLSurfacebarycentric::GetLocationUpperBounds(double* location) const {
  location[0] = double(nT_) - 1.0;
  location[1] = location[2] = location[3] = 1.0;
}

void STLSurfacebarycentric::GetPoint(double* point, const double* location) const {
  const int32_t t = int32_t(location[0]);
  if (t < 0 || uint64_t(t) >= nT_) return;
  for (int k = 0; k < 3; ++k)
    point[k] = location[1] * Vertex(m_.triangles[3 * size_t(t)])[k] +
               location[2] * Vertex(m_.triangles[3 * size_t(t) + 1])[k] +
               location[3] * Vertex(m_.triangles[3 * size_t(t) + 2])[k];
}

void STLSurfacebarycentric::GetNormal(double* normal, const double* location) const {
  const int32_t t = int32_t(location[0]);
  if (t < 0 || uint64_t(t) >= nT_ || !m_.vertexNormals) return;
  const double* n = m_.vertexNormals;
  for (int k = 0; k < 3; ++k)
    normal[k] = location[1] * n[3 * size_t(m_.triangles[3 * size_t(t)]) + k] +
                location[2] * n[3 * size_t(m_.triangles[3 * size_t(t) + 1]) + k] +
                location[3] * n[3 * size_t(m_.triangles[3 * size_t(t) + 2]) + k];
}

void STLSurfacebarycentric::ReportUnexpected() const {
  const_cast<STLSurfacebarycentric*>(this)->GetStream() << "==== the unexpected case" << std::endl;
}

namespace {

/// Distance from p to the facet and the weights of its nearest point. Each
/// lane repeats the arithmetic of one edge exactly as a plain loop over the
/// edges would, so the figures do not depend on the vector width. Returns
/// a negative number for the case that must be reported.
[[gnu::always_inline]] inline double ProjectOnto(const double* X4, const double* p, double sign, double* w) {
  w[0] = w[1] = w[2] = 1.0 / 3.0;
  using V4 = FacetLanes;
  V4 X, Y, Z;
  __builtin_memcpy(&X, X4, sizeof X);
  __builtin_memcpy(&Y, X4 + 4, sizeof Y);
  __builtin_memcpy(&Z, X4 + 8, sizeof Z);
  // Lanes (1, 2, 0, 3): corners b, c, a in the first three.
  const FacetLaneMask next = {1, 2, 0, 3};
  const double nx = X[3], ny = Y[3], nz = Z[3];
  const double pa0 = p[0] - X[0], pa1 = p[1] - Y[0], pa2 = p[2] - Z[0];
  const double g = pa0 * nx + pa1 * ny + pa2 * nz;
  const double q0 = p[0] - g * nx, q1 = p[1] - g * ny, q2 = p[2] - g * nz;
  // Lane i: u = q - corner i and the edge from corner i to the next one.
  const V4 Ux = q0 - X, Uy = q1 - Y, Uz = q2 - Z;
  const V4 Ex = __builtin_shuffle(X, next) - X, Ey = __builtin_shuffle(Y, next) - Y,
           Ez = __builtin_shuffle(Z, next) - Z;
  const V4 Cx = Ey * Uz - Ez * Uy, Cy = Ez * Ux - Ex * Uz, Cz = Ex * Uy - Ey * Ux;
  const V4 S = sign * (nx * Cx + ny * Cy + nz * Cz);
  const double sc = S[0], sa = S[1], sb = S[2];
  const double s = sa + sb + sc;
  if (sa >= 0 && sb >= 0 && sc >= 0 && s != 0) {
    w[0] = sa / s;
    w[1] = sb / s;
    w[2] = sc / s;
    return std::fabs(g);
  }
  // Nearest to an edge: clamp the foot parameter on each edge (0 on an edge
  // of no length; a parameter that is not a number stays one).
  const V4 L = Ex * Ex + Ey * Ey + Ez * Ez;
  V4 T = (Ux * Ex + Uy * Ey + Uz * Ez) / L;
  T = T < 0.0 ? V4{} : T;
  T = 1.0 < T ? V4{} + 1.0 : T;
  T = L == 0.0 ? V4{} : T;
  const V4 Dx = p[0] - (X + T * Ex), Dy = p[1] - (Y + T * Ey), Dz = p[2] - (Z + T * Ez);
  const V4 D2 = Dx * Dx + Dy * Dy + Dz * Dz;
  const double d0 = std::sqrt(D2[0]), d1 = std::sqrt(D2[1]), d2 = std::sqrt(D2[2]);
  if (d0 <= d1 && d0 <= d2) {
    w[0] = 1 - T[0], w[1] = T[0], w[2] = 0;
    return d0;
  }
  if (d1 <= d0 && d1 <= d2) {
    w[0] = 0, w[1] = 1 - T[1], w[2] = T[1];
    return d1;
  }
  if (d2 <= d0 && d2 <= d1) {
    w[0] = T[2], w[1] = 0, w[2] = 1 - T[2];
    return d2;
  }
  return -1.0;
}

}  // namespace

OSMIRA_CLONED_KERNEL double STLSurfacebarycentric::Project(const double* p, int32_t k, double* w) const {
  const Facet& f = facets_[size_t(k)];
  if (f.bound[3] < 0) {
    w[0] = w[1] = w[2] = 1.0 / 3.0;
    return 1e7;
  }
  const double d = ProjectOnto(f.x, p, m_.orientation ? 1.0 : -1.0, w);
  if (d >= 0) return d;
  ReportUnexpected();
  return 1000.0;
}

t_ErrVal STLSurfacebarycentric::FindClosestPoint(const double* point, double* location, bool restart) const {
  if (std::isnan(point[0]) || std::isnan(point[1]) || std::isnan(point[2])) return AMath::SolverErr::SurfSTLNotFound();
  if (restart && nT_ > 0) location[0] = double(FullSearch(point));
  t_ErrVal status = STLSurface::FindClosestPoint(point, location, false);
  if (!status.IsEmpty()) return status;
  int32_t best = int32_t(location[0]);
  double w[3];
  double bestD = Project(point, best, w);
  std::copy(w, w + 3, location + 1);
  // A triangle whose bounding sphere lies farther than the best distance
  // cannot come nearer and is not projected. The slack covers rounding in
  // both distances, many orders of magnitude over.
  const double slack =
      1e-9 * (GetBoundingRadius() + std::max({std::fabs(point[0]), std::fabs(point[1]), std::fabs(point[2])}));
  // A triangle looked at in an earlier round was no closer than the best
  // of that round, so it cannot beat a later, closer best: it is skipped.
  constexpr int kRemembered = 64;
  int32_t projected[kRemembered];
  projected[0] = best;
  int count = 1, roundStart = 0;
  auto seen = [&](int32_t t) {
    for (int i = 0; i < roundStart; ++i)
      if (projected[i] == t) return true;
    return false;
  };
  for (;;) {
    int32_t candidate = -1;
    ForEachVertexAdjacent(best, [&](int32_t t) {
      if (seen(t)) return;
      if (count < kRemembered) projected[count++] = t;
      const Facet& f = facets_[size_t(t)];
      const double reach = bestD + f.bound[3] + slack;
      if (f.bound[3] >= 0 && FacetDist2(point, f.bound) > reach * reach) return;
      const double d = Project(point, t, w);
      if (d < bestD) {
        bestD = d;
        candidate = t;
        std::copy(w, w + 3, location + 1);
      }
    });
    if (candidate < 0) return {};
    roundStart = count;
    best = candidate;
    location[0] = double(best);
  }
}

}  // namespace AMech

namespace AMech {

std::unique_ptr<STLSurface> STLSurfacebarycentric::Refine() {
  PrintMessage("refining barycentric STL surface (%d nodes)...", int(nV_));
  STLMeshArrays out;
  SubdivideTopology(out, true);
  out.triangleValues = new double[out.nT];
  out.triangleAreas = new double[out.nT];
  for (uint64_t child = 0; child < out.nT; ++child) {
    int32_t* c = out.triangles + 3 * child;
    const double* a = out.vertices + 3 * size_t(c[0]);
    const double* b = out.vertices + 3 * size_t(c[1]);
    const double* cc = out.vertices + 3 * size_t(c[2]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {cc[0] - a[0], cc[1] - a[1], cc[2] - a[2]};
    double x[3];
    Cross(x, u, w);
    out.triangleAreas[child] = 0.5 * detail::Norm(x);
    out.triangleValues[child] = -0.0001;
    const double* parentNormal = m_.triangleNormals ? m_.triangleNormals + 3 * (child / 4) : nullptr;
    if (parentNormal && Dot(x, parentNormal) < 0) std::swap(c[1], c[2]);
    double n[3];
    for (int k = 0; k < 3; ++k)
      n[k] = (out.vertexNormals[3 * size_t(c[0]) + k] + out.vertexNormals[3 * size_t(c[1]) + k] +
              out.vertexNormals[3 * size_t(c[2]) + k]) /
             3.0;
    const double len = detail::Norm(n);
    for (int k = 0; k < 3; ++k) out.triangleNormals[3 * child + k] = len > 0 ? n[k] / len : n[k];
  }
  auto refined = std::make_unique<STLSurfacebarycentric>(out);
  refined->ComputeNormals();
  PrintMessage("                  done\n");
  return refined;
}

}  // namespace AMech

#include "mech/STLSurfaceBarycentric.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Cross;
using detail::Dot;

STLSurfacebarycentric::STLSurfacebarycentric(const STLMeshArrays& mesh) : STLSurface(mesh) {
  edges_.resize(nT_);
  for (uint64_t t = 0; t < nT_; ++t) {
    const double* c[3] = {Vertex(m_.triangles[3 * t]), Vertex(m_.triangles[3 * t + 1]),
                          Vertex(m_.triangles[3 * t + 2])};
    for (int i = 0; i < 3; ++i) {
      double* e = edges_[t].edge[i];
      for (int k = 0; k < 3; ++k) e[k] = c[(i + 1) % 3][k] - c[i][k];
      edges_[t].length2[i] = Dot(e, e);
    }
  }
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

double STLSurfacebarycentric::Project(const double* p, int32_t k, double* w) const {
  w[0] = w[1] = w[2] = 1.0 / 3.0;
  const int32_t* c = m_.triangles + 3 * size_t(k);
  for (int i = 0; i < 3; ++i)
    if (c[i] < 0 || uint64_t(c[i]) >= nV_) return 1e7;
  const double* a = Vertex(c[0]);
  const double* b = Vertex(c[1]);
  const double* cc = Vertex(c[2]);
  const double* n = m_.triangleNormals + 3 * size_t(k);
  const double pa[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double g = Dot(pa, n);
  const double q[3] = {p[0] - g * n[0], p[1] - g * n[1], p[2] - g * n[2]};
  const double ua[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
  const double ub[3] = {q[0] - b[0], q[1] - b[1], q[2] - b[2]};
  const double uc[3] = {q[0] - cc[0], q[1] - cc[1], q[2] - cc[2]};
  const Edges& edges = edges_[size_t(k)];
  const double* E[3] = {edges.edge[0], edges.edge[1], edges.edge[2]};
  double x[3];
  const double sign = m_.orientation ? 1.0 : -1.0;
  Cross(x, E[0], ua);
  const double sc = sign * Dot(n, x);
  Cross(x, E[1], ub);
  const double sa = sign * Dot(n, x);
  Cross(x, E[2], uc);
  const double sb = sign * Dot(n, x);
  const double s = sa + sb + sc;
  if (sa >= 0 && sb >= 0 && sc >= 0 && s != 0) {
    w[0] = sa / s;
    w[1] = sb / s;
    w[2] = sc / s;
    return std::fabs(g);
  }
  // Nearest to an edge: clamp the foot parameter on each edge.
  const double* start[3] = {a, b, cc};
  const double* u[3] = {ua, ub, uc};
  double t[3], d[3];
  for (int i = 0; i < 3; ++i) {
    const double len2 = edges.length2[i];
    t[i] = len2 == 0 ? 0.0 : std::clamp(Dot(u[i], E[i]) / len2, 0.0, 1.0);
    if (std::isnan(t[i])) t[i] = Dot(u[i], E[i]) / len2;
    double f[3];
    for (int j = 0; j < 3; ++j) f[j] = start[i][j] + t[i] * E[i][j];
    d[i] = detail::Distance(p, f);
  }
  if (d[0] <= d[1] && d[0] <= d[2]) {
    w[0] = 1 - t[0], w[1] = t[0], w[2] = 0;
    return d[0];
  }
  if (d[1] <= d[0] && d[1] <= d[2]) {
    w[0] = 0, w[1] = 1 - t[1], w[2] = t[1];
    return d[1];
  }
  if (d[2] <= d[0] && d[2] <= d[1]) {
    w[0] = t[2], w[1] = 0, w[2] = 1 - t[2];
    return d[2];
  }
  const_cast<STLSurfacebarycentric*>(this)->GetStream() << "==== the unexpected case" << std::endl;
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
  // A triangle projected in an earlier round was no closer than the best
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
    for (int32_t t : GetVertexAdjacent(best)) {
      if (seen(t)) continue;
      if (count < kRemembered) projected[count++] = t;
      const double d = Project(point, t, w);
      if (d < bestD) {
        bestD = d;
        candidate = t;
        std::copy(w, w + 3, location + 1);
      }
    }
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

/*
 * Answers closest-point queries on a triangle mesh by comparing triangle centroids, so a location
 * here is just a triangle number. The constructor derives the incident lists, longest edges, boxes
 * and centroids once, and the const queries then only read them. FindClosestPoint takes the
 * previous triangle as its start and walks downhill through triangles sharing a vertex, falling
 * back to the centroid tree when the start gives no usable triangle. The walk stops at a local
 * minimum, so its answer can depend on where it began.
 */
#include "mech/STLSurface.h"

#include <algorithm>
#include <cmath>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceVec.h"

namespace AMech {

namespace {
double Dist2(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}
double Dist(const double* a, const double* b) { return std::sqrt(Dist2(a, b)); }
}  // namespace

// Only the two counts are zeroed for an unusable mesh; the pointers stay in m_, so owned arrays
// are still released by the destructor.
STLSurface::STLSurface(const STLMeshArrays& mesh) : m_(mesh), nV_(mesh.nV), nT_(mesh.nT) {
  // A mesh without vertices or triangles has nothing to locate on.
  if (nV_ == 0 || nT_ == 0 || !m_.vertices || !m_.triangles) nV_ = nT_ = 0;
  // Must run before ComputeBounds, which reads largestEdge_ when it extends the box.
  BuildAdjacency();
  ComputeBounds();
  centroids_.resize(3 * nT_);
  for (uint64_t t = 0; t < nT_; ++t)
    for (int k = 0; k < 3; ++k)
      centroids_[3 * t + k] =
          (Vertex(m_.triangles[3 * t])[k] + Vertex(m_.triangles[3 * t + 1])[k] + Vertex(m_.triangles[3 * t + 2])[k]) /
          3.0;
  locator_.Build(centroids_.data(), int32_t(nT_));
}

STLSurface::~STLSurface() { ReleaseArrays(); }

void STLSurface::ReleaseArrays() {
  if (!m_.owns) return;
  delete[] m_.vertices;
  delete[] m_.vertexNormals;
  delete[] m_.triangles;
  delete[] m_.neighbours;
  delete[] m_.triangleNormals;
  delete[] m_.triangleValues;
  // Both names may refer to one array, which must be deleted only once.
  if (m_.triangleValues2 != m_.triangleValues) delete[] m_.triangleValues2;
  delete[] m_.triangleAreas;
}

void STLSurface::BuildAdjacency() {
  largestEdge_.assign(nV_, 0.0);
  const int32_t* tri = m_.triangles;
  // Counted first, then filled in triangle order, so every list ascends.
  incidentStart_.assign(nV_ + 1, 0);
  // Counting into slot v + 1 lets the running sum turn counts into start offsets. Triangles
  // (0,1,2) and (0,2,3) give starts 0, 2, 3, 5, 6 and the list 0 1 | 0 | 0 1 | 1.
  for (uint64_t i = 0; i < 3 * nT_; ++i) ++incidentStart_[size_t(tri[i]) + 1];
  for (uint64_t v = 0; v < nV_; ++v) incidentStart_[v + 1] += incidentStart_[v];
  incidentList_.resize(3 * nT_);
  // A separate write position per vertex, so that incidentStart_ keeps the offsets GetIncident
  // relies on.
  std::vector<int32_t> fill(incidentStart_.begin(), incidentStart_.end() - 1);
  for (uint64_t t = 0; t < nT_; ++t)
    for (int k = 0; k < 3; ++k) incidentList_[size_t(fill[size_t(tri[3 * t + k])]++)] = int32_t(t);
  for (uint64_t t = 0; t < nT_; ++t) {
    const double* a = Vertex(tri[3 * t]);
    const double* b = Vertex(tri[3 * t + 1]);
    const double* c = Vertex(tri[3 * t + 2]);
    const double h = std::max({Dist(a, b), Dist(b, c), Dist(a, c)});
    for (int k = 0; k < 3; ++k) largestEdge_[tri[3 * t + k]] = std::max(largestEdge_[tri[3 * t + k]], h);
  }
}

void STLSurface::ComputeBounds() {
  emptyBox_ = nV_ == 0;
  if (emptyBox_) return;
  boundingRadius_ = 0.0;
  for (int k = 0; k < 3; ++k) vertexLo_[k] = vertexHi_[k] = m_.vertices[k];
  for (uint64_t v = 0; v < nV_; ++v) {
    const double* p = Vertex(int32_t(v));
    // The radius is measured from the origin, not from the middle of the mesh.
    boundingRadius_ = std::max(boundingRadius_, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    for (int k = 0; k < 3; ++k) {
      vertexLo_[k] = std::min(vertexLo_[k], p[k]);
      vertexHi_[k] = std::max(vertexHi_[k], p[k]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    boxLo_[k] = vertexLo_[k];
    boxHi_[k] = vertexHi_[k];
    const double extent = boxHi_[k] - boxLo_[k];
    // A flat or thin side is widened evenly to meshScale: extent 0.2 with scale 1 gains 0.4 at
    // each end.
    if (extent < m_.meshScale) {
      boxLo_[k] -= 0.5 * (m_.meshScale - extent);
      boxHi_[k] += 0.5 * (m_.meshScale - extent);
    }
  }
  if (!m_.vertexNormals) return;
  for (uint64_t v = 0; v < nV_; ++v)
    for (int k = 0; k < 3; ++k) {
      // The box also takes in the point one longest incident edge behind each vertex, against its
      // normal. This can only enlarge the box.
      const double inward = m_.vertices[3 * v + k] - largestEdge_[v] * m_.vertexNormals[3 * v + k];
      boxLo_[k] = std::min(boxLo_[k], inward);
      boxHi_[k] = std::max(boxHi_[k], inward);
    }
}

bool STLSurface::IsNear(const double* p, double margin) const {
  if (emptyBox_) return false;
  const double m = std::max(margin, 0.0);
  for (int k = 0; k < 3; ++k)
    if (!(boxLo_[k] - m <= p[k] && p[k] <= boxHi_[k] + m)) return false;
  return true;
}

void STLSurface::GetLocationLowerBounds(double* location) const { location[0] = 0.0; }
void STLSurface::GetLocationUpperBounds(double* location) const { location[0] = double(nT_) - 1.0; }

void STLSurface::GetPoint(double* point, const double* location) const {
  // The fraction is dropped, so 7.9 means triangle 7. An index out of range leaves the output
  // untouched.
  const int32_t t = int32_t(location[0]);
  if (t < 0 || uint64_t(t) >= nT_) return;
  for (int k = 0; k < 3; ++k) point[k] = Centroid(t)[k];
}

void STLSurface::GetNormal(double* normal, const double* location) const {
  const int32_t t = int32_t(location[0]);
  if (t < 0 || uint64_t(t) >= nT_ || !m_.triangleNormals) return;
  for (int k = 0; k < 3; ++k) normal[k] = m_.triangleNormals[3 * size_t(t) + k];
}

// Half the length of the cross product of two edges, computed from the vertices and not read from
// triangleAreas. Legs of 3 and 4 at a right angle give 0.5 * 12 = 6.
double STLSurface::GetTriangleArea(int32_t t) const {
  if (t < 0 || uint64_t(t) >= nT_) return 0.0;
  const double* a = Vertex(m_.triangles[3 * size_t(t)]);
  const double* b = Vertex(m_.triangles[3 * size_t(t) + 1]);
  const double* c = Vertex(m_.triangles[3 * size_t(t) + 2]);
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return 0.5 * std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}

void STLSurface::FindNearestCentroid(double* location, const double* point) const {
  // A negative search result becomes triangle 0, so the location stays a usable index.
  location[0] = double(std::max(locator_.FindNearest(point), 0));
}

int32_t STLSurface::FullSearch(const double* point) const {
  int32_t best = 0;
  double bestD2 = 1e300;
  for (uint64_t t = 0; t < nT_; ++t) {
    const double d2 = Dist2(point, Centroid(int32_t(t)));
    // Strict comparison: of equally near centroids the lowest triangle wins, and a NaN distance
    // never does.
    if (d2 < bestD2) {
      bestD2 = d2;
      best = int32_t(t);
    }
  }
  return best;
}

int32_t STLSurface::Walk(int32_t start, const double* point) const {
  int32_t best = start;
  // With this argument order std::min yields 1e300 for a NaN distance, so any neighbour with an
  // ordinary distance can still take over.
  double bestD2 = std::min(1e300, Dist2(point, Centroid(start)));
  for (;;) {
    // The whole ring around this triangle is compared before moving on. Each move strictly lowers
    // bestD2, so the walk cannot cycle and must end.
    const int32_t from = best;
    for (int k = 0; k < 3; ++k)
      for (int32_t t : GetIncident(m_.triangles[3 * size_t(from) + k])) {
        const double d2 = Dist2(point, Centroid(t));
        if (d2 < bestD2) {
          bestD2 = d2;
          best = t;
        }
      }
    if (best == from) return best;
  }
}

t_ErrVal STLSurface::FindClosestPoint(const double* point, double* location, bool restart) const {
  // Checked ahead of the restart, so a NaN location fails even when a full search is requested;
  // the location is left as it was.
  if (nT_ == 0 || std::isnan(location[0])) return AMath::SolverErr::SurfSTLNotFound();
  if (restart) location[0] = double(FullSearch(point));
  const double s = location[0];
  // Zero counts as having no start, so triangle 0 is looked up in the tree too, even when the full
  // search has just chosen it. A start of 5 in a mesh of 10 walks; 10 does not.
  if (s <= 0 || s >= double(nT_)) {
    FindNearestCentroid(location, point);
    return {};
  }
  location[0] = double(Walk(int32_t(s), point));
  return {};
}

}  // namespace AMech

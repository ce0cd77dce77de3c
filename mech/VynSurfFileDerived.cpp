// The data a surface file derives from its vertices and triangles: normals,
// neighbours, areas, box, mesh scale, neighbour angles, incident triangles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "mech/SurfaceVec.h"
#include "mech/VynSurfFile.h"

namespace AMech {
namespace {

void Sub(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void NormaliseIfPositive(double* a) {
  const double length = detail::Norm(a);
  if (length > 0)
    for (int k = 0; k < 3; ++k) a[k] /= length;
}
/// Which of a triangle's three neighbours is t, or -1.
int BackIndex(const int32_t* neighbours, int32_t t) {
  for (int k = 0; k < 3; ++k)
    if (neighbours[k] == t) return k;
  return -1;
}
double ClampedAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

/// Per vertex the triangles using it, ascending, once per corner.
void BuildIncidence(CVynSurfFile_Implementation::Arrays& a, int32_t nV, int32_t nT) {
  a.incidentStart.assign(size_t(nV) + 1, 0);
  for (int32_t i = 0; i < 3 * nT; ++i) ++a.incidentStart[a.triangles[i] + 1];
  for (int32_t v = 0; v < nV; ++v) a.incidentStart[v + 1] += a.incidentStart[v];
  a.incident.resize(3 * size_t(nT));
  // Each start serves as its list's write cursor, which leaves it at the
  // next list's start; moving the starts up one place restores them. A
  // rebuild of a dynamic surface then needs no work array.
  for (int32_t t = 0; t < nT; ++t)
    for (int k = 0; k < 3; ++k) a.incident[a.incidentStart[a.triangles[3 * t + k]]++] = t;
  for (int32_t v = nV; v > 0; --v) a.incidentStart[v] = a.incidentStart[v - 1];
  a.incidentStart[0] = 0;
}

/// The first element not below x of the ascending range, found in steps that
/// double from its start: the cost grows with the log of the distance, not
/// with the length of the range.
const int32_t* Gallop(const int32_t* first, const int32_t* last, int32_t x) {
  const ptrdiff_t size = last - first;
  ptrdiff_t bound = 1;
  while (bound < size && first[bound] < x) bound *= 2;
  return std::lower_bound(first + bound / 2, first + std::min(bound, size), x);
}

/// FirstCommonOther for long lists: each side jumps to the other's current
/// entry. Corners merged from a close ring of points (near a fine sphere's
/// poles) carry thousands of triangles, most of which the other corner of
/// an edge never uses; walking them for every edge grows with the square
/// of the ring.
int32_t FirstCommonOtherByJumps(const int32_t* a, const int32_t* aEnd, const int32_t* b, const int32_t* bEnd,
                                int32_t self) {
  while (a != aEnd && b != bEnd) {
    if (*a < *b) {
      a = Gallop(a + 1, aEnd, *b);
    } else if (*b < *a) {
      b = Gallop(b + 1, bEnd, *a);
    } else {
      if (*a != self) return *a;
      ++a;
      ++b;
    }
  }
  return -1;
}

/// The lowest triangle other than self in both ascending lists, or -1.
int32_t FirstCommonOther(const int32_t* a, const int32_t* aEnd, const int32_t* b, const int32_t* bEnd, int32_t self) {
  // Most corners have a handful of triangles, met in one walk.
  constexpr ptrdiff_t kLong = 32;
  if (aEnd - a > kLong || bEnd - b > kLong) return FirstCommonOtherByJumps(a, aEnd, b, bEnd, self);
  while (a != aEnd && b != bEnd) {
    if (*a < *b) {
      ++a;
    } else if (*b < *a) {
      ++b;
    } else {
      if (*a != self) return *a;
      ++a;
      ++b;
    }
  }
  return -1;
}

}  // namespace

void CVynSurfFile_Implementation::ComputeNormals() {
  Arrays& a = *arrays_;
  const double* p = a.vertices.data();
  std::fill(a.vertexNormals.begin(), a.vertexNormals.end(), 0.0);
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &a.triangles[3 * t];
    double e1[3], e2[3];
    Sub(p + 3 * c[1], p + 3 * c[0], e1);
    Sub(p + 3 * c[2], p + 3 * c[0], e2);
    double* n = &a.triangleNormals[3 * t];
    orientation_ ? detail::Cross(n, e1, e2) : detail::Cross(n, e2, e1);
    NormaliseIfPositive(n);
    // The unit direction of each edge, from corner k to the next, is found
    // once: the way back is its exact negative, as a - b is -(b - a).
    double edge[3][3];
    for (int k = 0; k < 3; ++k) {
      Sub(p + 3 * c[(k + 1) % 3], p + 3 * c[k], edge[k]);
      NormaliseIfPositive(edge[k]);
    }
    for (int k = 0; k < 3; ++k) {
      const double* toNext = edge[k];
      const double* back = edge[(k + 2) % 3];
      const double toPrevious[3] = {-back[0], -back[1], -back[2]};
      // Clamped: rounding can push the cosine of a flat corner past 1.
      const double angle = ClampedAcos(detail::Dot(toNext, toPrevious));
      for (int d = 0; d < 3; ++d) a.vertexNormals[3 * c[k] + d] += n[d] * angle;
    }
  }
  for (int32_t v = 0; v < nV_; ++v) NormaliseIfPositive(&a.vertexNormals[3 * v]);
}

void CVynSurfFile_Implementation::ComputeNeighbours() {
  Arrays& a = *arrays_;
  BuildIncidence(a, nV_, nT_);
  const int32_t* list = a.incident.data();
  auto begin = [&](int32_t v) { return list + a.incidentStart[v]; };
  auto end = [&](int32_t v) { return list + a.incidentStart[v + 1]; };
  static const int kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &a.triangles[3 * t];
    for (int e = 0; e < 3; ++e) {
      const int32_t u = c[kEdges[e][0]], v = c[kEdges[e][1]];
      a.neighbours[3 * t + e] = FirstCommonOther(begin(u), end(u), begin(v), end(v), t);
    }
  }
}

void CVynSurfFile_Implementation::ComputeMeshScaleAreasBox() {
  Arrays& a = *arrays_;
  const double* p = a.vertices.data();
  double longest = 0.0;
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &a.triangles[3 * t];
    double e1[3], e2[3], e3[3], n[3];
    Sub(p + 3 * c[1], p + 3 * c[0], e1);
    Sub(p + 3 * c[2], p + 3 * c[0], e2);
    Sub(p + 3 * c[2], p + 3 * c[1], e3);
    longest = std::max({longest, detail::Norm(e1), detail::Norm(e2), detail::Norm(e3)});
    detail::Cross(n, e1, e2);
    a.areas[t] = 0.5 * detail::Norm(n);
  }
  meshScale_ = 3.0 * longest;
  for (int k = 0; k < 3; ++k) {
    boxMin_[k] = nV_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    boxMax_[k] = nV_ > 0 ? -std::numeric_limits<double>::infinity() : 0.0;
  }
  for (int32_t v = 0; v < nV_; ++v) {
    for (int k = 0; k < 3; ++k) {
      boxMin_[k] = std::min(boxMin_[k], p[3 * v + k]);
      boxMax_[k] = std::max(boxMax_[k], p[3 * v + k]);
    }
  }
}

void CVynSurfFile_Implementation::ComputeAnglesAndIncidence(bool incidenceBuilt) {
  Arrays& a = *arrays_;
  for (int32_t t = 0; t < nT_; ++t) {
    for (int k = 0; k < 3; ++k) {
      const int32_t n = a.neighbours[3 * t + k];
      double angle = -1.0;
      // The angle across an edge is the same from either side, to the last
      // bit: an earlier neighbour that names this triangle already has it.
      const int back = n >= 0 && n < t ? BackIndex(&a.neighbours[3 * n], t) : -1;
      if (back >= 0) {
        angle = a.angles[3 * n + back];
      } else if (n >= 0 && n < nT_) {
        angle = std::acos(std::clamp(detail::Dot(&a.triangleNormals[3 * t], &a.triangleNormals[3 * n]), -1.0, 1.0));
        if (std::isnan(angle)) angle = 0.0;
      }
      a.angles[3 * t + k] = angle;
    }
  }
  if (!incidenceBuilt) BuildIncidence(a, nV_, nT_);
}

void CVynSurfFile_Implementation::UpdateDerivedData() {
  if (!arrays_) return;
  ComputeNormals();
  std::fill(arrays_->triangleValues.begin(), arrays_->triangleValues.end(), -0.0001);
  ComputeMeshScaleAreasBox();
  ComputeAnglesAndIncidence();
}

}  // namespace AMech

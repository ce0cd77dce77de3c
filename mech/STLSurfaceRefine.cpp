// Edges, normals, neighbour tables and the 1-to-4 refinement of the
// triangulated surface.

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "mech/STLSurface.h"
#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Cross;
using detail::Norm;

// Gathers the neighbours of each vertex, sorts them and drops repeats, then emits an edge from its
// lower vertex only, so an edge appears once and edges_ ascends by (lower, higher). Triangles
// (0,1,2) and (0,2,3) give 01, 02, 03, 12, 23. SubdivideTopology numbers the new vertices by the
// position of an edge in this list.
void STLSurface::BuildEdges() {
  std::vector<std::vector<int32_t>> around(nV_);
  const int32_t* tri = m_.triangles;
  for (uint64_t t = 0; t < nT_; ++t) {
    const int32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
    if (a == b || b == c || a == c) continue;
    around[a].insert(around[a].end(), {b, c});
    around[b].insert(around[b].end(), {a, c});
    around[c].insert(around[c].end(), {a, b});
  }
  edges_.clear();
  for (uint64_t u = 0; u < nV_; ++u) {
    std::sort(around[u].begin(), around[u].end());
    around[u].erase(std::unique(around[u].begin(), around[u].end()), around[u].end());
    for (int32_t w : around[u])
      if (w > int32_t(u)) edges_.push_back({int32_t(u), w});
  }
  edgeTriangles_.assign(edges_.size(), {});
  triangleEdges_.assign(nT_, {});
  vertexEdges_.assign(nV_, {});
  for (size_t e = 0; e < edges_.size(); ++e) {
    const auto [u, w] = edges_[e];
    vertexEdges_[u].push_back(int32_t(e));
    vertexEdges_[w].push_back(int32_t(e));
    // A triangle around u that also has w as a corner contains the edge. Edges are visited in
    // ascending order, so the edge list of a triangle ascends too.
    for (int32_t t : GetIncident(u))
      if (tri[3 * t] == w || tri[3 * t + 1] == w || tri[3 * t + 2] == w) {
        edgeTriangles_[e].push_back(t);
        triangleEdges_[t].push_back(int32_t(e));
      }
  }
}

// Triangle normals must be finished first, since a vertex normal is the mean of the unit normals
// around it, rescaled to length one. The mean is not weighted by area: a small triangle counts as
// much as a large one.
void STLSurface::ComputeNormals() {
  if (!m_.triangleNormals) m_.triangleNormals = new double[3 * nT_]();
  if (!m_.vertexNormals) m_.vertexNormals = new double[3 * nV_]();
  const int32_t* tri = m_.triangles;
  for (uint64_t t = 0; t < nT_; ++t) {
    const double* a = Vertex(tri[3 * t]);
    const double* b = Vertex(tri[3 * t + 1]);
    const double* c = Vertex(tri[3 * t + 2]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3];
    Cross(n, u, w);
    const double len = Norm(n);
    // A triangle without area has a zero cross product; it gets a zero normal instead of a
    // division by zero.
    for (int k = 0; k < 3; ++k) m_.triangleNormals[3 * t + k] = len > 0 ? n[k] / len : 0.0;
  }
  // A vertex that no triangle uses keeps a zero normal.
  for (uint64_t v = 0; v < nV_; ++v) {
    double n[3] = {0, 0, 0};
    for (int32_t t : GetIncident(int32_t(v)))
      for (int k = 0; k < 3; ++k) n[k] += m_.triangleNormals[3 * size_t(t) + k];
    const size_t count = GetIncident(int32_t(v)).size();
    for (int k = 0; k < 3; ++k) n[k] = count ? n[k] / double(count) : 0.0;
    const double len = Norm(n);
    for (int k = 0; k < 3; ++k) m_.vertexNormals[3 * v + k] = len > 0 ? n[k] / len : n[k];
  }
  OnNormalsChanged();
}

// Returns the lowest triangle that has both vertices and is not the excluded one, or -1 at an open
// edge. Where more than two triangles share an edge, only that lowest one is reported.
int32_t STLSurface::FindCommonTriangle(const std::vector<std::vector<int32_t>>& lists, int32_t u, int32_t w,
                                       int32_t excluded) {
  // The lists ascend: the shorter one is walked and each of its triangles
  // looked up in the longer, since at a vertex shared by n triangles a walk
  // of its list for every edge there would cost n^2.
  const std::vector<int32_t>& shorter = lists[u].size() <= lists[w].size() ? lists[u] : lists[w];
  const std::vector<int32_t>& longer = &shorter == &lists[u] ? lists[w] : lists[u];
  for (int32_t t : shorter)
    if (t != excluded && std::binary_search(longer.begin(), longer.end(), t)) return t;
  return -1;
}

// Slot 0 holds the triangle across edge ab, slot 1 across bc and slot 2 across ac. The lists are
// filled by ascending t, which the binary search in FindCommonTriangle relies on.
void STLSurface::ComputeNeighbours() {
  if (!m_.neighbours) m_.neighbours = new int32_t[3 * nT_];
  std::vector<std::vector<int32_t>> lists(nV_);
  const int32_t* tri = m_.triangles;
  for (uint64_t t = 0; t < nT_; ++t)
    for (int k = 0; k < 3; ++k) lists[tri[3 * t + k]].push_back(int32_t(t));
  for (uint64_t t = 0; t < nT_; ++t) {
    const int32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
    m_.neighbours[3 * t] = FindCommonTriangle(lists, a, b, int32_t(t));
    m_.neighbours[3 * t + 1] = FindCommonTriangle(lists, b, c, int32_t(t));
    m_.neighbours[3 * t + 2] = FindCommonTriangle(lists, a, c, int32_t(t));
  }
}

// Old vertices keep their numbers, the midpoint of edge e becomes vertex nV_ + e, and triangle t
// becomes triangles 4t to 4t + 3. A tetrahedron with 4 vertices, 6 edges and 4 triangles gives 10
// vertices and 16 triangles. With normaliseOld false the old vertex normals are copied unchanged,
// while midpoint normals are rescaled either way.
void STLSurface::SubdivideTopology(STLMeshArrays& out, bool normaliseOld) {
  BuildEdges();
  const uint64_t nE = edges_.size();
  // Vertex numbers are stored as int32_t. The test stands before the allocations, so throwing here
  // leaves no array behind.
  if (nV_ + nE > uint64_t(std::numeric_limits<int32_t>::max()))
    throw std::overflow_error("numeric overflow: too many vertices to refine the STL surface");
  out.nV = nV_ + nE;
  out.nT = 4 * nT_;
  out.vertices = new double[3 * out.nV];
  out.vertexNormals = new double[3 * out.nV];
  out.triangles = new int32_t[3 * out.nT];
  out.neighbours = new int32_t[3 * out.nT];
  // Zeroed because SubdivideTriangle sets only the middle child's normal for a regular triangle;
  // Refine fills in the other three afterwards.
  out.triangleNormals = new double[3 * out.nT]();
  out.meshScale = 0.5 * m_.meshScale;
  out.owns = true;
  out.orientation = true;
  const double zero[3] = {0, 0, 0};
  for (uint64_t v = 0; v < nV_; ++v) {
    const double* n = m_.vertexNormals ? m_.vertexNormals + 3 * v : zero;
    const double len = normaliseOld ? Norm(n) : 0.0;
    for (int k = 0; k < 3; ++k) {
      out.vertices[3 * v + k] = m_.vertices[3 * v + k];
      out.vertexNormals[3 * v + k] = len > 0 ? n[k] / len : n[k];
    }
  }
  for (uint64_t e = 0; e < nE; ++e) {
    const auto [u, w] = edges_[e];
    double n[3];
    for (int k = 0; k < 3; ++k) {
      out.vertices[3 * (nV_ + e) + k] = 0.5 * (m_.vertices[3 * size_t(u) + k] + m_.vertices[3 * size_t(w) + k]);
      const double nu = m_.vertexNormals ? m_.vertexNormals[3 * size_t(u) + k] : 0.0;
      const double nw = m_.vertexNormals ? m_.vertexNormals[3 * size_t(w) + k] : 0.0;
      n[k] = 0.5 * (nu + nw);
    }
    // Opposite normals at the two ends cancel to length 0; the midpoint then keeps the zero
    // normal.
    const double len = Norm(n);
    for (int k = 0; k < 3; ++k) out.vertexNormals[3 * (nV_ + e) + k] = len > 0 ? n[k] / len : n[k];
  }
  for (uint64_t t = 0; t < nT_; ++t) SubdivideTriangle(out, int32_t(t));
}

// Child 0 joins the three edge midpoints, and child 1 + i keeps corner i together with the
// midpoints of the two edges that meet there. For k = 2 the middle child is triangle 8 and the
// corner children are 9 to 11. Needs the edge tables of BuildEdges.
void STLSurface::SubdivideTriangle(STLMeshArrays& out, int32_t k) const {
  const int32_t* c = m_.triangles + 3 * size_t(k);
  int32_t* tri = out.triangles + 12 * size_t(k);
  int32_t* nb = out.neighbours + 12 * size_t(k);
  const int32_t first = 4 * k;
  const std::vector<int32_t>& own = triangleEdges_[k];
  // A triangle that cannot be split still yields four children, collapsed onto its first corner
  // and naming themselves as neighbours, so the numbering 4k + i holds for the triangles after it.
  if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2] || own.size() != 3) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        tri[3 * i + j] = c[0];
        nb[3 * i + j] = first + i;
        out.triangleNormals[3 * (size_t(first) + i) + j] =
            m_.triangleNormals ? m_.triangleNormals[3 * size_t(k) + j] : 0;
      }
    return;
  }
  for (int j = 0; j < 3; ++j) {
    tri[j] = int32_t(nV_) + own[j];
    nb[j] = first + 1 + j;
    out.triangleNormals[3 * size_t(first) + j] = m_.triangleNormals ? m_.triangleNormals[3 * size_t(k) + j] : 0;
  }
  for (int corner = 0; corner < 3; ++corner) {
    int32_t* child = tri + 3 * (1 + corner);
    int32_t* childNb = nb + 3 * (1 + corner);
    child[0] = c[corner];
    // Two of the three edges meet at a corner, so filled ends at 3 and the child is complete.
    int filled = 1;
    for (int32_t e : own)
      if (edges_[e][0] == c[corner] || edges_[e][1] == c[corner]) child[filled++] = int32_t(nV_) + e;
    childNb[0] = first;
    childNb[1] = childNb[2] = -1;
    int next = 1;
    for (int j = 0; j < 3 && next < 3; ++j) {
      const int32_t n = m_.neighbours ? m_.neighbours[3 * size_t(k) + j] : -1;
      if (n < 0) continue;
      // The neighbour's child at the same corner touches this child. If that corner stands at
      // position 2 in triangle 5, the child is 4 * 5 + 1 + 2 = 23. A degenerate neighbour is
      // passed over because its children have collapsed, and a slot left without a partner stays
      // -1.
      for (int i = 0; i < 3; ++i)
        if (m_.triangles[3 * size_t(n) + i] == c[corner] && !Degenerate(n)) {
          childNb[next++] = 4 * n + 1 + i;
          break;
        }
    }
  }
}

bool STLSurface::Degenerate(int32_t t) const {
  const int32_t* c = m_.triangles + 3 * size_t(t);
  return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
}

// The middle child keeps the normal of its parent, while each corner child of a regular triangle
// gets the mean of its three vertex normals, not rescaled to length one. The edge tables of this
// surface are rebuilt on the way.
std::unique_ptr<STLSurface> STLSurface::Refine() {
  GetStream() << "refining STL surface..." << std::flush;
  STLMeshArrays out;
  SubdivideTopology(out, false);
  for (uint64_t t = 0; t < nT_; ++t) {
    // The children of a degenerate triangle already hold their parent's normal from
    // SubdivideTriangle.
    if (Degenerate(int32_t(t))) continue;
    for (int i = 1; i < 4; ++i) {
      const int32_t* child = out.triangles + 3 * (4 * t + i);
      double* n = out.triangleNormals + 3 * (4 * t + i);
      for (int k = 0; k < 3; ++k)
        n[k] = (out.vertexNormals[3 * size_t(child[0]) + k] + out.vertexNormals[3 * size_t(child[1]) + k] +
                out.vertexNormals[3 * size_t(child[2]) + k]) /
               3.0;
    }
  }
  auto refined = std::make_unique<STLSurface>(out);
  GetStream() << "                done" << std::endl;
  return refined;
}

}  // namespace AMech

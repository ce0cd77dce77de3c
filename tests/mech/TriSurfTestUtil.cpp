/*
 * Builds small triangle meshes and lends their arrays to the surfaces under test. FlatGrid
 * computes its corners and Icosphere copies them from the included reference data; both pass
 * through the MeshCopy constructor, which derives normals, areas, neighbours and mesh scale.
 * Borrowed then hands out raw pointers into the vectors, so a MeshCopy must outlive its surfaces
 * and its vectors must not be resized meanwhile.
 */
#include "tests/mech/TriSurfTestUtil.h"

#include <cmath>
#include <map>

namespace mechtest {

namespace {
#define TRISURF_MESH
#include "tests/mech/TriSurfReference.inc"
#undef TRISURF_MESH
}  // namespace

MeshCopy::MeshCopy(std::vector<double> v, std::vector<int32_t> t) : vertices(std::move(v)), triangles(std::move(t)) {
  const size_t nV = vertices.size() / 3, nT = triangles.size() / 3;
  vertexNormals.assign(3 * nV, 0.0);
  triangleNormals.assign(3 * nT, 0.0);
  values.assign(nT, 0.0);
  areas.assign(nT, 0.0);
  neighbours.assign(3 * nT, -1);
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
  double longest = 0.0;
  for (size_t i = 0; i < nT; ++i) {
    const double* a = &vertices[3 * triangles[3 * i]];
    const double* b = &vertices[3 * triangles[3 * i + 1]];
    const double* c = &vertices[3 * triangles[3 * i + 2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    areas[i] = 0.5 * len;
    // A triangle of zero area divides 0 by 0 here and gets NaN normals, so a test that wants one
    // sets the normals itself.
    for (int k = 0; k < 3; ++k) triangleNormals[3 * i + k] = n[k] / len;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) vertexNormals[3 * triangles[3 * i + k] + j] += n[j] / len;
    const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (auto& p : pairs) {
      const int32_t x = triangles[3 * i + p[0]], y = triangles[3 * i + p[1]];
      edges[{std::min(x, y), std::max(x, y)}].push_back(int32_t(i));
      const double* px = &vertices[3 * x];
      const double* py = &vertices[3 * y];
      longest = std::max(longest, std::hypot(px[0] - py[0], px[1] - py[1], px[2] - py[2]));
    }
  }
  for (size_t v = 0; v < nV; ++v) {
    double* n = &vertexNormals[3 * v];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex used by no triangle keeps a zero normal.
    if (len > 0)
      for (int k = 0; k < 3; ++k) n[k] /= len;
  }
  for (size_t i = 0; i < nT; ++i) {
    const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int e = 0; e < 3; ++e) {
      const int32_t x = triangles[3 * i + pairs[e][0]], y = triangles[3 * i + pairs[e][1]];
      // Slot e belongs to the edge pairs[e], in the order used above. A border edge lists only
      // triangle i and stays -1; where more than two triangles share an edge, the last other one
      // wins.
      for (int32_t o : edges[{std::min(x, y), std::max(x, y)}])
        if (o != int32_t(i)) neighbours[3 * i + e] = o;
    }
  }
  // For FlatGrid(4, 0.5) the longest edge is the diagonal, 0.707, so the scale is about 2.12.
  meshScale = 3.0 * longest;
}

AMech::STLMeshArrays MeshCopy::Borrowed() {
  AMech::STLMeshArrays m;
  m.nV = vertices.size() / 3;
  m.vertices = vertices.data();
  m.vertexNormals = vertexNormals.data();
  m.nT = triangles.size() / 3;
  m.triangles = triangles.data();
  m.neighbours = neighbours.data();
  m.triangleNormals = triangleNormals.data();
  m.triangleValues = values.data();
  m.meshScale = meshScale;
  m.triangleValues2 = values.data();
  m.triangleAreas = areas.data();
  m.owns = false;
  m.orientation = orientation;
  return m;
}

MeshCopy FlatGrid(int n, double h, double z0) {
  std::vector<double> v;
  std::vector<int32_t> t;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) v.insert(v.end(), {i * h - 0.5 * n * h, j * h - 0.5 * n * h, z0});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // With n = 4, i = 1, j = 2 the corners are 11, 12, 16 and 17, giving triangles 11-12-17 and
      // 11-17-16. Both run counter-clockwise seen from above, which turns their normals towards
      // +z.
      const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  return MeshCopy(std::move(v), std::move(t));
}

MeshCopy Icosphere() {
  return MeshCopy(std::vector<double>(std::begin(kIcoVertices), std::end(kIcoVertices)),
                  std::vector<int32_t>(std::begin(kIcoTriangles), std::end(kIcoTriangles)));
}

}  // namespace mechtest

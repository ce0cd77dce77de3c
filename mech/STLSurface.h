#pragma once
/// The surface given by a triangle mesh. A location is a triangle (element 0
/// of the record); closest-point queries walk from the previous triangle to
/// the one whose centre is nearest, over triangles sharing a vertex.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mech/CentroidTree.h"
#include "mech/Surface.h"

namespace AMech {

/// The mesh arrays a triangulated surface is built from. With `owns` set
/// they must come from new[] and are released by the surface, each array
/// once even when both triangle-value references name one array.
struct STLMeshArrays {
  uint64_t nV = 0;
  double* vertices = nullptr;
  double* vertexNormals = nullptr;
  uint64_t nT = 0;
  int32_t* triangles = nullptr;
  int32_t* neighbours = nullptr;
  double* triangleNormals = nullptr;
  double* triangleValues = nullptr;
  double meshScale = 0.0;
  double* triangleValues2 = nullptr;
  double* triangleAreas = nullptr;
  bool owns = false;
  bool orientation = true;
};

class STLSurface : public Surface {
 public:
  explicit STLSurface(const STLMeshArrays& mesh);
  ~STLSurface() override;
  STLSurface(const STLSurface&) = delete;
  STLSurface& operator=(const STLSurface&) = delete;

  void GetLocationLowerBounds(double* location) const override;
  void GetLocationUpperBounds(double* location) const override;
  void GetPoint(double* point, const double* location) const override;
  void GetNormal(double* normal, const double* location) const override;
  void GetFirstTangent(double* /*tangent*/, const double* /*location*/) const override {}
  void GetCurvature(double* /*curvature*/, const double* /*location*/) const override {}
  t_ErrVal FindClosestPoint(const double* point, double* location, bool restart) const override;

  int32_t GetNumVertices() const override { return int32_t(nV_); }
  const double* GetVertices() const override { return m_.vertices; }
  const double* GetVertexNormals() const override { return m_.vertexNormals; }
  const double* GetCornerMax() const override { return cornerMax_; }
  const double* GetCornerMin() const override { return cornerMin_; }
  int32_t GetNumTriangles() const override { return int32_t(nT_); }
  const int32_t* GetTriangles() const override { return m_.triangles; }
  const int32_t* GetTriangleNeighbours() const override { return m_.neighbours; }
  const double* GetTriangleNormals() const override { return m_.triangleNormals; }
  const double* GetTriangleValues() const override { return m_.triangleValues; }
  const double* GetTriangleAreas() const override { return m_.triangleAreas; }
  double GetTriangleArea(int32_t triangle) const override;
  int32_t GetTriangleIndex(double* location) const override { return int32_t(location[0]); }
  bool IsNear(const double* point, double margin) const override;
  double GetBoundingRadius() const override { return boundingRadius_; }

  /// A copy with every triangle split in four at its edge midpoints; the
  /// caller owns it.
  virtual std::unique_ptr<STLSurface> Refine();
  /// Writes the mesh as a FORMAT 2 cache file; nothing when it cannot be
  /// opened.
  void WriteCacheFile(const std::string& path);
  using Surface::WriteCacheFile;

  double GetMeshScale() const { return m_.meshScale; }
  bool GetOrientation() const { return m_.orientation; }
  const double* GetEnlargedBoxMin() const { return boxLo_; }
  const double* GetEnlargedBoxMax() const { return boxHi_; }
  /// Calls visit(t) for every other triangle sharing at least one vertex
  /// with the triangle, once each, ascending. The triangles are merged from
  /// the corners' incident lists on each call rather than stored: a vertex
  /// shared by n triangles would store n^2 entries.
  template <class Visit>
  void ForEachVertexAdjacent(int32_t triangle, Visit&& visit) const {
    const int32_t* corner = m_.triangles + 3 * size_t(triangle);
    const std::span<const int32_t> lists[3] = {GetIncident(corner[0]), GetIncident(corner[1]), GetIncident(corner[2])};
    size_t at[3] = {0, 0, 0};
    for (;;) {
      int32_t next = -1;
      for (int k = 0; k < 3; ++k)
        if (at[k] < lists[k].size() && (next < 0 || lists[k][at[k]] < next)) next = lists[k][at[k]];
      if (next < 0) return;
      for (int k = 0; k < 3; ++k)
        while (at[k] < lists[k].size() && lists[k][at[k]] == next) ++at[k];
      if (next != triangle) visit(next);
    }
  }
  /// The triangles ForEachVertexAdjacent visits, in its order.
  std::vector<int32_t> GetVertexAdjacent(int32_t triangle) const {
    std::vector<int32_t> adjacent;
    ForEachVertexAdjacent(triangle, [&](int32_t t) { adjacent.push_back(t); });
    return adjacent;
  }
  /// Triangles using the vertex, ascending.
  std::span<const int32_t> GetIncident(int32_t vertex) const {
    return Range(incidentStart_, incidentList_, size_t(vertex));
  }
  /// Longest edge of the triangles using the vertex (0 for none).
  double GetLargestIncidentEdge(int32_t vertex) const { return largestEdge_[vertex]; }

  /// Unit (b - a) x (c - a) triangle normals and their per-vertex means;
  /// allocates the arrays when missing.
  void ComputeNormals();
  /// Neighbour table from shared edges; allocates it when missing.
  void ComputeNeighbours();
  /// Edge list (lower vertex first), numbered by lower then higher vertex.
  void BuildEdges();
  /// The lowest triangle, other than `excluded`, that both u's and w's
  /// ascending lists hold; -1 when none.
  static int32_t FindCommonTriangle(const std::vector<std::vector<int32_t>>& lists, int32_t u, int32_t w,
                                    int32_t excluded);

 protected:
  void WriteCacheText(std::string& text) const;
  void WriteCacheBlock(std::string& text) const;
  uint64_t GetCacheBlockSize() const;
  void FindNearestCentroid(double* location, const double* point) const;
  int32_t FullSearch(const double* point) const;
  int32_t Walk(int32_t start, const double* point) const;
  /// Edges, new vertices and the children's corners and neighbours of the
  /// 1-to-4 refinement into `out` (owning arrays, normals of the central
  /// and degenerate children set).
  void SubdivideTopology(STLMeshArrays& out, bool normaliseOld);
  void SubdivideTriangle(STLMeshArrays& out, int32_t k) const;
  bool Degenerate(int32_t t) const;
  /// Told when ComputeNormals has rewritten the normal arrays, so that
  /// copies of them can follow.
  virtual void OnNormalsChanged() {}
  /// Whether the three corners of the triangle name vertices of the mesh.
  bool HasValidCorners(uint64_t t) const {
    const int32_t* c = m_.triangles + 3 * t;
    return c[0] >= 0 && uint64_t(c[0]) < nV_ && c[1] >= 0 && uint64_t(c[1]) < nV_ && c[2] >= 0 && uint64_t(c[2]) < nV_;
  }
  const double* Vertex(int32_t v) const { return m_.vertices + 3 * size_t(v); }
  const double* Centroid(int32_t t) const { return centroids_.data() + 3 * size_t(t); }

  STLMeshArrays m_;
  uint64_t nV_, nT_;
  // Filled by BuildEdges.
  std::vector<std::array<int32_t, 2>> edges_;
  std::vector<std::vector<int32_t>> edgeTriangles_, triangleEdges_, vertexEdges_;

 private:
  void BuildAdjacency();
  void ComputeBounds();
  void ReleaseArrays();

  static std::span<const int32_t> Range(const std::vector<int32_t>& start, const std::vector<int32_t>& list, size_t i) {
    return {list.data() + start[i], size_t(start[i + 1] - start[i])};
  }

  // Per vertex its incident triangles, each list packed behind the previous
  // one: a walk reads them in one sweep instead of hopping between heap
  // blocks.
  std::vector<int32_t> incidentStart_, incidentList_;
  std::vector<double> largestEdge_, centroids_;
  double boundingRadius_ = 0.0;
  double vertexLo_[3] = {0, 0, 0}, vertexHi_[3] = {0, 0, 0};
  double boxLo_[3] = {0, 0, 0}, boxHi_[3] = {0, 0, 0};
  double cornerMax_[3] = {0, 0, 0}, cornerMin_[3] = {0, 0, 0};
  bool emptyBox_ = true;
  CentroidTree locator_;
};

}  // namespace AMech

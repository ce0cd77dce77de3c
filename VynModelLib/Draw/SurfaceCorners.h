#pragma once
/// The corner arrays a drawn triangle surface is made of: three vertices per
/// triangle, each with its own normal, smooth across gentle edges and
/// creased across sharp ones. Geometry alone (no scene, no script), so that
/// it can be timed and checked on its own.

#include <cstdint>
#include <vector>

namespace AMech {
class CVynSurfFile_Implementation;
}

namespace drawlayout {

/// How corner normals are chosen; without a crease material: smooth normals
/// from the surface's vertex normals.
struct ACreaseSettings {
  bool smoothing = true;
  bool creasing = false;
  /// Radians: edges bent less than this are smoothed over.
  double angle = 0.523;
};

/// True when the corners go (0, 2, 1): a mirroring scale and a set winding
/// flag each flip the faces, and two flips cancel.
bool SwapsCornerOrder(const double scale[3], bool windingFlag);

/// The arrays of one build; a rebuild of a surface of the same size reuses
/// every buffer and allocates nothing.
class ASurfaceCorners {
 public:
  /// Fills 3 floats of position and 3 of normal per corner, 3 per triangle.
  /// A corner count beyond 32 bits throws boost::numeric::positive_overflow.
  void Build(const AMech::CVynSurfFile_Implementation& surface, const ACreaseSettings& crease, bool swap);

  const std::vector<float>& GetVertices() const { return vertices_; }
  const std::vector<float>& GetNormals() const { return normals_; }
  /// Corners built, as the draw call counts them.
  uint32_t GetCornerCount() const { return cornerCount_; }

 private:
  /// The triangles around vertex reachable from triangle across edges bent
  /// less than angle, triangle first, each once.
  void CollectFan(const AMech::CVynSurfFile_Implementation& surface, int32_t vertex, int32_t triangle, double angle);

  std::vector<float> vertices_;
  std::vector<float> normals_;
  std::vector<int32_t> fan_;
  std::vector<double> cornerAngles_;
  uint32_t cornerCount_ = 0;
};

}  // namespace drawlayout

#pragma once
// Small meshes for the triangulated-surface tests, built as a surface file
// object would hand them over.

#include <cstdint>
#include <memory>
#include <vector>

#include "mech/STLSurfaceBarycentric.h"

namespace mechtest {

/// Copies of the arrays of a mesh, kept alive beside surfaces that borrow
/// them. Normals: unit (b - a) x (c - a) per triangle and their normalised
/// per-vertex means; neighbours from shared edges; areas; values 0.
struct MeshCopy {
  std::vector<double> vertices, vertexNormals, triangleNormals, values, areas;
  std::vector<int32_t> triangles, neighbours;
  double meshScale = 0.0;
  bool orientation = true;

  MeshCopy(std::vector<double> v, std::vector<int32_t> t);
  /// Arrays borrowed by the surface (owns flag false).
  AMech::STLMeshArrays Borrowed();
  std::unique_ptr<AMech::STLSurfacebarycentric> Barycentric() {
    return std::make_unique<AMech::STLSurfacebarycentric>(Borrowed());
  }
};

/// A flat n x n grid of squares of side h in the plane z = z0, each split
/// in two triangles with upward normals.
MeshCopy FlatGrid(int n, double h, double z0 = 0.0);
/// The level-3 icosphere of radius 0.1 of the reference file.
MeshCopy Icosphere();

}  // namespace mechtest

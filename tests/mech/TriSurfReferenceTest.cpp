// Closest points of the barycentric triangulated surface on convex meshes
// against VTK's cell locator (figures from trisurf_reference.py) and against
// the analytic sphere within the mesh's chord error.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mech/STLSurfaceBarycentric.h"
#include "mech/SurfaceSphere.h"
#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/mech/TriSurfTestUtil.h"

namespace {

using AMech::STLSurfacebarycentric;

// Rows run in table order: a warm row starts from the answer left by the previous row of the same
// mesh, so reordering rows changes where its search begins.
struct Query {
  int mesh;  // 0 icosphere, 1 sphere_10cm_radius.stl
  int warm;  // 1: starts from the previous answer, 0: from record 0
  double point[3], closest[3], distance;
};

const Query kQueries[] = {
#include "tests/mech/TriSurfReference.inc"
};

// Depth of triangle t below the sphere through its corners.
double ChordError(const STLSurfacebarycentric& s, int32_t t, double radius) {
  const int32_t* c = s.GetTriangles() + 3 * size_t(t);
  double centroid[3] = {0, 0, 0}, circ = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) centroid[k] += s.GetVertices()[3 * c[i] + k] / 3;
  // The largest corner distance from the centroid stands in for the circumradius, which is exact
  // for an equilateral triangle. With corners 0.01 from the centroid and radius 0.1, the depth is
  // 0.1 - sqrt(0.01 - 0.0001), about 0.0005.
  for (int i = 0; i < 3; ++i) {
    const double* v = s.GetVertices() + 3 * c[i];
    circ = std::max(circ, std::hypot(v[0] - centroid[0], v[1] - centroid[1], v[2] - centroid[2]));
  }
  return radius - std::sqrt(std::max(radius * radius - circ * circ, 0.0));
}

void CheckAgainstReferences(const STLSurfacebarycentric& surface, int mesh, double vertexError) {
  const AMech::Sphere sphere(0.1);
  double location[4] = {0, 0, 0, 0};
  int checked = 0;
  for (const Query& q : kQueries) {
    if (q.mesh != mesh) continue;
    // Clearing the record number alone is enough, because record 0 sends the search to the locator
    // instead of walking from the last triangle.
    if (!q.warm) location[0] = 0.0;
    ASSERT_TRUE(surface.FindClosestPoint(q.point, location, false).IsEmpty());
    double x[3];
    surface.GetPoint(x, location);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], q.closest[k], 1e-12) << "query " << checked;
    EXPECT_NEAR(location[1] + location[2] + location[3], 1.0, 1e-14);
    const double d = std::hypot(x[0] - q.point[0], x[1] - q.point[1], x[2] - q.point[2]);
    EXPECT_NEAR(d, q.distance, 1e-12);

    double analytic[4] = {0, 0, 0, 0}, y[3];
    sphere.FindClosestPoint(q.point, analytic, true);
    sphere.GetPoint(y, analytic);
    const double dSphere = std::hypot(y[0] - q.point[0], y[1] - q.point[1], y[2] - q.point[2]);
    const double chord = ChordError(surface, int32_t(location[0]), 0.1) + vertexError;
    // The mesh is inscribed, so from a point outside the sphere it cannot be nearer than the
    // sphere, except by the error of its vertices. The next check bounds the excess by the depth
    // of the triangle found.
    EXPECT_GE(d, dSphere - vertexError);
    EXPECT_LE(d, dSphere + chord);
    ++checked;
  }
  // Without this count, a table with no rows for this mesh would pass with nothing compared.
  EXPECT_EQ(checked, 180);
}

TEST(TriSurfReference, IcosphereMatchesVtkAndTheAnalyticSphere) {
  mechtest::MeshCopy mesh = mechtest::Icosphere();
  CheckAgainstReferences(*mesh.Barycentric(), 0, 1e-15);
}

TEST(TriSurfReference, RealSphereMatchesVtkAndTheAnalyticSphere) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  const std::string path = root ? std::string(root) + "/stl/sphere_10cm_radius.stl" : "";
  // The null test comes first, and a missing variable or file skips the test rather than failing
  // it.
  if (!root || !std::filesystem::exists(path)) GTEST_SKIP() << "real data not available: sphere_10cm_radius.stl";
  AMech::CVynSurfFile_Implementation file(u"unused");
  ASSERT_TRUE(file.ReadSTL(mechtest::Wide(path)));
  AMech::STLMeshArrays m;
  // The pointers refer to arrays held by the file object, so it must outlive the surface; being
  // declared first, it is destroyed last. The casts are needed because its getters return const
  // pointers while the struct takes mutable ones.
  m.nV = uint64_t(file.GetNumVertices());
  m.vertices = file.GetVertices();
  m.vertexNormals = file.GetVertexNormals();
  m.nT = uint64_t(file.GetNumTriangles());
  m.triangles = const_cast<int32_t*>(file.GetTriangles());
  m.neighbours = const_cast<int32_t*>(file.GetTriangleNeighbours());
  m.triangleNormals = const_cast<double*>(file.GetTriangleNormals());
  m.triangleValues = m.triangleValues2 = const_cast<double*>(file.GetTriangleValues());
  m.triangleAreas = const_cast<double*>(file.GetTriangleAreas());
  m.meshScale = file.GetMeshScale();
  m.orientation = file.GetOrientation();
  const STLSurfacebarycentric surface(m);
  // The vertices are single-precision numbers near the radius 0.1.
  CheckAgainstReferences(surface, 1, 1e-8);
  // The surface's own areas are those of the file object.
  for (int32_t t = 0; t < surface.GetNumTriangles(); t += 97)
    EXPECT_NEAR(surface.GetTriangleArea(t), file.GetTriangleAreas()[t], 1e-15);
}

}  // namespace

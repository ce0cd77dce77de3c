// The wrapping triangle mesh of the parametric surfaces.
#include <cmath>
#include <vector>

#include "mech/SurfaceParametric.h"
#include "mech/SurfaceVec.h"

namespace AMech {

// Vertex arrays hold three numbers per vertex and triangle arrays three per triangle, so item i
// starts at 3 i. The third number of each entry in parameters stays 0.
struct ParamSurf::Mesh {
  std::vector<double> parameters;
  std::vector<double> positions;
  std::vector<double> normals;
  std::vector<int32_t> triangles;
  std::vector<int32_t> neighbours;
  std::vector<double> triangleNormals;
};

// Both are defined here, after Mesh, because the unique_ptr member needs the complete type to
// destroy it.
ParamSurf::ParamSurf() = default;
ParamSurf::~ParamSurf() = default;

// Building waits for the first request because BuildMesh calls the shape's virtual GetPoint and
// GetNormal, which a base class constructor cannot reach.
const ParamSurf::Mesh& ParamSurf::GetMesh() const {
  if (!mesh_) BuildMesh();
  return *mesh_;
}

const double* ParamSurf::GetVertices() const { return GetMesh().positions.data(); }
const double* ParamSurf::GetVertexNormals() const { return GetMesh().normals.data(); }
int32_t ParamSurf::GetNumTriangles() const {
  GetMesh();
  return 2 * nu_ * nv_;
}
const int32_t* ParamSurf::GetTriangles() const { return GetMesh().triangles.data(); }
const int32_t* ParamSurf::GetTriangleNeighbours() const { return GetMesh().neighbours.data(); }
const double* ParamSurf::GetTriangleNormals() const { return GetMesh().triangleNormals.data(); }

// Computed from the corner positions on each call; the index must lie in 0 to 19999 for the 100 x
// 100 grid, as it is not checked.
double ParamSurf::GetTriangleArea(int32_t triangle) const {
  const Mesh& mesh = GetMesh();
  const int32_t* corner = &mesh.triangles[3 * static_cast<size_t>(triangle)];
  const double* a = &mesh.positions[3 * static_cast<size_t>(corner[0])];
  const double* b = &mesh.positions[3 * static_cast<size_t>(corner[1])];
  const double* c = &mesh.positions[3 * static_cast<size_t>(corner[2])];
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  double n[3];
  detail::Cross(n, ab, ac);
  return 0.5 * detail::Norm(n);
}

void ParamSurf::BuildMesh() const {
  if (mesh_) return;
  auto mesh = std::make_unique<Mesh>();
  // The numbering below uses n for rows and columns alike, so nu_ and nv_ have to stay equal.
  const int32_t n = nu_;  // the grid is square
  const size_t nVert = static_cast<size_t>(nu_) * nv_;
  const size_t nTri = 2 * nVert;
  mesh->parameters.assign(3 * nVert, 0.0);
  mesh->positions.assign(3 * nVert, 0.0);
  mesh->normals.assign(3 * nVert, 0.0);
  mesh->triangles.assign(3 * nTri, 0);
  mesh->neighbours.assign(3 * nTri, 0);
  mesh->triangleNormals.assign(3 * nTri, 0.0);
  for (int32_t j = 0; j < nv_; ++j) {
    for (int32_t i = 0; i < nu_; ++i) {
      const size_t vtx = static_cast<size_t>(i) + static_cast<size_t>(nu_) * j;
      double* par = &mesh->parameters[3 * vtx];
      // Columns run from -1 to 0.98 in steps of 0.02; u = 1 gets no column of its own because it
      // is the same point as u = -1.
      par[0] = 2.0 * i / nu_ - 1.0;
      par[1] = 2.0 * j / nv_ - 1.0;
      GetPoint(&mesh->positions[3 * vtx], par);
      GetNormal(&mesh->normals[3 * vtx], par);
    }
  }
  auto vertex = [n](int32_t i, int32_t j) { return i + n * j; };
  auto lower = [n](int32_t i, int32_t j) { return n * j + i; };
  // Upper triangles follow all the lower ones, as GetTriangleIndex expects: cell (3, 2) holds
  // triangles 203 and 10203.
  auto upper = [n](int32_t i, int32_t j) { return n * n + n * j + i; };
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t ip = (i + 1) % n, jp = (j + 1) % n, im = (i + n - 1) % n, jm = (j + n - 1) % n;
      const int32_t lo = lower(i, j), up = upper(i, j);
      const int32_t lv[3] = {vertex(i, j), vertex(ip, j), vertex(i, jp)};
      // The other half of the same cell comes first in both lists. A lower triangle then names the
      // cells at j - 1 and i - 1, an upper one those at i + 1 and j + 1, so a position does not
      // stand for the same edge in both.
      const int32_t ln[3] = {upper(i, j), upper(i, jm), upper(im, j)};
      const int32_t uv[3] = {vertex(ip, j), vertex(ip, jp), vertex(i, jp)};
      const int32_t un[3] = {lower(i, j), lower(ip, j), lower(i, jp)};
      double mean[2] = {0.0, 0.0};
      double* upNormal = &mesh->triangleNormals[3 * static_cast<size_t>(up)];
      for (int k = 0; k < 3; ++k) {
        mesh->triangles[3 * lo + k] = lv[k];
        mesh->neighbours[3 * lo + k] = ln[k];
        mesh->triangles[3 * up + k] = uv[k];
        mesh->neighbours[3 * up + k] = un[k];
        mean[0] += mesh->parameters[3 * lv[k]] / 3.0;
        mean[1] += mesh->parameters[3 * lv[k] + 1] / 3.0;
        // An upper triangle takes the mean of its vertex normals, summed onto the zeros from
        // assign and not rescaled to length 1; a lower one takes the shape's normal at its mean
        // parameters.
        for (int c = 0; c < 3; ++c) upNormal[c] += mesh->normals[3 * uv[k] + c] / 3.0;
      }
      GetNormal(&mesh->triangleNormals[3 * static_cast<size_t>(lo)], mean);
    }
  }
  // Stored last, so an exception during the build leaves mesh_ empty and the next request starts
  // again.
  mesh_ = std::move(mesh);
}

}  // namespace AMech

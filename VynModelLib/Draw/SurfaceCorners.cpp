/*
 * Turns an indexed triangle surface into plain position and normal arrays for a draw call without
 * indices. Build picks each corner's normal in one of three ways: the stored face normal, the
 * surface's vertex normal, or an angle-weighted sum over neighbouring triangles. For the last it
 * first fills cornerAngles_, then has CollectFan leave the triangles around the corner in fan_.
 * Both are scratch members reused from call to call, so one object cannot run two builds at the
 * same time.
 */
#include "VynModelLib/Draw/SurfaceCorners.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>

#include "mech/VynSurfFile.h"

namespace drawlayout {

namespace {

// The interior angle at corner a of triangle (a, b, c).
double CornerAngle(const double* a, const double* b, const double* c) {
  double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  // An edge of length zero is not divided; the cosine then comes out as 0 and the angle as a right
  // angle, not as NaN.
  if (lu > 0)
    for (double& x : u) x /= lu;
  if (lw > 0)
    for (double& x : w) x /= lw;
  // Rounding can push the cosine of a flat corner just past 1.
  const double cosine = std::clamp(u[0] * w[0] + u[1] * w[1] + u[2] * w[2], -1.0, 1.0);
  return std::acos(cosine);
}

}  // namespace

bool SwapsCornerOrder(const double scale[3], bool windingFlag) {
  // Scale (1, 1, 1) with a clear flag returns true, so the plain case already uses the swapped
  // order. Setting the flag or mirroring one axis gives false; both together give true again.
  const bool mirrored = scale[0] * scale[1] * scale[2] < 0;
  const bool windingClear = !windingFlag;
  return mirrored != windingClear;
}

void ASurfaceCorners::CollectFan(const AMech::CVynSurfFile_Implementation& surface, int32_t vertex, int32_t triangle,
                                 double angle) {
  const int32_t nT = surface.GetNumTriangles();
  const int32_t* triangles = surface.GetTriangles();
  const int32_t* neighbours = surface.GetTriangleNeighbours();
  const double* angles = surface.GetNeighbourAngles();
  fan_.clear();
  fan_.push_back(triangle);
  if (!neighbours || !angles) return;
  // The fan is its own work list: every triangle in it is visited once.
  for (size_t at = 0; at < fan_.size(); ++at) {
    const int32_t t = fan_[at];
    for (int k = 0; k < 3; ++k) {
      const int32_t next = neighbours[3 * t + k];
      // Written as a negated "less than" so that a NaN angle is dropped too. An edge bent by
      // exactly the limit stays sharp.
      if (next < 0 || next >= nT || !(angles[3 * t + k] < angle)) continue;
      const int32_t* c = triangles + 3 * next;
      if (c[0] != vertex && c[1] != vertex && c[2] != vertex) continue;
      // Without this search a closed ring of triangles would be walked for ever.
      if (std::find(fan_.begin(), fan_.end(), next) == fan_.end()) fan_.push_back(next);
    }
  }
}

void ASurfaceCorners::Build(const AMech::CVynSurfFile_Implementation& surface, const ACreaseSettings& crease,
                            bool swap) {
  const int32_t nT = std::max(surface.GetNumTriangles(), 0);
  // The product is formed in 64 bits, so it cannot wrap before it is checked. The signed limit is
  // the tighter one: 715827882 triangles pass, and one more throws before a buffer is touched.
  const uint32_t corners = boost::numeric_cast<uint32_t>(3 * int64_t(nT));
  // The draw call counts in a signed 32-bit number.
  boost::numeric_cast<int32_t>(int64_t(corners));
  vertices_.resize(3 * size_t(corners));
  normals_.resize(3 * size_t(corners));
  cornerCount_ = corners;
  const double* positions = surface.GetVertices();
  const double* vertexNormals = surface.GetVertexNormals();
  const double* faceNormals = surface.GetTriangleNormals();
  const int32_t* triangles = surface.GetTriangles();
  if (nT == 0 || !positions || !triangles) return;
  // Creasing alone has no effect: with smoothing off, the face normals are used.
  const bool creased = crease.smoothing && crease.creasing;
  if (creased) {
    // Each interior angle once, not once per corner whose fan reaches it.
    cornerAngles_.resize(3 * size_t(nT));
    for (int32_t t = 0; t < nT; ++t) {
      const int32_t* c = triangles + 3 * t;
      for (int k = 0; k < 3; ++k)
        cornerAngles_[3 * size_t(t) + k] =
            CornerAngle(positions + 3 * c[k], positions + 3 * c[(k + 1) % 3], positions + 3 * c[(k + 2) % 3]);
    }
  }
  // Exchanging the last two corners reverses the winding; the normals are not turned with it.
  const int order[3] = {0, swap ? 2 : 1, swap ? 1 : 2};
  float* vOut = vertices_.data();
  float* nOut = normals_.data();
  for (int32_t t = 0; t < nT; ++t) {
    const int32_t* tri = triangles + 3 * t;
    for (const int corner : order) {
      const int32_t v = tri[corner];
      const double* p = positions + 3 * v;
      double n[3] = {0.0, 0.0, 0.0};
      if (creased) {
        CollectFan(surface, v, t, crease.angle);
        for (const int32_t s : fan_) {
          const int32_t* c = triangles + 3 * s;
          // CollectFan admits only triangles that contain v, so if it is not corner 0 or 1 it is
          // corner 2.
          const int k = c[0] == v ? 0 : (c[1] == v ? 1 : 2);
          // Weighting by angle makes the sum independent of how a flat face is split: two corners
          // of 45 degrees count as much as one of 90.
          const double w = cornerAngles_[3 * size_t(s) + k];
          const double* f = faceNormals + 3 * s;
          for (int i = 0; i < 3; ++i) n[i] += w * f[i];
        }
      } else if (crease.smoothing) {
        if (vertexNormals)
          for (int i = 0; i < 3; ++i) n[i] = vertexNormals[3 * v + i];
      } else {
        // The face normal as stored, not normalised again.
        if (faceNormals)
          for (int i = 0; i < 3; ++i) n[i] = faceNormals[3 * t + i];
        for (int i = 0; i < 3; ++i) *vOut++ = static_cast<float>(p[i]);
        for (int i = 0; i < 3; ++i) *nOut++ = static_cast<float>(n[i]);
        continue;
      }
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Normals that are missing or cancel out stay zero.
      if (length > 0)
        for (double& x : n) x /= length;
      for (int i = 0; i < 3; ++i) *vOut++ = static_cast<float>(p[i]);
      for (int i = 0; i < 3; ++i) *nOut++ = static_cast<float>(n[i]);
    }
  }
}

}  // namespace drawlayout

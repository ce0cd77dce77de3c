#pragma once
/// Geometric helpers of the scene: the plane drag widgets move on, the
/// least-squares plane through weighted points and the rotation that turns
/// one direction onto another.

#include <cstddef>
#include <memory>

namespace osg {
class Plane;
}

namespace asg {

/// The plane a drag moves on; the projectors take its osg::Plane.
class ASGPlane {
 public:
  /// The plane y = 0 with normal (0, 1, 0).
  ASGPlane();
  virtual ~ASGPlane();
  ASGPlane(const ASGPlane&) = delete;
  ASGPlane& operator=(const ASGPlane&) = delete;

  /// The plane through the point with that normal, taken as given (not
  /// normalised).
  void Set(const double normal[3], const double point[3]);
  const osg::Plane& GetPlane() const { return *plane_; }

 private:
  std::unique_ptr<osg::Plane> plane_;
};

/// Writes the plane a x + b y + c z + d = 0 through n points as (a, b, c, d)
/// with (a, b, c) of unit length, fitted to the weighted scatter about the
/// weighted centroid. Points are three doubles each, `pointStride` bytes
/// apart; weights (null: all 1) are `weightStride` bytes apart. False, and
/// the output unchanged, when there are no points or the weights sum to 0
/// or less.
bool FitPlane(size_t n, const double* points, size_t pointStride, const double* weights, size_t weightStride,
              double plane[4]);

/// Writes the rotation (w, x, y, z) that turns direction a onto the
/// direction of b; a half turn about an axis perpendicular to a when they
/// are (nearly) opposite. A zero direction gives the identity.
void RotationBetween(double q[4], double ax, double ay, double az, double bx, double by, double bz);

}  // namespace asg

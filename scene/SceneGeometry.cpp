#include "scene/SceneGeometry.h"

#include <Eigen/Eigenvalues>
#include <cmath>
#include <osg/Plane>

namespace asg {

ASGPlane::ASGPlane() : plane_(std::make_unique<osg::Plane>(0.0, 1.0, 0.0, 0.0)) {}

ASGPlane::~ASGPlane() = default;

void ASGPlane::Set(const double normal[3], const double point[3]) {
  plane_->set(osg::Vec3d(normal[0], normal[1], normal[2]), osg::Vec3d(point[0], point[1], point[2]));
}

namespace {

const double* At(const double* first, size_t stride, size_t i) {
  return reinterpret_cast<const double*>(reinterpret_cast<const char*>(first) + i * stride);
}

}  // namespace

bool FitPlane(size_t n, const double* points, size_t pointStride, const double* weights, size_t weightStride,
              double plane[4]) {
  if (n == 0 || !points) return false;
  auto weight = [&](size_t i) { return weights ? *At(weights, weightStride, i) : 1.0; };
  auto point = [&](size_t i) { return Eigen::Map<const Eigen::Vector3d>(At(points, pointStride, i)); };
  double total = 0.0;
  Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
  for (size_t i = 0; i < n; ++i) {
    total += weight(i);
    centroid += weight(i) * point(i);
  }
  if (!(total > 0.0)) return false;
  centroid /= total;
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (size_t i = 0; i < n; ++i) {
    const Eigen::Vector3d d = weight(i) * (point(i) - centroid);
    scatter += d * d.transpose();
  }
  scatter /= total;
  // Eigenvalues come in increasing order: the first vector is the normal.
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
  const Eigen::Vector3d normal = solver.eigenvectors().col(0).normalized();
  plane[0] = normal.x();
  plane[1] = normal.y();
  plane[2] = normal.z();
  plane[3] = -normal.dot(centroid);
  return true;
}

void RotationBetween(double q[4], double ax, double ay, double az, double bx, double by, double bz) {
  Eigen::Vector3d u(ax, ay, az);
  Eigen::Vector3d v(bx, by, bz);
  const double lu = u.norm();
  const double lv = v.norm();
  q[0] = 1.0;
  q[1] = q[2] = q[3] = 0.0;
  if (!(lu > 0.0) || !(lv > 0.0)) return;
  u /= lu;
  v /= lv;
  if (u.dot(v) >= -0.999999) {
    // The half-way vector of the unit directions: the sum of the raw ones
    // would lean towards the longer and turn a short of b.
    const Eigen::Vector3d h = (u + v).normalized();
    const Eigen::Vector3d axis = u.cross(h);
    q[0] = u.dot(h);
    q[1] = axis.x();
    q[2] = axis.y();
    q[3] = axis.z();
    return;
  }
  // Opposite: turn half way round an axis perpendicular to u, taken
  // against the coordinate axis u has least of.
  const Eigen::Vector3d m = u.cwiseAbs();
  Eigen::Vector3d e = Eigen::Vector3d::UnitX();
  if (m.z() <= std::min(m.x(), m.y()))
    e = Eigen::Vector3d::UnitZ();
  else if (m.y() <= m.x())
    e = Eigen::Vector3d::UnitY();
  const Eigen::Vector3d k = u.cross(e).normalized();
  q[0] = 0.0;
  q[1] = k.x();
  q[2] = k.y();
  q[3] = k.z();
}

}  // namespace asg

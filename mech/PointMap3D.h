#pragma once
/// A map of one 3-D point to another, through which a surface file moves its
/// vertices. The 3-D transform functions implement it.

namespace AMech {

/// Maps one point at a time; in and out never alias.
class CPointMap3D {
 public:
  virtual ~CPointMap3D() = default;
  virtual void TransformPoint(const double* in, double* out) const = 0;
};

}  // namespace AMech

#pragma once
/// Pose matrices written element for element as OpenSceneGraph's own
/// products give them (row-major, points as rows times the matrix), without
/// the general 4 x 4 products: a full update of the scene poses thousands of
/// solids and arrow frames, and the products with their calls into the
/// library cost most of it. Each gives the very bits of the product it
/// stands for, signed zeros included, so transforms, bounds and pictures
/// stay what they were.

#include <array>
#include <cmath>

namespace asg::detail {

/// What osg::Matrixd::rotate(q) followed by postMultTranslate(p) gives; q is
/// (w, x, y, z) and need not be of unit length. Exact for every input,
/// NaNs and infinities included.
void TurnMoveMatrix(const std::array<double, 4>& q, const std::array<double, 3>& p, double m[16]);

/// What osg::Matrixd::scale(s), postMultRotate(q) and postMultTranslate(p)
/// give, for a finite pose; false, and m unspecified, when a value is NaN or
/// infinite (the general product then spreads them in its own way).
bool ScaleTurnMoveMatrix(const std::array<double, 3>& s, const std::array<double, 4>& q, const std::array<double, 3>& p,
                         double m[16]);

/// Whether ScaleTurnMoveMatrix takes the pose: every value finite.
inline bool FinitePose(const std::array<double, 3>& s, const std::array<double, 4>& q, const std::array<double, 3>& p) {
  return std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2]) && std::isfinite(q[0]) &&
         std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]) && std::isfinite(p[0]) &&
         std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace asg::detail

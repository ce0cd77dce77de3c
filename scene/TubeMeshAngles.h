#pragma once
/// The two angles of the tube mesh, each with a shortcut past atan2 where
/// its value cannot change the mesh: most tube points lie on straight runs
/// and most rings follow the one before without a turn, and atan2 was a
/// large share of a mesh's time. Kept apart so that the shortcuts can be
/// checked against computing the angle always.

#include <cmath>

namespace asg::tubemesh {

/// Half the angle between two unit directions a and b, from cross = |a x b|
/// and dot = a . b: 0.5 atan2(cross, dot). The mesh reads it only through
/// the straight-point test (at most 1e-4) and the ring stretch
/// 1 / cos(angle / 2). Below an angle of about 1e-8 the point is straight
/// and the cosine of a quarter of it is 1.0 exactly (cos returns 1.0 below
/// 2^-27), so the angle is given as 0 there without atan2.
inline double HalfBendAngle(double cross, double dot) {
  // Scaling cross up rather than dot down keeps subnormal dots exact; a
  // NaN or infinite input takes atan2's answer.
  if (dot > 0.0 && dot < HUGE_VAL && cross >= 0.0 && 1e8 * cross <= dot) return 0.0;
  return 0.5 * std::atan2(cross, dot);
}

/// The twist of a ring against the ring before in whole twelfths of a turn,
/// from y = S_k . R_(k+1) and x = S_k . S_(k+1), each within [-1, 1]: the
/// whole steps of 30 degrees taken off atan2(y, x) until it lies within one
/// step of 0. Within atan(0.5) (about 27 degrees) of no twist there is no
/// step to take, and no atan2. Further out, the steps are the step lines
/// (30, 60, ... 150 degrees) that (|y|, x) lies beyond, read from the signs
/// of its cross products with them: atan2 and the subtractions move a step
/// line by less than 1e-14, so a point more than 1e-9 from every line (in
/// angle) takes the same steps either way; nearer, atan2 decides.
inline int RingTwistSteps(double y, double x) {
  // Doubling y is exact where halving a subnormal x would not be.
  if (x > 0.0 && x <= 1.0 && 2.0 * std::abs(y) <= x) return 0;
  const double above = std::abs(y);
  const double size = above + std::abs(x);
  // Tiny or subnormal inputs lose the relative accuracy the margin needs;
  // NaN fails the test.
  if (size >= 1e-290 && size <= 2.0 && above > 1e-9 * size) {
    // cos and sin of 30, 60, 90, 120 and 150 degrees.
    constexpr double kHalfRoot3 = 0.86602540378443864676;
    constexpr double kCos[5] = {kHalfRoot3, 0.5, 0.0, -0.5, -kHalfRoot3};
    constexpr double kSin[5] = {0.5, kHalfRoot3, 1.0, kHalfRoot3, 0.5};
    int beyond = 0;
    bool clear = true;
    for (int j = 0; j < 5; ++j) {
      const double cross = kCos[j] * above - kSin[j] * x;
      clear = clear && std::abs(cross) > 1e-9 * size;
      beyond += cross > 0.0 ? 1 : 0;
    }
    if (clear) return y > 0.0 ? beyond : -beyond;
  }
  constexpr double kStep = 3.14159265358979323846 / 6.0;
  double alpha = std::atan2(y, x);
  int steps = 0;
  while (alpha > kStep) {
    alpha -= kStep;
    ++steps;
  }
  while (alpha < -kStep) {
    alpha += kStep;
    --steps;
  }
  return steps;
}

}  // namespace asg::tubemesh

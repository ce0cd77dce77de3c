/*
 * Computes positions, sizes, turns and matrices for the model drawings as plain functions of their
 * arguments, with no shared state. RotationOf gives matrices for column vectors, which the joint
 * code applies directly, while RotateMatrix transposes them for the row-vector products that place
 * spheres and ellipsoids. For a joint, IllustrationsOf chooses the kinds of solids and
 * AutomaticSizes fills in sizes left at 0. LayOutIllustration then fixes the pose at frame B and
 * places the solids in that pose's own coordinates.
 */
#include "VynModelLib/Draw/DrawLayouts.h"

#include <algorithm>
#include <cmath>

namespace drawlayout {

namespace {

// cos 45°, as the joint illustrations store their quarter turns.
constexpr double kHalfRoot2 = 0.707107;
// Lays a cylinder's length (its z axis) along x.
constexpr Quat kCylinderAlongX = {kHalfRoot2, 0.0, kHalfRoot2, 0.0};

Vec3 Rotate(const std::array<double, 9>& R, const Vec3& v) {
  return {R[0] * v[0] + R[1] * v[1] + R[2] * v[2], R[3] * v[0] + R[4] * v[1] + R[5] * v[2],
          R[6] * v[0] + R[7] * v[1] + R[8] * v[2]};
}

// The transpose of a rotation is its inverse, so this undoes Rotate: if R turns x onto y, (0, 1,
// 0) comes back as (1, 0, 0).
Vec3 RotateTransposed(const std::array<double, 9>& R, const Vec3& v) {
  return {R[0] * v[0] + R[3] * v[1] + R[6] * v[2], R[1] * v[0] + R[4] * v[1] + R[7] * v[2],
          R[2] * v[0] + R[5] * v[1] + R[8] * v[2]};
}

}  // namespace

// ---- Quaternions and matrices ----

Quat Multiply(const Quat& a, const Quat& b) {
  // The order matters: the product turns by b first, then by a.
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// This is the inverse turn only for a unit quaternion.
Quat Conjugate(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }

std::array<double, 9> RotationOf(const Quat& q) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  // The diagonal form holds for unit length only: (2, 0, 0, 0) would give 2·4 - 1 = 7 instead of
  // 1. Callers other than RotateMatrix must pass q already normalised.
  return {2 * (w * w + x * x) - 1, 2 * (x * y - w * z),     2 * (x * z + w * y),
          2 * (x * y + w * z),     2 * (w * w + y * y) - 1, 2 * (y * z - w * x),
          2 * (x * z - w * y),     2 * (y * z + w * x),     2 * (w * w + z * z) - 1};
}

Matrix4 Identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 ScaleMatrix(const Vec3& s) { return {s[0], 0, 0, 0, 0, s[1], 0, 0, 0, 0, s[2], 0, 0, 0, 0, 1}; }

Matrix4 RotateMatrix(const Quat& q) {
  // The rotation of the normalised quaternion, as the scene builds it.
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A zero quaternion counts as no turn, which also avoids dividing by 0.
  const Quat u = n > 0.0 ? Quat{q[0] / n, q[1] / n, q[2] / n, q[3] / n} : Quat{1, 0, 0, 0};
  const std::array<double, 9> R = RotationOf(u);
  Matrix4 m = Identity4();
  // Swapping r and c in the index makes the transpose that row vectors need.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = R[3 * c + r];
  return m;
}

Matrix4 TranslateMatrix(const Vec3& p) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1}; }

// The left factor acts first. Scaling by 2 and then moving by 1 takes x = 1 to 3; the other order
// gives 4.
Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
      m[4 * r + c] = sum;
    }
  return m;
}

// Takes the fourth coordinate as 1 and ignores the fourth column, which suits the scale, rotate
// and translate matrices built here.
Vec3 TransformPoint(const Matrix4& m, const Vec3& p) {
  Vec3 out{};
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
  return out;
}

// ---- Frame drawings ----

AFrameLayout LayOutFrame(double F, double T, const Vec3& s) {
  // Each shaft and head lies along its axis: the stored turns lay the
  // primitive's z axis onto x, y and z.
  const Quat turns[3] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  static const char* const kLetters[3] = {"x", "y", "z"};
  AFrameLayout layout{};
  for (int i = 0; i < 3; ++i) {
    Vec3 shaft{}, head{}, label{};
    // With F = 100, T = 1 and s = 1 the shaft is centred at 50, the head sits at 101 and the
    // letter at 106.
    shaft[i] = F * s[i] / 2.0;
    head[i] = F * s[i] + T * s[i];
    label[i] = F * s[i] + 6.0 * T * s[i];
    layout.shafts[i] = {T * s[i], F * s[i], shaft, turns[i]};
    layout.heads[i] = {3.0 * T * s[i], 5.0 * T * s[i], head, turns[i]};
    layout.labels[i] = {kLetters[i], 8.0 * T * s[i], label};
  }
  // The largest of the three shaft radii, so the ball is no thinner than any shaft meeting at the
  // origin.
  layout.ballRadius = std::max({T * s[0], T * s[1], T * s[2]});
  return layout;
}

double ViewScaledLabelSize(double T, double axisScale, double x) { return 15.0 * T * axisScale * x; }

// ---- Node links ----

ALinkPose LayOutNodeLink(const Vec3& p, const Vec3& node) {
  const Vec3 d = {node[0] - p[0], node[1] - p[1], node[2] - p[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  ALinkPose pose{{(p[0] + node[0]) / 2.0, (p[1] + node[1]) / 2.0, (p[2] + node[2]) / 2.0}, L, false, {1, 0, 0, 0}};
  // Leaves before the division by L; turned stays false.
  if (L == 0.0) return pose;
  pose.turned = true;
  const Vec3 e = {d[0] / L, d[1] / L, d[2] / L};
  // Straight down the half-way vector vanishes: a half turn about x.
  if (e[2] < -0.999999) {
    pose.orientation = {0.0, -1.0, 0.0, 0.0};
    return pose;
  }
  // h half-way between u = z and e; the turn u → e is (u·h, u × h).
  Vec3 h = {e[0], e[1], e[2] + 1.0};
  const double n = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  for (double& v : h) v /= n;
  // With u = z the dot product is h[2] and the cross product (-h[1], h[0], 0). For a link along x,
  // h is (0.707, 0, 0.707) and the result (0.707, 0, 0.707, 0), a quarter turn about y.
  pose.orientation = {h[2], -h[1], h[0], 0.0};
  return pose;
}

// ---- Spheres and ellipsoids ----

Matrix4 SphereMatrix(const Vec3& scale, const Vec3& offset, const double* framePosition, const double* frameEuler,
                     bool global) {
  Matrix4 m = Product(ScaleMatrix(scale), TranslateMatrix(offset));
  if (!framePosition) return m;
  // With global set, the offset keeps to the world axes but still moves with the frame's position.
  if (!global && frameEuler) m = Product(m, RotateMatrix({frameEuler[0], frameEuler[1], frameEuler[2], frameEuler[3]}));
  return Product(m, TranslateMatrix({framePosition[0], framePosition[1], framePosition[2]}));
}

Matrix4 PrincipalAxesMatrix(const double a[9]) {
  Matrix4 m = Identity4();
  // Row 0 becomes a[0], a[3], a[6], the first direction, so a point on the sphere's x axis lands
  // along it.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = a[r + 3 * c];
  return m;
}

Matrix4 EllipsoidMatrix(const Vec3& semiAxes, const double* principalAxes, const Quat& q, const Vec3& centre) {
  // Scaling has to come first, while the semi-axes still coincide with the sphere's own axes.
  Matrix4 m = ScaleMatrix(semiAxes);
  if (principalAxes) m = Product(m, PrincipalAxesMatrix(principalAxes));
  return Product(Product(m, RotateMatrix(q)), TranslateMatrix(centre));
}

Vec3 CentreOfMass(const Vec3& p, const Quat& q, const double* sCoM) {
  if (!sCoM) return p;
  const Vec3 s = Rotate(RotationOf(q), {sCoM[0], sCoM[1], sCoM[2]});
  return {p[0] + s[0], p[1] + s[1], p[2] + s[2]};
}

// ---- Joint illustrations ----

int AxisIndex(int value) { return value == 1 || value == 2 ? value : 0; }

AJointIllustrations IllustrationsOf(AJointKind kind, bool refNonZero, int axis, int axis2) {
  // Any axis value other than 1 or 2 becomes 0, so AxisRotation gets only 0 to 2 from here.
  const int a = AxisIndex(axis);
  // Ref swaps which frame moves the centre solid.
  const bool swapped = refNonZero;
  // The numbers after the axis are axle, side1, side2 and centre; 3 draws nothing in each of these
  // places. A spherical joint thus shows only its two balls, and a universal joint one axle with
  // two sides per axis.
  switch (kind) {
    case AJointKind::Universal:
      return {2, {{{false, a, 1, 0, 0, 3}, {false, AxisIndex(axis2), 1, 0, 0, 3}}}};
    case AJointKind::Prismatic:
      return {1, {{{swapped, a, 0, 1, 1, 1}}}};
    case AJointKind::Revolute:
    case AJointKind::Cylindrical:
      return {1, {{{swapped, a, 1, 0, 0, 0}}}};
    case AJointKind::TransSpherical:
      return {1, {{{false, a, 0, 1, 1, 2}}}};
    case AJointKind::Spherical:
      return {1, {{{false, 0, 2, 3, 3, 2}}}};
    case AJointKind::Other:
      break;
  }
  // An unknown kind is drawn as three bare box axles, one along each axis.
  return {3, {{{false, 0, 0, 3, 3, 3}, {false, 1, 0, 3, 3, 3}, {false, 2, 0, 3, 3, 3}}}};
}

AJointSizes AutomaticSizes(AJointSizes s, double drawSize, bool mechanical) {
  // The order counts, since each default reads a size settled before it. With drawSize 1 and
  // mechanical set, all zeros give D 0.16, L, L1 and L2 0.32, G1 and G2 0.0064; setting only L1
  // also sets L2.
  if (s.D == 0.0) s.D = mechanical ? 0.16 * drawSize : 0.1;
  if (s.L == 0.0) s.L = 2.0 * s.D;
  if (s.L1 == 0.0) s.L1 = s.L;
  if (s.L2 == 0.0) s.L2 = s.L1;
  if (s.G1 == 0.0) s.G1 = 0.02 * s.L;
  if (s.G2 == 0.0) s.G2 = s.G1;
  return s;
}

void GapsFromOffset(double x, double& G1, double& G2) {
  constexpr double kSliver = 0.0001;
  const double p = x > 0.0 ? x : kSliver;
  const double n = x > 0.0 ? kSliver : std::fabs(x);
  // Gaps only grow. With both at 0.01, x = 0.3 leaves G1 and raises G2 to 0.3, and x = -0.3 does
  // the reverse.
  G1 = std::max(n, G1);
  G2 = std::max(p, G2);
}

Quat AxisRotation(int axis) {
  switch (axis) {
    case 0:
      return {1.0, 0.0, 0.0, 0.0};
    case 1:
      return {kHalfRoot2, 0.0, 0.0, kHalfRoot2};
    case 2:
      // This turn about y takes x to -z: the same line, but offsets along the illustration's x
      // count positive towards -z.
      return {kHalfRoot2, 0.0, kHalfRoot2, 0.0};
    default:
      return {kHalfRoot2, 0.0, 0.0, 0.0};
  }
}

AIllustrationPose PoseOfIllustration(const AIllustrationKinds& kinds, const Vec3& pA, const Vec3& pB, const Quat& qB) {
  const Quat Q = Multiply(qB, AxisRotation(kinds.axis));
  // The offset from B to A is expressed in the illustration's axes. For axis 1, qB without a turn
  // and A 2 units along y from B, relativeA is about (2, 0, 0).
  return {pB, Q, RotateTransposed(RotationOf(Q), {pA[0] - pB[0], pA[1] - pB[1], pA[2] - pB[2]})};
}

void LayOutSizedSolids(const AIllustrationKinds& kinds, const AJointSizes& s, std::array<AJointSolid, 5>& solids) {
  const double D = s.D, L = s.L, L1 = s.L1, L2 = s.L2, G1 = s.G1, G2 = s.G2;
  AJointSolid& axle = solids[0];
  axle = {};
  const double axleLength = L2 + L1 + L + G1 + G2 + 0.05 * D;
  // The midpoint between the outer faces of the two sides. With L = 2, L1 = 1, L2 = 3 and no gaps
  // they lie at -2 and 4, so the centre is 1. The extra 0.05 D lets the axle stand out 0.025 D at
  // each end.
  const Vec3 axleCentre = {(L2 - L1 - G1 + G2) / 2.0, 0.0, 0.0};
  if (kinds.axle == 0) axle = {ASolidShape::Box, {axleLength, 0.3 * D, 0.3 * D}, axleCentre, {1, 0, 0, 0}};
  if (kinds.axle == 1) axle = {ASolidShape::Cylinder, {0.15 * D, axleLength, 0.0}, axleCentre, kCylinderAlongX};

  const auto side = [D](int kind, double length, double x) {
    if (kind == 0) return AJointSolid{ASolidShape::Cylinder, {0.5 * D, length, 0.0}, {x, 0.0, 0.0}, kCylinderAlongX};
    if (kind == 1) return AJointSolid{ASolidShape::Box, {length, D, D}, {x, 0.0, 0.0}, {1, 0, 0, 0}};
    return AJointSolid{};
  };
  // The inner face of each side lies its gap away from the centre solid's resting end, at -L/2 -
  // G1 and L/2 + G2.
  solids[1] = side(kinds.side1, L1, -G1 - L1 / 2.0 - L / 2.0);
  solids[4] = side(kinds.side2, L2, L / 2.0 + G2 + L2 / 2.0);
}

void LayOutCentreSolids(const AIllustrationKinds& kinds, const AJointSizes& s, const AIllustrationPose& pose,
                        const Quat& qA, std::array<AJointSolid, 5>& solids) {
  const double D = s.D, L = s.L;
  // Cleared first because the caller may pass an array that still holds an earlier centre.
  solids[2] = {};
  solids[3] = {};
  // The centre solid follows frame A: its turn relative to the
  // illustration, and its place at frame A.
  const Quat r = AxisRotation(kinds.axis);
  // When qA equals the qB used for the pose, the factors cancel and the centre solid is not turned
  // against the sides.
  const Quat turn = Multiply(Multiply(Conjugate(pose.orientation), qA), r);
  const Vec3 a = pose.relativeA;
  // The cylinder is first laid along x and then turned; a box already has its length along x.
  if (kinds.centre == 0) solids[2] = {ASolidShape::Cylinder, {0.5 * D, L, 0.0}, a, Multiply(turn, kCylinderAlongX)};
  if (kinds.centre == 1) solids[2] = {ASolidShape::Box, {L, D, D}, a, turn};
  if (kinds.centre == 2) {
    // Two balls a hair apart along z, as a ball joint's socket and head.
    solids[2] = {ASolidShape::Sphere, {0.5 * D, 0.0, 0.0}, a, {1, 0, 0, 0}};
    solids[3] = {ASolidShape::Sphere, {0.5 * D, 0.0, 0.0}, {a[0], a[1], a[2] + 0.0001}, {1, 0, 0, 0}};
  }
}

AIllustrationLayout LayOutIllustration(const AIllustrationKinds& kinds, const AJointSizes& s, const Vec3& pA,
                                       const Quat& qA, const Vec3& pB, const Quat& qB) {
  AIllustrationLayout out{};
  // aIsFirst is not read here: the caller must pass as pA and qA the frame it selects. The pose
  // comes first because the centre solids need it, while the two layout calls fill separate
  // entries.
  const AIllustrationPose pose = PoseOfIllustration(kinds, pA, pB, qB);
  out.position = pose.position;
  out.orientation = pose.orientation;
  out.relativeA = pose.relativeA;
  LayOutSizedSolids(kinds, s, out.solids);
  LayOutCentreSolids(kinds, s, pose, qA, out.solids);
  return out;
}

}  // namespace drawlayout

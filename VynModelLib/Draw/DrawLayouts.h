#pragma once
/// The geometry of the model drawings, apart from any scene node: where a
/// frame drawing puts its axes, heads, ball and letters; how a node link
/// is laid from a segment origin to its node; the transforms of sphere and
/// ellipsoid drawings; and the sizes, kinds and solids of joint
/// illustrations. Rotations are Euler parameters (w, x, y, z); matrices are
/// 4 x 4, row by row, for row vectors (p' = p·M), composed left to right as
/// the scene composes them: scale, then rotate, then translate.

#include <array>

namespace drawlayout {

using Vec3 = std::array<double, 3>;
using Quat = std::array<double, 4>;
using Matrix4 = std::array<double, 16>;

// ---- Quaternions and matrices ----

/// The Hamilton product a ⊗ b.
Quat Multiply(const Quat& a, const Quat& b);
Quat Conjugate(const Quat& q);
/// The rotation matrix of a unit quaternion, row by row (column vectors).
std::array<double, 9> RotationOf(const Quat& q);

Matrix4 Identity4();
Matrix4 ScaleMatrix(const Vec3& s);
/// The rotation for row vectors: the transpose of RotationOf(q).
Matrix4 RotateMatrix(const Quat& q);
Matrix4 TranslateMatrix(const Vec3& p);
/// a then b: p·(a·b) = (p·a)·b.
Matrix4 Product(const Matrix4& a, const Matrix4& b);
/// The point p·M.
Vec3 TransformPoint(const Matrix4& m, const Vec3& p);

// ---- Frame drawings ----

/// One solid of a frame drawing, as stored (the orientations are not
/// normalised: the scene normalises them).
struct AFrameSolid {
  double radius;
  double height;
  Vec3 position;
  Quat orientation;
};

struct AFrameLabel {
  const char* text;
  double characterSize;
  Vec3 position;
};

/// The ten primitives of a frame drawing of scale factor F, thickness unit
/// T and axis scale s: shafts, heads, the origin ball and the three letters.
struct AFrameLayout {
  std::array<AFrameSolid, 3> shafts;
  std::array<AFrameSolid, 3> heads;
  double ballRadius;
  std::array<AFrameLabel, 3> labels;
};
AFrameLayout LayOutFrame(double F, double T, const Vec3& axisScale);

/// A letter's size when the drawing scales with the view by x.
double ViewScaledLabelSize(double T, double axisScale, double x);

// ---- Node links ----

/// The link from a segment origin to a node: a cylinder centred half-way,
/// as long as the distance and turned from z onto the direction. A link of
/// length 0 keeps whatever orientation it had (turned is false).
struct ALinkPose {
  Vec3 centre;
  double height;
  bool turned;
  Quat orientation;
};
ALinkPose LayOutNodeLink(const Vec3& origin, const Vec3& node);

// ---- Spheres and ellipsoids ----

/// A sphere drawing's transform: scale, then the offset; then, in an owner
/// frame (framePosition not null), the frame's rotation unless global,
/// and the frame's position.
Matrix4 SphereMatrix(const Vec3& scale, const Vec3& offset, const double* framePosition, const double* frameEuler,
                     bool global);

/// A segment ellipsoid's transform: the unit sphere scaled by the
/// semi-axes, laid along the principal axes (row by row, columns the
/// directions; none for the segment axes), turned with the segment and
/// placed at the centre of mass. centre is the segment position plus its
/// centre-of-mass offset turned by q.
Matrix4 EllipsoidMatrix(const Vec3& semiAxes, const double* principalAxes, const Quat& q, const Vec3& centre);
/// The explicit matrix a sphere primitive places between its scale and
/// rotation for the principal axes a0..a8: row r, column c is a(r + 3c).
Matrix4 PrincipalAxesMatrix(const double principalAxes[9]);
/// p + q·s.
Vec3 CentreOfMass(const Vec3& p, const Quat& q, const double* sCoM);

// ---- Joint illustrations ----

/// The standard joint kinds, in the order their class tests run.
enum class AJointKind { Universal, Prismatic, Revolute, TransSpherical, Cylindrical, Spherical, Other };

/// Solid kinds: axle 0 box, 1 cylinder; sides 0 cylinder, 1 box; centre 0
/// cylinder, 1 box, 2 two spheres; any other value draws nothing.
struct AIllustrationKinds {
  /// Frame A (the moving one) is the joint's first frame; else its second.
  bool aIsFirst;
  int axis;
  int axle;
  int side1;
  int side2;
  int centre;
};

struct AJointIllustrations {
  int count;
  std::array<AIllustrationKinds, 3> illustrations;
};
/// refNonZero is the joint's Ref; axes the axis indices of Axis (or Axis1)
/// and Axis2.
AJointIllustrations IllustrationsOf(AJointKind kind, bool refNonZero, int axis, int axis2);
/// 1 for the axis value 1, 2 for 2, else 0.
int AxisIndex(int value);

struct AJointSizes {
  double D = 0, L = 0, L1 = 0, L2 = 0, G1 = 0, G2 = 0;
};
/// Each size that is 0 becomes automatic, in the order D (0.16 times the
/// joint's drawing size, or 0.1 for a joint that is not a mechanical
/// object), L = 2 D, L1 = L, L2 = L1, G1 = 0.02 L, G2 = G1.
AJointSizes AutomaticSizes(AJointSizes sizes, double drawSize, bool mechanical);
/// The gaps of the sliding kinds from frame A's offset x along the axis: the
/// centre solid stays between the side solids whichever way it slides.
void GapsFromOffset(double x, double& G1, double& G2);

/// The turn that lays the illustration's x axis along the joint axis.
Quat AxisRotation(int axis);

enum class ASolidShape { None, Box, Cylinder, Sphere };

struct AJointSolid {
  ASolidShape shape = ASolidShape::None;
  /// Box edge lengths; for cylinders and spheres (radius, height, 0).
  Vec3 size{};
  Vec3 centre{};
  Quat orientation{1, 0, 0, 0};
};

/// An illustration's own pose (frame B's position, Q = qB ⊗ r) and frame
/// A's position in it.
struct AIllustrationPose {
  Vec3 position;
  Quat orientation;
  Vec3 relativeA;
};
AIllustrationPose PoseOfIllustration(const AIllustrationKinds& kinds, const Vec3& pA, const Vec3& pB, const Quat& qB);

/// One illustration at a pose: its own pose as PoseOfIllustration gives it,
/// and its solids in its own coordinates in the order axle, first side,
/// centre (two for the spheres), second side.
struct AIllustrationLayout {
  Vec3 position;
  Quat orientation;
  Vec3 relativeA;
  std::array<AJointSolid, 5> solids;
};
AIllustrationLayout LayOutIllustration(const AIllustrationKinds& kinds, const AJointSizes& sizes, const Vec3& pA,
                                       const Quat& qA, const Vec3& pB, const Quat& qB);
/// The layout in its two parts. The axle and the sides follow from the
/// sizes alone (solids 0, 1 and 4); the centre (solids 2 and 3) follows
/// frame A's place in the illustration's pose and its turn qA as well.
void LayOutSizedSolids(const AIllustrationKinds& kinds, const AJointSizes& sizes, std::array<AJointSolid, 5>& solids);
void LayOutCentreSolids(const AIllustrationKinds& kinds, const AJointSizes& sizes, const AIllustrationPose& pose,
                        const Quat& qA, std::array<AJointSolid, 5>& solids);

}  // namespace drawlayout

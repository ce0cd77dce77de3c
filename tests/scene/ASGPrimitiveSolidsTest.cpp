// Solid primitives: their matrices against Eigen's scale, rotation and
// translation, their bounds, and when cylinders and cones rebuild.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <string>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"

namespace {

using asg::ASGPrimitive;

enum class Kind { Sphere, Cylinder, Cone, Box };

// One row of the pose table. The kind decides which sizes count: a sphere uses radius and scale, a
// cylinder or cone radius and height, a box scale alone. The explicit matrix is applied to spheres
// only.
struct PoseCase {
  std::string name;
  Kind kind;
  double radius;
  double height;
  Eigen::Vector3d scale;  // sphere factors or box edges
  Eigen::Vector4d q;      // w, x, y, z; not normalised
  Eigen::Vector3d position;
  bool explicitMatrix;
};

// Column-vector form of the same placement: OpenSceneGraph's row-vector
// matrix is its transpose.
Eigen::Matrix4d Expected(const PoseCase& c, const Eigen::Matrix4d& explicitRows) {
  // The scale is brought to one triple for all kinds. A sphere of radius 0.5 with factors (1, 3,
  // 0.2) gets (0.5, 1.5, 0.1); a box keeps its edges as they are.
  Eigen::Vector3d s = c.scale;
  if (c.kind == Kind::Sphere) s *= c.radius;
  if (c.kind == Kind::Cylinder || c.kind == Kind::Cone) s = {c.radius, c.radius, c.height};
  // Eigen's constructor takes w first, as the table does; osg::Quat takes it last.
  const Eigen::Quaterniond q(c.q[0], c.q[1], c.q[2], c.q[3]);
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  // Without normalized() a quaternion of another length would not give a pure rotation, and the
  // expected matrix would carry a false scale.
  m.topLeftCorner<3, 3>() = q.normalized().toRotationMatrix();
  m.topRightCorner<3, 1>() = c.position;
  Eigen::Matrix4d scale = Eigen::Matrix4d::Identity();
  scale.diagonal().head<3>() = s;
  // With column vectors the rightmost factor acts first: scale, then the explicit matrix, then the
  // turn and the shift. The explicit matrix is written for row vectors, hence the transpose.
  if (c.explicitMatrix) return m * explicitRows.transpose() * scale;
  return m * scale;
}

// Builds the solid with its sizes only; position and orientation are left to the caller. The rows
// are read only for a sphere with an explicit matrix, so other cases may pass null.
std::unique_ptr<ASGPrimitive> Make(const PoseCase& c, asg::ASGContainer* container, const double* rows) {
  switch (c.kind) {
    case Kind::Sphere: {
      auto p = std::make_unique<asg::ASGPrimitiveSphere>(container, nullptr, true);
      p->SetRadius(c.radius);
      p->SetScaleXYZ(c.scale[0], c.scale[1], c.scale[2]);
      if (c.explicitMatrix) p->SetMatrix(rows);
      return p;
    }
    case Kind::Cylinder:
    case Kind::Cone: {
      std::unique_ptr<asg::ASGPrimitiveRound> p;
      if (c.kind == Kind::Cylinder)
        p = std::make_unique<asg::ASGPrimitiveCylinder>(container, nullptr, true);
      else
        p = std::make_unique<asg::ASGPrimitiveCone>(container, nullptr, true);
      p->SetRadius(c.radius);
      p->SetHeight(c.height);
      return p;
    }
    case Kind::Box: {
      auto p = std::make_unique<asg::ASGPrimitiveBox>(container, nullptr, true);
      p->SetScale(c.scale[0], c.scale[1], c.scale[2]);
      return p;
    }
  }
  // Reached only by a value outside the enum, since each of the four kinds returns above.
  return nullptr;
}

class SolidPose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(SolidPose, MatrixIsScaleRotationTranslation) {
  const PoseCase& c = GetParam();
  // An affine matrix with shear, in OpenSceneGraph's row-major layout.
  Eigen::Matrix4d rows;
  // The stream fills row by row, so the shift (0.5, -0.4, 0.25) stands in the last row, where row
  // vectors need it.
  rows << 1.0, 0.2, -0.1, 0, 0.3, 0.9, 0.05, 0, -0.2, 0.1, 1.1, 0, 0.5, -0.4, 0.25, 1;
  // Matrix4d stores by columns, so its data() would hand over the transpose. The copy keeps each
  // element's indices and changes only the order in memory.
  Eigen::Matrix<double, 4, 4, Eigen::RowMajor> layout = rows;
  asg::ASGContainer container;
  auto p = Make(c, &container, layout.data());
  p->SetOrientation(c.q[0], c.q[1], c.q[2], c.q[3]);
  p->SetPosition(c.position[0], c.position[1], c.position[2]);
  // The setters do not touch the matrix; the forced update, first argument true, writes it.
  p->Update(true, false, false);
  const osg::Matrixd m(p->GetPoseMatrix().data());
  const Eigen::Matrix4d expected = Expected(c, rows);
  // The indices are swapped because the two sides are transposes: the x shift is m(3, 0) on the
  // left and expected(0, 3) on the right.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m(i, j), expected(j, i), 1e-12) << c.name << " at " << i << j;
}

const Eigen::Vector4d kIdentity(1, 0, 0, 0);
// The squares add up to 0.81 + 0.09 + 0.04 + 0.16 = 1.10, so the length is about 1.05 and a
// missing normalisation shows far above the tolerance.
const Eigen::Vector4d kTilted(0.9, 0.3, -0.2, 0.4);  // length != 1 on purpose

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SolidPose,
    ::testing::Values(
        PoseCase{"sphere_plain", Kind::Sphere, 2.0, 0, {1, 1, 1}, kIdentity, {0, 0, 0}, false},
        PoseCase{"sphere_ellipsoid_tilted", Kind::Sphere, 0.5, 0, {1, 3, 0.2}, kTilted, {1, -2, 3}, false},
        PoseCase{"sphere_explicit_matrix", Kind::Sphere, 1.5, 0, {2, 1, 1}, kTilted, {0.1, 0.2, 0.3}, true},
        PoseCase{"cylinder_upright", Kind::Cylinder, 0.1, 2.0, {1, 1, 1}, kIdentity, {0, 0, 1}, false},
        PoseCase{"cylinder_tilted", Kind::Cylinder, 0.3, 0.7, {1, 1, 1}, kTilted, {-1, 4, 2}, false},
        PoseCase{"cone_tilted", Kind::Cone, 0.05, 0.2, {1, 1, 1}, kTilted, {3, 0, -1}, false},
        PoseCase{"box_half_turn", Kind::Box, 0, 0, {1, 2, 3}, Eigen::Vector4d(0, 0, 0, 1), {0, 0, 0}, false},
        PoseCase{"box_tilted", Kind::Box, 0, 0, {0.5, 0.25, 4}, kTilted, {2, 2, 2}, false}),
    [](const ::testing::TestParamInfo<PoseCase>& info) { return info.param.name; });

// Element for element, sign of zero and NaN included, what OpenSceneGraph's
// own product of scale, rotation and translation gives: transforms, bounds
// and pictures stay exactly what they were.
TEST(SolidPose, MatrixHoldsWhatOpenSceneGraphsProductGives) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::array<double, 3> scale;
    std::array<double, 4> q;  // w, x, y, z
    std::array<double, 3> position;
  };
  // These inputs are ones where a shortcut could part from the full product. In the vanishing
  // quaternion each square is 1e-320, so the squared length is not zero, yet it lies below the
  // smallest normal double.
  const Case cases[] = {
      {"identity turn, negative scale", {-1, 2, -0.5}, {1, 0, 0, 0}, {0, -0.0, 3}},
      {"half turn about z", {-2, 0, 1}, {0, 0, 0, 1}, {1, 2, 3}},
      {"tilted, not unit", {0.5, -0.25, 4}, {0.9, 0.3, -0.2, 0.4}, {-1, 0, 2}},
      {"unit, negative w", {1, 1, 1}, {-0.5, 0.5, -0.5, 0.5}, {0, 0, 0}},
      {"zero quaternion", {1, 2, 3}, {0, 0, 0, 0}, {4, 5, 6}},
      {"vanishing quaternion", {1, 2, 3}, {1e-160, 0, 1e-160, 0}, {0, 0, 0}},
      {"negative zeros", {-0.0, 1, 1}, {1, -0.0, 0, -0.0}, {-0.0, -0.0, -0.0}},
      {"NaN position", {1, 1, 1}, {0.9, 0.3, -0.2, 0.4}, {nan, 0, 1}},
      {"infinite position", {1, 1, 1}, {0.9, 0.3, -0.2, 0.4}, {0, inf, 1}},
      {"infinite scale", {inf, 1, 1}, {1, 0, 0, 0}, {0, 0, 0}},
  };
  asg::ASGContainer container;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asg::ASGPrimitiveBox box(&container, nullptr, true);
    box.SetScale(c.scale[0], c.scale[1], c.scale[2]);
    box.SetOrientation(c.q[0], c.q[1], c.q[2], c.q[3]);
    box.SetPosition(c.position[0], c.position[1], c.position[2]);
    box.Update(true, false, false);
    // The reference is built step by step. With row vectors each postMult acts after what is
    // already there, so the order of these three lines is the order of scale, turn and shift.
    osg::Matrixd want = osg::Matrixd::scale(c.scale[0], c.scale[1], c.scale[2]);
    want.postMultRotate(osg::Quat(c.q[1], c.q[2], c.q[3], c.q[0]));
    want.postMultTranslate(osg::Vec3d(c.position[0], c.position[1], c.position[2]));
    const osg::Matrixd got(box.GetPoseMatrix().data());
    for (int i = 0; i < 16; ++i) {
      const double a = got.ptr()[i];
      const double b = want.ptr()[i];
      // NaN is unequal even to itself, so EXPECT_EQ would fail on a correct result. Only its
      // presence is checked, not its sign.
      if (std::isnan(b)) {
        EXPECT_TRUE(std::isnan(a)) << i;
        continue;
      }
      EXPECT_EQ(a, b) << i;
      // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs a check of its own.
      EXPECT_EQ(std::signbit(a), std::signbit(b)) << i;
    }
  }
}

TEST(SolidBounds, SphereUsesTheLargestFactorAndKeepsItsDefaultTurn) {
  asg::ASGContainer container;
  asg::ASGPrimitiveSphere sphere(&container, nullptr, true);
  sphere.SetRadius(2);
  sphere.SetScaleXYZ(1, 3, 1);
  sphere.SetPosition(1, 2, 3);
  sphere.Update(true, false, false);
  const auto bound = sphere.GetBoundingSpheres(false, 0);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_DOUBLE_EQ(bound[0].radius, 6.0);
  EXPECT_NEAR(bound[0].centre[0], 1, 1e-12);
  EXPECT_NEAR(bound[0].centre[1], 2, 1e-12);
  EXPECT_NEAR(bound[0].centre[2], 3, 1e-12);
  // The default half turn about (0, 1, 1) sends the stretched y axis to z.
  const osg::Vec3d y = osg::Vec3d(0, 1, 0) * osg::Matrixd(sphere.GetPoseMatrix().data()) - osg::Vec3d(1, 2, 3);
  // The y factor 3 times the radius 2 gives 6. With the position subtracted, that length must lie
  // along z; had the default turn been lost, it would still lie along y.
  EXPECT_NEAR(y.z(), 6.0, 1e-12);
  EXPECT_NEAR(y.y(), 0.0, 1e-12);
}

TEST(SolidBounds, CylinderConeAndBoxEntries) {
  asg::ASGContainer container;
  asg::ASGPrimitiveCylinder cylinder(&container, nullptr, true);
  asg::ASGPrimitiveCone cone(&container, nullptr, true);
  asg::ASGPrimitiveBox box(&container, nullptr, true);
  // Quarter turn about x: local z goes to -y.
  const double s = std::sqrt(0.5);
  // The casts give both list elements one type; without them the range of the loop could not be
  // deduced from two different pointer types.
  for (asg::ASGPrimitiveRound* p :
       {static_cast<asg::ASGPrimitiveRound*>(&cylinder), static_cast<asg::ASGPrimitiveRound*>(&cone)}) {
    p->SetRadius(0.5);
    p->SetHeight(4);
    p->SetOrientation(s, s, 0, 0);
    p->SetPosition(1, 0, 0);
    p->Update(true, false, false);
  }
  struct Entry {
    double x, y, z, r;
  };
  // A failed ASSERT_EQ leaves only this lambda, which is enough to keep the loop from reading past
  // the shorter list; the test then goes on with the next solid.
  auto expectEntries = [](ASGPrimitive& p, std::vector<Entry> want) {
    const auto got = p.GetBoundingSpheres(false, 0);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].centre[0], want[i].x, 1e-12) << i;
      EXPECT_NEAR(got[i].centre[1], want[i].y, 1e-12) << i;
      EXPECT_NEAR(got[i].centre[2], want[i].z, 1e-12) << i;
      EXPECT_DOUBLE_EQ(got[i].radius, want[i].r) << i;
    }
  };
  // The ends lie at local z -2 and 2, half the height of 4. The turn sends them to y 2 and -2, so
  // the lower end comes first.
  expectEntries(cylinder, {{1, 2, 0, 0.5}, {1, -2, 0, 0.5}});
  // A cone's origin lies a quarter of the height above its base, not halfway up: the base at local
  // z -1 goes to y 1, the tip at local z 3 to y -3. The tip has radius 0.
  expectEntries(cone, {{1, 1, 0, 0.5}, {1, -3, 0, 0}});
  // The half edges are 1, 2 and 3, so with the centre at z 1 the corners lie at z 4 and -2. They
  // are points, hence the zero radius in each entry.
  box.SetScale(2, 4, 6);
  box.SetPosition(0, 0, 1);
  box.Update(true, false, false);
  // The default half turn about z flips x and y; corners in the fixed order.
  expectEntries(box, {{-1, -2, 4, 0},
                      {-1, -2, -2, 0},
                      {-1, 2, 4, 0},
                      {-1, 2, -2, 0},
                      {1, -2, 4, 0},
                      {1, -2, -2, 0},
                      {1, 2, 4, 0},
                      {1, 2, -2, 0}});
}

// Cylinders and cones fill their bound list when it is first read. What
// they give then is what they would have given at the update: the pose
// applied, not a radius set or a matrix written since.
TEST(SolidBounds, ABoundReadLateIsTheOneOfThePoseApplied) {
  asg::ASGContainer container;
  const double s = std::sqrt(0.5);
  const auto pose = [s](asg::ASGPrimitiveRound& p) {
    p.SetRadius(0.5);
    p.SetHeight(4);
    p.SetOrientation(s, s, 0, 0);
    p.SetPosition(1, 0, -0.0);
    p.Update(true, false, false);
  };
  struct Case {
    const char* name;
    bool sphereSize;  // read through SetSphereSize first
  };
  for (const Case c : {Case{"read", false}, Case{"sphere size set first", true}}) {
    SCOPED_TRACE(c.name);
    asg::ASGPrimitiveCylinder cylinder(&container, nullptr, true);
    asg::ASGPrimitiveCone cone(&container, nullptr, true);
    asg::ASGPrimitiveCylinder cylinderTwin(&container, nullptr, true);
    asg::ASGPrimitiveCone coneTwin(&container, nullptr, true);
    for (asg::ASGPrimitiveRound* p :
         {static_cast<asg::ASGPrimitiveRound*>(&cylinder), static_cast<asg::ASGPrimitiveRound*>(&cone),
          static_cast<asg::ASGPrimitiveRound*>(&cylinderTwin), static_cast<asg::ASGPrimitiveRound*>(&coneTwin)})
      pose(*p);
    // The twins' lists, read at once.
    std::vector<asg::BoundingSphere> want[2] = {cylinderTwin.GetBoundList(), coneTwin.GetBoundList()};
    // The sphere size is the one late change that does reach the list, so it is written into these
    // copies of the twins' lists by hand.
    for (auto& list : want)
      for (auto& sphere : list) sphere.size = c.sphereSize ? 0.25 : 0.0;
    // All of this happens after the update and before the first read. A list simply computed at
    // that read would show radius 9 and centres around (5, 5, 5) instead of the pose applied.
    asg::ASGPrimitiveRound* late[2] = {&cylinder, &cone};
    for (asg::ASGPrimitiveRound* p : late) {
      p->SetRadius(9);
      p->SetHeight(9);
      p->GetTransform()->setMatrix(osg::Matrixd::translate(5, 5, 5));
      if (c.sphereSize) p->SetSphereSize(0.25);
    }
    for (int k = 0; k < 2; ++k) {
      const auto& got = late[k]->GetBoundList();
      ASSERT_EQ(got.size(), want[k].size()) << k;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].centre, want[k][i].centre) << k << " " << i;
        EXPECT_EQ(got[i].radius, want[k][i].radius) << k << " " << i;
        EXPECT_EQ(got[i].size, want[k][i].size) << k << " " << i;
      }
    }
    // Computed on demand, the list follows the transform as it stands.
    cylinder.ComputeBound();
    ASSERT_EQ(cylinder.GetBoundList().size(), 2u);
    // The matrix is now a bare shift without scale, so the lower end is local z -0.5 and lands at
    // 5 - 0.5 = 4.5. The radius is not taken from the matrix but from the last SetRadius, hence 9.
    EXPECT_EQ(cylinder.GetBoundList()[0].centre, (std::array<double, 3>{5, 5, 5 - 0.5}));
    EXPECT_EQ(cylinder.GetBoundList()[0].radius, 9.0);
  }
}

// No size is set here, and the forced update writes the zero size as it is. The whole 3 by 3 block
// is zero, so the radius starts at zero as well as the height.
TEST(SolidUpdate, UnsizedConeHasAZeroMatrix) {
  asg::ASGContainer container;
  asg::ASGPrimitiveCone cone(&container, nullptr, true);
  EXPECT_EQ(cone.GetHeight(), 0.0);
  cone.Update(true, false, false);
  const osg::Matrixd m(cone.GetPoseMatrix().data());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), 0.0);
}

TEST(SolidUpdate, CylinderRebuildsOnlyWhenForcedOrDirty) {
  asg::ASGContainer container;
  asg::ASGPrimitiveCylinder cylinder(&container, nullptr, true);
  cylinder.Update(true, false, false);
  // Setting the height does not mark the cylinder dirty: the unforced update that follows leaves
  // the default height of 1 in the matrix, although its other two arguments are true.
  cylinder.SetHeight(5);
  cylinder.Update(false, true, true);
  EXPECT_DOUBLE_EQ(osg::Matrixd(cylinder.GetPoseMatrix().data())(2, 2), 1.0);
  // The dirty flag lets even an update with all arguments false rebuild, and that update clears
  // it. A forced update, as further below, needs no flag.
  cylinder.SetDirty(true);
  cylinder.Update(false, false, false);
  EXPECT_DOUBLE_EQ(osg::Matrixd(cylinder.GetPoseMatrix().data())(2, 2), 5.0);
  EXPECT_FALSE(cylinder.IsDirty());
  cylinder.SetHeight(7);
  cylinder.Update(true, false, false);
  EXPECT_DOUBLE_EQ(osg::Matrixd(cylinder.GetPoseMatrix().data())(2, 2), 7.0);
}

// A pose applied again changes nothing, but every change of the pose, a
// matrix written over from outside and a new sphere size are put right at
// the next forced update.
TEST(SolidUpdate, APoseAppliedAgainKeepsWhatItPlacedUntilSomethingChanges) {
  asg::ASGContainer container;
  asg::ASGPrimitiveCylinder cylinder(&container, nullptr, true);
  // Element (3, 2) is the z shift in row-vector layout. Entry 1 of the bounds is the upper end, so
  // height 2 at z 1 must put its centre at 1 + 0.5 * 2 = 2.
  const auto expect = [&](double height, double z) {
    const osg::Matrixd m(cylinder.GetPoseMatrix().data());
    EXPECT_EQ(m(2, 2), height);
    EXPECT_EQ(m(3, 2), z);
    const auto& bound = cylinder.GetBoundList();
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1].centre[2], z + 0.5 * height);
    EXPECT_EQ(bound[1].size, 0.0);
  };
  cylinder.SetHeight(2);
  cylinder.SetPosition(0, 0, 1);
  cylinder.Update(true, false, false);
  expect(2, 1);
  cylinder.Update(true, false, false);
  expect(2, 1);
  // None of the cylinder's own inputs change here, so comparing inputs alone would not reveal that
  // the pose has to be written again.
  cylinder.GetTransform()->setMatrix(osg::Matrixd::translate(9, 9, 9));
  cylinder.Update(true, false, false);
  expect(2, 1);
  cylinder.SetPosition(0, 0, -0.0);
  cylinder.Update(true, false, false);
  expect(2, 0);
  // The position was given as -0.0, but the matrix must hold a positive zero. The equality in the
  // helper cannot tell the two apart.
  EXPECT_FALSE(std::signbit(osg::Matrixd(cylinder.GetPoseMatrix().data())(3, 2)));
  cylinder.SetHeight(3);
  cylinder.Update(true, false, false);
  expect(3, 0);
  cylinder.SetSphereSize(0.5);
  // The new size shows at once in a list already read; the next forced update sets it back to 0,
  // which the helper checks.
  EXPECT_EQ(cylinder.GetBoundList()[1].size, 0.5);
  cylinder.Update(true, false, false);
  expect(3, 0);
}

// A cast to a reference throws std::bad_cast on a solid of another kind, so a wrong row in the
// table below fails instead of going on with null.
asg::ASGPrimitiveRound& Round(asg::ASGPrimitiveSolid& s) { return dynamic_cast<asg::ASGPrimitiveRound&>(s); }

// A solid whose pose stood still through an update, then had one input
// changed, shows at the next forced update what a new solid given the same
// inputs shows: no input may leave the pose it placed before standing.
TEST(SolidUpdate, EveryChangeOfAPoseInputShowsAtTheNextForcedUpdate) {
  using Solid = asg::ASGPrimitiveSolid;
  using Change = void (*)(Solid&);
  struct Case {
    const char* name;
    Kind kind;
    bool kept;  // draws with the matrix it keeps
    Change change;
  };
  // Static storage lets the lambda below use the rows without a capture; with a capture it could
  // not turn into the plain function pointer of the table. The rows are a quarter turn about x, y
  // to z and z to -y, then a shift of 0.5 along x.
  static const double kRows[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0.5, 0, 0, 1};
  const Case cases[] = {
      {"sphere radius", Kind::Sphere, false,
       [](Solid& s) { dynamic_cast<asg::ASGPrimitiveSphere&>(s).SetRadius(2.5); }},
      {"sphere factors", Kind::Sphere, false,
       [](Solid& s) { dynamic_cast<asg::ASGPrimitiveSphere&>(s).SetScaleXYZ(1, 2, 3); }},
      {"sphere matrix", Kind::Sphere, false,
       [](Solid& s) { dynamic_cast<asg::ASGPrimitiveSphere&>(s).SetMatrix(kRows); }},
      {"sphere position", Kind::Sphere, false, [](Solid& s) { s.SetPosition(1, 2, 3); }},
      {"cylinder radius", Kind::Cylinder, false, [](Solid& s) { Round(s).SetRadius(0.25); }},
      {"cylinder height", Kind::Cylinder, false, [](Solid& s) { Round(s).SetHeight(4); }},
      {"cylinder turn", Kind::Cylinder, false, [](Solid& s) { s.SetOrientation(0, 1, 0, 1); }},
      {"cylinder height changed and back", Kind::Cylinder, false,
       [](Solid& s) {
         // The height ends where it began, so the pose must come out unchanged even though two
         // changes were made on the way.
         Round(s).SetHeight(4);
         Round(s).SetHeight(2);
       }},
      {"cone height", Kind::Cone, false, [](Solid& s) { Round(s).SetHeight(0.5); }},
      {"cone radius, kept matrix", Kind::Cone, true, [](Solid& s) { Round(s).SetRadius(3); }},
      {"cylinder position, kept matrix", Kind::Cylinder, true, [](Solid& s) { s.SetPosition(0, 0, 7); }},
      // An owner's layout writes every input at once, each of which must
      // show as a setter's change does.
      {"cone laid out, new radius", Kind::Cone, true,
       [](Solid& s) {
         Round(s).LayOut(3, 2, {1, 0, 0, 1}, {1, 0, 2});
       }},
      {"cylinder laid out, new height", Kind::Cylinder, false,
       [](Solid& s) {
         Round(s).LayOut(1, 4, {1, 0, 0, 1}, {1, 0, 2});
       }},
      {"cone laid out, new turn", Kind::Cone, true,
       [](Solid& s) {
         Round(s).LayOut(1, 2, {0, 1, 0, 1}, {1, 0, 2});
       }},
      {"cylinder laid out, new position", Kind::Cylinder, true,
       [](Solid& s) {
         // The z position goes from 2 to -0.0, so this row also puts the sign of a zero to the
         // test.
         Round(s).LayOut(1, 2, {1, 0, 0, 1}, {1, 0, -0.0});
       }},
      {"box edges", Kind::Box, false, [](Solid& s) { dynamic_cast<asg::ASGPrimitiveBox&>(s).SetScale(1, 2, 0.5); }},
      {"box turn", Kind::Box, false, [](Solid& s) { s.SetOrientation(1, 0, 0, 0); }},
  };
  asg::ASGContainer container;
  // Every solid starts from the same inputs: radius 1, height 2, factors
  // and edges (1, 1, 1), at (1, 0, 2) turned about z.
  const auto make = [&](const Case& c) {
    const PoseCase base{"", c.kind, 1.0, 2.0, {1, 1, 1}, {1, 0, 0, 1}, {1, 0, 2}, false};
    std::unique_ptr<ASGPrimitive> p = Make(base, &container, nullptr);
    // A unique_ptr cannot be cast down by itself, so ownership is released here and taken up again
    // by the pointer returned.
    auto* solid = dynamic_cast<Solid*>(p.release());
    // Chosen before the first update, so that both solids of a comparison draw in the same way
    // from the start.
    if (c.kept) solid->DrawKeptMatrix();
    solid->SetPosition(1, 0, 2);
    solid->SetOrientation(1, 0, 0, 1);
    return std::unique_ptr<Solid>(solid);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Solid> solid = make(c);
    solid->Update(true, false, false);
    // The second update has nothing new to apply. It makes the pose stand still, so that the
    // change below meets a solid which could wrongly leave it standing.
    solid->Update(true, false, false);
    c.change(*solid);
    solid->Update(true, false, false);
    // The fresh solid gets the change before its first update, so no earlier pose can linger in
    // the result it gives.
    const std::unique_ptr<Solid> fresh = make(c);
    c.change(*fresh);
    fresh->Update(true, false, false);
    const auto got = solid->GetPoseMatrix();
    const auto want = fresh->GetPoseMatrix();
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(std::signbit(got[i]), std::signbit(want[i])) << i;
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], want[i]) << i;
    const auto& gotBounds = solid->GetBoundList();
    const auto& wantBounds = fresh->GetBoundList();
    ASSERT_EQ(gotBounds.size(), wantBounds.size());
    for (size_t i = 0; i < gotBounds.size(); ++i) {
      EXPECT_EQ(gotBounds[i].centre, wantBounds[i].centre) << i;
      EXPECT_EQ(gotBounds[i].radius, wantBounds[i].radius) << i;
    }
  }
}

// An owner's layout gives a cylinder or cone what the four setters given
// the same inputs give: every input lands where its setter puts it.
TEST(SolidUpdate, ALayoutGivesWhatTheSettersGive) {
  asg::ASGContainer container;
  const std::array<double, 4> q{0.5, 0.5, -0.5, 0.5};
  const std::array<double, 3> p{1, -2, 3};
  for (Kind kind : {Kind::Cylinder, Kind::Cone}) {
    for (bool kept : {false, true}) {
      SCOPED_TRACE(std::string(kind == Kind::Cone ? "cone" : "cylinder") + (kept ? ", kept matrix" : ""));
      const PoseCase base{"", kind, 1.0, 1.0, {1, 1, 1}, {1, 0, 0, 0}, {0, 0, 0}, false};
      // Each solid is updated once with the base inputs, so both the layout and the setters have
      // to replace a pose already placed.
      const auto make = [&] {
        auto solid = std::unique_ptr<asg::ASGPrimitiveRound>(
            dynamic_cast<asg::ASGPrimitiveRound*>(Make(base, &container, nullptr).release()));
        if (kept) solid->DrawKeptMatrix();
        solid->Update(true, false, false);
        return solid;
      };
      const auto laid = make();
      laid->LayOut(0.3, 1.7, q, p);
      laid->Update(true, false, false);
      const auto set = make();
      set->SetRadius(0.3);
      set->SetHeight(1.7);
      set->SetOrientation(q[0], q[1], q[2], q[3]);
      set->SetPosition(p[0], p[1], p[2]);
      set->Update(true, false, false);
      // The layout must also store its inputs where the getters find them, not just place the
      // matrix.
      EXPECT_EQ(laid->GetRadius(), 0.3);
      EXPECT_EQ(laid->GetHeight(), 1.7);
      EXPECT_EQ(laid->GetOrientation(), q);
      EXPECT_EQ(laid->GetPosition(), p);
      const auto got = laid->GetPoseMatrix();
      const auto want = set->GetPoseMatrix();
      for (size_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], want[i]) << i;
      ASSERT_EQ(laid->GetBoundList().size(), set->GetBoundList().size());
      for (size_t i = 0; i < laid->GetBoundList().size(); ++i) {
        EXPECT_EQ(laid->GetBoundList()[i].centre, set->GetBoundList()[i].centre) << i;
        EXPECT_EQ(laid->GetBoundList()[i].radius, set->GetBoundList()[i].radius) << i;
      }
    }
  }
}

TEST(SolidUpdate, SphereIgnoresNullMatrixAndUnforcedUpdates) {
  asg::ASGContainer container;
  asg::ASGPrimitiveSphere sphere(&container, nullptr, true);
  sphere.SetMatrix(nullptr);
  // Clears the default half turn of a sphere. Otherwise the last expectation, a pure shift, could
  // not hold.
  sphere.SetOrientation(1, 0, 0, 0);
  sphere.SetPosition(4, 5, 6);
  // The matrix stays the identity although a position is set: the second and third arguments do
  // not make a sphere rebuild.
  sphere.Update(false, true, true);
  EXPECT_TRUE(osg::Matrixd(sphere.GetPoseMatrix().data()).isIdentity());
  sphere.Update(true, false, false);
  EXPECT_TRUE(osg::Matrixd(sphere.GetPoseMatrix().data()) == osg::Matrixd::translate(4, 5, 6));
}

TEST(SolidDetail, DetailRatioReachesShapeDrawablesOnly) {
  asg::ASGContainer container;
  asg::ASGPrimitiveSphere sphere(&container, nullptr, true);
  sphere.SetDetailRatio(0.4);
  auto* drawable = dynamic_cast<osg::ShapeDrawable*>(sphere.GetDrawable());
  ASSERT_NE(drawable, nullptr);
  ASSERT_NE(drawable->getTessellationHints(), nullptr);
  EXPECT_FLOAT_EQ(drawable->getTessellationHints()->getDetailRatio(), 0.4f);
  asg::ASGGlobalRef lines(&container, nullptr, false);
  lines.SetDetailRatio(0.4);  // not a shape drawable: nothing happens
  // A plain ASGPrimitive has to accept the call as well. Neither of these last two calls has an
  // expectation; the test asks only that they return.
  ASGPrimitive bare(&container, nullptr, false);
  bare.SetDetailRatio(0.4);
}

}  // namespace

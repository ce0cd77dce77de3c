// The camera symbol's lines and bound points against a placement built
// with Eigen, and the view record's viewport rules.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <vector>

#include "VynScript/SceneView.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveCamera.h"
#include "scene/OSGLinkGeode.h"

namespace {

// Expects the drawable to be an osg::Geometry with a Vec3Array of vertices; neither cast is
// checked. The result refers to the geometry's own array, so it is usable only while the camera
// keeps that drawable.
const osg::Vec3Array& Vertices(asg::ASGPrimitiveCamera& camera) {
  auto* geometry = dynamic_cast<osg::Geometry*>(camera.GetDrawable());
  return *static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
}

// Reads the array as pairs, vertices 0 and 1, then 2 and 3, and so on. Direction counts: a segment
// stored from b to a does not match. Writing the bound as i + 1 < size keeps an empty array from
// wrapping the unsigned arithmetic.
bool HasSegment(const osg::Vec3Array& v, const osg::Vec3& a, const osg::Vec3& b) {
  for (size_t i = 0; i + 1 < v.size(); i += 2)
    if ((v[i] - a).length() < 1e-6f && (v[i + 1] - b).length() < 1e-6f) return true;
  return false;
}

TEST(CameraSymbol, LinesForAspectOneHalf) {
  asg::ASGPrimitiveCamera camera(nullptr, nullptr, 0.5, true);
  const osg::Vec3Array& v = Vertices(camera);
  ASSERT_EQ(v.size(), 40u);
  auto* geometry = dynamic_cast<osg::Geometry*>(camera.GetDrawable());
  ASSERT_EQ(geometry->getNumPrimitiveSets(), 1u);
  const auto* lines = dynamic_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(0));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->getMode(), static_cast<GLenum>(GL_LINES));
  ASSERT_EQ(lines->size(), 40u);
  // With index i naming vertex i, the vertex pairs that HasSegment reads are exactly the lines
  // drawn, 20 segments from 40 vertices.
  for (unsigned i = 0; i < 40; ++i) EXPECT_EQ((*lines)[i], i);

  // 1.01 x 0.5 high, 1.34 times as wide.
  const float h = 0.2525f;
  // Both are half extents: 1.01 * 0.5 / 2 = 0.2525, and 0.2525 * 1.34 = 0.33835.
  const float w = 0.33835f;
  const osg::Vec3 apex(-0.001f, 0, 0);
  for (float y : {h, -h}) {
    for (float z : {w, -w}) EXPECT_TRUE(HasSegment(v, apex, osg::Vec3(1, y, z))) << y << " " << z;
  }
  EXPECT_TRUE(HasSegment(v, osg::Vec3(1, h, -w), osg::Vec3(1, -h, -w)));
  EXPECT_TRUE(HasSegment(v, osg::Vec3(-1, -0.5f, 0.5f), osg::Vec3(-1, -0.5f, -0.5f)));
  // Everything lies between the body's back and the pyramid's base.
  for (const osg::Vec3& p : v) {
    EXPECT_GE(p.x(), -1.0f);
    EXPECT_LE(p.x(), 1.0f);
  }
  EXPECT_TRUE(camera.GetLineFlag());
}

TEST(CameraSymbol, PlacedOnForcedUpdatesWithTwelveBoundPoints) {
  asg::ASGPrimitiveCamera camera(nullptr, nullptr, 0.5, true);
  // Three different factors, so that scaling along a wrong axis, or after the turn instead of
  // before it, moves the points.
  const Eigen::Vector3d scale(0.1, 0.2, 0.3);
  // Eigen's product of a quaternion and a vector is a pure rotation only for a unit quaternion.
  const Eigen::Quaterniond q = Eigen::Quaterniond(0.9, 0.1, -0.3, 0.2).normalized();
  const Eigen::Vector3d t(1, -2, 3);
  camera.SetScale(scale.x(), scale.y(), scale.z());
  camera.SetOrientation(q.w(), q.x(), q.y(), q.z());
  camera.SetPosition(t.x(), t.y(), t.z());
  const osg::Matrixd before = osg::Matrixd(camera.GetPoseMatrix().data());
  // The setters have only stored their values so far. The second and third flags leave the pose
  // alone; the first flag, in the next call, applies it.
  camera.Update(false, true, true);
  EXPECT_EQ(osg::Matrixd(camera.GetPoseMatrix().data()), before);
  camera.Update(true, false, false);

  // The symbol's x axis turns onto -z before the camera's own rotation.
  const Eigen::Matrix3d turn = Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitY()).toRotationMatrix();
  ASSERT_TRUE((turn * Eigen::Vector3d::UnitX() - -Eigen::Vector3d::UnitZ()).norm() < 1e-15);
  // Scale acts in the symbol's own axes, then come the turn, the rotation and the translation. The
  // symbol point (1, 0, 0) scales to (0.1, 0, 0) and turns to (0, 0, -0.1) before q and t apply.
  // The spelled-out return type evaluates the Eigen expression while its temporaries still exist.
  const auto place = [&](const Eigen::Vector3d& p) -> Eigen::Vector3d {
    return q * (turn * scale.cwiseProduct(p)) + t;
  };
  const double h = 0.2525;
  const double w = 0.33835;
  std::vector<Eigen::Vector3d> expected;
  // Four sign pairs times three points give the 12: the body's corners at x = 0 and x = -1 and the
  // pyramid's base at x = 1. The apex has no bound point.
  for (double sy : {1.0, -1.0}) {
    for (double sz : {1.0, -1.0}) {
      expected.push_back(place({0, 0.5 * sy, 0.5 * sz}));
      expected.push_back(place({-1, 0.5 * sy, 0.5 * sz}));
      expected.push_back(place({1, h * sy, w * sz}));
    }
  }
  const auto& bounds = camera.GetBoundList();
  ASSERT_EQ(bounds.size(), 12u);
  for (const auto& b : bounds) {
    EXPECT_EQ(b.radius, 0.0);
    const Eigen::Vector3d c(b.centre[0], b.centre[1], b.centre[2]);
    const auto near = [&](const Eigen::Vector3d& e) { return (e - c).norm() < 1e-12; };
    const auto found = std::find_if(expected.begin(), expected.end(), near);
    ASSERT_NE(found, expected.end()) << c.transpose();
    // Removing each match makes the pairing one to one, so a bound that occurs twice fails on its
    // second search. The order of the list is left free.
    expected.erase(found);
  }
}

// The container's full update flag decides whether SetPosition reaches the pose and the bounds at
// once. Neither camera is given an Update call; the flag is changed before the second one is
// built.
TEST(CameraSymbol, BuiltWithTheContainersFlags) {
  asg::ASGContainer container;
  container.SetFullUpdate(false);
  asg::ASGPrimitiveCamera camera(&container, nullptr, 1.0, true);
  camera.SetPosition(0, 0, 5);
  EXPECT_EQ(camera.GetNode(), camera.GetTransform());
  EXPECT_EQ(osg::Matrixd(camera.GetPoseMatrix().data()).getTrans(), osg::Vec3d(0, 0, 0));
  EXPECT_TRUE(camera.GetBoundList().empty());

  container.SetFullUpdate(true);
  asg::ASGPrimitiveCamera placed(&container, nullptr, 1.0, true);
  placed.SetPosition(0, 0, 5);
  EXPECT_EQ(placed.GetNode(), placed.GetTransform());
  EXPECT_EQ(osg::Matrixd(placed.GetPoseMatrix().data()).getTrans(), osg::Vec3d(0, 0, 5));
  EXPECT_EQ(placed.GetBoundList().size(), 12u);
  // Drawn as lines in the blue of camera symbols, unlit.
  EXPECT_NEAR(placed.GetViewStateMap().at(1).material.values[3], 0.2, 1e-12);
  EXPECT_NEAR(placed.GetViewStateMap().at(1).material.values[5], 0.6, 1e-12);
  EXPECT_EQ(placed.GetGeode()->getStateSet()->getMode(GL_LIGHTING), osg::StateAttribute::OFF);
}

struct ViewportCase {
  const char* name;
  int left, bottom, right, top;  // the call after the default 0..100 square
  bool resize;
  int width, height;
  float aspect;
  float focalHeight;  // from 1
};

TEST(ViewRecord, ViewportCases) {
  const ViewportCase cases[] = {
      {"empty width changes nothing", 0, 0, 0, 10, false, 100, 100, 1.0f, 1.0f},
      {"empty height changes nothing", 0, 7, 10, 7, false, 100, 100, 1.0f, 1.0f},
      {"inverted width counts as 1", 10, 0, 5, 20, false, 1, 20, 0.05f, 1.0f},
      {"wide picture", 0, 0, 800, 600, false, 800, 600, 800.0f / 600.0f, 1.0f},
      {"half as high halves the focal height", 0, 0, 100, 50, true, 100, 50, 2.0f, 0.5f},
      {"twice as high doubles it", 10, 10, 60, 210, true, 50, 200, 0.25f, 2.0f},
      {"empty resize keeps it", 0, 0, 0, 50, true, 100, 100, 1.0f, 1.0f},
      // The measured heights keep the focal height positive.
      {"inverted resize", 0, 50, 100, 0, true, 100, 1, 100.0f, 0.01f},
  };
  // A resize scales the focal height by new height over old, the old one being 100: 50 gives 0.5
  // and 200 gives 2. An inverted extent is measured as 1, so the last case gives 1 / 100 = 0.01
  // with an aspect of 100 / 1. SetViewport leaves the focal height at 1 whatever the height.
  for (const ViewportCase& c : cases) {
    // A new view for each case, because the resize results depend on the height that was there
    // before.
    ASG::ASGView view;
    if (c.resize)
      view.ResizeViewport(c.left, c.bottom, c.right, c.top);
    else
      view.SetViewport(c.left, c.bottom, c.right, c.top);
    EXPECT_EQ(view.viewportWidth, c.width) << c.name;
    EXPECT_EQ(view.viewportHeight, c.height) << c.name;
    EXPECT_FLOAT_EQ(view.aspect, c.aspect) << c.name;
    EXPECT_FLOAT_EQ(view.focalHeight, c.focalHeight) << c.name;
    // Only an empty extent rejects the call and keeps the default edges. An inverted one is stored
    // as passed: 10 and 5 stay as left and right although the width reads 1.
    const bool stored = c.left != c.right && c.bottom != c.top;
    EXPECT_EQ(view.viewportLeft, stored ? c.left : 0) << c.name;
    EXPECT_EQ(view.viewportRight, stored ? c.right : 100) << c.name;
    EXPECT_EQ(view.viewportBottom, stored ? c.bottom : 0) << c.name;
    EXPECT_EQ(view.viewportTop, stored ? c.top : 100) << c.name;
  }
}

}  // namespace

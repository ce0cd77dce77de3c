// The trackball's rings and placement, the pivot point's sphere, and where
// the container keeps the navigation aids of its overlay.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <osg/Geometry>
#include <osg/MatrixTransform>

#include "scene/ASGContainer.h"
#include "scene/ASGNavigation.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/OSGLinkGeode.h"

namespace {

TEST(Trackball, TwentyRingsOfFortySegments) {
  asg::ASGTrackball ball(nullptr, nullptr, false);
  auto* geometry = dynamic_cast<osg::Geometry*>(ball.GetDrawable());
  ASSERT_NE(geometry, nullptr);
  const auto& v = *static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
  // The 1600 vertices are 20 rings times 40 segments times 2 ends. Neighbouring segments share no
  // vertex, so segment s owns vertices 2s and 2s + 1, which the loop below relies on.
  ASSERT_EQ(v.size(), 1600u);
  const auto* lines = dynamic_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(0));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->getMode(), static_cast<GLenum>(GL_LINES));
  ASSERT_EQ(lines->size(), 1600u);
  EXPECT_EQ((*lines)[1599], 1599u);

  // Ring k lies at cos(theta) along z (first family) or x (second), theta
  // from -pi in fifths of a turn; each segment spans pi/20 of its circle.
  for (size_t s = 0; s < 800; ++s) {
    // Each theta serves 80 segments, 40 of a ring about z and then 40 of one about x. Segment 130
    // gives 130 / 80 = 1, so theta is -4 pi/5, and 130 / 40 = 3 is odd, so its x is checked. At
    // theta = -pi both rings shrink to a point.
    const double theta = -M_PI + static_cast<double>(s / 80) * M_PI / 5;
    const bool aboutZ = (s / 40) % 2 == 0;
    const osg::Vec3& a = v[2 * s];
    const osg::Vec3& b = v[2 * s + 1];
    for (const osg::Vec3& p : {a, b}) {
      EXPECT_NEAR(p.length(), 1.0, 1e-6) << s;
      EXPECT_NEAR(aboutZ ? p.z() : p.x(), std::cos(theta), 1e-6) << s;
    }
    // A ring has radius |sin(theta)|, and a chord over the angle a measures 2 r sin(a / 2). With a
    // = pi/20 and theta = -3 pi/5 that is 2 * 0.951 * 0.0785 = 0.149.
    EXPECT_NEAR((a - b).length(), 2 * std::sin(M_PI / 40) * std::abs(std::sin(theta)), 1e-6) << s;
  }
  // Coloured per vertex with the look it had when built.
  const auto& colours = *static_cast<const osg::Vec4Array*>(geometry->getColorArray());
  ASSERT_EQ(colours.size(), 1600u);
  EXPECT_EQ(geometry->getColorArray()->getBinding(), osg::Array::BIND_PER_VERTEX);
  EXPECT_EQ(colours[0], osg::Vec4(0.6f, 0.6f, 0.6f, 1.0f));
  // A mode that was not set reads as INHERIT, so equality with OFF also shows that the geode
  // itself switches lighting off.
  EXPECT_EQ(ball.GetGeode()->getStateSet()->getMode(GL_LIGHTING), osg::StateAttribute::OFF);
}

TEST(Trackball, EveryUpdateRewritesTheMatrix) {
  asg::ASGTrackball ball(nullptr, nullptr, false);
  // The four halves make a unit quaternion, which turns the x axis onto z. The point (1, 0, 0)
  // therefore goes to (0, 0, 1) and, after the move, to (1, 2, 4).
  const Eigen::Quaterniond q = Eigen::Quaterniond(0.5, 0.5, -0.5, 0.5);
  ball.SetOrientation(q.w(), q.x(), q.y(), q.z());
  ball.SetPosition(1, 2, 3);
  ball.Update(false, false, false);
  const osg::Matrixd m(ball.GetPoseMatrix().data());
  const osg::Vec3d moved = osg::Vec3d(1, 0, 0) * m;
  const Eigen::Vector3d expected = q * Eigen::Vector3d::UnitX() + Eigen::Vector3d(1, 2, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], expected[i], 1e-12);
  EXPECT_EQ(ball.GetBoundList().size(), 1u);

  ball.SetPosition(-4, 0, 0);
  ball.Update(false, false, false);
  // The second position replaces the first. Had the moves been added up, the translation would be
  // (-3, 2, 3).
  EXPECT_EQ(osg::Matrixd(ball.GetPoseMatrix().data()).getTrans(), osg::Vec3d(-4, 0, 0));
}

TEST(PivotPoint, LazyBuildMakesTheGreySphere) {
  asg::ASGContainer container;
  // Both flags are cleared first, so that finding them raised further down is the work of
  // LazyBuild.
  container.SetFullUpdate(false);
  container.SetSceneChanged(false);
  asg::ASGPivotPoint pivot(&container, nullptr, false, false);
  EXPECT_EQ(pivot.GetSphere(), nullptr);
  EXPECT_TRUE(pivot.LazyBuild());
  asg::ASGPrimitiveSphere* sphere = pivot.GetSphere();
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(pivot.IsLazilyBuilt());
  ASSERT_EQ(pivot.GetChildCount(), 1u);
  EXPECT_EQ(pivot.GetChild(0), sphere);
  EXPECT_EQ(sphere->GetParent(), &pivot);
  EXPECT_TRUE(sphere->GetGroupFlag());
  EXPECT_TRUE(container.IsFullUpdate());
  EXPECT_TRUE(container.IsSceneChanged());
  EXPECT_NEAR(sphere->GetViewStateMap().at(1).material.values[3], 0.6, 1e-12);

  // The node scales and then moves; the sphere follows inside it.
  pivot.SetScale({2, 2, 2});
  pivot.SetPosition({1, 0, -1});
  pivot.Update(false, false, false);
  // Scaling first takes (1, 1, 1) to (2, 2, 2) and the move to (3, 2, 1). The other order would
  // give (4, 2, 0).
  const osg::Vec3d p = osg::Vec3d(1, 1, 1) * pivot.GetTransform()->getMatrix();
  EXPECT_EQ(p, osg::Vec3d(3, 2, 1));
}

TEST(Container, OverlayHoldsTheHiddenNavigationAids) {
  asg::ASGContainer container;
  container.BuildGraph();
  asg::ASGCompositeObject* overlay = container.GetOverlayNode();
  ASSERT_EQ(overlay->GetChildCount(), 4u);
  EXPECT_EQ(overlay->GetChild(0), container.GetOverlayText());
  EXPECT_EQ(overlay->GetChild(1), container.GetGlobalFrame());
  EXPECT_EQ(overlay->GetChild(2), container.GetPivotPoint());
  EXPECT_EQ(overlay->GetChild(3), container.GetTrackball());
  for (size_t i = 0; i < overlay->GetChildCount(); ++i) EXPECT_FALSE(overlay->GetChild(i)->IsVisible(1)) << i;

  asg::ASGPivotPoint* pivot = container.GetPivotPoint();
  // The overlay lists the pivot point among its children, yet its parent is the root. Code that
  // walks up from an aid does not pass through the overlay.
  EXPECT_EQ(pivot->GetParent(), container.GetRoot());
  ASSERT_NE(pivot->GetSphere(), nullptr);
  EXPECT_FALSE(pivot->GetSphere()->IsVisible(1));
  asg::ASGTrackball* ball = container.GetTrackball();
  EXPECT_EQ(ball->GetParent(), container.GetRoot());
  EXPECT_NEAR(ball->GetViewStateMap().at(1).material.GetOpacity(), 0.6, 1e-12);

  container.ReleaseGraph();
  EXPECT_EQ(container.GetGlobalFrame(), nullptr);
  EXPECT_EQ(container.GetPivotPoint(), nullptr);
  EXPECT_EQ(container.GetTrackball(), nullptr);
}

}  // namespace

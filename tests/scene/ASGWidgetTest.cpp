// The widget base and the circle projector: where a pointer ray lands on a
// ring, checked against the ray-plane intersection worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <osg/MatrixTransform>
#include <osg/Notify>
#include <osgManipulator/Dragger>
#include <sstream>
#include <string>
#include <vector>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGWidget.h"
#include "scene/OSGLinkGeode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

osgManipulator::PointerInfo Ray(const osg::Vec3d& nearPoint, const osg::Vec3d& farPoint) {
  osgManipulator::PointerInfo pi;
  pi.setNearFarPoints(nearPoint, farPoint);
  return pi;
}

// Collects what OpenSceneGraph writes to its notify stream.
class NotifyCapture : public osg::NotifyHandler {
 public:
  void notify(osg::NotifySeverity, const char* message) override { text += message; }
  std::string text;
};

TEST(CircleProjector, RaysLandOnTheCircleAtTheirAngle) {
  // A ray straight down the circle's axis through the point at angle a and
  // distance rho from the centre meets the plane there; the projection
  // pushes it out to the radius: radius (cos a, sin a) in the circle's own
  // axes e1, e2, whatever rho is.
  const double s = std::sqrt(0.5);
  struct Case {
    const char* name;
    osg::Quat orientation;  // (x, y, z, w)
    osg::Vec3d e1, e2, axis;
    osg::Vec3d shift;  // local-to-world translation
    double a, rho, radius;
  };
  const Case cases[] = {
      {"z axis", osg::Quat(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0.0, 0.5, 2.0},
      {"z axis, far point", osg::Quat(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 2.3, 7.0, 2.0},
      {"z axis, moved", osg::Quat(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 3}, -1.0, 0.3, 0.25},
      // (0.5, 0.5, 0.5, 0.5) turns x onto y, y onto z and z onto x.
      {"x axis", osg::Quat(0.5, 0.5, 0.5, 0.5), {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, 0.7, 1.5, 1.0},
      // A quarter turn about x: y onto z, z onto -y.
      {"minus y axis", osg::Quat(s, 0, 0, s), {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}, kPi / 2, 4.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osg::ref_ptr<asg::OSGCircleProjector> projector =
        new asg::OSGCircleProjector(osg::Vec3d(0, 0, 0), c.orientation, c.radius);
    projector->setLocalToWorld(osg::Matrixd::translate(c.shift));
    EXPECT_NEAR((projector->GetNormal() - c.axis).length(), 0.0, 1e-12);
    const osg::Vec3d inPlane = (c.e1 * std::cos(c.a) + c.e2 * std::sin(c.a)) * c.rho;
    const osg::Vec3d world = inPlane + c.shift;
    osg::Vec3d point(9, 9, 9);
    ASSERT_TRUE(projector->project(Ray(world + c.axis * 4.0, world - c.axis * 6.0), point));
    const osg::Vec3d expected = (c.e1 * std::cos(c.a) + c.e2 * std::sin(c.a)) * c.radius;
    EXPECT_NEAR((point - expected).length(), 0.0, 1e-9) << point.x() << " " << point.y() << " " << point.z();
  }
}

TEST(CircleProjector, SlantedRayMeetsThePlaneWhereItCrossesIt) {
  // From (0, 0, 2) towards (3, 4, -2): it crosses z = 0 half way, at
  // (1.5, 2, 0), which lies at angle atan2(2, 1.5) from the centre.
  osg::ref_ptr<asg::OSGCircleProjector> projector = new asg::OSGCircleProjector(osg::Vec3d(0, 0, 0), osg::Quat(), 1.0);
  osg::Vec3d point;
  ASSERT_TRUE(projector->project(Ray({0, 0, 2}, {3, 4, -2}), point));
  EXPECT_NEAR(point.x(), 0.6, 1e-12);
  EXPECT_NEAR(point.y(), 0.8, 1e-12);
  EXPECT_NEAR(point.z(), 0.0, 1e-12);
}

TEST(CircleProjector, EdgeOnCircleUsesThePlaneFacingTheEye) {
  // The ring about x seen along -z: its own plane x = 0 holds the whole ray,
  // so only the plane through the centre facing the eye (z = 0) gives a hit,
  // at (0, 3, 0), pushed in to the radius 2.
  osg::ref_ptr<asg::OSGCircleProjector> projector =
      new asg::OSGCircleProjector(osg::Vec3d(0, 0, 0), osg::Quat(0.5, 0.5, 0.5, 0.5), 2.0);
  osg::Vec3d point;
  ASSERT_TRUE(projector->project(Ray({0, 3, 5}, {0, 3, -5}), point));
  EXPECT_NEAR((point - osg::Vec3d(0, 2, 0)).length(), 0.0, 1e-12);
  // Slightly off edge on (|eye . n| = 0.004, below 0.05) still takes the eye
  // plane: the hit stays near z = 0, where the ring's own plane would have
  // taken the near point (0, 3, 5) and given z = 10 / sqrt(34).
  ASSERT_TRUE(projector->project(Ray({0, 3, 5}, {0.004, 3, -5}), point));
  EXPECT_NEAR(point.z(), 0.0, 1e-5);
}

TEST(CircleProjector, InvalidPlaneWarnsAndLeavesThePoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  osg::ref_ptr<asg::OSGCircleProjector> projector =
      new asg::OSGCircleProjector(osg::Vec3d(0, 0, 0), osg::Quat(nan, 0, 0, 1), 1.0);
  osg::ref_ptr<NotifyCapture> capture = new NotifyCapture;
  osg::ref_ptr<osg::NotifyHandler> before = osg::getNotifyHandler();
  const osg::NotifySeverity level = osg::getNotifyLevel();
  osg::setNotifyHandler(capture.get());
  osg::setNotifyLevel(osg::WARN);
  osg::Vec3d point(7, 8, 9);
  const bool projected = projector->project(Ray({0, 0, 1}, {0, 0, -1}), point);
  osg::setNotifyLevel(level);
  osg::setNotifyHandler(before.get());
  EXPECT_FALSE(projected);
  EXPECT_EQ(point, osg::Vec3d(7, 8, 9));
  EXPECT_EQ(capture->text, "Warning: Invalid plane set. CircleProjector::project() failed.\n");
}

TEST(CircleProjector, RotationTurnsDirectionsOnlyWhenBothOnTheCircle) {
  osg::ref_ptr<asg::OSGCircleProjector> projector = new asg::OSGCircleProjector(osg::Vec3d(0, 0, 0), osg::Quat(), 1.0);
  const osg::Vec3d p1(1, 0, 0), p2(0, 2, 0);
  for (const auto& [on1, on2] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}})
    EXPECT_TRUE(projector->GetRotation(p1, p2, on1, on2).zeroRotation());
  const osg::Vec3d turned = projector->GetRotation(p1, p2, true, true) * p1;
  EXPECT_NEAR((turned - osg::Vec3d(0, 1, 0)).length(), 0.0, 1e-12);
}

TEST(WidgetBase, LocalToWorldFollowsTheOwnersAncestors) {
  // root transform (dropped: the viewer applies it) > parent transform >
  // parent group > owner transform > owner group.
  asg::ASGContainer container;
  asg::ASGComposite root(&container, nullptr, false, false);
  auto* parent = new asg::ASGComposite(&container, &root, false, false);
  auto* owner = new asg::ASGComposite(&container, parent, false, false);
  root.AddChild(parent);
  parent->AddChild(owner);
  root.GetNode();
  root.GetTransform()->setMatrix(osg::Matrixd::translate(100, 0, 0));
  parent->GetTransform()->setMatrix(osg::Matrixd::rotate(kPi / 2, osg::Vec3d(0, 0, 1)));
  owner->GetTransform()->setMatrix(osg::Matrixd::translate(1, 0, 0));
  asg::ASGWidget widget(&container, owner);
  const osg::Vec3d p = osg::Vec3d(0, 0, 0) * widget.GetLocalToWorld();
  EXPECT_NEAR((p - osg::Vec3d(0, 1, 0)).length(), 0.0, 1e-12);
  const osg::Vec3d back = p * widget.GetWorldToLocal();
  EXPECT_NEAR(back.length(), 0.0, 1e-12);
  // Without an owner node the widget's frame is the world.
  asg::ASGWidget loose(&container, nullptr);
  EXPECT_TRUE(loose.GetLocalToWorld().isIdentity());
}

TEST(WidgetBase, PartsAreListedOnceAndTheStateFollowsTheDrag) {
  asg::ASGContainer container;
  asg::ASGComposite owner(&container, nullptr, false, false);
  asg::ASGWidget widget(&container, &owner);
  EXPECT_TRUE(widget.AddPart(&owner));
  EXPECT_FALSE(widget.AddPart(&owner));
  EXPECT_EQ(widget.GetParts().size(), 1u);
  bool created = false;
  EXPECT_EQ(widget.SetupProjector(nullptr, &owner, created), nullptr);
  EXPECT_FALSE(created);
  const struct {
    const char* step;
    int32_t state;
    bool dragging;
  } steps[] = {{"begin", 1, true}, {"drag", 3, true}, {"end", 2, false}};
  for (const auto& s : steps) {
    const std::string step = s.step;
    if (step == "begin") widget.BeginDrag({0, 0, 0});
    if (step == "drag") {
      EXPECT_EQ(widget.Drag({1, 2, 3}, {4, 5, 6}), osg::Vec3d(0, 0, 0));
    }
    if (step == "end") widget.EndDrag({0, 0, 0});
    EXPECT_EQ(widget.GetInteractionState(), s.state) << s.step;
    EXPECT_EQ(widget.GetEventKind(), s.state) << s.step;
    EXPECT_EQ(widget.IsDragging(), s.dragging) << s.step;
  }
}

TEST(WidgetBase, CompositeFindsTheWidgetOfAPickedPart) {
  asg::ASGContainer container;
  asg::ASGComposite owner(&container, nullptr, false, false);
  auto* partA = new asg::ASGComposite(&container, &owner, false, true);
  auto* partB = new asg::ASGComposite(&container, &owner, false, true);
  auto* inside = new asg::ASGComposite(&container, partB, false, true);
  owner.AddChild(partA);
  owner.AddChild(partB);
  partB->AddChild(inside);
  auto* first = new asg::ASGWidget(&container, &owner);
  auto* second = new asg::ASGWidget(&container, &owner);
  first->AddPart(partA);
  second->AddPart(partB);
  owner.AddWidget(first);
  owner.AddWidget(second);
  // A geode that names a node below part B leads to the second widget.
  osg::ref_ptr<asg::OSGLinkGeode> geode = new asg::OSGLinkGeode(inside);
  EXPECT_EQ(owner.FindWidget(geode.get()), second);
  geode->SetOwner(partA);
  EXPECT_EQ(owner.FindWidget(geode.get()), first);
  geode->SetOwner(&owner);
  EXPECT_EQ(owner.FindWidget(geode.get()), nullptr);
  // The single widget answers for anything below its node.
  auto* single = new asg::ASGWidget(&container, &owner);
  owner.SetWidget(single);
  EXPECT_EQ(owner.FindWidget(geode.get()), single);
  asg::ASGComposite elsewhere(&container, nullptr, false, false);
  geode->SetOwner(&elsewhere);
  EXPECT_EQ(owner.FindWidget(geode.get()), nullptr);
}

}  // namespace

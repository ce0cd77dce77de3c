// Rotate and translate widgets driven the way a viewer would: a part made
// active, its projector set up, then begin, steps and end. Angles are
// checked against the signed angle between the projected points, rotations
// against Eigen's quaternions.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Plane>
#include <string>
#include <utility>
#include <vector>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGManipulators.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGWidgetHandles.h"
#include "scene/ASGWidgetParts.h"
#include "scene/SceneGeometry.h"

namespace {

using asg::ASGRotateWidget;
using asg::ASGTranslateWidget;

constexpr double kPi = 3.14159265358979323846;

// The array holds w first and then x, y, z, which is also the argument order of Eigen's
// constructor. Eigen's coeffs() uses another order, x, y, z, w, so the two must not be mixed.
Eigen::Quaterniond ToEigen(const std::array<double, 4>& q) { return Eigen::Quaterniond(q[0], q[1], q[2], q[3]); }

// Equal rotations: q and -q are the same turn.
void ExpectSameRotation(const Eigen::Quaterniond& a, const Eigen::Quaterniond& b, double tol = 1e-12) {
  // The dot product of two unit quaternions is the cosine of half the angle between the turns, and
  // abs() makes q and -q agree. The cosine is flat near 1, so a tolerance of 1e-12 still lets
  // through a difference of about 3e-6 radians.
  EXPECT_NEAR(std::abs(a.normalized().dot(b.normalized())), 1.0, tol)
      << a.coeffs().transpose() << " vs " << b.coeffs().transpose();
}

// The signed angle from p to c about n, from the closed form.
double SignedAngle(const Eigen::Vector3d& p, const Eigen::Vector3d& c, const Eigen::Vector3d& n) {
  // Holds for a unit n with p and c at right angles to it. The lengths of p and c scale both
  // arguments alike and cancel out. From (0, 1, 0) to (0, 0, 1) about x the cross product is (1,
  // 0, 0) and the dot product 0, so atan2(1, 0) gives +90 degrees.
  return std::atan2(n.dot(p.cross(c)), p.dot(c));
}

Eigen::Vector3d E(const osg::Vec3d& v) { return {v.x(), v.y(), v.z()}; }

// Notes every notification with its own name and the widget's state.
class Recorder : public asg::ASGObserver {
 public:
  // The log is held by reference, so several recorders can write to one list and show the order in
  // which they were told. It has to outlive the recorder.
  Recorder(std::string name, std::vector<std::pair<std::string, int32_t>>& log) : name_(std::move(name)), log_(log) {}
  void Notify(asg::ASGSubject* subject) override {
    // The cast result is used without a null test, so a recorder may be attached to widgets only.
    log_.emplace_back(name_, dynamic_cast<asg::ASGWidget*>(subject)->GetInteractionState());
  }

 private:
  std::string name_;
  std::vector<std::pair<std::string, int32_t>>& log_;
};

// Writes back part of each drag step, as a script widget does.
class Consumer : public asg::ASGObserver {
 public:
  Consumer(std::array<double, 3> d, bool duringDrag) : d_(d), duringDrag_(duringDrag) {}
  void Notify(asg::ASGSubject* subject) override {
    // An unchecked downcast: this observer may be attached to translate widgets only.
    auto* widget = static_cast<ASGTranslateWidget*>(subject);
    // State 3 is what observers see after a drag step; begin gives 1 and end gives 2. The
    // write-back thus happens inside Drag(), before it returns its point.
    if (widget->GetInteractionState() == 3) widget->ConsumeDragDisplacement(d_, duringDrag_);
  }

 private:
  std::array<double, 3> d_;
  bool duringDrag_;
};

// A container with a linked owner node; the owner keeps the widget.
struct Scene {
  // Declared before the owner, which takes its address on construction and is destroyed first.
  asg::ASGContainer container;
  asg::ASGComposite owner{&container, nullptr, false, false};
  // View 2 becomes the current view. The indicator visibility test relies on this number.
  Scene() { container.SetCurrentView(2); }

  // The kinds give the axis of rings 1 to 3 in axis mode: 0, 1, 2 for x, y, z, and 3 for none. The
  // returned pointer is a borrowed one, good for as long as the scene lives.
  ASGRotateWidget* Rotate(bool axisMode, std::array<int32_t, 3> kinds, double largest = 1.0, double smallest = 0.0) {
    asg::RotateWidgetConfig config;
    config.axisMode = axisMode;
    config.kinds = kinds;
    auto* widget = new ASGRotateWidget(&container, &owner, config, largest, smallest);
    owner.AddWidget(widget);
    return widget;
  }
  // The seven flags are indexed by part kind: 0 to 2 are the arrows along x, y and z, and the rest
  // are further parts such as the xz corner, kind 4.
  ASGTranslateWidget* Translate(std::array<bool, 7> parts = {true, true, true, true, true, true, true}) {
    asg::TranslateWidgetConfig config;
    config.parts = parts;
    auto* widget = new ASGTranslateWidget(&container, &owner, config, 1.0, 0.0);
    owner.AddWidget(widget);
    return widget;
  }
  void Update() { owner.Update(true, false, false); }
};

// Runs one drag of four steps on ring 2 and compares the step, drag and total angle after each.
// The steps are +90 degrees, -90 degrees, -0.3 and +90 degrees, so the drag ends at pi/2 - 0.3,
// about 1.271, and the axis angle at about 1.521.
TEST(RotateWidget, AxisModeDragGivesTheSignedAngleAboutTheRingsAxis) {
  // Kinds (0, 3, 2): ring 2 has no axis of its own and is drawn and dragged
  // as an x ring.
  const struct {
    osg::Vec3d previous, current;
  } steps[] = {
      {{0, 1, 0}, {0, 0, 1}},                           // +90 degrees about x
      {{0, 0, 1}, {0, 1, 0}},                           // back: about -x, so negative
      {{0, 1, 0}, {0, std::cos(0.3), -std::sin(0.3)}},  // -0.3
      {{0, 0.2, 0.1}, {0, -0.1, 0.2}},                  // +90 degrees
  };
  Scene scene;
  ASGRotateWidget* widget = scene.Rotate(true, {0, 3, 2});
  asg::ASGRotateIllustrator* ring = widget->GetRing(2);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->GetKind(), 0);
  // The axis number is the ring's place, 1 to 3, and selects the angle that a drag changes. The
  // kind is the direction it turns about. Here they differ: place 2, direction x.
  EXPECT_EQ(ring->GetAxisNumber(), 2);
  EXPECT_EQ(widget->GetRing(1)->GetKind(), 0);
  EXPECT_EQ(widget->GetRing(3)->GetKind(), 2);
  widget->SetActivePart(ring);
  bool created = false;
  ASSERT_NE(dynamic_cast<asg::OSGCircleProjector*>(widget->SetupProjector(nullptr, ring, created)), nullptr);
  // Set before BeginDrag, which takes the current angle as the start angle. The drag then adds to
  // 0.25 instead of starting from 0.
  widget->SetAxisAngle(2, 0.25);
  widget->BeginDrag({0, 1, 0});
  EXPECT_EQ(widget->GetAxisStartAngle(2), 0.25);
  double drag = 0.0;
  for (const auto& s : steps) {
    // The reference axis is x because ring 2 has kind 0. Each step is measured from its own pair
    // of points, so the pairs need not join up: step 3 ends at -0.3 while step 4 starts elsewhere
    // and at another radius.
    const double expected = SignedAngle(E(s.previous), E(s.current), {1, 0, 0});
    widget->Drag(s.previous, s.current);
    drag += expected;
    EXPECT_NEAR(widget->GetAxisStepAngle(2), expected, 1e-12);
    EXPECT_NEAR(widget->GetAxisDragAngle(2), drag, 1e-12);
    EXPECT_NEAR(widget->GetAxisAngle(2), 0.25 + drag, 1e-12);
  }
  EXPECT_EQ(widget->GetActiveAxis(), 2);
  EXPECT_EQ(widget->GetDragAxis(), 2);
  EXPECT_NEAR(widget->GetDragAngle(), drag, 1e-12);
  // The other axes did not move.
  EXPECT_EQ(widget->GetAxisAngle(1), 0.0);
  EXPECT_EQ(widget->GetAxisAngle(3), 0.0);
  EXPECT_TRUE(scene.container.IsWidgetMoved());
  EXPECT_TRUE(scene.container.IsSceneChanged());
  // Axis numbers outside 1 to 3 read 0 and set nothing.
  widget->SetAxisAngle(4, 1.0);
  EXPECT_EQ(widget->GetAxisAngle(4), 0.0);
  EXPECT_EQ(widget->GetAxisAngle(0), 0.0);
}

TEST(RotateWidget, AxisModeStepWithoutARingPartChangesNoAngle) {
  Scene scene;
  ASGRotateWidget* widget = scene.Rotate(true, {0, 1, 2});
  bool created = false;
  widget->SetupProjector(nullptr, widget->GetRing(1), created);
  // The active part is not a ring.
  widget->SetActivePart(&scene.owner);
  std::vector<std::pair<std::string, int32_t>> log;
  Recorder recorder("r", log);
  widget->AddObserver(&recorder);
  widget->BeginDrag({0, 1, 0});
  // With no ring to turn, the step still returns the current point and still tells the observers,
  // which is why the log below holds two entries, one for begin and one for the step.
  EXPECT_EQ(widget->Drag({0, 1, 0}, {0, 0, 1}), osg::Vec3d(0, 0, 1));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(widget->GetAxisAngle(k), 0.0);
  EXPECT_EQ(widget->GetActiveAxis(), 0);
  EXPECT_EQ(log.size(), 2u);
}

TEST(RotateWidget, SetAxisAnglesComposesTheRingsLikeEulerAngles) {
  const struct {
    std::array<int32_t, 3> kinds;
    std::array<double, 3> angles;
  } cases[] = {{{0, 1, 2}, {0.3, -0.5, 1.1}}, {{2, 0, 2}, {1.0, 0.4, -0.7}}, {{0, 3, 2}, {0.6, 0.9, -0.2}}};
  for (const auto& c : cases) {
    // Packs the kinds into one number for the failure message: (2, 0, 2) reads 202, and (0, 1, 2)
    // reads 12.
    SCOPED_TRACE(c.kinds[0] * 100 + c.kinds[1] * 10 + c.kinds[2]);
    Scene scene;
    ASGRotateWidget* widget = scene.Rotate(true, c.kinds);
    widget->SetAxisAngles(c.angles[0], c.angles[1], c.angles[2]);
    // Grows by one factor per ring, so that at ring k it holds the product of the turns up to k.
    Eigen::Quaterniond expected = Eigen::Quaterniond::Identity();
    for (int k = 0; k < 3; ++k) {
      // Kind 3 is no axis: the ring keeps the turn before it.
      if (c.kinds[k] <= 2)
        expected = expected * Eigen::Quaterniond(Eigen::AngleAxisd(c.angles[k], Eigen::Vector3d::Unit(c.kinds[k])));
      ASSERT_TRUE(widget->GetRing(k + 1)->HasOwnRotation());
      ExpectSameRotation(ToEigen(widget->GetRing(k + 1)->GetOwnRotation()), expected);
    }
    // The frame indicator shows the last ring's turn.
    ExpectSameRotation(ToEigen(widget->GetFrameIndicator()->GetRotation()), expected);
  }
}

TEST(RotateWidget, SetAxisAnglesWithAMissingRingStartsTheChainAfresh) {
  Scene scene;
  asg::RotateWidgetConfig config;
  config.axisMode = true;
  config.kinds = {0, 1, 2};
  // Ring 2 is left out, but ring 3 keeps its number.
  config.rings = {true, false, true};
  auto* widget = new ASGRotateWidget(&scene.container, &scene.owner, config, 1.0, 0.0);
  scene.owner.AddWidget(widget);
  widget->SetAxisAngles(0.5, 0.7, 0.9);
  EXPECT_EQ(widget->GetRing(2), nullptr);
  // With no ring 2 to take a turn from, ring 3 gets 0.9 about z alone. Neither the 0.7 of the
  // missing ring nor the 0.5 of ring 1 reaches it.
  ExpectSameRotation(ToEigen(widget->GetRing(3)->GetOwnRotation()),
                     Eigen::Quaterniond(Eigen::AngleAxisd(0.9, Eigen::Vector3d::UnitZ())));
}

// Repeats the same three steps in two drags. The drag rotation starts again from identity at each
// begin, while the total carries over from the first drag to the second.
TEST(RotateWidget, FreeModeAccumulatesTheStepsAsQuaternionProducts) {
  Scene scene;
  ASGRotateWidget* widget = scene.Rotate(false, {3, 3, 3});
  EXPECT_FALSE(widget->IsAxisMode());
  // Free mode rings are x, y, z in order, with no axis numbers.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(widget->GetRing(k)->GetKind(), k - 1);
    EXPECT_EQ(widget->GetRing(k)->GetAxisNumber(), 0);
  }
  asg::ASGRotateIllustrator* ring = widget->GetRing(2);
  widget->SetActivePart(ring);
  bool created = false;
  widget->SetupProjector(nullptr, ring, created);
  // The points are neither of unit length nor joined from step to step; only the directions within
  // a pair count. The first pair, x to z, is 90 degrees about -y.
  const std::vector<std::pair<osg::Vec3d, osg::Vec3d>> steps = {
      {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0.6, 0.8}}, {{0.3, -0.2, 1}, {-1, 0.5, 0.2}}};
  Eigen::Quaterniond total = Eigen::Quaterniond::Identity();
  for (int drag = 0; drag < 2; ++drag) {
    widget->BeginDrag({0, 0, 0});
    // BeginDrag saves the total as the start rotation: identity for the first drag, the product of
    // three steps for the second.
    ExpectSameRotation(ToEigen(widget->GetStartRotation()), total);
    Eigen::Quaterniond dragged = Eigen::Quaterniond::Identity();
    for (const auto& [p, c] : steps) {
      widget->Drag(p, c);
      // Each step turns what was turned before: s applied after.
      const Eigen::Quaterniond s = Eigen::Quaterniond::FromTwoVectors(E(p), E(c));
      // The new step goes on the left, so it acts about fixed axes. This is the opposite order to
      // the ring chain in axis mode, and swapping it would give another rotation as soon as two
      // steps have different axes.
      dragged = s * dragged;
      total = s * total;
      ExpectSameRotation(ToEigen(widget->GetStepRotation()), s);
      ExpectSameRotation(ToEigen(widget->GetDragRotation()), dragged);
      ExpectSameRotation(ToEigen(widget->GetTotalRotation()), total);
    }
    widget->EndDrag({0, 0, 0});
  }
  EXPECT_EQ(widget->GetActiveAxis(), 0);
  // The indicator shows the rotation of the last drag.
  widget->ResetDragRotation();
  ExpectSameRotation(ToEigen(widget->GetDragRotation()), Eigen::Quaterniond::Identity());
}

TEST(RotateWidget, SphereProjectorIsMadeOnceForDragsOffTheRings) {
  Scene scene;
  ASGRotateWidget* widget = scene.Rotate(false, {3, 3, 3});
  bool created = false;
  // A null part stands for a drag that began off the rings.
  osgManipulator::Projector* first = widget->SetupProjector(nullptr, nullptr, created);
  EXPECT_TRUE(created);
  ASSERT_NE(dynamic_cast<osgManipulator::SpherePlaneProjector*>(first), nullptr);
  // Cleared by hand so that a true left from the first call cannot be mistaken for a second
  // creation.
  created = false;
  EXPECT_EQ(widget->SetupProjector(nullptr, nullptr, created), first);
  EXPECT_FALSE(created);
  EXPECT_EQ(widget->GetProjector(), first);
  // A widget without an owner node has nothing to turn about.
  asg::RotateWidgetConfig config;
  ASGRotateWidget loose(&scene.container, nullptr, config, 1.0, 0.0);
  EXPECT_EQ(loose.SetupProjector(nullptr, nullptr, created), nullptr);
}

// The observer takes d = (0.1, 0, 0.3) out of a step of (0.5, 0.2, 0). The drag displacement
// becomes (0.4, 0.2, -0.3) whether or not the write counts as during the drag. The returned point
// is shifted by -d only when it does: the current point becomes (0.4, 0.2, -0.3) and the previous
// one, the origin, becomes (-0.1, 0, -0.3).
TEST(Widgets, ReturnPreviousAndTheTranslateCorrection) {
  const struct {
    bool returnPrevious;
    bool consume, duringDrag;
    osg::Vec3d result;
    std::array<double, 3> dragDisplacement;
  } cases[] = {
      {false, false, false, {0.5, 0.2, 0}, {0.5, 0.2, 0}},
      {true, false, false, {0, 0, 0}, {0.5, 0.2, 0}},
      // A point shifted by -d for what the observer wrote back.
      {false, true, true, {0.4, 0.2, -0.3}, {0.4, 0.2, -0.3}},
      {true, true, true, {-0.1, 0, -0.3}, {0.4, 0.2, -0.3}},
      // Written at the end of a drag: no correction of the point.
      {false, true, false, {0.5, 0.2, 0}, {0.4, 0.2, -0.3}},
  };
  for (const auto& c : cases) {
    // The three flags print as digits, so 011 is the case without return of the previous point,
    // consumed during the drag.
    SCOPED_TRACE(std::to_string(c.returnPrevious) + std::to_string(c.consume) + std::to_string(c.duringDrag));
    Scene scene;
    ASGTranslateWidget* widget = scene.Translate();
    Consumer consumer({0.1, 0, 0.3}, c.duringDrag);
    if (c.consume) widget->AddObserver(&consumer);
    widget->SetReturnPrevious(c.returnPrevious);
    widget->BeginDrag({0, 0, 0});
    const osg::Vec3d result = widget->Drag({0, 0, 0}, {0.5, 0.2, 0});
    EXPECT_NEAR((result - c.result).length(), 0.0, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(widget->GetDragDisplacement()[i], c.dragDisplacement[i], 1e-12);
    // The step displacement stays at what the pointer did, 0.5, even where the observer has
    // consumed 0.1 of it.
    EXPECT_NEAR(widget->GetStepDisplacement()[0], 0.5, 1e-12);
    EXPECT_NEAR(widget->GetTotalDisplacement()[1], 0.2, 1e-12);
  }
  // The rotate widget returns the previous point the same way.
  Scene scene;
  ASGRotateWidget* rotate = scene.Rotate(true, {0, 1, 2});
  rotate->SetReturnPrevious(true);
  // No drag was begun and no part is active, so this shows the choice of the returned point alone.
  EXPECT_EQ(rotate->Drag({1, 2, 3}, {4, 5, 6}), osg::Vec3d(1, 2, 3));
  rotate->SetReturnPrevious(false);
  EXPECT_EQ(rotate->Drag({1, 2, 3}, {4, 5, 6}), osg::Vec3d(4, 5, 6));
}

TEST(Widgets, ObserversAreToldInOrderAfterBeginEachStepAndEnd) {
  Scene scene;
  ASGRotateWidget* rotate = scene.Rotate(true, {0, 1, 2});
  ASGTranslateWidget* translate = scene.Translate();
  // The list type is spelled out because the two pointers have different types, from which no
  // common element type would be deduced.
  for (asg::ASGWidget* widget : std::initializer_list<asg::ASGWidget*>{rotate, translate}) {
    std::vector<std::pair<std::string, int32_t>> log;
    Recorder a("a", log), b("b", log);
    widget->AddObserver(&a);
    widget->AddObserver(&b);
    widget->BeginDrag({0, 0, 0});
    widget->Drag({0, 0, 0}, {0, 1, 0});
    widget->Drag({0, 1, 0}, {0, 2, 0});
    widget->EndDrag({0, 2, 0});
    // States run 1 for begin, 3 for each of the two steps and 2 for end. Within one event the
    // observers are told in the order they were added, a before b.
    const std::vector<std::pair<std::string, int32_t>> expected = {{"a", 1}, {"b", 1}, {"a", 3}, {"b", 3},
                                                                   {"a", 3}, {"b", 3}, {"a", 2}, {"b", 2}};
    EXPECT_EQ(log, expected);
  }
}

TEST(Widgets, ResetDuringADragTellsNoOne) {
  Scene scene;
  ASGRotateWidget* rotate = scene.Rotate(true, {0, 1, 2});
  ASGTranslateWidget* translate = scene.Translate();
  std::vector<std::pair<std::string, int32_t>> log;
  Recorder recorder("r", log);
  rotate->AddObserver(&recorder);
  translate->AddObserver(&recorder);
  rotate->SetAxisAngle(1, 0.5);
  rotate->SetAxisDragAngle(1, 0.2);
  translate->BeginDrag({0, 0, 0});
  translate->Drag({0, 0, 0}, {1, 0, 0});
  rotate->BeginDrag({0, 0, 0});
  // Counted after the last begin or step, so that whatever is added later could come only from the
  // resets.
  const size_t told = log.size();
  rotate->Reset();
  translate->Reset();
  EXPECT_EQ(log.size(), told);
  EXPECT_FALSE(rotate->IsDragging());
  EXPECT_FALSE(translate->IsDragging());
  // The interaction state stays as it was.
  EXPECT_EQ(rotate->GetInteractionState(), 1);
  EXPECT_EQ(translate->GetInteractionState(), 3);
  EXPECT_EQ(rotate->GetAxisAngle(1), 0.0);
  EXPECT_EQ(rotate->GetAxisDragAngle(1), 0.0);
  EXPECT_EQ(translate->GetTotalDisplacement()[0], 0.0);
  EXPECT_EQ(translate->GetDragDisplacement()[0], 0.0);
}

TEST(TranslateWidget, PartsFollowTheConfigurationAndProjectAlongTheirAxisOrPlane) {
  Scene scene;
  ASGTranslateWidget* widget = scene.Translate({true, false, true, false, true, false, false});
  // Lists the parts that were really made. GetParts() skips the ones switched off, whereas
  // GetPart() takes the kind, so kind 4 is found although there are just three parts.
  std::vector<int32_t> kinds;
  for (asg::ASGObject* part : widget->GetParts())
    kinds.push_back(dynamic_cast<asg::ASGTranslateIllustrator*>(part)->GetKind());
  EXPECT_EQ(kinds, (std::vector<int32_t>{0, 2, 4}));
  EXPECT_TRUE(scene.container.AreWidgetsPresent());
  // The x arrow's projector keeps a point on the x axis; the xz corner's on
  // the plane y = 0.
  bool created = false;
  auto* line =
      dynamic_cast<osgManipulator::LineProjector*>(widget->SetupProjector(nullptr, widget->GetPart(0), created));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getLineEnd() - line->getLineStart(), osg::Vec3d(1, 0, 0));
  auto* plane =
      dynamic_cast<osgManipulator::PlaneProjector*>(widget->SetupProjector(nullptr, widget->GetPart(4), created));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->getPlane().getNormal(), osg::Vec3d(0, 1, 0));
  // Setting up the projector of an existing part does not raise the flag; the plane made below for
  // a drag off the parts does.
  EXPECT_FALSE(created);
  // Off the parts: a plane through the owner's position facing the eye.
  osg::ref_ptr<osg::Camera> camera = new osg::Camera;
  // The eye is at z = 10 looking at the origin, so the plane facing it has the normal (0, 0, 1).
  // Through the owner at (1, 2, 3) that is the plane z = 3.
  camera->setViewMatrixAsLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  scene.owner.SetPosition({1, 2, 3});
  // Held by a reference here, so the projector lives through the checks below.
  osg::ref_ptr<osgManipulator::Projector> free = widget->SetupProjector(camera.get(), nullptr, created);
  auto* facing = dynamic_cast<osgManipulator::PlaneProjector*>(free.get());
  ASSERT_NE(facing, nullptr);
  EXPECT_TRUE(created);
  EXPECT_NEAR((facing->getPlane().getNormal() - osg::Vec3d(0, 0, 1)).length(), 0.0, 1e-12);
  EXPECT_NEAR(facing->getPlane().distance(osg::Vec3d(1, 2, 3)), 0.0, 1e-12);
}

// ---- Indicators and illustrators ----

TEST(WidgetParts, SizeFollowsTheEyeDistanceWithinTheLimits) {
  const struct {
    std::array<double, 3> eye, centre;
    double factor, largest, smallest, size;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 1.0, 1.0, 0.25, 0.25},  // d = 0: the smallest size
      {{0, 0, 0}, {0, 0, 0}, 1.0, 1.0, 0.0, 0.0},    // collapsed to a point
      {{10, 0, 0}, {0, 0, 0}, 1.0, 1.0, 0.0, 1.0},   // m = 2, clamped to 1
      {{1, 2, 2}, {0, 0, 0}, 0.5, 1.0, 0.0, 0.3},    // 0.2 x 3 x 0.5
      {{0, 0, 7}, {0, 0, 2}, 1.0, 5.0, 0.0, 1.0},    // from the view centre
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Scene scene;
    ASGRotateWidget* widget = scene.Rotate(false, {3, 3, 3}, c.largest, c.smallest);
    asg::InteractiveView view;
    view.eye = c.eye;
    view.centre = c.centre;
    view.sizeFactor = c.factor;
    scene.container.SetInteractiveView(view);
    // The view must be set before this: the parts take their new size during the update.
    scene.Update();
    EXPECT_NEAR(widget->GetRing(1)->GetSize(), c.size, 1e-12);
    EXPECT_NEAR(widget->GetRotateIndicator()->GetSize(), c.size, 1e-12);
    // The ring's transform carries the size as its scale.
    const osg::Vec3d scale = widget->GetRing(1)->GetTransform()->getMatrix().getScale();
    EXPECT_NEAR(scale.x(), c.size, 1e-12);
  }
}

TEST(WidgetParts, SizeIsFrozenDuringADrag) {
  Scene scene;
  ASGTranslateWidget* widget = scene.Translate();
  asg::InteractiveView view;
  view.eye = {2, 0, 0};
  view.sizeFactor = 1.0;
  scene.container.SetInteractiveView(view);
  scene.Update();
  // 0.2 x 2 = 0.4, inside the limits of 0 and 1.
  EXPECT_NEAR(widget->GetPart(0)->GetSize(), 0.4, 1e-12);
  widget->BeginDrag({0, 0, 0});
  view.eye = {4, 0, 0};
  scene.container.SetInteractiveView(view);
  // With the eye now at distance 4 the size would be 0.8, but an open drag holds it at 0.4 so that
  // the handle does not change under the pointer. The first update after EndDrag applies the 0.8.
  scene.Update();
  EXPECT_NEAR(widget->GetPart(0)->GetSize(), 0.4, 1e-12);
  EXPECT_NEAR(widget->GetTranslateIndicator()->GetSize(), 0.4, 1e-12);
  widget->EndDrag({0, 0, 0});
  scene.Update();
  EXPECT_NEAR(widget->GetPart(0)->GetSize(), 0.8, 1e-12);
  // A node without a link keeps the size it has.
  asg::ASGContainer container;
  asg::ASGCompositeObject plain(&container, nullptr, false, false);
  asg::TranslateWidgetConfig config;
  ASGTranslateWidget unlinked(&container, &plain, config, 1.0, 0.0);
  container.SetInteractiveView(view);
  plain.Update(true, false, false);
  // The view still has the eye at distance 4, which would make 0.8 for a linked owner; the part
  // stays at 0.1.
  EXPECT_NEAR(unlinked.GetPart(0)->GetSize(), 0.1, 1e-12);
}

TEST(WidgetParts, IndicatorsShowOnlyInTheMainViewWhileDragging) {
  Scene scene;
  ASGRotateWidget* rotate = scene.Rotate(true, {0, 1, 2});
  ASGTranslateWidget* translate = scene.Translate();
  std::vector<asg::ASGIndicator*> indicators = {rotate->GetRotateIndicator(), rotate->GetFrameIndicator(),
                                                translate->GetTranslateIndicator(), translate->GetVectorIndicator()};
  // Reads the states afresh at each call, in the order of the indicators list, so the results can
  // be compared as a whole.
  auto visibleIn = [&](uint32_t view) {
    std::vector<bool> out;
    for (asg::ASGIndicator* i : indicators) out.push_back(i->GetViewState(view).visible);
    return out;
  };
  const std::vector<bool> none(4, false), all(4, true);
  scene.Update();
  EXPECT_EQ(visibleIn(1), none);
  EXPECT_EQ(visibleIn(2), none);
  rotate->BeginDrag({0, 0, 0});
  translate->BeginDrag({0, 0, 0});
  // Beginning a drag is followed by an update before the visibility is read, and so is ending it.
  // Views 1 and 3 stay without indicators because the scene's current view is 2.
  scene.Update();
  EXPECT_EQ(visibleIn(2), all);
  EXPECT_EQ(visibleIn(1), none);
  EXPECT_EQ(visibleIn(3), none);
  rotate->EndDrag({0, 0, 0});
  translate->EndDrag({0, 0, 0});
  scene.Update();
  EXPECT_EQ(visibleIn(2), none);
  // Indicators never widen the scene's bounds.
  EXPECT_TRUE(indicators[0]->GetBoundingSpheres(false, 0.0).empty());
}

// The wedge takes the full angle, while the arc handle has a fixed length of 1 radian and takes
// just the sign. A turn of 0.7 about -z is shown on the z ring as -0.7 with an arc of -1.
TEST(WidgetParts, RotateIndicatorSnapsItsAxisAndSignsTheAngle) {
  // Turns of 0.7 about nearly z: a component below 0.001 is round-off.
  const struct {
    std::array<double, 3> axis;
    int ring;  // free-mode ring 1, 2, 3 is the x, y, z ring
    double wedge, arc;
  } cases[] = {{{1e-4, 0, 1}, 3, 0.7, 1.0},
               {{1e-4, 0, -1}, 3, -0.7, -1.0},
               {{0, 1, 0}, 2, 0.7, 1.0},
               {{-1, 0, 0}, 1, -0.7, -1.0}};
  for (const auto& c : cases) {
    // The product differs from case to case: 2.1, -2.1, 1.4 and -0.7.
    SCOPED_TRACE(c.wedge * c.ring);
    Scene scene;
    ASGRotateWidget* widget = scene.Rotate(false, {3, 3, 3});
    widget->SetActivePart(widget->GetRing(c.ring));
    // AngleAxis needs a unit axis, and (1e-4, 0, 1) is slightly longer than 1.
    const Eigen::Quaterniond q(Eigen::AngleAxisd(0.7, Eigen::Vector3d(c.axis[0], c.axis[1], c.axis[2]).normalized()));
    asg::ASGRotateIndicator* indicator = widget->GetRotateIndicator();
    indicator->SetRotation({q.w(), q.x(), q.y(), q.z()});
    scene.Update();
    EXPECT_NEAR(indicator->GetPieSlice()->GetAngle(), c.wedge, 1e-12);
    EXPECT_NEAR(indicator->GetArcHandle()->GetAngle(), c.arc, 1e-12);
  }
}

// Gives an empty list for a null drawable, one that is not a geometry, or vertices of another
// type, so a test fails on the size instead of reading through a null pointer.
std::vector<osg::Vec3> Vertices(osg::Drawable* drawable) {
  auto* geometry = dynamic_cast<osg::Geometry*>(drawable);
  auto* array = geometry ? dynamic_cast<osg::Vec3Array*>(geometry->getVertexArray()) : nullptr;
  return array ? std::vector<osg::Vec3>(array->begin(), array->end()) : std::vector<osg::Vec3>{};
}

TEST(WidgetParts, WedgeOfANegativeAngleTurnsClockwise) {
  asg::ASGContainer container;
  const double colour[3] = {1, 0.8, 0.2};
  asg::ASGPrimitivePieSlice slice(&container, nullptr, colour, true);
  // The arc is cut into n = 3 segments of -0.04 each, which makes 3 + 4 = 7 vertices.
  slice.SetAngle(-0.12);
  slice.Update(false, false, false);
  const std::vector<osg::Vec3> v = Vertices(slice.GetDrawable());
  // Centre, both radii ends, then n + 1 = 4 arc points at 0.8.
  ASSERT_EQ(v.size(), 7u);
  // Vertex 2 is the end of the second radius, at full radius 1, while the arc of the wedge lies at
  // 0.8. The tolerance is 1e-6 because the vertices are stored as floats.
  EXPECT_NEAR(v[2].x(), std::cos(-0.12), 1e-6);
  EXPECT_NEAR(v[2].y(), std::sin(-0.12), 1e-6);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_NEAR(v[3 + i].x(), 0.8 * std::cos(-0.04 * i), 1e-6);
    EXPECT_NEAR(v[3 + i].y(), 0.8 * std::sin(-0.04 * i), 1e-6);
  }
  auto* geometry = dynamic_cast<osg::Geometry*>(slice.GetDrawable());
  ASSERT_EQ(geometry->getNumPrimitiveSets(), 2u);
  EXPECT_EQ(geometry->getPrimitiveSet(1)->getMode(), static_cast<GLenum>(GL_TRIANGLE_FAN));
  std::vector<unsigned> fan;
  for (unsigned i = 0; i < geometry->getPrimitiveSet(1)->getNumIndices(); ++i)
    fan.push_back(geometry->getPrimitiveSet(1)->index(i));
  // The fan starts at the centre, vertex 0, and goes on to the arc points 3 to 6. Vertices 1 and
  // 2, the ends of the radii, are no part of the filled area.
  EXPECT_EQ(fan, (std::vector<unsigned>{0, 3, 4, 5, 6}));
  EXPECT_FALSE(slice.IsChanged());
}

TEST(WidgetParts, ArcHandleSegmentsAndItsConeDirection) {
  const struct {
    double angle;
    // The count depends on the size of the angle, not its sign, and a zero angle still gets two
    // points, so there is a last point to place the cone by.
    size_t points;
  } cases[] = {{0.0, 2}, {-0.12, 4}, {0.3, 7}, {0.05, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    asg::ASGContainer container;
    const double colour[3] = {0.9, 0.1, 0.1};
    asg::ASGCircleArcHandle handle(&container, nullptr, 0.035, c.angle, colour, true, false, true);
    handle.SetVisible(true, 1, 0);
    ASSERT_NE(handle.GetArc(), nullptr);
    ASSERT_EQ(handle.GetArc()->GetPointCount(), c.points);
    const auto end = handle.GetArc()->GetPoint(static_cast<int>(c.points - 1));
    EXPECT_NEAR(end[0], std::cos(c.angle), 1e-12);
    EXPECT_NEAR(end[1], std::sin(c.angle), 1e-12);
    // The cone points along the arc's direction of travel: the derivative
    // of (cos t, sin t) times the sign of the angle (counter-clockwise for 0).
    const double sign = c.angle >= 0 ? 1.0 : -1.0;
    const auto& q = handle.GetCone()->GetOrientation();
    // The cone's own axis is z, so turning z by its orientation gives the direction it points in.
    // For -0.12 that is about (-0.12, -0.99), downwards and so clockwise.
    const Eigen::Vector3d dir = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized() * Eigen::Vector3d::UnitZ();
    EXPECT_TRUE(dir.isApprox(sign * Eigen::Vector3d(-std::sin(c.angle), std::cos(c.angle), 0), 1e-12))
        << dir.transpose();
    ASSERT_NE(handle.GetBoxHandle(), nullptr);
    // The box handle sits 0.13 radians beyond the end of the arc, on the side the cone points to:
    // at 0.43 for an angle of 0.3 and at -0.25 for -0.12.
    EXPECT_NEAR(handle.GetBoxHandle()->GetPosition()[0], std::cos(c.angle + 0.13 * sign), 1e-12);
  }
}

TEST(WidgetParts, RingsAndCornersTurnTheirLocalZOntoTheirAxis) {
  // Rings: the ring primitive's z axis is the ring's axis.
  Scene scene;
  ASGRotateWidget* rotate = scene.Rotate(false, {3, 3, 3});
  for (int k = 1; k <= 3; ++k) {
    const auto& q = rotate->GetRing(k)->GetRing()->GetOrientation();
    const Eigen::Vector3d z = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized() * Eigen::Vector3d::UnitZ();
    // Rings count from 1 and Eigen's unit axes from 0, hence k - 1.
    EXPECT_TRUE(z.isApprox(Eigen::Vector3d::Unit(k - 1), 1e-12)) << k << ": " << z.transpose();
    const auto axis = rotate->GetRing(k)->GetAxis();
    EXPECT_EQ(Eigen::Vector3d(axis[0], axis[1], axis[2]), Eigen::Vector3d::Unit(k - 1));
  }
  // Arrows: shaft and head along their axis, the box handle beyond.
  ASGTranslateWidget* translate = scene.Translate();
  for (int kind = 0; kind < 3; ++kind) {
    asg::ASGTranslateIllustrator* part = translate->GetPart(kind);
    const auto& q = part->GetHead()->GetOrientation();
    const Eigen::Vector3d z = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized() * Eigen::Vector3d::UnitZ();
    EXPECT_TRUE(z.isApprox(Eigen::Vector3d::Unit(kind), 1e-12)) << kind;
    // The box handle lies on the arrow's own axis, so the coordinate to read is the one with the
    // index of the kind.
    EXPECT_NEAR(part->GetBox()->GetPosition()[kind], 1.05, 1e-12);
  }
}

}  // namespace

namespace {

TEST(RotateWidget, FrameIsFrozenWhileDragging) {
  Scene scene;
  ASGRotateWidget* widget = scene.Rotate(true, {0, 1, 2});
  asg::ASGComposite root(&scene.container, nullptr, false, false);
  auto* parent = new asg::ASGComposite(&scene.container, &root, false, false);
  root.AddChild(parent);
  // The owner hangs below a moving parent; the topmost node does not count.
  root.GetNode();
  scene.owner.GetNode();
  // The owner was made without a parent, so its transform is hung below the moving parent by hand.
  parent->GetGroup()->addChild(scene.owner.GetTransform());
  parent->GetTransform()->setMatrix(osg::Matrixd::translate(1, 0, 0));
  // Outside a drag the frame follows the nodes above the owner, here the parent's shift of 1.
  EXPECT_EQ(widget->GetLocalToWorld().getTrans(), osg::Vec3d(1, 0, 0));
  widget->BeginDrag({0, 0, 0});
  parent->GetTransform()->setMatrix(osg::Matrixd::translate(5, 0, 0));
  // The parent now stands at 5, but the drag keeps the matrix from its begin, and the inverse
  // below agrees with it. Otherwise points of one drag would be projected in different frames.
  EXPECT_EQ(widget->GetLocalToWorld().getTrans(), osg::Vec3d(1, 0, 0));
  EXPECT_EQ(widget->GetWorldToLocal().getTrans(), osg::Vec3d(-1, 0, 0));
  widget->EndDrag({0, 0, 0});
  // Once the drag has ended the frame is read from the nodes again.
  EXPECT_EQ(widget->GetLocalToWorld().getTrans(), osg::Vec3d(5, 0, 0));
  // Undoes the link made by hand while both nodes still exist; root is declared after the scene
  // and so is destroyed before it.
  parent->GetGroup()->removeChild(scene.owner.GetTransform());
}

TEST(TranslateWidget, WorkPlanesPassThroughTheOwnersPosition) {
  const struct {
    int32_t type;
    osg::Vec3d normal;
    bool throughOwner;
  } cases[] = {{0, {0, 1, 0}, true}, {1, {1, 0, 0}, true}, {2, {1, 0, 0}, true}, {3, {0, 0, 1}, true},
               {4, {0, 1, 0}, true}, {5, {1, 0, 0}, true}, {6, {0, 1, 0}, false}};
  Scene scene;
  ASGTranslateWidget* widget = scene.Translate();
  scene.owner.SetPosition({1, 2, 3});
  for (const auto& c : cases) {
    // The one widget is used for all the types; after each call GetPlane() gives the plane just
    // made.
    asg::ASGPlane* plane = widget->CreatePlane(c.type);
    EXPECT_EQ(widget->GetPlane(), plane);
    EXPECT_EQ(plane->GetPlane().getNormal(), c.normal) << c.type;
    // Other types keep the default plane y = 0.
    EXPECT_NEAR(plane->GetPlane().distance(c.throughOwner ? osg::Vec3d(1, 2, 3) : osg::Vec3d(5, 0, 7)), 0.0, 1e-12)
        << c.type;
  }
}

}  // namespace

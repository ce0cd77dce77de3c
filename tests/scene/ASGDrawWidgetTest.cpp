// Drag widgets of a loaded model (models/widgets.vyn): the widget each node
// builds from the model, and the whole road of a drag, from the projected
// points to the model value and back to the node's transform at the next
// scene refresh. Expected values come from Eigen's rotations.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <osg/MatrixTransform>
#include <vector>

#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/DrawScene.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawWidget.h"
#include "scene/ASGManipulators.h"
#include "scene/ASGWidgetParts.h"
#include "scene/SceneServices.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Selects every operation, always allows a run and counts the runs.
class CountingHost : public AOperationHost {
 public:
  CountingHost() { SetOperationHost(this); }
  ~CountingHost() override { SetOperationHost(nullptr); }
  int32_t SelectOperation(IOsmira::I2VynObject*) override { return 0; }
  bool CanRunOperation() override { return true; }
  int32_t RunOperation() override {
    ++runs;
    return 1;
  }
  int runs = 0;
};

Eigen::Quaterniond ToEigen(const std::array<double, 4>& q) { return Eigen::Quaterniond(q[0], q[1], q[2], q[3]); }

void ExpectSameRotation(const Eigen::Quaterniond& a, const Eigen::Quaterniond& b) {
  EXPECT_NEAR(std::abs(a.normalized().dot(b.normalized())), 1.0, 1e-12)
      << a.coeffs().transpose() << " vs " << b.coeffs().transpose();
}

// Where the node's transform takes a point (osg: row vectors).
Eigen::Vector3d Through(const asg::ASGCompositeObject& node, const Eigen::Vector3d& x) {
  const osg::Vec3d p = osg::Vec3d(x.x(), x.y(), x.z()) * node.GetTransform()->getMatrix();
  return {p.x(), p.y(), p.z()};
}

class DragWidgetLoad : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
    asg::InstallSceneServices();
  }
  void SetUp() override {
    ASSERT_EQ(Load("widgets.vyn"), "") << output_;
    drawings_.SetRoot(&Main());
    drawings_.Collect();
    drawings_.Update();
    container_.SetCurrentView(1);
    {
      asg::LockGuard guard(container_.GetUpdateLock());
      container_.BuildGraph();
    }
    container_.SetCurrentView(2);
    container_.UpdateRoot(true, true, true);
  }
  void TearDown() override { container_.ReleaseGraph(); }
  template <class T>
  T* NodeAt(const char* path) {
    auto* folder = dynamic_cast<VynFolder*>(Main().FindObject(path));
    return folder ? dynamic_cast<T*>(folder->GetSceneNode()) : nullptr;
  }
  std::vector<double> Numbers(const char* path) {
    const AData* data = dynamic_cast<VynValue*>(Main().FindObject(path))->GetData();
    return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
  }
  Eigen::Matrix3d Matrix(const char* path) {
    const std::vector<double> v = Numbers(path);
    Eigen::Matrix3d m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m(i, j) = v[3 * i + j];
    return m;
  }
  void Refresh() { container_.UpdateRoot(false, false, false); }

  CountingHost host_;
  asg::ASGContainer container_;
  ADrawScene drawings_;
};

TEST_F(DragWidgetLoad, NodesBuildTheWidgetTheModelAsksFor) {
  // Free: a matrix target turns freely; AxisOnOff (On, On, Off) leaves the
  // x and y rings.
  auto* free = NodeAt<asg::ASGDrawWidgetRot>("Free");
  ASSERT_NE(free, nullptr);
  asg::ASGRotateWidget* turn = free->GetWidget();
  ASSERT_NE(turn, nullptr);
  EXPECT_FALSE(turn->IsAxisMode());
  ASSERT_NE(turn->GetRing(1), nullptr);
  ASSERT_NE(turn->GetRing(2), nullptr);
  EXPECT_EQ(turn->GetRing(3), nullptr);
  EXPECT_EQ(turn->GetRing(1)->GetKind(), 0);
  EXPECT_EQ(turn->GetRing(2)->GetKind(), 1);
  ExpectSameRotation(ToEigen(turn->GetRotation()), Eigen::Quaterniond(Matrix("Turn")));
  EXPECT_EQ(turn->GetObservers().size(), 1u);

  // AboutY: a one-element float with Axis1 = y turns about y only.
  asg::ASGRotateWidget* aboutY = NodeAt<asg::ASGDrawWidgetRot>("AboutY")->GetWidget();
  EXPECT_TRUE(aboutY->IsAxisMode());
  EXPECT_EQ(aboutY->GetAxisKind(1), 1);
  EXPECT_EQ(aboutY->GetAxisKind(2), 3);
  EXPECT_EQ(aboutY->GetAxisKind(3), 3);
  EXPECT_EQ(aboutY->GetRing(1)->GetKind(), 1);
  const Eigen::Quaterniond e1(Eigen::AngleAxisd(0.2, Eigen::Vector3d::UnitY()));
  for (int k = 1; k <= 3; ++k) ExpectSameRotation(ToEigen(aboutY->GetRing(k)->GetOwnRotation()), e1);

  // Translations: the parts follow AxisOnOff.
  const struct {
    const char* path;
    std::vector<int32_t> kinds;
  } cases[] = {{"Move", {0, 2, 4}}, {"MoveOnRelease", {0, 1, 2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    auto* node = NodeAt<asg::ASGDrawWidgetLin>(c.path);
    ASSERT_NE(node, nullptr) << c.path;
    std::vector<int32_t> kinds;
    for (asg::ASGObject* part : node->GetWidget()->GetParts())
      kinds.push_back(dynamic_cast<asg::ASGTranslateIllustrator*>(part)->GetKind());
    EXPECT_EQ(kinds, c.kinds) << c.path;
  }
  EXPECT_TRUE(container_.AreWidgetsPresent());
}

TEST_F(DragWidgetLoad, MatrixTargetTurnsByTheDragAndTheNodeFollows) {
  auto* node = NodeAt<asg::ASGDrawWidgetRot>("Free");
  asg::ASGRotateWidget* widget = node->GetWidget();
  asg::ASGRotateIllustrator* ring = widget->GetRing(2);
  const Eigen::Matrix3d start = Matrix("Turn");
  widget->SetActivePart(ring);
  bool created = false;
  widget->SetupProjector(nullptr, ring, created);
  widget->BeginDrag({0, 0, 1});
  widget->Drag({0, 0, 1}, {1, 0, 0});
  // Target x R, R the turn from the first point to the second.
  const Eigen::Matrix3d expected =
      start * Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d(0, 0, 1), Eigen::Vector3d(1, 0, 0)).toRotationMatrix();
  EXPECT_TRUE(Matrix("Turn").isApprox(expected, 1e-12)) << Matrix("Turn");
  EXPECT_EQ(host_.runs, 1);
  ExpectSameRotation(ToEigen(widget->GetDragRotation()), Eigen::Quaterniond::Identity());
  ExpectSameRotation(ToEigen(widget->GetRotation()), Eigen::Quaterniond(expected));
  widget->Drag({1, 0, 0}, {1, 0, 0});
  EXPECT_EQ(host_.runs, 2);
  widget->EndDrag({1, 0, 0});
  EXPECT_EQ(host_.runs, 2);
  // The next refresh turns the node by the new target.
  EXPECT_TRUE(container_.IsWidgetMoved());
  Refresh();
  for (int axis = 0; axis < 3; ++axis) {
    const Eigen::Vector3d u = Eigen::Vector3d::Unit(axis);
    EXPECT_TRUE(Through(*node, u).isApprox(expected * u, 1e-12)) << axis;
  }
}

TEST_F(DragWidgetLoad, AngleTargetGrowsByTheSignedDragAngle) {
  asg::ASGRotateWidget* widget = NodeAt<asg::ASGDrawWidgetRot>("AboutY")->GetWidget();
  asg::ASGRotateIllustrator* ring = widget->GetRing(1);
  widget->SetActivePart(ring);
  bool created = false;
  widget->SetupProjector(nullptr, ring, created);
  widget->BeginDrag({0, 0, 1});
  // z onto x is a quarter turn about +y; back is about -y.
  widget->Drag({0, 0, 1}, {1, 0, 0});
  EXPECT_NEAR(Numbers("Angle")[0], 0.2 + kPi / 2, 1e-12);
  // x towards z by 0.3 turns about -y.
  widget->Drag({1, 0, 0}, {std::cos(0.3), 0, std::sin(0.3)});
  const double angle = 0.2 + kPi / 2 - 0.3;
  EXPECT_NEAR(Numbers("Angle")[0], angle, 1e-12);
  EXPECT_EQ(host_.runs, 2);
  EXPECT_NEAR(widget->GetAxisDragAngle(1), 0.0, 1e-12);
  widget->EndDrag({0, 0, 0});
  ExpectSameRotation(ToEigen(widget->GetRing(1)->GetOwnRotation()),
                     Eigen::Quaterniond(Eigen::AngleAxisd(angle, Eigen::Vector3d::UnitY())));
}

TEST_F(DragWidgetLoad, PointTargetMovesByTheDragTurnedByRelRotMat) {
  auto* node = NodeAt<asg::ASGDrawWidgetLin>("Move");
  asg::ASGTranslateWidget* widget = node->GetWidget();
  widget->SetActivePart(widget->GetPart(0));
  widget->BeginDrag({0, 0, 0});
  const Eigen::Matrix3d quarter = Eigen::AngleAxisd(kPi / 2, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  const Eigen::Vector3d start(0.1, 0.2, 0.3);
  const Eigen::Vector3d s1(0.5, 0, 0), s2(0.25, 0, 0.1);
  // Each written step comes back as a correction: the point the viewer
  // goes on from is the previous one, in the widget's moved frame.
  const osg::Vec3d p1 = widget->Drag({0, 0, 0}, {0.5, 0, 0});
  EXPECT_NEAR(p1.length(), 0.0, 1e-12);
  const osg::Vec3d p2 = widget->Drag(p1, p1 + osg::Vec3d(0.25, 0, 0.1));
  EXPECT_NEAR(p2.length(), 0.0, 1e-12);
  const Eigen::Vector3d expected = start + quarter * (s1 + s2);
  const std::vector<double> got = Numbers("Point");
  EXPECT_TRUE(Eigen::Vector3d(got[0], got[1], got[2]).isApprox(expected, 1e-12))
      << got[0] << " " << got[1] << " " << got[2];
  EXPECT_EQ(host_.runs, 2);
  // Everything dragged was written: nothing is left to write twice.
  for (double d : widget->GetDragDisplacement()) EXPECT_NEAR(d, 0.0, 1e-12);
  widget->EndDrag(p2);
  EXPECT_EQ(host_.runs, 2);
  // The next refresh puts the widget's origin at the target, beyond the
  // frame by RelPos.
  Refresh();
  EXPECT_TRUE(Through(*node, Eigen::Vector3d::Zero()).isApprox(expected + Eigen::Vector3d(0, 0, 2), 1e-12));
  EXPECT_TRUE((Through(*node, Eigen::Vector3d::UnitX()) - Through(*node, Eigen::Vector3d::Zero()))
                  .isApprox(quarter * Eigen::Vector3d::UnitX(), 1e-12));
}

TEST_F(DragWidgetLoad, OnMouseReleaseWritesTheWholeDragOnceAtTheEnd) {
  asg::ASGTranslateWidget* widget = NodeAt<asg::ASGDrawWidgetLin>("MoveOnRelease")->GetWidget();
  widget->SetActivePart(widget->GetPart(3));
  widget->BeginDrag({0, 0, 0});
  widget->Drag({0, 0, 0}, {0.5, 0, 0});
  widget->Drag({0.5, 0, 0}, {0.5, 0.25, 0});
  EXPECT_EQ(Numbers("Later"), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(host_.runs, 0);
  widget->EndDrag({0.5, 0.25, 0});
  EXPECT_EQ(Numbers("Later"), (std::vector<double>{0.5, 0.25, 0}));
  EXPECT_EQ(host_.runs, 1);
}

}  // namespace

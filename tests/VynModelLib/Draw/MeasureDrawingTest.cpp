// Kinematic-measure drawings (labels, values, placement, illustrations) and
// line and vector drawings (tube, caps, guide lines, text) on small models.
// Label placements and arrows come from measure_references.py (NumPy and
// SciPy); cap poses are checked against Eigen's shortest rotation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <osgText/Text>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/MeasureDrawing.h"
#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynDrawKinMeasure.h"
#include "VynModelLib/VynDrawVector.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynKinMeasureUsr.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/MemberCreation.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/ASGRotation.h"
#include "scene/SceneServices.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/SegmentMotion.h"

namespace {

using asg::measuredraw::Quat;
using asg::measuredraw::Vec3;

struct ALabelCase {
  const char* name;
  std::vector<Vec3> frames;
  Vec3 centre;
  Vec3 expected;
};

const ALabelCase kLabelCases[] = {
#define MEASURE_LABEL_CASES
#include "tests/VynModelLib/Draw/MeasureReferences.inc"
#undef MEASURE_LABEL_CASES
};

struct AArrowCase {
  const char* name;
  Vec3 a, b, shaftEnd;
  double width, radius, length;
  bool turned;
  Quat q;
};

const AArrowCase kArrowCases[] = {
#define MEASURE_ARROW_CASES
#include "tests/VynModelLib/Draw/MeasureReferences.inc"
#undef MEASURE_ARROW_CASES
};

void ExpectVec(const Vec3& actual, const Vec3& expected, double tol, const char* what = "") {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tol) << what << " " << i;
}

// Quaternions q and -q are the same turn.
void ExpectSameTurn(const Quat& actual, const Quat& expected, double tol) {
  double dot = 0.0;
  for (int i = 0; i < 4; ++i) dot += actual[i] * expected[i];
  const double sign = dot < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], sign * expected[i], tol) << i;
}

Quat EigenFromZ(const Vec3& u) {
  const Eigen::Quaterniond q =
      Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), Eigen::Vector3d(u[0], u[1], u[2]));
  return {q.w(), q.x(), q.y(), q.z()};
}

// Turns (0, 0, 1) by q.
Vec3 AxisOf(const Quat& q) {
  const Eigen::Vector3d z = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized() * Eigen::Vector3d::UnitZ();
  return {z.x(), z.y(), z.z()};
}

TEST(MeasureLayout, AutomaticLabelPositionAsNumPy) {
  for (const auto& c : kLabelCases) {
    SCOPED_TRACE(c.name);
    ExpectVec(asg::measuredraw::AutomaticLabelPosition(c.frames, c.centre), c.expected, 1e-12);
  }
  ExpectVec(asg::measuredraw::AutomaticLabelPosition({}, {1.0, 2.0, 3.0}), {0.0, 0.0, 0.0}, 0.0);
}

TEST(MeasureLayout, LinearArrowAsSciPy) {
  for (const auto& c : kArrowCases) {
    SCOPED_TRACE(c.name);
    const auto arrow = asg::measuredraw::LayOutLinearArrow(c.a, c.b);
    ASSERT_TRUE(arrow.head);
    ExpectVec(arrow.shaftEnd, c.shaftEnd, 1e-12);
    EXPECT_NEAR(arrow.width, c.width, 1e-12);
    EXPECT_NEAR(arrow.headRadius, c.radius, 1e-12);
    EXPECT_NEAR(arrow.headLength, c.length, 1e-12);
    if (c.turned) {
      ExpectSameTurn(arrow.headOrientation, c.q, 1e-12);
    } else {
      // Straight against the cone's axis: any half turn that points it down.
      ExpectVec(AxisOf(arrow.headOrientation), {0.0, 0.0, -1.0}, 1e-12);
    }
  }
  // The head leaves below a length of 1e-4.
  EXPECT_FALSE(asg::measuredraw::LayOutLinearArrow({0, 0, 0}, {0.99e-4, 0, 0}).head);
  EXPECT_TRUE(asg::measuredraw::LayOutLinearArrow({0, 0, 0}, {1e-4, 0, 0}).head);
}

TEST(MeasureLayout, CapPosesAreEigensShortestRotation) {
  const Vec3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0.0, -0.8}, {-0.48, 0.6, 0.64}, {0.0, 0.6, -0.8}};
  for (const Vec3& u : directions) {
    SCOPED_TRACE(testing::Message() << u[0] << " " << u[1] << " " << u[2]);
    ExpectSameTurn(asg::measuredraw::RotationFromZ(u), EigenFromZ(u), 1e-12);
  }
  ExpectVec(AxisOf(asg::measuredraw::RotationFromZ({0.0, 0.0, -1.0})), {0.0, 0.0, -1.0}, 1e-12);
}

TEST(MeasureLayout, CapShapesAndInsets) {
  using asg::measuredraw::ACapShape;
  const struct {
    int32_t style;
    bool atEnd;
    ACapShape::Kind kind;
    double radius, height, inset;
    Vec3 scale;
  } kCases[] = {
      // Thickness 0.2, length 0.4.
      {0, false, ACapShape::None, 0, 0, 0, {1, 1, 1}},
      {1, true, ACapShape::None, 0, 0, 0, {1, 1, 1}},
      {2, false, ACapShape::Cylinder, 0.1, 0.1 / 1000, 0.1 / 2000, {1, 1, 1}},
      {3, true, ACapShape::Cylinder, 0.1, 0.2, 0.1, {1, 1, 1}},
      {4, false, ACapShape::Ellipsoid, 1.0, 0.0, 0.05, {0.1, 0.1, 0.1}},
      {5, false, ACapShape::Cone, 0.1, 0.4, 0.1, {1, 1, 1}},
      {5, true, ACapShape::Cone, 0.1, 0.4, 0.3, {1, 1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.style << (c.atEnd ? " end" : " start"));
    const auto s = asg::measuredraw::CapShape(c.style, 0.2, 0.4, c.atEnd);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_DOUBLE_EQ(s.radius, c.radius);
    EXPECT_DOUBLE_EQ(s.height, c.height);
    EXPECT_DOUBLE_EQ(s.inset, c.inset);
    ExpectVec(s.scale, c.scale, 1e-15);
  }
}

TEST(MeasureLayout, ValueScalingShortOfTheComponentsLeavesTheRestUnscaled) {
  const double values[3] = {0.1, 0.2, 0.3};
  const auto print = [](std::string& out, double x) { out += std::to_string(x); };
  const struct {
    std::vector<double> scaling;
    const char* expected;
  } kCases[] = {
      {{}, "K\n0.100000\n0.200000\n0.300000"},
      {{1000.0}, "K\n100.000000\n200.000000\n300.000000"},
      {{1.0, 2.0, 3.0}, "K\n0.100000\n0.400000\n0.900000"},
      {{10.0, 20.0}, "K\n1.000000\n4.000000\n0.300000"},
  };
  for (const auto& c : kCases) {
    std::string out;
    asg::measuredraw::BuildValueText(out, "K", values, 3, c.scaling.data(), c.scaling.size(), print);
    EXPECT_EQ(out, c.expected);
  }
}

class MeasureDrawings : public drawtest::DrawModelTest {
 protected:
  void LoadModel(const char* model) {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions(model));
    mechtest::UpdateMeasures(*study_);
  }
  void TearDown() override {
    root_.reset();
    study_.reset();
  }

  // The drawing's node, built and refreshed once.
  template <class Node = asg::ASGDrawKinMeasureBase, class Drawing = VynDrawKinMeasure>
  Node* Build(const char* path) {
    auto* drawing = Find<Drawing>(path);
    EXPECT_NE(drawing, nullptr) << path;
    if (!drawing) return nullptr;
    asg::ASGCompositeObject* made = drawing->CreateSceneNode(&container_, root_.get(), false);
    root_->AddChild(made);
    made->LazyBuild();
    made->Update(true, false, false);
    return dynamic_cast<Node*>(made);
  }

  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> root_ =
      std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
};

std::string TextOf(const asg::ASGPrimitiveText* text) { return text ? text->GetText() : "<none>"; }

Vec3 PointOf(const asg::ASGPLine2D* line, int i) { return line->GetPoint(i); }

TEST_F(MeasureDrawings, DefaultLabelsByMeasureClass) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  const struct {
    const char* path;
    const char* label;
    size_t lines;
  } kCases[] = {
      {"One.Drw", "KL", 1},     {"Unit.Drw", "KL", 2}, {"Traj.Drw", "KL2", 1},        {"Rot.Drw", "KR", 2},
      {"Marker.Drw", "KDM", 1}, {"Org.Drw", "KM", 0},  {"Forced.Push.Drw", "KMB", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* node = Build(c.path);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsLazilyBuilt());
    // A show request of mode 6 reaches the measure drawings and builds them.
    EXPECT_TRUE(node->PropagatesToChildren(6));
    EXPECT_FALSE(node->PropagatesToChildren(2));
    ASSERT_NE(node->GetLabel(), nullptr);
    EXPECT_EQ(TextOf(node->GetLabel()), c.label);
    EXPECT_EQ(node->GetLabelLines().size(), c.lines);
    osgText::Text* text = node->GetLabel()->GetTextObject();
    EXPECT_EQ(text->getCharacterSizeMode(), osgText::Text::SCREEN_COORDS);
    // 30 screen units, drawn at the primitive's screen factor.
    EXPECT_FLOAT_EQ(text->getCharacterHeight(), 0.7f * 30.0f);
    EXPECT_NE(text->getDrawMode() & osgText::Text::BOUNDINGBOX, 0u);
    auto material = node->GetLabel()->GetViewStateMap().at(1).material;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(material.Diffuse()[i], 0.0) << i;
  }
}

TEST_F(MeasureDrawings, LabelAndLabelLineSwitches) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* none = Build("Labels.NoLabel");
  EXPECT_EQ(none->GetLabel(), nullptr);
  EXPECT_TRUE(none->GetLabelLines().empty());

  // Label lines without text run from the automatic position to the frame.
  auto* lines = Build("Labels.LinesOnly");
  EXPECT_EQ(lines->GetLabel(), nullptr);
  ASSERT_EQ(lines->GetLabelLines().size(), 1u);
  ASSERT_EQ(lines->GetLabelLines()[0]->GetPointCount(), 2u);
  ExpectVec(PointOf(lines->GetLabelLines()[0], 0), {0.4, 0.0, 0.0}, 1e-12, "label end");
  ExpectVec(PointOf(lines->GetLabelLines()[0], 1), {0.1, 0.0, 0.0}, 1e-12, "frame end");

  auto* named = Build("Labels.Named");
  EXPECT_EQ(TextOf(named->GetLabel()), "Reach");
  EXPECT_EQ(named->GetLabel()->GetTextObject()->getDrawMode() & osgText::Text::BOUNDINGBOX, 0u);
  EXPECT_FLOAT_EQ(named->GetLabel()->GetTextObject()->getCharacterHeight(), 0.7f * 12.0f);
}

TEST_F(MeasureDrawings, ValueTexts) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  const struct {
    const char* path;
    const char* text;
  } kCases[] = {
      {"Labels.Values", "KL\n0.100000\n0.000000\n0.000000"},
      {"Labels.Values1000", "KL\n100.000000\n0.000000\n0.000000"},
      {"Labels.Values123", "KL\n0.100000\n0.000000\n0.000000"},
      // Two factors on three components: the third is shown as it is.
      {"Labels.Values12", "KL\n1.000000\n0.000000\n0.000000"},
      {"Labels.Styled", "KL\n0.10\n0.00\n0.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TextOf(Build(c.path)->GetLabel()), c.text);
  }
}

TEST_F(MeasureDrawings, ValueTextFollowsTheMeasureOnlyWhenItChanges) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* node = Build("Unit.Drw");
  auto* values = Build("Labels.Values123");
  const std::string before = TextOf(values->GetLabel());
  values->Update(true, false, false);
  EXPECT_EQ(TextOf(values->GetLabel()), before);
  EXPECT_EQ(TextOf(node->GetLabel()), "KL");
}

TEST_F(MeasureDrawings, LabelPlacementByRefLabel) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  // Automatic: one frame at (0.1, 0, 0), the model's centre at the origin.
  auto* automatic = Build("One.Drw");
  ExpectVec(automatic->GetLabel()->GetPosition(), {0.4, 0.0, 0.0}, 1e-12, "automatic");
  // At the origin, moved by the offset; the label line runs to the frame.
  auto* origin = Build("Labels.AtOrigin");
  ExpectVec(origin->GetLabel()->GetPosition(), {0.0, 0.0, 0.5}, 1e-12, "origin");
  ExpectVec(PointOf(origin->GetLabelLines()[0], 0), {0.0, 0.0, 0.5}, 1e-12);
  ExpectVec(PointOf(origin->GetLabelLines()[0], 1), {0.1, 0.0, 0.0}, 1e-12);
  auto* second = Build("Pair.AtSecond");
  ExpectVec(second->GetLabel()->GetPosition(), {1.0, 0.0, 0.0}, 1e-12, "second frame");
}

TEST_F(MeasureDrawings, FrameIndexErrorsStopTheLoad) {
  const struct {
    const char* model;
    const char* text;
    const char* member;
  } kCases[] = {
      // Reported on the member at its drawing's line.
      {"measure/ref_illustration_high.vyn",
       "Valid values for RefIllustration must be in the range -2 to number of RefFrames in the parent kinematic "
       "measure minus 1.",
       "RefIllustration"},
      {"measure/ref_illustration_low.vyn",
       "Valid values for RefIllustration must be in the range -2 to number of RefFrames in the parent kinematic "
       "measure minus 1.",
       "RefIllustration"},
      {"measure/ref_label_high.vyn",
       "Valid values for RefLabel must be in the range -2 to number of RefFrames in the parent kinematic measure "
       "minus 1.",
       "RefLabel"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    VynMechObject::EvaluationCounter = 0;
    const std::string header = Load(c.model);
    EXPECT_NE(header.find(std::string("ERROR(OBJ1) :   ")), std::string::npos) << header;
    EXPECT_NE(header.find(std::string(c.model) + "(6)  :   'Drw." + c.member + "'  :  " + c.text), std::string::npos)
        << header;
  }
}

TEST_F(MeasureDrawings, UnitLinearMeasureArrowAndSpheres) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* node = Build<asg::ASGDrawKinLinear>("Unit.Drw");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->GetShaft(), nullptr);
  ASSERT_EQ(node->GetShaft()->GetPointCount(), 2u);
  ExpectVec(node->GetShaft()->GetPoint(0), {0.0, 0.0, 0.0}, 1e-15);
  ExpectVec(node->GetShaft()->GetPoint(1), {0.96, 0.0, 0.0}, 1e-15);
  EXPECT_DOUBLE_EQ(node->GetShaft()->GetWidth(0), 0.02);
  ASSERT_TRUE(node->HasArrowHead());
  auto* head = node->GetArrowHead();
  ExpectVec(head->GetPosition(), {0.96, 0.0, 0.0}, 1e-15);
  EXPECT_DOUBLE_EQ(head->GetHeight(), 0.04);
  EXPECT_DOUBLE_EQ(head->GetRadius(), 0.02);
  ExpectVec(AxisOf(head->GetOrientation()), {1.0, 0.0, 0.0}, 1e-12, "head axis");
  ExpectVec(node->GetSphere(0)->GetPosition(), {0.0, 0.0, 0.0}, 0.0);
  ExpectVec(node->GetSphere(1)->GetPosition(), {1.0, 0.0, 0.0}, 0.0);
}

TEST_F(MeasureDrawings, ArrowHeadLeavesWhenTheEndsMeetAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* node = Build<asg::ASGDrawKinLinear>("Unit.Drw");
  auto* b = Find<VynRefNode>("Ground.B");
  ASSERT_NE(b, nullptr);
  double* position = const_cast<double*>(b->GetPosition());
  const size_t children = node->GetChildCount();
  position[0] = 0.5e-4;
  node->Update(true, false, false);
  EXPECT_FALSE(node->HasArrowHead());
  EXPECT_EQ(node->GetArrowHead(), nullptr);
  EXPECT_EQ(node->GetChildCount(), children - 1);
  position[0] = 2.0;
  node->Update(true, false, false);
  ASSERT_TRUE(node->HasArrowHead());
  EXPECT_EQ(node->GetChildCount(), children);
  ExpectVec(node->GetArrowHead()->GetPosition(), {1.92, 0.0, 0.0}, 1e-12);
  EXPECT_EQ(node->GetArrowHead()->IsVisible(1), node->GetShaft()->IsVisible(1));
}

// What a linear node draws, as a shown and a caught-up node must agree on.
void ExpectSameLinearDrawing(asg::ASGDrawKinLinear& actual, asg::ASGDrawKinLinear& expected) {
  ASSERT_EQ(actual.HasArrowHead(), expected.HasArrowHead());
  if (expected.HasArrowHead()) {
    ExpectVec(actual.GetArrowHead()->GetPosition(), expected.GetArrowHead()->GetPosition(), 0.0, "head");
    ExpectSameTurn(actual.GetArrowHead()->GetOrientation(), expected.GetArrowHead()->GetOrientation(), 0.0);
    EXPECT_EQ(actual.GetArrowHead()->GetRadius(), expected.GetArrowHead()->GetRadius());
    EXPECT_EQ(actual.GetArrowHead()->GetHeight(), expected.GetArrowHead()->GetHeight());
  }
  ASSERT_EQ(actual.GetShaft()->GetPointCount(), expected.GetShaft()->GetPointCount());
  for (int i = 0; i < static_cast<int>(expected.GetShaft()->GetPointCount()); ++i) {
    ExpectVec(PointOf(actual.GetShaft(), i), PointOf(expected.GetShaft(), i), 0.0, "shaft");
    EXPECT_EQ(actual.GetShaft()->GetWidth(i), expected.GetShaft()->GetWidth(i));
  }
  for (int i = 0; i < 2; ++i)
    ExpectVec(actual.GetSphere(i)->GetPosition(), expected.GetSphere(i)->GetPosition(), 0.0, "sphere");
  ExpectVec(actual.GetLabel()->GetPosition(), expected.GetLabel()->GetPosition(), 0.0, "label");
  ASSERT_EQ(actual.GetLabelLines().size(), expected.GetLabelLines().size());
  for (size_t k = 0; k < expected.GetLabelLines().size(); ++k)
    for (int i = 0; i < 2; ++i)
      ExpectVec(PointOf(actual.GetLabelLines()[k], i), PointOf(expected.GetLabelLines()[k], i), 0.0, "label line");
  // The bounds come from the primitives' applied poses and the tube's mesh,
  // so they show that the children were updated as well. An arrow head
  // made again joins the children last, so they are compared in order.
  const auto sorted = [](std::vector<asg::BoundingSphere> list) {
    std::sort(list.begin(), list.end(), [](const asg::BoundingSphere& l, const asg::BoundingSphere& r) {
      return std::tie(l.centre, l.radius) < std::tie(r.centre, r.radius);
    });
    return list;
  };
  const std::vector<asg::BoundingSphere> bounds = sorted(actual.GetBoundingSpheres(false, 0.0));
  const std::vector<asg::BoundingSphere> reference = sorted(expected.GetBoundingSpheres(false, 0.0));
  ASSERT_EQ(bounds.size(), reference.size());
  for (size_t k = 0; k < reference.size(); ++k) {
    ExpectVec(bounds[k].centre, reference[k].centre, 1e-12, "bound");
    EXPECT_NEAR(bounds[k].radius, reference[k].radius, 1e-12) << k;
  }
}

// A built linear node that the shown view does not show (as every linear
// measure's own node) leaves its refresh at full updates. Once it is shown,
// its view becomes the shown one, it is asked for its bounds or exported,
// it draws what a shown twin drew at every step, though the ends met (the
// arrow head left) and parted again meanwhile.
TEST_F(MeasureDrawings, AHiddenLinearNodeCatchesUpOnceShownBoundedOrExported) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* measure = Find<VynKinMeasureBase>("Unit");
  auto* b = Find<VynRefNode>("Ground.B");
  ASSERT_NE(measure, nullptr);
  ASSERT_NE(b, nullptr);
  double* position = const_cast<double*>(b->GetPosition());
  const std::array<double, 3> start{position[0], position[1], position[2]};
  for (drawtest::CatchUp route : drawtest::kCatchUps) {
    SCOPED_TRACE(drawtest::CatchUpName(route));
    std::copy(start.begin(), start.end(), position);
    container_.SetCurrentView(1);
    root_->SetCurrentView(1);
    auto* shown = new asg::ASGDrawKinLinear(&container_, root_.get(), measure, nullptr, true, true);
    auto* hidden = new asg::ASGDrawKinLinear(&container_, root_.get(), measure, nullptr, true, true);
    root_->AddChild(shown);
    root_->AddChild(hidden);
    shown->SetVisible(true, 1, 0);
    // As the measure's own node: shown in view 0 alone.
    hidden->SetVisible(true, 0, 0);
    ASSERT_TRUE(hidden->IsLazilyBuilt());
    ASSERT_FALSE(hidden->IsVisible(1));
    root_->Update(true, false, false);
    EXPECT_TRUE(hidden->IsUpdatePending());
    for (double x : {0.5, 0.5e-4, 2.0, 1.5}) {
      position[0] = x;
      position[1] = 0.25 * x;
      root_->Update(true, false, false);
      EXPECT_TRUE(hidden->IsUpdatePending()) << x;
      EXPECT_FALSE(shown->IsUpdatePending()) << x;
    }
    ExpectVec(shown->GetSphere(1)->GetPosition(), {1.5, 0.375, 0.0}, 1e-15, "shown end");
    EXPECT_NE(hidden->GetSphere(1)->GetPosition(), shown->GetSphere(1)->GetPosition());
    drawtest::TakeCatchUp(route, hidden, container_, *root_);
    EXPECT_FALSE(hidden->IsUpdatePending());
    ExpectSameLinearDrawing(*hidden, *shown);
    root_->RemoveChild(shown);
    root_->RemoveChild(hidden);
  }
}

TEST_F(MeasureDrawings, TrajectoryMeasureAndDriverMarker) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* traj = Build<asg::ASGDrawKinLinear2>("Traj.Drw");
  ASSERT_NE(traj, nullptr);
  ExpectVec(traj->GetSphere(0)->GetPosition(), {1.0, 0.0, 0.0}, 1e-15);
  ExpectVec(traj->GetSphere(1)->GetPosition(), {1.0, 1.0, 0.0}, 1e-15);
  ExpectVec(AxisOf(traj->GetArrowHead()->GetOrientation()), {0.0, 1.0, 0.0}, 1e-12);
  auto rgb3 = traj->GetSphere(1)->GetViewStateMap().at(1).material;
  EXPECT_NEAR(rgb3.Diffuse()[0], 0.3, 1e-12);
  EXPECT_NEAR(rgb3.Diffuse()[2], 0.8, 1e-12);

  auto* marker = Build<asg::ASGDrawKinDriverMarker>("Marker.Drw");
  ASSERT_NE(marker, nullptr);
  // The tip of Body at (0, 0.5, 1) and the trajectory point (0.5, 0.2, -0.1).
  ExpectVec(marker->GetSphere(0)->GetPosition(), {0.0, 0.5, 1.0}, 1e-12);
  ExpectVec(marker->GetSphere(1)->GetPosition(), {0.5, 0.2, -0.1}, 1e-12);
  ASSERT_NE(marker->GetLine(), nullptr);
  ASSERT_EQ(marker->GetLine()->GetPointCount(), 2u);
  ExpectVec(marker->GetLine()->GetPoint(1), {0.5, 0.2, -0.1}, 1e-12);
  EXPECT_NEAR(marker->GetLine()->GetColours()[0][0], 0.8, 1e-12);
}

TEST_F(MeasureDrawings, WedgesOnlyForAxesAnglesAtTheChosenFrame) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  EXPECT_EQ(Build<asg::ASGDrawKinRotational>("RotVec.Drw")->GetIllustration(), nullptr);
  EXPECT_EQ(Build<asg::ASGDrawKinRotational>("Rot.Hidden")->GetIllustration(), nullptr);
  Build<asg::ASGDrawKinRotational>("Rot.Hidden")->Update(true, false, false);

  const struct {
    const char* path;
    Vec3 position;
    Vec3 positionOffset;
    Quat orientationOffset;
  } kCases[] = {
      // The first frame, the ground.
      {"Rot.Drw", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}},
      {"Rot.AtOrigin", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}},
      // Body at (0, 0, 1); a quarter turn about z as offset.
      {"Rot.AtSecond", {0.0, 0.0, 1.0}, {0.1, 0.2, 0.3}, {std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* node = Build<asg::ASGDrawKinRotational>(c.path);
    ASSERT_NE(node, nullptr);
    asg::ASGRotation* wedges = node->GetIllustration();
    ASSERT_NE(wedges, nullptr);
    ExpectVec(wedges->GetPosition(), c.position, 1e-12, "position");
    ExpectVec(wedges->GetPositionOffset(), c.positionOffset, 1e-12, "offset");
    ExpectSameTurn(wedges->GetOrientationOffset(), c.orientationOffset, 1e-12);
    EXPECT_NE(wedges->GetWedge(0), nullptr);
  }
}

TEST_F(MeasureDrawings, BoundingBoxAboutTheFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
  Find<VynDrawKinMeasure>("One.Drw")->GetBoundingBox(lo, hi);
  ExpectVec({lo[0], lo[1], lo[2]}, {0.08, -0.02, -0.02}, 1e-15);
  ExpectVec({hi[0], hi[1], hi[2]}, {0.12, 0.02, 0.02}, 1e-15);
  // Without frames the box is left as it is.
  double lo2[3] = {1e10, 1e10, 1e10}, hi2[3] = {-1e10, -1e10, -1e10};
  Find<VynDrawKinMeasure>("Org.Drw")->GetBoundingBox(lo2, hi2);
  EXPECT_EQ(lo2[0], 1e10);
  EXPECT_EQ(hi2[0], -1e10);
}

// ---- The measures' own nodes ----

// The scene nodes the folders keep, in order.
std::vector<asg::ASGObject*> MemberNodes(const std::vector<VynFolder*>& members) {
  std::vector<asg::ASGObject*> nodes;
  for (VynFolder* member : members) nodes.push_back(member ? member->GetSceneNode() : nullptr);
  return nodes;
}

VynObject* LinkOf(asg::ASGObject* node) {
  auto* link = dynamic_cast<asg::ASGLink*>(node);
  return link ? link->GetLinkedObject() : nullptr;
}

class MeasureSceneNodes : public MeasureDrawings {
 protected:
  // Folders make their composites through the scene's factory, as when the
  // container builds its graph.
  static void SetUpTestSuite() {
    MeasureDrawings::SetUpTestSuite();
    asg::InstallSceneServices();
  }
  asg::ASGCompositeObject* Make(VynFolder* folder) {
    asg::ASGCompositeObject* node = folder->CreateSceneNode(&container_, root_.get(), false);
    if (node) root_->AddChild(node);
    return node;
  }
};

// A force's node is a composite linked to it whose first child is the
// force's own measure node, hidden and unbuilt, and whose further children
// are its drawings' nodes; a show passed to the composite's drawing part
// (mode 1) reaches the hidden node and builds it.
TEST_F(MeasureSceneNodes, ForceHoldsItsHiddenMeasureNodeAndItsDrawings) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/measure_scene_nodes.vyn"));
  const struct {
    const char* path;
    std::vector<const char*> drawings;
  } kCases[] = {
      {"Reach.Push", {"Reach.Push.viewForce", "Reach.Push.Drw"}},
      {"Pull", {"Pull.viewForce", "Pull.Linear"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* force = Find<VynKinMeasureBase>(c.path);
    ASSERT_NE(force, nullptr);
    asg::ASGCompositeObject* node = Make(force);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(dynamic_cast<asg::ASGComposite*>(node), nullptr);
    EXPECT_EQ(dynamic_cast<asg::ASG3DObject*>(node), nullptr);
    EXPECT_EQ(LinkOf(node), force);
    EXPECT_EQ(force->GetSceneNode(), node);

    const std::vector<asg::ASGObject*> children = node->GetChildren();
    ASSERT_EQ(children.size(), 1 + c.drawings.size());
    auto* own = dynamic_cast<asg::ASGDrawKinMeasureBase*>(children[0]);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), typeid(asg::ASGDrawKinMeasureBase));
    EXPECT_EQ(LinkOf(own), force);
    EXPECT_EQ(own->GetDrawObject(), nullptr);
    EXPECT_TRUE(own->GetGroupFlag());
    EXPECT_FALSE(own->GetViewStateMap().at(1).visible);
    EXPECT_FALSE(own->IsLazilyBuilt());

    std::vector<VynFolder*> drawings;
    for (const char* path : c.drawings) drawings.push_back(Find<VynFolder>(path));
    const std::vector<asg::ASGObject*> expected = MemberNodes(drawings);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_NE(expected[i], nullptr) << c.drawings[i];
      EXPECT_EQ(children[1 + i], expected[i]) << c.drawings[i];
      EXPECT_EQ(LinkOf(children[1 + i]), drawings[i]) << c.drawings[i];
    }

    node->SetVisible(true, 1, 1);
    EXPECT_TRUE(own->GetViewStateMap().at(1).visible);
    EXPECT_TRUE(own->IsLazilyBuilt());
    ASSERT_NE(own->GetLabel(), nullptr);
    EXPECT_EQ(TextOf(own->GetLabel()), "KMB");
    EXPECT_TRUE(own->GetLabel()->IsVisible(1));
  }
}

// Linear and trajectory measures hold their own drawing node first, then
// their members' nodes. The own node is shown in view 0 alone: that show
// builds it, and every view a picture is taken of (1, the main view 2, a
// camera's 3) keeps its primitives hidden. At an update they follow the
// measure: the second sphere sits on the one frame (a linear measure) or on
// the trajectory point (1, 1, 0) of Path's functions.
TEST_F(MeasureSceneNodes, LinearMeasuresHoldTheirOwnNodeShownInViewZeroOnly) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/measure_scene_nodes.vyn"));
  const struct {
    const char* path;
    const std::type_info& type;
    const char* label;
    std::vector<const char*> members;
    Vec3 end;
  } kCases[] = {
      {"Reach", typeid(asg::ASGDrawKinLinear), "KL", {"Reach.viewKinMeasure", "Reach.Drw", "Reach.Push"}, {0, 0, 1}},
      {"Pull.Linear", typeid(asg::ASGDrawKinLinear), "KL", {"Pull.Linear.viewKinMeasure"}, {0, 0, 1}},
      {"Path", typeid(asg::ASGDrawKinLinear2), "KL2", {"Path.viewKinMeasure"}, {1, 1, 0}},
  };
  // As while the container builds its graph.
  container_.SetCurrentView(1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* measure = Find<VynKinMeasure>(c.path);
    ASSERT_NE(measure, nullptr);
    asg::ASGCompositeObject* node = Make(measure);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(dynamic_cast<asg::ASGComposite*>(node), nullptr);
    EXPECT_EQ(dynamic_cast<asg::ASG3DObject*>(node), nullptr);
    EXPECT_EQ(LinkOf(node), measure);
    EXPECT_EQ(measure->GetSceneNode(), node);

    const std::vector<asg::ASGObject*> children = node->GetChildren();
    ASSERT_EQ(children.size(), 1 + c.members.size());
    auto* own = dynamic_cast<asg::ASGDrawKinLinear*>(children[0]);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), c.type);
    EXPECT_EQ(LinkOf(own), measure);
    EXPECT_EQ(own->GetDrawObject(), nullptr);
    EXPECT_TRUE(own->GetGroupFlag());
    EXPECT_TRUE(own->GetViewStateMap().at(0).visible);
    EXPECT_TRUE(own->IsLazilyBuilt());
    ASSERT_NE(own->GetLabel(), nullptr);
    EXPECT_EQ(TextOf(own->GetLabel()), c.label);
    ASSERT_NE(own->GetShaft(), nullptr);
    const asg::ASGObject* primitives[] = {own->GetLabel(), own->GetShaft(), own->GetSphere(0), own->GetSphere(1)};
    for (const asg::ASGObject* primitive : primitives) {
      EXPECT_TRUE(primitive->IsVisible(0));
      for (uint32_t view : {1u, 2u, 3u}) EXPECT_FALSE(primitive->IsVisible(view)) << "view " << view;
    }
    for (uint32_t view : {1u, 2u, 3u}) EXPECT_FALSE(own->IsVisible(view)) << "view " << view;

    std::vector<VynFolder*> members;
    for (const char* path : c.members) members.push_back(Find<VynFolder>(path));
    const std::vector<asg::ASGObject*> expected = MemberNodes(members);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_NE(expected[i], nullptr) << c.members[i];
      EXPECT_EQ(children[1 + i], expected[i]) << c.members[i];
      EXPECT_NE(LinkOf(children[1 + i]), measure) << c.members[i];
    }

    // Shown in no pictured view, the node refreshes once asked for its
    // bounds.
    node->Update(true, false, false);
    EXPECT_TRUE(own->IsUpdatePending());
    node->GetBoundingBox(false, 0.0);
    EXPECT_FALSE(own->IsUpdatePending());
    ExpectVec(own->GetSphere(1)->GetPosition(), c.end, 1e-12, "second sphere");
  }
}

// In the program's graph the measures' own nodes, shown in no pictured
// view, wait at full updates. A shown label takes the model's centre from
// a walk of the boxes, which brings each waiting node up to date on its
// way without starting a second walk under itself (that one would refill
// the caches the first is filling, counting spheres twice). With nothing
// shown the nodes wait until the graph is written.
TEST_F(MeasureSceneNodes, OwnNodesCatchUpInTheLabelsBoxWalkAndBeforeTheGraphIsWritten) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* one = Find<VynKinMeasure>("One");
  auto* unit = Find<VynKinMeasure>("Unit");
  auto* p = Find<VynRefNode>("Ground.P");
  auto* b = Find<VynRefNode>("Ground.B");
  ASSERT_TRUE(one && unit && p && b);
  double* pPosition = const_cast<double*>(p->GetPosition());
  double* bPosition = const_cast<double*>(b->GetPosition());
  container_.SetCurrentView(1);
  {
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.BuildGraph();
  }
  container_.SetCurrentView(2);
  const auto ownNode = [](VynFolder* measure) {
    asg::ASGCompositeObject* node = measure->GetSceneNode();
    return node ? dynamic_cast<asg::ASGDrawKinLinear*>(node->GetChildren().at(0)) : nullptr;
  };
  // One's own node comes before One.Drw, the first shown label; Unit's
  // after it.
  asg::ASGDrawKinLinear* oneOwn = ownNode(one);
  asg::ASGDrawKinLinear* unitOwn = ownNode(unit);
  ASSERT_TRUE(oneOwn && unitOwn);
  ASSERT_TRUE(unitOwn->IsLazilyBuilt());
  ASSERT_FALSE(unitOwn->IsVisible(2));
  asg::ASGComposite* model = container_.GetModelNode();
  const auto step = [&](double x) {
    pPosition[1] = 0.1 * x;
    bPosition[0] = x;
    ++VynMechObject::EvaluationCounter;
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.SetFullUpdate(true);
    container_.UpdateRoot(true, true, true);
    container_.SetFullUpdate(false);
  };
  step(1.0);
  for (double x : {1.5, 2.0, 0.75}) {
    SCOPED_TRACE(x);
    step(x);
    EXPECT_FALSE(oneOwn->IsUpdatePending());
    ExpectVec(oneOwn->GetSphere(1)->GetPosition(), {0.1, 0.1 * x, 0.0}, 0.0, "caught up in the labels' walk");
    const size_t cached = model->GetBoundingSpheres(false, 0.0).size();
    model->InvalidateSpheres();
    EXPECT_EQ(model->GetBoundingSpheres(false, 0.0).size(), cached);
    EXPECT_FALSE(unitOwn->IsUpdatePending());
    ExpectVec(unitOwn->GetSphere(1)->GetPosition(), {x, 0.0, 0.0}, 0.0, "caught up in a later walk");
  }

  model->SetVisible(false, 2, 0);
  step(3.0);
  EXPECT_TRUE(oneOwn->IsUpdatePending());
  EXPECT_TRUE(unitOwn->IsUpdatePending());
  ExpectVec(unitOwn->GetSphere(1)->GetPosition(), {0.75, 0.0, 0.0}, 0.0, "waiting");
  const auto folder = std::filesystem::temp_directory_path() / ("measure_node_file_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(container_.WriteModelNodeFile((folder / "model.osgt").string(), "osgt"));
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(oneOwn->IsUpdatePending());
  EXPECT_FALSE(unitOwn->IsUpdatePending());
  ExpectVec(unitOwn->GetSphere(1)->GetPosition(), {3.0, 0.0, 0.0}, 0.0, "written");
  container_.ReleaseGraph();
}

// The label's walk in the middle of a full update fills the model node's
// box while the drawings after the label still stand where the last step
// left them. Once the update is over, the box the model node hands out
// must be the one a walk from scratch finds: B moving back towards the
// origin must not leave the box stretched out to where it was.
TEST_F(MeasureSceneNodes, ModelBoxAfterAFullUpdateHoldsTheNodesRefreshedAfterTheLabel) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/draw_measures.vyn"));
  auto* b = Find<VynRefNode>("Ground.B");
  ASSERT_NE(b, nullptr);
  double* bPosition = const_cast<double*>(b->GetPosition());
  container_.SetCurrentView(1);
  {
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.BuildGraph();
  }
  container_.SetCurrentView(2);
  asg::ASGComposite* model = container_.GetModelNode();
  ASSERT_NE(model, nullptr);
  // Steps out and back in, so a box kept from before shows in either
  // direction.
  for (double x : {1.0, 3.0, 0.5, 2.0, -1.0}) {
    SCOPED_TRACE(x);
    bPosition[0] = x;
    ++VynMechObject::EvaluationCounter;
    {
      asg::LockGuard guard(container_.GetUpdateLock());
      container_.SetFullUpdate(true);
      container_.UpdateRoot(true, true, true);
      container_.SetFullUpdate(false);
    }
    const std::array<double, 6> kept = model->GetBoundingBox(false, 0.0);
    model->InvalidateSpheres();
    const std::array<double, 6> fresh = model->GetBoundingBox(false, 0.0);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(kept[i], fresh[i]) << "coordinate " << i;
    EXPECT_GE(fresh[0], x) << "B lies inside the box";
    EXPECT_LE(fresh[3], std::min(x, 0.0)) << "A and B lie inside the box";
  }
  container_.ReleaseGraph();
}

// A driver marker holds its own marker node, hidden and unbuilt, then its
// members' nodes; its trajectory measure brings its own linear node. A
// show passed to the drawing part (mode 1) builds the marker's node.
TEST_F(MeasureSceneNodes, DriverMarkerHoldsItsHiddenMarkerNode) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/measure_scene_nodes.vyn"));
  container_.SetCurrentView(1);
  auto* marker = Find<VynKinMeasureBase>("Marker");
  ASSERT_NE(marker, nullptr);
  asg::ASGCompositeObject* node = Make(marker);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(dynamic_cast<asg::ASGComposite*>(node), nullptr);
  EXPECT_EQ(LinkOf(node), marker);
  EXPECT_EQ(marker->GetSceneNode(), node);

  const std::vector<asg::ASGObject*> children = node->GetChildren();
  const char* const kMembers[] = {"Marker.viewKinMeasure", "Marker.Reaction", "Marker.Linear", "Marker.Drw"};
  ASSERT_EQ(children.size(), 1 + std::size(kMembers));
  auto* own = dynamic_cast<asg::ASGDrawKinDriverMarker*>(children[0]);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(LinkOf(own), marker);
  EXPECT_EQ(own->GetDrawObject(), nullptr);
  EXPECT_TRUE(own->GetGroupFlag());
  EXPECT_FALSE(own->GetViewStateMap().at(1).visible);
  EXPECT_FALSE(own->IsLazilyBuilt());
  std::vector<VynFolder*> members;
  for (const char* path : kMembers) members.push_back(Find<VynFolder>(path));
  const std::vector<asg::ASGObject*> expected = MemberNodes(members);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NE(expected[i], nullptr) << kMembers[i];
    EXPECT_EQ(children[1 + i], expected[i]) << kMembers[i];
  }
  auto* linear = dynamic_cast<asg::ASGCompositeObject*>(expected[2]);
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(typeid(*linear->GetChildren().at(0)), typeid(asg::ASGDrawKinLinear2));
  EXPECT_EQ(LinkOf(linear->GetChildren().at(0)), members[2]);

  node->SetVisible(true, 1, 1);
  EXPECT_TRUE(own->GetViewStateMap().at(1).visible);
  EXPECT_TRUE(own->IsLazilyBuilt());
  EXPECT_EQ(TextOf(own->GetLabel()), "KDM");
  EXPECT_TRUE(own->GetLabel()->IsVisible(2));
}

// Every measure counts a node of its own, so an owner makes one also for a
// measure without drawings (as code adds to a folder).
TEST_F(MeasureSceneNodes, MeasureWithoutDrawingsGetsANodeFromItsOwner) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/measure_scene_nodes.vyn"));
  auto* holder = Find<VynFolder>("Holder");
  ASSERT_NE(holder, nullptr);
  auto* bare = NewMember<VynKinMeasureUsr>({holder, "Bare", AMemberAttributes::Optional, AMemberAttributes::Const});
  EXPECT_EQ(bare->CountSceneNodes(), 1u);
  EXPECT_EQ(holder->CountSceneNodes(), 1u);

  asg::ASGCompositeObject* node = Make(holder);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(bare->GetSceneNode(), nullptr);
  EXPECT_EQ(node->GetChildren(), std::vector<asg::ASGObject*>{bare->GetSceneNode()});
  EXPECT_EQ(LinkOf(bare->GetSceneNode()), bare);
  const std::vector<asg::ASGObject*> own = bare->GetSceneNode()->GetChildren();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(typeid(*own[0]), typeid(asg::ASGDrawKinMeasureBase));
}

// Without the drawing library's maker a force makes the plain folder's
// node too, so a program without it still builds a scene.
TEST_F(MeasureSceneNodes, ForceWithoutTheMakerIsAPlainFolderNode) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("measure/measure_scene_nodes.vyn"));
  const ADrawNodeMakers installed = GetDrawNodeMakers();
  ADrawNodeMakers without = installed;
  without.kinMeasureBase = nullptr;
  SetDrawNodeMakers(without);
  auto* pull = Find<VynKinMeasureBase>("Pull");
  asg::ASGCompositeObject* node = Make(pull);
  SetDrawNodeMakers(installed);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(LinkOf(node), pull);
  const std::vector<asg::ASGObject*> expected =
      MemberNodes({Find<VynFolder>("Pull.viewForce"), Find<VynFolder>("Pull.Linear")});
  EXPECT_EQ(node->GetChildren(), expected);
}

// ---- Lines and vectors ----

class LineDrawings : public MeasureDrawings {
 protected:
  template <class Node = asg::ASGDrawLineBase>
  Node* BuildLine(const char* path) {
    auto* drawing = dynamic_cast<VynDrawObject*>(Main().FindObject(path));
    EXPECT_NE(drawing, nullptr) << path;
    if (!drawing) return nullptr;
    asg::ASGCompositeObject* made = drawing->CreateSceneNode(&container_, root_.get(), false);
    root_->AddChild(made);
    made->Update(true, false, false);
    return dynamic_cast<Node*>(made);
  }
};

Vec3 Along(const Vec3& a, const Vec3& u, double s) { return {a[0] + s * u[0], a[1] + s * u[1], a[2] + s * u[2]}; }

TEST_F(LineDrawings, ShaftTextAndCapsOfTheLine) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  // Thickness 0.005: caps of radius 0.005 and length 0.01.
  const double t = 0.005;
  const struct {
    const char* path;
    Vec3 a, b;
    size_t starts, ends;
    double startInset, endInset;
  } kCases[] = {
      {"Ground.Plain", {0, 0, 0}, {1, 0, 0}, 0, 0, 0.0, 0.0},
      {"Ground.Arrows", {0, 0, 0}, {1, 0, 0}, 1, 1, 2 * t / 4, 3 * 2 * t / 4},
      {"Ground.TwoArrows", {0, 0, 0}, {0, 0, 2}, 0, 2, 0.0, 3 * 2 * t / 4},
      {"Ground.Shapes", {0, 0, 0}, {0, 1, 0}, 1, 2, 0.01 / 2000, 0.08 / 8},
      {"Body.Local", {1, 2, 3}, {1, 3, 3}, 0, 1, 0.0, 3 * 2 * t / 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* node = BuildLine(c.path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetStartCaps().size(), c.starts);
    EXPECT_EQ(node->GetEndCaps().size(), c.ends);
    EXPECT_DOUBLE_EQ(node->GetStartInset(), c.startInset);
    EXPECT_DOUBLE_EQ(node->GetEndInset(), c.endInset);
    const Vec3 d{c.b[0] - c.a[0], c.b[1] - c.a[1], c.b[2] - c.a[2]};
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const Vec3 u{d[0] / L, d[1] / L, d[2] / L};
    ASSERT_EQ(node->GetShaft()->GetPointCount(), 2u);
    ExpectVec(node->GetShaft()->GetPoint(0), Along(c.a, u, c.startInset), 1e-12, "shaft start");
    ExpectVec(node->GetShaft()->GetPoint(1), Along(c.b, u, -c.endInset), 1e-12, "shaft end");
    for (auto* cap : node->GetStartCaps()) ExpectSameTurn(cap->GetOrientation(), EigenFromZ(u), 1e-12);
    for (auto* cap : node->GetEndCaps()) ExpectSameTurn(cap->GetOrientation(), EigenFromZ(u), 1e-12);
  }
}

TEST_F(LineDrawings, ArrowCapsPointAlongTheLine) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  auto* node = BuildLine("Ground.Arrows");
  auto* start = dynamic_cast<asg::ASGPrimitiveCone*>(node->GetStartCaps()[0]);
  auto* end = dynamic_cast<asg::ASGPrimitiveCone*>(node->GetEndCaps()[0]);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  // A cone's base lies a quarter of its height below its centre: the start
  // cone's base on the start point, the end cone's apex on the end point.
  const double l = 0.01;
  EXPECT_NEAR(start->GetPosition()[0] - l / 4, 0.0, 1e-15);
  EXPECT_NEAR(end->GetPosition()[0] + 3 * l / 4, 1.0, 1e-15);
  ExpectVec(AxisOf(start->GetOrientation()), {1, 0, 0}, 1e-12);
  ExpectVec(AxisOf(end->GetOrientation()), {1, 0, 0}, 1e-12);
  EXPECT_DOUBLE_EQ(start->GetRadius(), 0.005);
  EXPECT_DOUBLE_EQ(start->GetHeight(), 0.01);

  // Two arrows at the end are one cap length apart.
  auto* two = BuildLine("Ground.TwoArrows");
  ASSERT_EQ(two->GetEndCaps().size(), 2u);
  EXPECT_NEAR(two->GetEndCaps()[0]->GetPosition()[2] - two->GetEndCaps()[1]->GetPosition()[2], 0.01, 1e-15);
}

TEST_F(LineDrawings, AxisMaskOffsetAndLeaderLines) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  const struct {
    const char* path;
    Vec3 offsetStart, start, trueEnd, drawnEnd;
  } kCases[] = {
      {"Ground.DirX", {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 0, 0}},
      {"Ground.DirXZ", {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 0, 3}},
      {"Ground.Shifted", {0, 0.1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0.1, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* node = BuildLine(c.path);
    ASSERT_EQ(node->GetGuideLines().size(), 2u);
    auto* lead0 = node->GetGuideLines()[0];
    auto* lead1 = node->GetGuideLines()[1];
    ExpectVec(lead0->GetPoint(0), c.offsetStart, 1e-15, "start leader");
    ExpectVec(lead0->GetPoint(1), c.start, 1e-15, "start leader");
    ExpectVec(lead1->GetPoint(0), c.trueEnd, 1e-15, "end leader");
    ExpectVec(lead1->GetPoint(1), c.drawnEnd, 1e-15, "end leader");
    EXPECT_DOUBLE_EQ(lead0->GetWidth(0), 2.0);
    ExpectVec(node->GetShaft()->GetPoint(1), c.drawnEnd, 1e-15, "shaft end");
  }
}

TEST_F(LineDrawings, TextPlacesAndFonts) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  auto* plain = BuildLine("Ground.Plain");
  // Half the length plus twice the thickness from the start.
  ExpectVec(plain->GetText()->GetPosition(), {0.5 + 2 * 0.005, 0.0, 0.0}, 1e-15);
  EXPECT_EQ(plain->GetText()->GetText(), "L");
  // The text takes the line's colour (blue) when its font has none.
  auto material = plain->GetText()->GetViewStateMap().at(1).material;
  EXPECT_EQ(material.Diffuse()[0], 0.0);
  EXPECT_EQ(material.Diffuse()[2], 1.0);

  auto* fonts = BuildLine("Ground.Fonts");
  EXPECT_EQ(fonts->GetText()->GetTextObject()->getCharacterSizeMode(), osgText::Text::SCREEN_COORDS);
  EXPECT_FLOAT_EQ(fonts->GetText()->GetTextObject()->getCharacterAspectRatio(), 0.5f);
  auto* narrow = BuildLine("Ground.NarrowFont");
  EXPECT_FLOAT_EQ(narrow->GetText()->GetTextObject()->getCharacterAspectRatio(), 1e10f);

  // Vector: at its head plus twice the thickness; PointAway Off on the tail side.
  auto* up = BuildLine("Body.Up");
  ExpectVec(up->GetText()->GetPosition(), {1.0, 2.0, 3.0 + 1.0 + 2 * 0.005}, 1e-6);
  auto* tail = BuildLine("Body.Tail");
  ExpectVec(tail->GetShaft()->GetPoint(0), {0.0, 2.0, 3.0}, 1e-6, "tail");
  ExpectVec(tail->GetShaft()->GetPoint(1), {1.0, 2.0, 3.0}, 1e-6, "head at the origin");
  ExpectVec(tail->GetText()->GetPosition(), {1.0 - 1.0 - 2 * 0.005, 2.0, 3.0}, 1e-6);
}

TEST_F(LineDrawings, LocalLineFollowsItsFrame) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  auto* node = BuildLine("Body.Local");
  ExpectVec(node->GetShaft()->GetPoint(0), {1.0, 2.0, 3.0}, 1e-12);
  // Turn Body a further quarter about z: its x axis now points along -x.
  auto* body = Find<VynSeg>("Body");
  ASSERT_NE(body, nullptr);
  const double q[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  study_->SetAllPosCoords(q);
  node->Update(true, false, false);
  const double end = 3 * 0.01 / 4;
  ExpectVec(node->GetShaft()->GetPoint(1), {-1.0 + end, 0.0, 0.0}, 1e-12);
  ExpectVec(AxisOf(node->GetEndCaps()[0]->GetOrientation()), {-1.0, 0.0, 0.0}, 1e-12);
}

TEST_F(LineDrawings, ComponentLinesOnlyInGlobalAxes) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  auto* coord = BuildLine("Body.Coord");
  ASSERT_EQ(coord->GetGuideLines().size(), 6u);
  const Vec3 A{1, 2, 3};
  const Vec3 ends[3] = {{2, 2, 3}, {1, 4, 3}, {1, 2, 6}};
  for (int i = 0; i < 3; ++i) {
    ExpectVec(coord->GetGuideLines()[i]->GetPoint(0), A, 1e-6, "component");
    ExpectVec(coord->GetGuideLines()[i]->GetPoint(1), ends[i], 1e-6, "component");
    ExpectVec(coord->GetGuideLines()[3 + i]->GetPoint(0), {2, 4, 6}, 1e-6, "closing");
    ExpectVec(coord->GetGuideLines()[3 + i]->GetPoint(1), ends[i], 1e-6, "closing");
    EXPECT_DOUBLE_EQ(coord->GetGuideLines()[3 + i]->GetWidth(0), 1.0);
  }
  auto* local = BuildLine("Body.CoordLocal");
  for (auto* guide : local->GetGuideLines()) EXPECT_EQ(guide->GetPointCount(), 0u);
}

TEST_F(LineDrawings, ZeroLengthKeepsTheDirection) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  auto* node = BuildLine("Ground.Zero");
  // No direction yet: the shaft collapses on the start, nothing is NaN.
  for (int k = 0; k < 2; ++k)
    for (double x : node->GetShaft()->GetPoint(k)) EXPECT_TRUE(std::isfinite(x));
  ExpectVec(node->GetText()->GetPosition(), {0.5, 0.0, 0.0}, 1e-15);
  ExpectSameTurn(node->GetEndCaps()[0]->GetOrientation(), {1.0, 0.0, 0.0, 0.0}, 0.0);

  // Give it a length along y, then take it away again: the direction stays.
  auto* line = Find<VynDrawLine>("Ground.Zero");
  auto* p1 = dynamic_cast<VynValue*>(line->FindMemberByName(ACollectedStr("p1")));
  p1->GetData()->SetDouble(1.0, 1);
  node->Update(true, false, false);
  p1->GetData()->SetDouble(0.0, 1);
  node->Update(true, false, false);
  ExpectVec(line->GetDirection(), {0.0, 1.0, 0.0}, 0.0);
  ExpectVec(AxisOf(node->GetEndCaps()[0]->GetOrientation()), {0.0, 1.0, 0.0}, 1e-12);
  ExpectVec(node->GetEndCaps()[0]->GetPosition(), {0.5, -3 * 0.01 / 4, 0.0}, 1e-15);
  for (int k = 0; k < 2; ++k)
    for (double x : node->GetShaft()->GetPoint(k)) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(LineDrawings, FrameMemberAndMissingFrame) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("lines/draw_lines.vyn"));
  EXPECT_EQ(Find<VynDrawVector>("Loose.Member")->GetRefFrame(), Find<VynRefFrame>("Body"));
  EXPECT_EQ(Find<VynDrawVector>("Body.Up")->GetRefFrame(), Find<VynRefFrame>("Body"));
  // The study holds the model that the next load closes.
  study_.reset();

  const struct {
    const char* model;
    const char* text;
  } kCases[] = {
      {"lines/line_no_frame.vyn",
       "Missing VynRefFrame for VynDrawLine. Either a member or the owner must be an VynRefFrame."},
      {"lines/vector_no_frame.vyn",
       "Missing VynRefFrame for VynDrawVector. Either a member or the owner must be an VynRefFrame."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    const std::string header = Load(c.model);
    EXPECT_NE(header.find(std::string(c.model) + "(4)  :   'Stray'  :  " + c.text), std::string::npos) << header;
  }
}

}  // namespace

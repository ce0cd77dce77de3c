// The drawings frames, nodes, segments and measures make for themselves:
// which of them a load shows under the default-visibility switches, the
// colours and view scaling each owner gives them, and the dependencies a
// measure's description lists.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawObject.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// Which switches of System.Drawing.DefaultVisibility the model turns on.
struct ASwitches {
  const char* name;
  bool all, frame, seg, measure;

  std::string LoadArguments() const {
    std::string text;
    const std::pair<const char*, bool> defines[] = {{"ALL", all}, {"FRAME", frame}, {"SEG", seg}, {"MEASURE", measure}};
    for (const auto& [define, on] : defines) text += std::string(" -def ") + define + (on ? "=1" : "=0");
    return text;
  }
};

class DrawingDefaults : public modellibtest::ModelLibModelTest {
 protected:
  std::string LoadWith(const std::string& arguments) {
    std::string header;
    output_ = loadtest::CaptureOutput([&] {
      header =
          loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, loadtest::ModelPath("draw_defaults.vyn"), arguments); });
    });
    return header;
  }

  VynDrawObject* Drawing(const std::string& path) {
    return dynamic_cast<VynDrawObject*>(Main().FindObject(path.c_str()));
  }
};

const ASwitches kSwitchSettings[] = {
    {"none", false, false, false, false},
    {"AllOnOff", true, false, false, false},
    {"VynRefFrameOnOff", false, true, false, false},
    {"VynSegOnOff", false, false, true, false},
    {"VynKinMeasureOnOff", false, false, false, true},
};

// One application per setting: a model's assignment to a System value is
// what each case is about, so no earlier load may have touched one.
class DrawingVisibility : public DrawingDefaults, public ::testing::WithParamInterface<ASwitches> {};

// A default drawing is shown after the load only when the model declared no
// drawing in its owner, left its Visible alone, and AllOnOff or the owner
// class's own switch is On. Drawings no rule names stay hidden.
TEST_P(DrawingVisibility, FollowsTheSwitchesUnlessTheModelDecided) {
  const ASwitches& s = GetParam();
  ASSERT_EQ(LoadWith(s.LoadArguments()), "") << output_;
  const bool frames = s.all || s.frame;
  const bool segments = s.all || s.seg;
  const bool measures = s.all || s.measure;
  const struct {
    const char* path;
    bool visible;
  } kCases[] = {
      {"Plain.viewRefFrame", frames},
      {"Plain.viewNodes", false},
      {"Plain.Node.viewRefFrame", frames},
      {"Drawn.viewRefFrame", false},
      {"SetOn.viewRefFrame", true},
      {"SetOff.viewRefFrame", false},
      {"Seg.viewRefFrame", frames},
      {"Seg.viewInertia", segments},
      {"Seg.viewNodes", false},
      {"SegDrawn.viewRefFrame", false},
      {"SegDrawn.viewInertia", false},
      {"SegSetOn.viewRefFrame", true},
      {"SegSetOn.viewInertia", true},
      {"SegSetOff.viewRefFrame", false},
      {"SegSetOff.viewInertia", false},
      {"Measure.viewKinMeasure", measures},
      {"MeasureDrawn.viewKinMeasure", false},
      {"MeasureSetOn.viewKinMeasure", true},
      {"MeasureSetOff.viewKinMeasure", false},
      // Drawings the model declares keep the class default.
      {"Drawn.Mine", true},
      {"MeasureDrawn.Mine", true},
  };
  for (const auto& c : kCases) {
    VynDrawObject* drawing = Drawing(c.path);
    ASSERT_NE(drawing, nullptr) << c.path;
    EXPECT_EQ(drawing->GetVisible()->IsOn(), c.visible) << c.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, DrawingVisibility, ::testing::ValuesIn(kSwitchSettings),
                         [](const ::testing::TestParamInfo<ASwitches>& info) { return std::string(info.param.name); });

// Plain frames draw grey axes, nodes blue ones that grow with the viewing
// distance, segments both their drawings in their own colour; the drawings
// a model declares keep the frame drawing's yellow.
TEST_F(DrawingDefaults, EachOwnerColoursItsDefaultDrawings) {
  ASSERT_EQ(LoadWith(ASwitches{"none", false, false, false, false}.LoadArguments()), "") << output_;
  constexpr std::array<double, 3> kGrey = {0.65, 0.65, 0.65};
  constexpr std::array<double, 3> kNode = {0.4, 0.4, 0.95};
  constexpr std::array<double, 3> kSegment = {0.751171875, 0.676953125, 0.325390625};
  constexpr std::array<double, 3> kDeclared = {0.91796875, 0.76953125, 0.06640625};
  const struct {
    const char* path;
    std::array<double, 3> rgb;
    bool scalesWithView;
    double sizeFactor;
  } kCases[] = {
      {"Plain.viewRefFrame", kGrey, false, 1.0},     {"Plain.viewNodes", kDeclared, false, 1.0},
      {"Plain.Node.viewRefFrame", kNode, true, 0.1}, {"Plain.Node.viewNodes", kNode, false, 1.0},
      {"Seg.Node.viewRefFrame", kNode, true, 0.1},   {"Seg.viewRefFrame", kSegment, false, 1.0},
      {"Seg.viewInertia", kSegment, false, 1.0},     {"Drawn.Mine", kDeclared, false, 1.0},
      {"SegDrawn.Mine", kDeclared, false, 1.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* drawing = dynamic_cast<VynDrawRefFrame*>(Drawing(c.path));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetColour(), c.rgb);
    EXPECT_EQ(drawing->GetDisplayFlag(), c.scalesWithView);
    EXPECT_EQ(drawing->GetDisplayValue(), c.sizeFactor);
  }
}

// Scene nodes that are all one placeholder: enough for the folders to walk
// their members; nothing reads them.
class PlaceholderNodes : public asg::ASceneNodeFactory {
 public:
  PlaceholderNodes() { asg::SetSceneNodeFactory(this); }
  ~PlaceholderNodes() override { asg::SetSceneNodeFactory(nullptr); }
  asg::ASGCompositeObject* CreateComposite(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder*) override {
    return Node();
  }
  asg::ASGCompositeObject* AddChild(asg::ASGCompositeObject* node, asg::ASGCompositeObject*) override { return node; }
  asg::ASGCompositeObject* Create3DObject(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder*) override {
    return Node();
  }
  asg::ASGCompositeObject* CreateDrawObjectRigid(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                 VynFolder*) override {
    return Node();
  }
  asg::ASGCompositeObject* CreateDrawObjectRigidFormatted(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                          VynFolder*) override {
    return Node();
  }
  void SetVisible(asg::ASGCompositeObject*, bool, int32_t, int32_t) override {}
  void SetPosition(asg::ASGCompositeObject*, const double*) override {}
  bool HasUnlinkedDisplayState(const asg::ASGCompositeObject*, int32_t) const override { return false; }

 private:
  asg::ASGCompositeObject* Node() { return reinterpret_cast<asg::ASGCompositeObject*>(&storage_); }
  alignas(16) char storage_[16] = {};
};

void ClearSceneNodes(VynFolder* folder) {
  folder->SetSceneNode(nullptr);
  for (VynObject* member : folder->GetMembers())
    if (member && member->IsFolder()) ClearSceneNodes(static_cast<VynFolder*>(member));
}

// Before the segment's scene node is made, its frame drawing takes the
// segment's frame-drawing scale: 1.25 times the largest semi-axis of the
// solid ellipsoid, here mass 1 and moments 0.1 (a sphere of radius 0.5).
TEST_F(DrawingDefaults, SegmentHandsItsFrameDrawingScaleToItsAxes) {
  ASSERT_EQ(LoadWith(ASwitches{"none", false, false, false, false}.LoadArguments()), "") << output_;
  auto* segment = dynamic_cast<VynSeg*>(Main().FindObject("Seg"));
  ASSERT_NE(segment, nullptr);
  auto* axes = dynamic_cast<VynDrawRefFrame*>(segment->GetFrameDrawing());
  ASSERT_NE(axes, nullptr);
  EXPECT_EQ(axes->GetScaleFactor(), 1.0);
  {
    PlaceholderNodes nodes;
    segment->CreateSceneNode(nullptr, nullptr, false);
    ClearSceneNodes(segment);
  }
  EXPECT_NEAR(segment->GetFrameDrawScale(), 0.625, 1e-15);
  EXPECT_EQ(axes->GetScaleFactor(), segment->GetFrameDrawScale());
}

// The description lists the segments and frames the measure's velocity
// depends on, a node under its segment, then the configuration
// dependencies.
TEST_F(DrawingDefaults, MeasureDescriptionListsSegmentsAndFrames) {
  ASSERT_EQ(LoadWith(ASwitches{"none", false, false, false, false}.LoadArguments()), "") << output_;
  auto* measure = dynamic_cast<VynKinMeasureBase*>(Main().FindObject("MeasureSetOn"));
  ASSERT_NE(measure, nullptr);
  std::ostringstream out;
  measure->WriteSystemDescription(out);
  const std::string text = out.str();
  const std::string expected = "Segments:\n\tMain.Seg\n\nReference Frames:\n\tMain.Plain\n\tMain.Seg.Node\n\n";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
  const std::string rest = text.substr(expected.size());
  EXPECT_TRUE(rest.empty() || rest.rfind("Configuration dependencies:\n", 0) == 0) << text;
}

}  // namespace

// Polyline and muscle drawings on small models: points gathered from a
// frame's nodes and a muscle's via points, widths and colours per point,
// the shape errors, the muscle node's tube, the deprecated members and the
// VRML line of a muscle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/PLineNodes.h"
#include "VynModelLib/VynDrawMuscle.h"
#include "VynModelLib/VynDrawPLine.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassOperationObject.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "base/ProgramArgParser.h"
#include "scene/ASGContainer.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/support/TestPaths.h"

namespace {

class PLineDrawings : public drawtest::DrawNodeTest {
 protected:
  void LoadModel(const char* model) {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions(model));
    study_->UpdatePositions();
  }
  void TearDown() override { study_.reset(); }
};

TEST_F(PLineDrawings, TubesTakeTheOwnersPointsWidthsAndColours) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  using P = std::array<double, 3>;
  using C = std::array<double, 3>;
  const struct {
    const char* path;
    std::vector<P> points;
    std::vector<double> widths;
    std::vector<C> colours;
  } kCases[] = {
      // A scalar Thickness for every point; RGB left to its default.
      {"Ground.Rail", {{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.2, 0}}, {0.01, 0.01, 0.01}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      // Two thicknesses and two colours for five points: the last stays.
      {"Strip.Line",
       {{1.0, 0, 0}, {1.1, 0, 0}, {1.2, 0, 0}, {1.3, 0, 0}, {1.4, 0, 0}},
       {0.01, 0.02, 0.02, 0.02, 0.02},
       {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      // A muscle's via points by reference, in member order, with the
      // polyline defaults.
      {"Muscle.Path",
       {{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.2, 0}},
       {0.005, 0.005, 0.005},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* drawing = Find<VynDrawPLine>(c.path);
    ASSERT_NE(drawing, nullptr);
    auto* node = NodeOf<asg::ASGDrawPLine>(drawing);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetTubes().size(), 1u);
    const asg::ASGPLine3D* tube = node->GetTubes()[0];
    ASSERT_EQ(tube->GetPointCount(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
      SCOPED_TRACE(i);
      const auto p = tube->GetPoint(static_cast<int>(i));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.points[i][k], 1e-12);
      EXPECT_EQ(tube->GetWidths()[i], c.widths[i]);
      EXPECT_EQ(tube->GetColours()[i], c.colours[i]);
    }
    // The tube was built from the points.
    EXPECT_NE(tube->GetDrawable(), nullptr);
  }
}

// A wrapping muscle: each via point followed by its string's wrap points.
// A sheet of R node rows and C columns: C longitudinal tubes and R lateral
// tubes plus one per wrap level, the lateral ones a quarter as wide.
TEST_F(PLineDrawings, WrappingOwnersGiveTheirWrapPointsInPathOrder) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_wrapping.vyn"));
  auto* muscle = Find<VynMuscleShortestPath>("W");
  ASSERT_NE(muscle, nullptr);
  const VynKinSPLine* line = muscle->GetSPLine();
  ASSERT_NE(line, nullptr);
  std::vector<const double*> expected{Find<VynRefFrame>("A.n0")->GetPosition()};
  for (int j = 0; j < line->GetNumberOfWrapPoints(0); ++j) expected.push_back(line->GetWrapPointPos(0, j));
  expected.push_back(Find<VynRefFrame>("A.v")->GetPosition());
  for (int j = 0; j < line->GetNumberOfWrapPoints(1); ++j) expected.push_back(line->GetWrapPointPos(1, j));
  expected.push_back(Find<VynRefFrame>("B.n1")->GetPosition());
  EXPECT_GT(line->GetNumberOfWrapPoints(0), 0);
  auto* drawing = Find<VynDrawPLine>("W.Line");
  drawing->Update();
  EXPECT_EQ(drawing->GetPoints(), expected);

  auto* sheet = Find<VynKinSPSheet>("Sheet");
  auto* mesh = Find<VynDrawPLine>("Sheet.Mesh");
  ASSERT_NE(mesh, nullptr);
  const int C = sheet->GetStringCount();
  const int R = sheet->GetPartCount() + 1;
  const int levels = sheet->GetPartPointCount(0) / C;
  ASSERT_EQ(C, 2);
  ASSERT_GT(levels, 0);
  auto* node = NodeOf<asg::ASGDrawPLine>(mesh);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetTubes().size(), static_cast<size_t>(C + R + levels));
  // Longitudinal: from row 0's width and colour to row 1's, rising.
  const asg::ASGPLine3D* first = node->GetTubes()[0];
  ASSERT_EQ(first->GetPointCount(), static_cast<size_t>(levels + 2));
  EXPECT_DOUBLE_EQ(first->GetWidths().front(), 0.01);
  EXPECT_DOUBLE_EQ(first->GetWidths().back(), 0.03);
  EXPECT_EQ(first->GetColours().front(), (std::array<double, 3>{1, 0, 0}));
  for (size_t i = 1; i < first->GetPointCount(); ++i) EXPECT_GT(first->GetWidths()[i], first->GetWidths()[i - 1]);
  // Lateral: node row 0, the wrap levels, then the end row.
  const auto lateral = [&](int i) { return node->GetTubes()[static_cast<size_t>(C + i)]; };
  EXPECT_EQ(lateral(0)->GetPointCount(), static_cast<size_t>(C));
  EXPECT_DOUBLE_EQ(lateral(0)->GetWidths()[0], 0.25 * 0.01);
  EXPECT_DOUBLE_EQ(lateral(R + levels - 1)->GetWidths()[0], 0.25 * 0.03);
  for (int i = 1; i + 1 < R + levels; ++i) {
    EXPECT_GT(lateral(i)->GetWidths()[0], 0.25 * 0.01) << i;
    EXPECT_LT(lateral(i)->GetWidths()[0], 0.25 * 0.03) << i;
  }
}

// A wrapping line set up again with another StringMesh has another number
// of wrap points, kept in new storage: at their next full update the
// polyline and muscle nodes gather the path again and draw the new points.
// Nothing reads the storage of the earlier count (the sanitised build
// would stop on it).
TEST_F(PLineDrawings, AChangedWrapCountIsGatheredAgain) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_wrap_count.vyn"));
  auto* line = Find<VynMuscleShortestPath>("W")->GetSPLine();
  ASSERT_NE(line, nullptr);
  auto* polyline = NodeOf<asg::ASGDrawPLine>(Find<VynDrawPLine>("W.Line"));
  auto* muscle = NodeOf<asg::ASGDrawMuscle>(Find<VynDrawMuscle>("W.Drawing"));
  ASSERT_TRUE(polyline && muscle);
  ASSERT_EQ(polyline->GetTubes().size(), 1u);
  const char* frames[] = {"Ground.O", "Ground.V", "Ground.I"};
  for (int mesh : {5, 8, 3}) {
    SCOPED_TRACE(mesh);
    if (mesh != 5) {
      fnparam::SetFloats(*Find<VynFloat>("W.SPLine.StringMesh")->GetData(), {}, std::array{double(mesh)});
      line->AfterLoad();
      study_->UpdatePositions();
    }
    std::vector<std::array<double, 3>> expected;
    const auto add = [&expected](const double* p) { expected.push_back({p[0], p[1], p[2]}); };
    for (int i = 0; i < 3; ++i) {
      add(Find<VynRefFrame>(frames[i])->GetPosition());
      for (int j = 0; i < 2 && j < line->GetNumberOfWrapPoints(i); ++j) add(line->GetWrapPointPos(i, j));
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(3 + 2 * mesh));
    polyline->Update(true, false, false);
    muscle->Update(true, false, false);
    const asg::ASGPLine3D* tube = polyline->GetTubes()[0];
    ASSERT_EQ(tube->GetPointCount(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(tube->GetPoint(static_cast<int>(k)), expected[k]) << k;
    // The muscle's tube drops points in the middle of straight runs: what
    // is left are points of the path, from its first to its last.
    const asg::ASGPrimitiveMuscle* drawn = muscle->GetMusclePrimitive();
    ASSERT_GE(drawn->GetPointCount(), 3u);
    EXPECT_EQ(drawn->GetPoint(0), expected.front());
    EXPECT_EQ(drawn->GetPoint(static_cast<int>(drawn->GetPointCount()) - 1), expected.back());
    for (size_t k = 0; k < drawn->GetPointCount(); ++k)
      EXPECT_NE(std::find(expected.begin(), expected.end(), drawn->GetPoint(static_cast<int>(k))), expected.end()) << k;
  }
}

// Gathered again, the points are the owner's member frames as they now
// stand: a reference pointed at another frame or at nothing, a frame put in
// a member's place and the member put back each change them.
TEST_F(PLineDrawings, GatheringAgainReadsTheMembersAndTheirTargetsAsTheyNowStand) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* path = Find<VynDrawPLine>("Muscle.Path");
  auto* muscle = Find<VynMuscle>("Muscle");
  ASSERT_TRUE(path && muscle);
  const int32_t slot = muscle->IndexOfMember("V");
  ASSERT_GE(slot, 0);
  auto* via = dynamic_cast<VynRefObject*>(muscle->GetMembers()[static_cast<size_t>(slot)]);
  ASSERT_NE(via, nullptr);
  const auto frame = [this](const char* name) { return Find<VynRefFrame>(name); };
  const double* a = frame("Ground.A")->GetPosition();
  const double* b = frame("Ground.B")->GetPosition();
  const double* c = frame("Ground.C")->GetPosition();
  const double* p2 = frame("Strip.P2")->GetPosition();
  const double* p3 = frame("Strip.P3")->GetPosition();
  struct Step {
    const char* name;
    std::function<void()> change;
    std::vector<const double*> points;
  };
  const Step steps[] = {
      {"as loaded", [] {}, {a, b, c}},
      {"as loaded, again", [] {}, {a, b, c}},
      {"V pointed at Strip.P2", [&] { via->SetTarget(frame("Strip.P2")); }, {a, p2, c}},
      {"V pointed at nothing", [&] { via->SetTarget(nullptr); }, {a, c}},
      {"Strip.P3 in V's place",
       [&] { muscle->GetMemberAt(static_cast<size_t>(slot)) = frame("Strip.P3"); },
       {a, p3, c}},
      {"V in its place again", [&] { muscle->GetMemberAt(static_cast<size_t>(slot)) = via; }, {a, c}},
      {"V pointed at Ground.B again", [&] { via->SetTarget(frame("Ground.B")); }, {a, b, c}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    path->Update();
    EXPECT_EQ(path->GetPoints(), step.points);
  }
}

TEST_F(PLineDrawings, BoundingBoxOfNoPointsStaysInverted) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* empty = Find<VynDrawPLine>("Empty.Line");
  ASSERT_NE(empty, nullptr);
  empty->Update();
  double lo[3] = {0, 0, 0};
  double hi[3] = {0, 0, 0};
  empty->GetBoundingBox(lo, hi);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lo[k], 1e10);
    EXPECT_EQ(hi[k], -1e10);
  }
  auto* rail = Find<VynDrawPLine>("Ground.Rail");
  rail->Update();
  rail->GetBoundingBox(lo, hi);
  EXPECT_EQ(lo[0], 0.0);
  EXPECT_EQ(hi[0], 0.1);
  EXPECT_EQ(hi[1], 0.2);
}

// Empty Thickness and RGB arrays pass the checks; the points then take the
// defaults instead of reading before the arrays.
TEST_F(PLineDrawings, EmptyThicknessAndColourDrawWithTheDefaults) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawPLine>("Ground.Rail");
  fnparam::SetFloats(*drawing->GetThickness()->GetData(), {0}, {});
  fnparam::SetFloats(*drawing->GetRGB()->GetData(), {0, 3}, {});
  auto* node = NodeOf<asg::ASGDrawPLine>(drawing);
  ASSERT_NE(node, nullptr);
  const asg::ASGPLine3D* tube = node->GetTubes()[0];
  ASSERT_EQ(tube->GetPointCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tube->GetWidths()[i], 0.005);
    EXPECT_EQ(tube->GetColours()[i], (std::array<double, 3>{0, 0, 1}));
  }
}

TEST_F(PLineDrawings, WrongShapesStopWithTheirMessages) {
  const struct {
    const char* model;
    const char* text;
  } kCases[] = {
      {"draw_pline_bad_thickness.vyn",
       "Thickness settings must be a scalar value (one thickness) \t\t\tor an array (variable thickness for line "
       "segments)"},
      {"draw_pline_bad_colour.vyn",
       "Color settings must be an array holding 3 values (one set of RGB values between 0 and 1) \t\t\tor an array "
       "of such RGB sets (several colors), \t\t\ti.e., a matrix with 3 columns"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    // The drawings gather their points when the load collects the scene.
    const std::string thrown = Load(c.model);
    const std::string printed = output_;
    EXPECT_NE((thrown + printed).find(c.text), std::string::npos) << thrown << printed;
    // A load that fails is not announced as a success first.
    EXPECT_EQ(printed.find("Loaded successfully."), std::string::npos) << printed;
  }
}

TEST_F(PLineDrawings, MuscleNodeDrawsItsPathWithTheDefaultBelly) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawMuscle>("Muscle.Drawing");
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetColourMode(), 1);
  EXPECT_EQ(drawing->GetBulgingMode(), 0);
  auto* node = NodeOf<asg::ASGDrawMuscle>(drawing);
  ASSERT_NE(node, nullptr);
  asg::ASGPrimitiveMuscle* tube = node->GetMusclePrimitive();
  ASSERT_NE(tube, nullptr);
  EXPECT_EQ(tube->GetPointCount(), 3u);
  const auto& records = tube->ComputeRecords();
  ASSERT_GE(records.size(), 3u);
  // No recruitment ran: activity 0 in colour mode 1 is RGBColorScale, all
  // belly (the muscle model has no tendon).
  for (const auto& r : records) {
    EXPECT_NEAR(r.colour[0], 0.95703125, 1e-12);
    EXPECT_NEAR(r.colour[1], 0.78515625, 1e-12);
    EXPECT_NEAR(r.colour[2], 0.78515625, 1e-12);
  }
  EXPECT_EQ(records.front().position, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(records.back().position, (std::array<double, 3>{0.1, 0.2, 0}));
  // The widest belly sample is close to the diameter of F0 / MaxStress.
  double widest = 0.0;
  for (const auto& r : records) widest = std::max(widest, r.width);
  // The thinned profile keeps a sample near the top, not the top itself.
  EXPECT_NEAR(widest, 2.0 * std::sqrt(500.0 / 250000.0 / M_PI), 1e-2 * widest);
  EXPECT_NE(tube->GetDrawable(), nullptr);
}

// A hidden muscle reads its step but shapes and meshes it only when shown:
// shown before the next update it draws the step it was hidden in, not the
// muscle's values of the moment it is shown.
TEST_F(PLineDrawings, AHiddenMuscleShowsTheStepItWasHiddenIn) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawMuscle>("Muscle.Drawing");
  auto* muscle = Find<VynMuscle>("Muscle");
  ASSERT_TRUE(drawing && muscle);
  container_.SetCurrentView(1);
  auto* node = NodeOf<asg::ASGDrawMuscle>(drawing);
  ASSERT_NE(node, nullptr);
  asg::ASGPrimitiveMuscle* tube = node->GetMusclePrimitive();
  ASSERT_NE(tube, nullptr);
  // The muscle's strength at this pose, so that a force is an activity.
  muscle->UpdatePos();
  muscle->UpdateVel();
  muscle->UpdateForce();
  const double strength = muscle->GetStrength();
  ASSERT_GT(strength, 0.0);
  const auto activity = [&](double a) {
    muscle->SetRecruitedForce(a * strength);
    muscle->UpdateOutput();
  };
  const auto colours = [](const std::vector<asg::TubePoint>& records) {
    std::vector<std::array<double, 4>> out;
    for (const auto& r : records) out.push_back(r.colour);
    return out;
  };
  activity(0.8);
  node->Update(true, false, false);
  const auto shownAtFirst = colours(tube->GetRecords());
  ASSERT_FALSE(shownAtFirst.empty());

  fnparam::SetEnumValue(drawing->GetVisible(), 0);
  activity(0.2);
  node->Update(true, false, false);
  EXPECT_FALSE(node->IsVisible(1));
  EXPECT_TRUE(tube->IsMeshPending());
  activity(0.9);
  node->SetVisible(true, 1, 0);
  EXPECT_FALSE(tube->IsMeshPending());
  const auto shown = colours(tube->GetRecords());

  // The same step drawn by a shown node.
  fnparam::SetEnumValue(drawing->GetVisible(), 1);
  activity(0.2);
  node->Update(true, false, false);
  EXPECT_EQ(shown, colours(tube->GetRecords()));
  EXPECT_NE(shown, shownAtFirst);
}

// A hidden muscle drawing's refresh leaves the export colour for later;
// shown again, its export writes the colour of the step the model is at,
// the one a refresh of the shown drawing gives.
TEST_F(PLineDrawings, AHiddenMuscleDrawingColoursItsExportOnceShown) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawMuscle>("Muscle.Drawing");
  auto* muscle = Find<VynMuscle>("Muscle");
  ASSERT_TRUE(drawing && muscle);
  muscle->UpdatePos();
  muscle->UpdateVel();
  muscle->UpdateForce();
  const double strength = muscle->GetStrength();
  ASSERT_GT(strength, 0.0);
  const auto activity = [&](double a) {
    muscle->SetRecruitedForce(a * strength);
    muscle->UpdateOutput();
  };
  const auto exported = [&] {
    std::ostringstream os;
    drawing->WriteVRML(os);
    return os.str();
  };
  activity(0.1);
  drawing->RefreshGeometry();
  const std::array<float, 3> low = drawing->GetLineColour();
  const std::string lowText = exported();
  activity(0.9);
  drawing->RefreshGeometry();
  const std::array<float, 3> high = drawing->GetLineColour();
  ASSERT_NE(low, high);
  EXPECT_FALSE(drawing->IsDrawingStatePending());

  fnparam::SetEnumValue(drawing->GetVisible(), 0);
  activity(0.1);
  drawing->RefreshGeometry();
  EXPECT_TRUE(drawing->IsDrawingStatePending());
  EXPECT_EQ(drawing->GetLineColour(), high);
  EXPECT_EQ(exported(), "");
  EXPECT_TRUE(drawing->IsDrawingStatePending());

  fnparam::SetEnumValue(drawing->GetVisible(), 1);
  EXPECT_EQ(exported(), lowText);
  EXPECT_FALSE(drawing->IsDrawingStatePending());
  EXPECT_EQ(drawing->GetLineColour(), low);
}

// The drawing node reads Visible and Opacity at every update: what "Set
// Value" or a value file changes between two steps shows at the next one.
TEST_F(PLineDrawings, SetValueAndValueFilesReachTheNodeAtTheNextUpdate) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawMuscle>("Muscle.Drawing");
  ASSERT_NE(drawing, nullptr);
  container_.SetCurrentView(1);
  auto* node = NodeOf<asg::ASGDrawMuscle>(drawing);
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->IsVisible(1));
  ASSERT_EQ(node->GetViewState(1).material.GetOpacity(), 1.0);

  const auto setValue = [&](VynObject* value, const std::string& text) {
    const ClassOperationEntry* entry = value->GetClassOperations()->Find(ACollectedStr::Get("Set Value"));
    ASSERT_NE(entry, nullptr);
    CProgramArgParser parser;
    for (const IOsmira::ArgumentDescription& argument : entry->arguments)
      parser.AddOption(argument.shortName.CStr(), argument.longName.CStr(), argument.description.CStr(), argument.kind,
                       argument.valueName.CStr());
    std::unique_ptr<IOsmira::ArgumentList> arguments =
        value->GetInterface()->ParseClassOperationArguments(parser, "--value=\"" + text + "\"");
    ASSERT_NE(arguments, nullptr);
    value->GetInterface()->DoClassOperation("Set Value", arguments.get(), nullptr);
  };
  ASSERT_NO_FATAL_FAILURE(setValue(drawing->GetOpacity(), "0.4"));
  ASSERT_NO_FATAL_FAILURE(setValue(drawing->GetVisible(), "Off"));
  ASSERT_TRUE(drawing->GetOpacity()->IsModified());
  node->Update(true, false, false);
  EXPECT_FALSE(node->IsVisible(1));
  EXPECT_EQ(node->GetViewState(1).material.GetOpacity(), 0.4);

  const std::string file = ::testing::TempDir() + "draw_plines_switches.vynset";
  std::ofstream(file) << "Main.Muscle.Drawing.Visible = On;\nMain.Muscle.Drawing.Opacity = 0.75;\n";
  EXPECT_TRUE(LoadValuesFile(Main(), file)) << output_;
  node->Update(true, false, false);
  EXPECT_TRUE(node->IsVisible(1));
  EXPECT_EQ(node->GetViewState(1).material.GetOpacity(), 0.75);
  std::remove(file.c_str());
}

// One deprecation notice for the whole load; Visible and Opacity win where
// the model sets them.
TEST_F(PLineDrawings, DeprecatedMembersPassOnOnce) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_muscle_deprecated.vyn"));
  size_t notices = 0;
  for (size_t at = output_.find("Deprecated Object/Member"); at != std::string::npos;
       at = output_.find("Deprecated Object/Member", at + 1))
    ++notices;
  EXPECT_EQ(notices, 1u) << output_;
  EXPECT_NE(output_.find("The 'Visible' setting overrides the value of 'DrawOnOff'."), std::string::npos);
  EXPECT_NE(output_.find("The 'Opacity' setting overrides the value of 'Transparency'."), std::string::npos);
  auto* first = Find<VynDrawMuscle>("First.Drawing");
  auto* second = Find<VynDrawMuscle>("Second.Drawing");
  EXPECT_FALSE(first->GetVisible()->IsOn());
  EXPECT_DOUBLE_EQ(fnparam::FloatOf(first->GetOpacity(), 0.0), 0.4);
  EXPECT_TRUE(second->GetVisible()->IsOn());
  EXPECT_DOUBLE_EQ(fnparam::FloatOf(second->GetOpacity(), 0.0), 0.7);
  auto* node = NodeOf<asg::ASGDrawMuscle>(first);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->IsVisible(1));
}

// The scene file holds each muscle as a line; check_muscle_vrml.py reads
// the same text back with VTK's importer.
TEST_F(PLineDrawings, SceneVrmlFileHoldsEachMuscleAsALine) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  const std::string path = ::testing::TempDir() + "draw_plines_scene.wrl";
  ASSERT_TRUE(app_.ExportVRML(path));
  std::ifstream written(path);
  std::ifstream golden(osmira::test::SourcePath("tests/VynModelLib/Draw") + "/export/muscles.wrl");
  ASSERT_TRUE(golden) << "golden text missing";
  std::stringstream a;
  std::stringstream b;
  a << written.rdbuf();
  b << golden.rdbuf();
  EXPECT_EQ(a.str(), b.str());
  std::remove(path.c_str());
}

TEST_F(PLineDrawings, MuscleVrmlLineNode) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_plines.vyn"));
  auto* drawing = Find<VynDrawMuscle>("Muscle.Drawing");
  std::ostringstream os;
  drawing->WriteVRML(os);
  const char* golden =
      "Transform {\n"
      "children [\n"
      "Shape {\n"
      "geometry IndexedLineSet {\n"
      "coord Coordinate {point [\n"
      "0 0 0,\n"
      "0.1 0 0,\n"
      "0.1 0.2 0,\n"
      "] }\n"
      "color Color{ color [0 0 1] }\n"
      "coordIndex [0 1 2 ]\n"
      "colorIndex [0 0 0 ]\n"
      "}\n"
      "} # end of Shape\n"
      "]} # end of Transform\n";
  EXPECT_EQ(os.str(), golden);
}

}  // namespace

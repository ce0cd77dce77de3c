// The frame, segment and sphere drawing classes on small models: defaults
// by owner, owners refused and accepted, the segment ellipsoid in double
// and single precision and, after a new pose, the ellipsoid's transform
// against NumPy's eigen-decomposition of the global inertia tensor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <osg/MatrixTransform>
#include <string>

#include "VynModelLib/Draw/DrawLayouts.h"
#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynDrawSphere.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

// One reference row: moments, mass and scale go in, and semiAxes and frameScale are the expected
// results. The included table fills the fields by position, and since the numbers are all doubles,
// a changed field order would still compile while mixing inputs with results.
struct AEllipsoidCase {
  const char* name;
  double moments[3];
  double mass;
  double scale;
  double semiAxes[3];
  double frameScale;
};

// The same .inc file is included once for each table in this file. The macro picks the part wanted
// here and is undefined straight after, so that a later include does not bring these rows in
// again.
const AEllipsoidCase kEllipsoids[] = {
#define DRAW_ELLIPSOID_CASES
#include "tests/VynModelLib/Draw/DrawReferences.inc"
#undef DRAW_ELLIPSOID_CASES
};

// Inputs are kept in double and narrowed by the test, while the expected semi-axes are already
// float. There is no name field, so failures are told apart by the mass.
struct ASingleCase {
  double moments[3];
  double mass;
  double scale;
  float semiAxes[3];
  double frameScale;
};

const ASingleCase kSingles[] = {
#define DRAW_SINGLE_CASES
#include "tests/VynModelLib/Draw/DrawReferences.inc"
#undef DRAW_SINGLE_CASES
};

#define DRAW_POSED_SEGMENT
#include "tests/VynModelLib/Draw/DrawReferences.inc"
#undef DRAW_POSED_SEGMENT

TEST(InertiaEllipsoid, SolidEllipsoidOfThePrincipalMoments) {
  for (const auto& c : kEllipsoids) {
    SCOPED_TRACE(c.name);
    const auto e = AInertiaEllipsoid<double>::Of(c.moments, c.mass, c.scale);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.semiAxes[i], c.semiAxes[i], 1e-12) << i;
    EXPECT_NEAR(e.frameScale, c.frameScale, 1e-12);
  }
}

// EXPECT_FLOAT_EQ allows four units in the last place, so the bound follows the size of the value
// instead of being a fixed 1e-12 as in the double test.
TEST(InertiaEllipsoid, SinglePrecisionAsNumPyFloat32) {
  for (const auto& c : kSingles) {
    // Narrowing comes before the call, so the whole calculation runs in float. Narrowing a double
    // result at the end would round once only and could differ in the last digits.
    const float moments[3] = {static_cast<float>(c.moments[0]), static_cast<float>(c.moments[1]),
                              static_cast<float>(c.moments[2])};
    const auto e = AInertiaEllipsoid<float>::Of(moments, static_cast<float>(c.mass), static_cast<float>(c.scale));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(e.semiAxes[i], c.semiAxes[i]) << c.mass << " " << i;
    EXPECT_FLOAT_EQ(e.frameScale, static_cast<float>(c.frameScale));
  }
}

class DrawingClasses : public modellibtest::ModelLibModelTest {
 protected:
  // The ASSERT here leaves only this helper, not the test that called it. Callers therefore wrap
  // the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a loaded model.
  void LoadModel(const char* model) {
    // Both settings are static and outlive a single test. They are set before Load so that each
    // model loads from the same state, whatever ran earlier in the process.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load(model), "") << output_;
    // The study is built on the main object, so it can be made only once the load has succeeded.
    // The reset then puts the model in its load-time pose, which the position checks below count
    // on.
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
  }
  // Releases the study while the fixture, and the main object it was built on, still exist.
  void TearDown() override { study_.reset(); }

  template <class T>
  T* Find(const char* path) {
    // An object of another type gives null here, so a null check on the result also checks the
    // type.
    return dynamic_cast<T*>(Main().FindObject(path));
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(DrawingClasses, FrameDrawingScaleDependsOnItsOwner) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  // Frame drawings under the segment's node Below expect 0.1, also one level deeper, while those
  // under a node of the ground or directly on the segment expect 1.0. The last three rows are
  // other kinds of drawing, which keep 1.0 wherever they sit: Body.Below.viewNodes has 1.0
  // although Body.Below.viewRefFrame has 0.1.
  const struct {
    const char* path;
    double scale;
  } kCases[] = {
      {"Body.Below.Marker", 0.1},
      {"Body.Below.Deeper.Marker", 0.1},
      {"Ground.Post.Marker", 1.0},
      {"Ground.Post.Tip.Marker", 1.0},
      {"Body.Frame", 1.0},
      {"Body.viewRefFrame", 1.0},
      {"Body.Below.viewRefFrame", 0.1},
      {"Ground.viewRefFrame", 1.0},
      {"Ground.Post.viewRefFrame", 1.0},
      {"Body.Drawing", 1.0},
      {"Body.viewInertia", 1.0},
      {"Body.Below.viewNodes", 1.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* drawing = Find<VynDrawRefFrame>(c.path);
    ASSERT_NE(drawing, nullptr);
    const auto s = drawing->GetAxisScale();
    for (double v : s) EXPECT_EQ(v, c.scale);
  }
}

TEST_F(DrawingClasses, SegmentDrawingDefaults) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* drawing = Find<VynDrawSeg>("Body.Drawing");
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(drawing->GetNodesVisible()->IsOn());
  EXPECT_EQ(fnparam::FloatOf(drawing->GetInertiaScale(), 0.0), 1.0);
  const auto rgb = drawing->GetColour();
  // The colour parts are whole 256ths, 235/256 = 0.91796875 here and 17/256 = 0.06640625 for the
  // third, so a double holds them exactly and plain equality works.
  EXPECT_EQ(rgb[0], 0.91796875);
  EXPECT_EQ(rgb[2], 0.06640625);
  EXPECT_EQ(drawing->GetFaceNumber(), 2);
  EXPECT_EQ(drawing->GetSegment(), Find<VynSeg>("Body"));
  // The setting that is on for Body is off for Empty, whose drawing counts no nodes in the update
  // test below.
  EXPECT_FALSE(Find<VynDrawSeg>("Empty.Drawing")->GetNodesVisible()->IsOn());
  auto* sphere = Find<VynDrawSphere>("Ground.Ball");
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->GetOwnerFrame(), Find<VynRefFrame>("Ground"));
  // A sphere without a frame above it reports a null owner frame, so code that uses the owner has
  // to allow for null.
  EXPECT_EQ(Find<VynDrawSphere>("Loose.Ball")->GetOwnerFrame(), nullptr);
  const auto red = Find<VynDrawSphere>("Loose.Ball")->GetRGB();
  EXPECT_EQ(red[0], 0.8);
  EXPECT_EQ(red[1], 0.2);
  EXPECT_FALSE(sphere->GetGlobalCoord()->IsOn());
  EXPECT_TRUE(Find<VynDrawSphere>("Body.Ball")->GetGlobalCoord()->IsOn());
}

TEST_F(DrawingClasses, OwnersOfTheSegmentAndNodeDrawings) {
  // A successful load returns an empty string. Searching that for VynSeg gives npos, so the check
  // also fails if the model is accepted.
  const std::string refused = Load("draw_seg_in_node.vyn");
  EXPECT_NE(refused.find("VynSeg"), std::string::npos) << refused;
  EXPECT_EQ(Load("draw_nodes_in_node.vyn"), "") << output_;
}

TEST_F(DrawingClasses, EllipsoidAndNodesAfterADrawingUpdate) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* empty = Find<VynDrawSeg>("Empty.Drawing");
  // Update does the calculation and the getters only report it, so every check below follows an
  // Update of the same drawing.
  empty->Update();
  EXPECT_EQ(empty->GetSemiAxes(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(empty->GetLastValidSemiAxes(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(empty->GetScaleFactor(), 2.0);  // no mass: InertiaScale alone
  EXPECT_EQ(empty->GetNodeCount(), 0u);

  auto* drawing = Find<VynDrawSeg>("Body.Drawing");
  drawing->Update();
  EXPECT_EQ(drawing->GetNodeCount(), 2u);
  // Nodes are stored in member order, Below and then Side. Exact equality requires the positions
  // to come through without any rounding.
  EXPECT_EQ(drawing->GetNodePositions()[0][2], -0.4);
  EXPECT_EQ(drawing->GetNodePositions()[1][0], 0.3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(drawing->GetSemiAxes()[i], kSemiAxesSorted[i], 1e-12) << i;
  EXPECT_EQ(drawing->GetLastValidSemiAxes(), drawing->GetSemiAxes());
  // The scale factor is 1.25 times the first sorted semi-axis: an axis of 0.2 would give 0.25, and
  // a box 0.5 wide in the checks below.
  EXPECT_NEAR(drawing->GetScaleFactor(), 1.25 * kSemiAxesSorted[0], 1e-12);
  // The box is centred on the segment origin, not on the centre of mass.
  double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
  // The bounds start inverted at plus and minus 1e10, so the checks hold whether the call widens
  // the box it is given or overwrites it. Bounds left untouched would give a width of -2e10 and
  // fail.
  drawing->GetBoundingBox(lo, hi);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(hi[i] - lo[i], 2.0 * drawing->GetScaleFactor(), 1e-12);
    EXPECT_NEAR((hi[i] + lo[i]) / 2.0, 0.0, 1e-12);
  }
  // The single-precision twin agrees to float accuracy.
  auto* inertia = Find<VynDrawSegInertia>("Body.viewInertia");
  inertia->Update();
  // A float carries about seven digits, so the 1e-12 used for the double drawing would be out of
  // reach here.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(inertia->GetSemiAxes()[i], kSemiAxesSorted[i], 1e-6) << i;
}

// After a new pose the ellipsoid's transform maps the unit sphere onto the
// segment's inertia ellipsoid: M3ᵀ·M3 is its shape matrix (row vectors).
TEST_F(DrawingClasses, PosedEllipsoidMatchesTheGlobalInertiaTensor) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* segment = Find<VynSeg>("Body");
  // The pose is set before either drawing is updated, as the transform has to come from the new
  // pose and not the one at load time.
  segment->SetPosCoords(kPose);
  for (const char* path : {"Body.Drawing", "Body.viewInertia"}) {
    SCOPED_TRACE(path);
    auto* drawing = Find<VynDrawRefFrame>(path);
    drawing->Update();
    std::array<double, 3> semi{};
    const double* axes = nullptr;
    const double* com = nullptr;
    if (auto* seg = dynamic_cast<VynDrawSeg*>(drawing)) {
      semi = seg->GetLastValidSemiAxes();
      axes = seg->GetPrincipalAxes();
      com = seg->GetCentreOfMass();
    } else {
      // The unchecked cast holds because the loop lists just two paths and the other one took the
      // branch above. A third kind of drawing in the list would need its own branch.
      auto* in = static_cast<VynDrawSegInertia*>(drawing);
      for (int i = 0; i < 3; ++i) semi[i] = in->GetLastValidSemiAxes()[i];
      axes = in->GetPrincipalAxes();
      com = in->GetCentreOfMass();
    }
    const auto q = drawing->GetDefaultOrientation();
    const drawlayout::Vec3 p = {segment->GetPosition()[0], segment->GetPosition()[1], segment->GetPosition()[2]};
    // The layout functions are called directly with the drawing's results, so the transform is
    // tested without building a scene node.
    const auto centre = drawlayout::CentreOfMass(p, q, com);
    const auto M = drawlayout::EllipsoidMatrix(semi, axes, q, centre);
    const double tol = dynamic_cast<VynDrawSeg*>(drawing) ? 1e-9 : 1e-6;
    // With row vectors the translation is the last row of the 4x4 matrix, elements 12 to 14. The
    // tight bound applies to both drawings, since each hands out its centre of mass in double.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(M[12 + i], kCentre[i], 1e-12) << i;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        double e = 0.0;
        // Sums over the rows k, so r = 0, c = 1 gives M[0]M[1] + M[4]M[5] + M[8]M[9]. Unturned
        // semi-axes 0.3, 0.2 and 0.1 would give the diagonal 0.09, 0.04, 0.01. Flipping or
        // reordering the principal axes leaves this product unchanged, which a comparison of M
        // itself would not allow.
        for (int k = 0; k < 3; ++k) e += M[4 * k + r] * M[4 * k + c];
        EXPECT_NEAR(e, kShape[3 * r + c], tol) << r << " " << c;
      }
  }
}

}  // namespace

namespace {

// Each drawing makes the node class of its kind, with its primitives in
// place, and the update modes that reach one kind alone reach exactly it.
TEST_F(DrawingClasses, DrawingsMakeTheirOwnNodesAndTheirModesReachOnlyThem) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  asg::InstallDrawNodeMakers();
  // Declared before the parent, so it is destroyed after it: the parent and the nodes it owns were
  // all created with a pointer to this container.
  asg::ASGContainer container;
  asg::ASGCompositeObject parent(&container, nullptr, false, true);
  asg::ASGCompositeObject* root = &parent;

  auto* frameNode = dynamic_cast<asg::ASGDrawRefFrame*>(
      Find<VynDrawRefFrame>("Body.Frame")->CreateSceneNode(&container, root, false));
  ASSERT_NE(frameNode, nullptr);
  // The parent owns what it holds; the drawing's maker leaves adding to the caller.
  parent.AddChild(frameNode);
  // The frame node is asked for its primitives explicitly, whereas the segment and sphere nodes
  // below are expected to have theirs without such a call.
  frameNode->CreatePrimitives(true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(frameNode->GetShafts()[i], nullptr) << i;
    EXPECT_NE(frameNode->GetHeads()[i], nullptr) << i;
  }
  EXPECT_NE(frameNode->GetBall(), nullptr);

  auto* segNode =
      dynamic_cast<asg::ASGDrawSeg*>(Find<VynDrawSeg>("Body.Drawing")->CreateSceneNode(&container, root, false));
  ASSERT_NE(segNode, nullptr);
  parent.AddChild(segNode);
  EXPECT_NE(segNode->GetFrameDrawing(), nullptr);
  // Below and Side, in member order, each with a ball and a link.
  ASSERT_EQ(segNode->GetNodeMarks().nodes.size(), 2u);
  EXPECT_EQ(segNode->GetNodeMarks().nodes[0], Find<VynRefNode>("Body.Below"));
  EXPECT_EQ(segNode->GetNodeMarks().nodes[1], Find<VynRefNode>("Body.Side"));
  EXPECT_EQ(segNode->GetNodeMarks().balls.size(), 2u);
  EXPECT_EQ(segNode->GetNodeMarks().links.size(), 2u);

  auto* nodesNode = dynamic_cast<asg::ASGDrawRefFrameNodes*>(
      Find<VynDrawRefFrameNodes>("Body.Nodes")->CreateSceneNode(&container, root, false));
  ASSERT_NE(nodesNode, nullptr);
  parent.AddChild(nodesNode);

  auto* sphereNode =
      dynamic_cast<asg::ASGDrawSphere*>(Find<VynDrawSphere>("Ground.Ball")->CreateSceneNode(&container, root, false));
  ASSERT_NE(sphereNode, nullptr);
  parent.AddChild(sphereNode);
  EXPECT_NE(sphereNode->GetSphere(), nullptr);
  // The ground sits at the origin unturned: the offset and the scales show
  // as they are.
  sphereNode->Update(true, false, false);
  ASSERT_NE(sphereNode->GetTransform(), nullptr);
  const osg::Matrixd& m = sphereNode->GetTransform()->getMatrix();
  const osg::Vec3d t = m.getTrans();
  EXPECT_NEAR(t.x(), 1.0, 1e-12);
  EXPECT_NEAR(t.y(), 0.0, 1e-12);
  EXPECT_NEAR(t.z(), 0.0, 1e-12);
  // Three different scales are used because equal ones would hide a mix-up of the axes.
  EXPECT_NEAR(m(0, 0), 0.1, 1e-12);
  EXPECT_NEAR(m(1, 1), 0.2, 1e-12);
  EXPECT_NEAR(m(2, 2), 0.3, 1e-12);

  // Modes 0 and 1 pass through all three nodes, 2 skips the frame node, 7 passes through the frame
  // node alone, and 4 and 9 stop at each of them.
  const struct {
    uint32_t mode;
    bool frame, seg, nodes;
  } kModes[] = {
      {0, true, true, true},    {1, true, true, true},   {2, false, true, true},
      {4, false, false, false}, {7, true, false, false}, {9, false, false, false},
  };
  for (const auto& c : kModes) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(frameNode->PropagatesToChildren(c.mode), c.frame);
    EXPECT_EQ(segNode->PropagatesToChildren(c.mode), c.seg);
    EXPECT_EQ(nodesNode->PropagatesToChildren(c.mode), c.nodes);
  }
}

}  // namespace

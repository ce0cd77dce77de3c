// The force drawing on small models: arrow lengths, thicknesses, clamping
// and hiding against the closed forms of the scale and view settings; the
// component arrows of a nine-component force against the unit loads
// force_references.py computes with NumPy; tip colours and the show
// switches; and the contact-line drawing of a surface contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Transform>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawForce.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceSurfaceContact.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitivePoints.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/OSGLinkGeode.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"
#include "tests/mech/SurfFileTestUtil.h"

namespace {

#include "tests/VynModelLib/Draw/ForceReferences.inc"

using Vec = std::array<double, 3>;

double Norm(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Builds every lazily made node below node, as showing it would.
void BuildAll(asg::ASGCompositeObject* node) {
  node->LazyBuild();
  for (asg::ASGObject* child : node->GetChildren())
    if (auto* composite = dynamic_cast<asg::ASGCompositeObject*>(child)) BuildAll(composite);
}

class ForceDrawing : public drawtest::DrawModelTest {
 protected:
  void LoadModel(const char* model) {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions(model));
    for (VynMechObject* object : study_->GetAll()) {
      if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
      object->UpdatePos();
      object->UpdateVel();
    }
    // Measures before the forces along them: a force's frame rows come from
    // its sources' rows.
    for (VynMechObject* object : study_->GetAll())
      if (auto* measure = dynamic_cast<VynKinMeasureBase*>(object); measure && !dynamic_cast<VynForceBase*>(object))
        measure->EvaluateFrameJacobians();
  }
  void TearDown() override {
    parent_.reset();
    study_.reset();
  }

  VynForceBase* Force(const char* path) { return dynamic_cast<VynForceBase*>(Main().FindObject(path)); }
  VynDrawForce* Drawing(const char* path) { return static_cast<VynDrawForce*>(Force(path)->GetDrawing()); }

  // The force's node, built as shown, with its Jacobians evaluated.
  asg::ASGDrawForceBase* Node(const char* path) {
    VynForceBase* force = Force(path);
    EXPECT_NE(force, nullptr) << path;
    if (!force) return nullptr;
    force->EvaluateFrameJacobians();
    auto* node = dynamic_cast<asg::ASGDrawForceBase*>(
        static_cast<VynDrawForce*>(force->GetDrawing())->CreateSceneNode(&container_, parent_.get(), false));
    EXPECT_NE(node, nullptr) << path;
    if (!node) return nullptr;
    parent_->AddChild(node);
    BuildAll(node);
    return node;
  }

  // Puts fout on the force and runs one full refresh of its node.
  void Refresh(asg::ASGDrawForceBase* node, std::initializer_list<double> fout) {
    size_t k = 0;
    for (double f : fout) node->GetForce()->GetFout()[k++] = f;
    node->Update(true, false, false);
  }

  void SetViewScale(double scale) {
    asg::ViewParameters view = container_.GetViewParameters();
    view.scale = scale;
    container_.SetViewParameters(view);
  }

  uint32_t View() const { return container_.GetCurrentView(); }

  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> parent_ =
      std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
};

asg::ASGDrawForceComponent* Total(asg::ASGDrawForceBase* node, size_t frame = 0) {
  return node->GetFrameNodes().at(frame)->GetComponents().at(0);
}

// One force, refreshed case after case: each row's force and settings, the
// total arrow it gives. Rows follow one another on the same node, so the
// hidden rows also check that an arrow comes back with its visibility.
TEST_F(ForceDrawing, TotalForceArrowScalesClampsAndHides) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* node = Node("Push");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetFrameNodes().size(), 1u);
  // The total and one component per direction of the force.
  ASSERT_EQ(node->GetFrameNodes()[0]->GetComponents().size(), 4u);
  asg::ASGArrow* arrow = Total(node)->GetForceArrow();
  ASSERT_NE(arrow, nullptr);
  VynDrawForce* drawing = Drawing("Push");
  const struct {
    const char* name;
    Vec force;
    bool toView;
    double viewScale;
    bool visible;
    double length, thickness, lineLength;
  } kCases[] = {
      {"100 N as it is", {100, 0, 0}, false, 1.0, true, 0.1, 0.003, 0.1},
      {"100 N within [0.1, 0.5] at view scale 2", {100, 0, 0}, true, 2.0, true, 0.1, 0.015, 0.1},
      {"1000 N clamped to the maximum", {1000, 0, 0}, true, 2.0, true, 0.5, 0.015, 1.0},
      {"0.05 N hides the arrow", {0.05, 0, 0}, true, 2.0, false, 0, 0, 0},
      {"50 N brings it back", {0, 30, 40}, false, 2.0, true, 0.05, 0.0015, 0.05},
      {"10 N raised to the minimum", {0, 0, -10}, true, 2.0, true, 0.1, 0.015, 0.01},
      {"zero hides it", {0, 0, 0}, false, 1.0, false, 0, 0, 0},
      {"1000 N unclamped", {0, -1000, 0}, false, 1.0, true, 1.0, 0.03, 1.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fnparam::SetEnumValue(drawing->GetScaleToView(), c.toView ? 1 : 0);
    SetViewScale(c.viewScale);
    Refresh(node, {c.force[0], c.force[1], c.force[2]});
    EXPECT_EQ(arrow->IsVisible(View()), c.visible);
    if (!c.visible) continue;
    EXPECT_NEAR(arrow->GetLength(), c.length, 1e-12);
    EXPECT_NEAR(arrow->GetThickness(), c.thickness, 1e-12);
    EXPECT_NEAR(arrow->GetLineLength(), c.lineLength, 1e-12);
    const double n = Norm(c.force.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrow->GetDirection()[i], c.force[i] / n, 1e-12) << i;
    // At the segment's origin.
    const auto p = arrow->GetPosition();
    EXPECT_NEAR(p[0], 0.3, 1e-12);
    EXPECT_NEAR(p[1], 0.2, 1e-12);
    EXPECT_NEAR(p[2], 0.1, 1e-12);
  }
  // A force has no moment about its own frame.
  EXPECT_FALSE(Total(node)->GetMomentArrow()->IsVisible(View()));
}

// The vertex of a primitive's drawable drawn farthest along a direction in
// the scene (or least far, with far false), carried there by every
// transform above it.
Vec DrawnEnd(asg::ASGPrimitive* primitive, const Vec& direction, bool far) {
  const auto* vertices = static_cast<const osg::Vec3Array*>(primitive->GetDrawable()->asGeometry()->getVertexArray());
  const osg::Matrixd toScene = osg::computeLocalToWorld(primitive->GetGeode()->getParentalNodePaths().at(0));
  const osg::Vec3d d(direction[0], direction[1], direction[2]);
  osg::Vec3d best = osg::Vec3d(vertices->at(0)) * toScene;
  for (const osg::Vec3& v : *vertices) {
    const osg::Vec3d p = osg::Vec3d(v) * toScene;
    if (far ? p * d > best * d : p * d < best * d) best = p;
  }
  return {best.x(), best.y(), best.z()};
}

// A force that changes its size and direction moves and scales the arrow's
// pieces through their matrices: the drawables stay the same objects, and
// their drawn ends follow the force, L = 0.001 |F| along F from the frame,
// the shaft stopping where the head of thickness T = 0.03 L begins (3 T
// before the end).
TEST_F(ForceDrawing, ArrowEndsFollowTheForceOnTheSameGeometry) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* node = Node("Push");
  ASSERT_NE(node, nullptr);
  fnparam::SetEnumValue(Drawing("Push")->GetScaleToView(), 0);
  asg::ASGArrow* arrow = Total(node)->GetForceArrow();
  Refresh(node, {100, 0, 0});
  ASSERT_TRUE(arrow->GetShaft() && arrow->GetHead() && arrow->GetTip() && arrow->GetLine());
  const std::vector<asg::ASGPrimitive*> pieces = {arrow->GetShaft(), arrow->GetHead(), arrow->GetTip(),
                                                  arrow->GetLine()};
  std::vector<osg::ref_ptr<osg::Drawable>> drawn;
  for (asg::ASGPrimitive* piece : pieces) drawn.emplace_back(piece->GetDrawable());
  const Vec frame{0.3, 0.2, 0.1};
  for (const Vec& f : {Vec{0, 300, 400}, Vec{-20, 10, -5}, Vec{100, 0, 0}, Vec{1000, -1000, 0}}) {
    SCOPED_TRACE(testing::Message() << f[0] << ", " << f[1] << ", " << f[2]);
    Refresh(node, {f[0], f[1], f[2]});
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->GetDrawable(), drawn[i].get()) << i;
    const double n = Norm(f.data());
    const double L = 0.001 * n;
    const double T = 0.03 * L;
    const auto along = [&](double s) {
      return Vec{frame[0] + s * f[0] / n, frame[1] + s * f[1] / n, frame[2] + s * f[2] / n};
    };
    const auto expectAt = [](const Vec& got, const Vec& want, const char* what) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2e-6) << what << " " << k;
    };
    const Vec d{f[0] / n, f[1] / n, f[2] / n};
    expectAt(DrawnEnd(arrow->GetHead(), d, true), along(L), "head apex");
    // The tip cone's centre is 0.75 * 1.49 T short of the end, its apex
    // 0.75 of its height 1.5 T ahead of that.
    expectAt(DrawnEnd(arrow->GetTip(), d, true), along(L - 0.75 * 1.49 * T + 0.75 * 1.5 * T), "tip apex");
    // The shaft's ends are discs of radius T / 2 across the force.
    const auto reach = [&](const Vec& p) {
      return (p[0] - frame[0]) * d[0] + (p[1] - frame[1]) * d[1] + (p[2] - frame[2]) * d[2];
    };
    EXPECT_NEAR(reach(DrawnEnd(arrow->GetShaft(), d, true)), L - 3 * T, 2e-6);
    EXPECT_NEAR(reach(DrawnEnd(arrow->GetShaft(), d, false)), 0.0, 2e-6);
    expectAt(DrawnEnd(arrow->GetLine(), d, true), along(L), "line end");
    expectAt(DrawnEnd(arrow->GetLine(), d, false), along(0), "line start");
  }
}

TEST_F(ForceDrawing, MomentArrowHidesOnItsUnscaledSize) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  const struct {
    const char* name;
    const char* force;
    double moment;
    bool toView;
    bool visible;
    double length, thickness;
  } kCases[] = {
      // Scaled by 10 it would be 5e-4 long; unscaled it is too small.
      {"5e-5 N m hidden at any scale", "Strong", 5e-5, false, false, 0, 0},
      {"1 N m scaled by 10", "Strong", 1.0, false, true, 10.0, 0.3},
      {"1 N m scaled by 1e-5 still drawn", "Twist", 1.0, false, true, 1e-5, 3e-7},
      {"and raised to the minimum in the view", "Twist", 1.0, true, true, 0.05, 0.0075},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    asg::ASGDrawForceBase* node = Node(c.force);
    ASSERT_NE(node, nullptr);
    fnparam::SetEnumValue(Drawing(c.force)->GetScaleToView(), c.toView ? 1 : 0);
    Refresh(node, {0, 0, c.moment});
    asg::ASGArrow* arrow = Total(node)->GetMomentArrow();
    EXPECT_EQ(arrow->IsVisible(View()), c.visible);
    EXPECT_FALSE(Total(node)->GetForceArrow()->IsVisible(View()));
    if (!c.visible) continue;
    EXPECT_NEAR(arrow->GetLength(), c.length, 1e-15);
    EXPECT_NEAR(arrow->GetThickness(), c.thickness, 1e-15);
    EXPECT_NEAR(arrow->GetDirection()[2], 1.0, 1e-12);
  }
}

// Component k's arrows are ComponentScale times force k's unit load on the
// frame; the totals ForceScale times the loads weighted by F.
TEST_F(ForceDrawing, ComponentArrowsAreTheUnitLoadsOfEachComponent) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force_many.vyn"));
  asg::ASGDrawForceBase* node = Node("Many");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetFrameNodes().size(), 2u);
  const double* F = kManyF;
  Refresh(node, {F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8]});
  for (const asg::ASGDrawRefFrameForce* frameNode : node->GetFrameNodes()) {
    const std::string name = frameNode->GetFrame()->GetName().CStr();
    SCOPED_TRACE(name);
    ASSERT_TRUE(name == "N1" || name == "M1");
    const auto& rows = name == "N1" ? kRowsN1 : kRowsM1;
    const double* total = name == "N1" ? kTotalN1 : kTotalM1;
    const double* origin = name == "N1" ? kPositionN1 : kPositionM1;
    const auto& components = frameNode->GetComponents();
    ASSERT_EQ(components.size(), 10u);
    const auto check = [&](const asg::ASGArrow* arrow, const double* v, double scale) {
      const double n = Norm(v);
      ASSERT_EQ(arrow->IsVisible(View()), n * scale > 1e-4 && n > 1e-4);
      if (!arrow->IsVisible(View())) return;
      EXPECT_NEAR(arrow->GetLength(), scale * n, 1e-12);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(arrow->GetDirection()[i], v[i] / n, 1e-9) << i;
        EXPECT_NEAR(arrow->GetPosition()[i], origin[i], 1e-12) << i;
      }
    };
    check(components[0]->GetForceArrow(), total, 0.001);
    check(components[0]->GetMomentArrow(), total + 3, 0.001);
    EXPECT_EQ(components[0]->GetForceArrow()->GetArrowColor(), (Vec{0.1, 0.1, 0.1}));
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      const asg::ASGDrawForceComponent* c = components[static_cast<size_t>(k) + 1];
      EXPECT_TRUE(c->IsComponent());
      check(c->GetForceArrow(), rows[k], 0.2);
      check(c->GetMomentArrow(), rows[k] + 3, 0.2);
      EXPECT_EQ(c->GetForceArrow()->GetArrowColor(), asg::ASGDrawForceComponent::PaletteColor(k));
    }
    // Red, green, blue, yellow, cyan, magenta, grey, and the eighth red again.
    EXPECT_EQ(components[1]->GetArrowColor(), (Vec{1, 0, 0}));
    EXPECT_EQ(components[7]->GetArrowColor(), (Vec{0.7, 0.7, 0.7}));
    EXPECT_EQ(components[8]->GetArrowColor(), (Vec{1, 0, 0}));
    EXPECT_EQ(components[9]->GetArrowColor(), (Vec{0, 1, 0}));
  }
}

// The scene's switches hide totals and show components unless the drawing
// assigns its own; the applied tip colour follows an assigned colour.
TEST_F(ForceDrawing, ShowSwitchesAndTipColours) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  asg::ASGDrawForceBase* shown = Node("Shown");
  ASSERT_NE(push, nullptr);
  ASSERT_NE(shown, nullptr);
  const auto components = push->GetFrameNodes()[0]->GetComponents();
  const struct {
    uint8_t showTotal, showComponents;
    bool total, component, shownTotal;
  } kCases[] = {
      {1, 0, true, false, true},
      {0, 1, false, true, true},
      {0, 0, false, false, true},
      {1, 1, true, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << int(c.showTotal) << int(c.showComponents));
    asg::ViewParameters view = container_.GetViewParameters();
    view.mode1 = c.showTotal;
    view.mode2 = c.showComponents;
    container_.SetViewParameters(view);
    Refresh(push, {100, 0, 0});
    Refresh(shown, {1, 0, 0});
    EXPECT_EQ(components[0]->IsVisible(View()), c.total);
    EXPECT_EQ(components[1]->IsVisible(View()), c.component);
    EXPECT_EQ(Total(shown)->IsVisible(View()), c.shownTotal);
  }
  // Applied forces: the default tip, and the one the model assigns.
  EXPECT_EQ(components[0]->GetForceArrow()->GetTipColor(), (Vec{0.3, 0.8, 0.3}));
  EXPECT_EQ(Total(shown)->GetForceArrow()->GetTipColor(), (Vec{0.1, 0.2, 0.9}));
  EXPECT_EQ(Total(shown)->GetMomentArrow()->GetTipColor(), (Vec{0.1, 0.2, 0.9}));
}

// A component hidden from outside between two refreshes, its records
// written or replaced, shows again at the next refresh that wants it shown:
// that refresh goes by what the records say then, not at the refresh before.
TEST_F(ForceDrawing, AComponentHiddenFromOutsideShowsAgainAtTheNextRefresh) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  ASSERT_NE(push, nullptr);
  asg::ASGDrawForceComponent* total = Total(push);
  const struct {
    const char* name;
    std::function<void()> hide;
  } kCases[] = {
      {"hidden in every view", [&] { total->SetVisible(false, 1, 0); }},
      {"records replaced by hidden ones",
       [&] {
         asg::ViewStateMap hidden = total->GetViewStateMap();
         for (auto& [view, state] : hidden) state.visible = false;
         total->CopyViewStates(hidden, View());
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Refresh(push, {100, 0, 0});
    Refresh(push, {110, 0, 0});
    ASSERT_TRUE(total->GetViewStateMap().at(static_cast<int32_t>(View())).visible);
    c.hide();
    ASSERT_FALSE(total->GetViewStateMap().at(static_cast<int32_t>(View())).visible);
    Refresh(push, {120, 0, 0});
    EXPECT_TRUE(total->GetViewStateMap().at(static_cast<int32_t>(View())).visible);
    EXPECT_TRUE(total->IsVisible(View()));
  }
}

// An arrow hidden for a small force, shown from outside while the force
// stays small, is hidden again at the next refresh however many refreshes
// found it hidden before.
TEST_F(ForceDrawing, AHiddenArrowShownFromOutsideIsHiddenAgainAtTheNextRefresh) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  ASSERT_NE(push, nullptr);
  asg::ASGArrow* arrow = Total(push)->GetForceArrow();
  const struct {
    const char* name;
    int refreshesHidden;
    std::function<void()> show;
  } kCases[] = {
      {"shown in every view", 1, [&] { arrow->SetVisible(true, 1, 0); }},
      {"shown in every view after three hidden refreshes", 3, [&] { arrow->SetVisible(true, 1, 0); }},
      {"records replaced by shown ones", 2,
       [&] {
         asg::ViewStateMap shown = arrow->GetViewStateMap();
         for (auto& [view, state] : shown) state.visible = true;
         arrow->CopyViewStates(shown, View());
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Refresh(push, {100, 0, 0});
    ASSERT_TRUE(arrow->IsVisible(View()));
    for (int k = 0; k < c.refreshesHidden; ++k) Refresh(push, {0.05, 0, 0});
    ASSERT_FALSE(arrow->IsVisible(View()));
    c.show();
    ASSERT_TRUE(arrow->IsVisible(View()));
    Refresh(push, {0.04, 0, 0});
    EXPECT_FALSE(arrow->IsVisible(View()));
    EXPECT_FALSE(arrow->GetViewStateMap().at(static_cast<int32_t>(View())).visible);
  }
}

// An arrow hidden for a small force stays hidden while the scene switches
// its kind of arrow off, however large the force grows, and shows again
// with the switch.
TEST_F(ForceDrawing, SmallForceArrowStaysHiddenWhileSwitchedOff) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  ASSERT_NE(push, nullptr);
  asg::ASGArrow* arrow = Total(push)->GetForceArrow();
  const auto showTotals = [&](bool on) {
    asg::ViewParameters view = container_.GetViewParameters();
    view.mode1 = on ? 1 : 0;
    container_.SetViewParameters(view);
  };
  const struct {
    const char* name;
    bool totals;
    double force;
    bool visible;
  } kSteps[] = {
      {"shown", true, 100, true},           {"too small", true, 0.05, false},
      {"switched off", false, 0.05, false}, {"grown while off", false, 100, false},
      {"still off", false, 200, false},     {"switched on", true, 200, true},
      {"small again", true, 0.05, false},   {"grown again", true, 100, true},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    showTotals(step.totals);
    Refresh(push, {step.force, 0, 0});
    EXPECT_EQ(arrow->IsVisible(View()), step.visible);
    EXPECT_EQ(Total(push)->IsVisible(View()), step.visible);
  }
}

// Hiding and showing an arrow again at later steps asks its pieces whether
// they show; the answers may not make records the first refresh did not
// (the steady refresh allocates nothing), nor change what shows. The pieces
// draw what their records say in the container's own view too.
TEST_F(ForceDrawing, HidingAnArrowAgainMakesNoNewRecords) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  ASSERT_NE(push, nullptr);
  asg::ASGArrow* arrow = Total(push)->GetForceArrow();
  Refresh(push, {100, 0, 0});
  ASSERT_TRUE(arrow->IsVisible(View()));
  std::vector<std::pair<asg::ASGPrimitive*, std::vector<int32_t>>> first;
  drawtest::CollectRecords(push, first);
  ASSERT_FALSE(first.empty());
  const struct {
    double force;
    bool visible;
  } kSteps[] = {{0.05, false}, {100, true}, {0.05, false}, {0, false}, {200, true}};
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.force);
    Refresh(push, {step.force, 0, 0});
    // Taken before asking anything here: the refresh alone must not add any.
    std::vector<std::pair<asg::ASGPrimitive*, std::vector<int32_t>>> now;
    drawtest::CollectRecords(push, now);
    EXPECT_EQ(now, first);
    EXPECT_EQ(arrow->IsVisible(View()), step.visible);
    for (asg::ASGPrimitive* piece :
         std::initializer_list<asg::ASGPrimitive*>{arrow->GetShaft(), arrow->GetHead(), arrow->GetTip()}) {
      ASSERT_NE(piece, nullptr);
      EXPECT_EQ(piece->IsVisible(View()), step.visible);
      EXPECT_EQ(piece->IsVisible(1), step.visible);
      // What is drawn in the shown view is what its record says.
      EXPECT_EQ(piece->GetAppliedState().visible, step.visible);
    }
    // The moment arrow, hidden from the first refresh on, is not drawn.
    for (asg::ASGObject* piece : Total(push)->GetMomentArrow()->GetChildren())
      EXPECT_FALSE(dynamic_cast<asg::ASGPrimitive&>(*piece).GetAppliedState().visible);
  }
}

// The force node reads the scale and show settings once for all its arrows
// while it refreshes. A settings change shows at the next refresh, whether
// the node runs it or its total's node runs one on its own afterwards.
TEST_F(ForceDrawing, SettingsChangesShowWhicheverNodeRefreshesNext) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  asg::ASGDrawForceBase* push = Node("Push");
  ASSERT_NE(push, nullptr);
  VynDrawForce* drawing = Drawing("Push");
  asg::ASGDrawForceComponent* total = Total(push);
  asg::ASGArrow* arrow = total->GetForceArrow();
  const struct {
    const char* name;
    bool byForceNode;
    bool toView;
    double viewScale;
    bool totals;
    bool visible;
    double thickness;  // 0.03 L unscaled, 0.03 times the view's maximum when scaled to the view
  } kSteps[] = {
      {"the node, as it is", true, false, 1.0, true, true, 0.003},
      {"the total alone, scaled to the view", false, true, 2.0, true, true, 0.015},
      {"the total alone, totals switched off", false, true, 2.0, false, false, 0},
      {"the node, totals back, as it is", true, false, 2.0, true, true, 0.003},
      {"the total alone, view scale 4", false, true, 4.0, true, true, 0.03},
      {"the node, view scale 2", true, true, 2.0, true, true, 0.015},
  };
  Refresh(push, {100, 0, 0});
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    fnparam::SetEnumValue(drawing->GetScaleToView(), step.toView ? 1 : 0);
    asg::ViewParameters view = container_.GetViewParameters();
    view.scale = step.viewScale;
    view.mode1 = step.totals ? 1 : 0;
    container_.SetViewParameters(view);
    if (step.byForceNode)
      push->Update(true, false, false);
    else
      total->Update(true, false, false);
    EXPECT_EQ(arrow->IsVisible(View()), step.visible);
    if (step.visible) {
      EXPECT_NEAR(arrow->GetThickness(), step.thickness, 1e-12);
    }
  }
}

// A drawing switched off leaves the force alone at its full updates; the
// model switching it on makes the arrows in the next one, and they show
// that step's force, not one of the steps before.
TEST_F(ForceDrawing, ADrawingSwitchedOnShowsTheForceOfTheStepItIsMadeIn) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  VynForceBase* force = Force("Push");
  ASSERT_NE(force, nullptr);
  force->EvaluateFrameJacobians();
  VynDrawForce* drawing = Drawing("Push");
  fnparam::SetEnumValue(drawing->GetVisible(), 0);
  auto* node = dynamic_cast<asg::ASGDrawForceBase*>(drawing->CreateSceneNode(&container_, parent_.get(), false));
  ASSERT_NE(node, nullptr);
  parent_->AddChild(node);
  Refresh(node, {300, 0, 0});
  ASSERT_FALSE(node->IsLazilyBuilt());
  fnparam::SetEnumValue(drawing->GetVisible(), 1);
  Refresh(node, {0, 80, 0});
  ASSERT_TRUE(node->IsLazilyBuilt());
  asg::ASGArrow* arrow = Total(node)->GetForceArrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->IsVisible(View()));
  EXPECT_NEAR(arrow->GetLength(), 0.08, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrow->GetDirection()[i], i == 1 ? 1.0 : 0.0, 1e-12) << i;
}

// Everything an arrow shows: the matrix it is drawn with, each solid's
// matrix and the line's points, bit for bit.
void ExpectSameArrow(asg::ASGArrow& actual, asg::ASGArrow& expected) {
  const auto same = [](osg::MatrixTransform* a, osg::MatrixTransform* b, const char* what) {
    const osg::Matrixd drawnA = osg::computeLocalToWorld(osg::NodePath{a});
    const osg::Matrixd drawnB = osg::computeLocalToWorld(osg::NodePath{b});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(drawnA.ptr()[i], drawnB.ptr()[i]) << what << " " << i;
  };
  same(actual.GetTransform(), expected.GetTransform(), "arrow");
  const std::pair<asg::ASGPrimitive*, asg::ASGPrimitive*> solids[] = {
      {actual.GetShaft(), expected.GetShaft()},
      {actual.GetHead(), expected.GetHead()},
      {actual.GetSecondHead(), expected.GetSecondHead()},
      {actual.GetTip(), expected.GetTip()},
  };
  for (const auto& [a, b] : solids) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a)
      for (int i = 0; i < 16; ++i) EXPECT_EQ(a->GetPoseMatrix()[i], b->GetPoseMatrix()[i]) << "piece " << i;
  }
  ASSERT_EQ(actual.GetLine()->GetPointCount(), expected.GetLine()->GetPointCount());
  for (int i = 0; i < static_cast<int>(expected.GetLine()->GetPointCount()); ++i)
    EXPECT_EQ(actual.GetLine()->GetPoint(i), expected.GetLine()->GetPoint(i)) << "line " << i;
}

// An arrow that the shown view does not show leaves its full updates while
// its owner lays it out anew. Once it is shown, its view becomes the shown
// one, it is asked for its bounds or exported, it draws what a shown twin
// drew at every step.
TEST_F(ForceDrawing, AHiddenArrowCatchesUpOnceShownBoundedOrExported) {
  const double red[3] = {1, 0, 0};
  const auto layOut = [](asg::ASGArrow* arrow, double length, const Vec& d, const Vec& at) {
    arrow->SetLength(length);
    arrow->SetThickness(0.03 * length);
    arrow->SetLineLength(1.5 * length);
    arrow->SetDirection(d[0], d[1], d[2]);
    arrow->SetPosition(at);
  };
  for (drawtest::CatchUp route : drawtest::kCatchUps) {
    SCOPED_TRACE(drawtest::CatchUpName(route));
    container_.SetCurrentView(1);
    parent_->SetCurrentView(1);
    auto* shown = new asg::ASGForceArrow(&container_, parent_.get(), red, 2, 1, false, true);
    auto* hidden = new asg::ASGForceArrow(&container_, parent_.get(), red, 2, 1, false, true);
    for (asg::ASGForceArrow* arrow : {shown, hidden}) {
      parent_->AddChild(arrow);
      arrow->SetVisible(true, 1, 0);
      layOut(arrow, 0.2, {1, 0, 0}, {0, 0, 0});
    }
    parent_->AttachPendingChildren();
    parent_->Update(true, false, false);
    // Shown in view 0 alone from now on.
    hidden->SetVisible(true, 0, 0);
    hidden->SetVisible(false, 1, 0);
    ASSERT_FALSE(hidden->IsVisible(1));
    const struct {
      double length;
      Vec direction, position;
    } kSteps[] = {{0.3, {0, 1, 0}, {0.1, 0, 0}}, {0.05, {0, 0.6, 0.8}, {0.1, 0.2, 0}}, {0.4, {-1, 0, 0}, {0, 0, 1}}};
    for (const auto& step : kSteps) {
      for (asg::ASGForceArrow* arrow : {shown, hidden}) layOut(arrow, step.length, step.direction, step.position);
      parent_->Update(true, false, false);
      EXPECT_TRUE(hidden->IsUpdatePending()) << step.length;
      EXPECT_FALSE(shown->IsUpdatePending()) << step.length;
    }
    EXPECT_NE(hidden->GetShaft()->GetHeight(), shown->GetShaft()->GetHeight());
    drawtest::TakeCatchUp(route, hidden, container_, *parent_);
    EXPECT_FALSE(hidden->IsUpdatePending());
    ExpectSameArrow(*hidden, *shown);
    parent_->RemoveChild(shown);
    parent_->RemoveChild(hidden);
  }
}

// An arrow hidden before its first full update still takes that one: its
// pieces get their sizes and the line its points there, so that the step
// that first shows it allocates nothing.
TEST_F(ForceDrawing, AnArrowHiddenFromTheStartIsLaidOutOnce) {
  const double red[3] = {1, 0, 0};
  auto* arrow = new asg::ASGForceArrow(&container_, parent_.get(), red, 1, 1, false, true);
  parent_->AddChild(arrow);
  arrow->SetVisible(false, 1, 0);
  arrow->LazyBuild();
  ASSERT_NE(arrow->GetLine(), nullptr);
  arrow->SetLength(0.5);
  arrow->SetDirection(0, 0, 1);
  parent_->Update(true, false, false);
  EXPECT_FALSE(arrow->IsUpdatePending());
  EXPECT_EQ(arrow->GetLine()->GetPointCount(), 2u);
  EXPECT_EQ(arrow->GetShaft()->GetHeight(), 0.5 - 3 * arrow->GetThickness());
  parent_->Update(true, false, false);
  EXPECT_TRUE(arrow->IsUpdatePending());
}

// A hidden arrow keeps its answer to whether it shows until some node's
// visibility changes. A piece shown on its own, not through the arrow, is
// such a change: the next step lays the arrow out instead of waiting.
TEST_F(ForceDrawing, AnArrowWhosePieceIsShownOnItsOwnIsLaidOutAtTheNextStep) {
  const double red[3] = {1, 0, 0};
  using Show = void (*)(asg::ASGArrow & arrow, asg::ASGContainer & container);
  const struct {
    const char* name;
    Show show;
  } kRoutes[] = {
      {"head shown", [](asg::ASGArrow& a, asg::ASGContainer&) { a.GetHead()->SetVisible(true, 1, 0); }},
      {"shaft given shown records",
       [](asg::ASGArrow& a, asg::ASGContainer& c) {
         asg::ASGPrimitiveCone shownCone(&c, nullptr, true);
         shownCone.SetVisible(true, 1, 0);
         a.GetShaft()->AssignViewStates(shownCone.GetViewStateMap());
       }},
      {"shown child added",
       [](asg::ASGArrow& a, asg::ASGContainer& c) {
         auto* sphere = new asg::ASGPrimitiveSphere(&c, &a, true);
         a.AddChild(sphere);
         sphere->SetVisible(true, 1, 0);
       }},
  };
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(route.name);
    auto* arrow = new asg::ASGForceArrow(&container_, parent_.get(), red, 1, 1, false, true);
    parent_->AddChild(arrow);
    arrow->SetVisible(false, 1, 0);
    arrow->LazyBuild();
    arrow->SetLength(0.5);
    arrow->SetDirection(0, 0, 1);
    parent_->Update(true, false, false);
    parent_->Update(true, false, false);
    ASSERT_TRUE(arrow->IsUpdatePending());
    route.show(*arrow, container_);
    ASSERT_TRUE(arrow->IsVisible(container_.GetCurrentView()));
    arrow->SetLength(0.8);
    parent_->Update(true, false, false);
    EXPECT_FALSE(arrow->IsUpdatePending());
    EXPECT_EQ(arrow->GetShaft()->GetHeight(), 0.8 - 3 * arrow->GetThickness());
    parent_->RemoveChild(arrow);
  }
}

TEST_F(ForceDrawing, BoundingBoxIsTheFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_force.vyn"));
  double low[3] = {1e10, 1e10, 1e10}, high[3] = {-1e10, -1e10, -1e10};
  Drawing("Push")->GetBoundingBox(low, high);
  const double expected[3] = {0.3, 0.2, 0.1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(low[i], expected[i]);
    EXPECT_EQ(high[i], expected[i]);
  }
}

// ---- Contact lines ----

// The view-1 diffuse colour a primitive was given.
Vec Diffuse(const asg::ASGPrimitive* primitive) {
  const auto& states = primitive->GetViewStateMap();
  const auto found = states.find(1);
  if (found == states.end()) return {-1, -1, -1};
  const auto& v = found->second.material.values;
  return {v[3], v[4], v[5]};
}

// An icosahedron split twice onto the sphere of radius 0.1 (320 facets).
std::vector<std::vector<float>> Ball() {
  const double g = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<Vec> v = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                        {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  const auto onSphere = [](const Vec& p) {
    const double n = Norm(p.data());
    return Vec{0.1 * p[0] / n, 0.1 * p[1] / n, 0.1 * p[2] / n};
  };
  for (Vec& p : v) p = onSphere(p);
  for (int level = 0; level < 2; ++level) {
    std::map<std::pair<int, int>, int> middle;
    const auto mid = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      if (const auto it = middle.find(key); it != middle.end()) return it->second;
      v.push_back(onSphere({v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]}));
      return middle[key] = static_cast<int>(v.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto& t : f) {
      const int a = mid(t[0], t[1]), b = mid(t[1], t[2]), c = mid(t[2], t[0]);
      next.insert(next.end(), {{t[0], a, c}, {t[1], b, a}, {t[2], c, b}, {a, b, c}});
    }
    f = next;
  }
  std::vector<std::vector<float>> facets;
  for (const auto& t : f) {
    std::vector<float> corners;
    for (int i : t)
      for (int k = 0; k < 3; ++k) corners.push_back(static_cast<float>(v[i][k]));
    facets.push_back(corners);
  }
  return facets;
}

// Two overlapping balls 0.19 apart in contact four ways: two-sided and
// single-sided, with neither or both connector switches on.
const char* const kContacts = R"(
Main = {
  VynFixedRefFrame A = { VynSurfSTL S = { FileName = "ball.stl"; }; };
  VynFixedRefFrame B = { Origin = {0.0633333, 0.1266667, 0.1266667}; VynSurfSTL S = { FileName = "ball.stl"; }; };
  VynForceSurfaceContact Plain = { VynSurface &M = Main.A.S; VynSurface &S = Main.B.S; PressureModule = 1000.0; };
  VynForceSurfaceContact Both = {
    VynSurface &M = Main.A.S; VynSurface &S = Main.B.S; PressureModule = 1000.0;
    viewForceSurface.MasterSlaveConnectorLine = On; viewForceSurface.SlaveMasterConnectorLine = On;
    viewForceSurface.DrawSurf1RGB = {0.2, 0.3, 0.4};
  };
  VynForceSurfaceContact OneSide = {
    VynSurface &M = Main.A.S; VynSurface &S = Main.B.S; PressureModule = 1000.0; SingleSidedOnOff = On;
  };
  VynForceSurfaceContact OneSideBoth = {
    VynSurface &M = Main.A.S; VynSurface &S = Main.B.S; PressureModule = 1000.0; SingleSidedOnOff = On;
    viewForceSurface.MasterSlaveConnectorLine = On; viewForceSurface.SlaveMasterConnectorLine = On;
  };
};
)";

class ContactDrawing : public surfstltest::SurfSTLModelTest {
 protected:
  void SetUp() override {
    const auto ball = Ball();
    mechtest::WriteBytes(Dir() + "/ball.stl", mechtest::BinarySTL(ball, "ball", static_cast<uint32_t>(ball.size())));
    std::ofstream(Dir() + "/contact.vyn") << kContacts;
    ASSERT_EQ(LoadFile(Dir() + "/contact.vyn"), "") << output_;
    asg::InstallDrawNodeMakers();
  }
  void TearDown() override { parent_.reset(); }

  asg::ASGDrawForceSurface* ContactNode(const char* path) {
    auto* contact = dynamic_cast<VynForceSurfaceContact*>(Main().FindObject(path));
    EXPECT_NE(contact, nullptr) << path;
    if (!contact) return nullptr;
    contact->UpdateForce();
    auto* drawing = static_cast<VynDrawForceSurface*>(contact->FindMemberByName(ACollectedStr("viewForceSurface")));
    auto* node = dynamic_cast<asg::ASGDrawForceSurface*>(drawing->CreateSceneNode(&container_, parent_.get(), false));
    EXPECT_NE(node, nullptr);
    if (node) parent_->AddChild(node);
    return node;
  }

  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> parent_ =
      std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
};

TEST_F(ContactDrawing, SidesAndConnectorsByTheSwitches) {
  const struct {
    const char* contact;
    bool slave, masterSlave, slaveMaster;
    Vec master;
  } kCases[] = {
      {"Plain", true, false, false, {0, 0, 0}},
      {"Both", true, true, true, {0.2, 0.3, 0.4}},
      {"OneSide", false, false, false, {0, 0, 0}},
      {"OneSideBoth", false, true, false, {0, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.contact);
    asg::ASGDrawForceSurface* node = ContactNode(c.contact);
    ASSERT_NE(node, nullptr);
    auto* contact = dynamic_cast<VynForceSurfaceContact*>(Main().FindObject(c.contact));
    ASSERT_NE(node->GetMasterLines(), nullptr);
    ASSERT_NE(node->GetMasterPoints(), nullptr);
    EXPECT_EQ(node->GetSlaveLines() != nullptr, c.slave);
    EXPECT_EQ(node->GetSlavePoints() != nullptr, c.slave);
    EXPECT_EQ(node->GetMasterSlaveConnectors() != nullptr, c.masterSlave);
    EXPECT_EQ(node->GetSlaveMasterConnectors() != nullptr, c.slaveMaster);
    container_.SetFullUpdate(true);
    node->Update(true, false, false);
    // The contact's own lists, not copies.
    EXPECT_EQ(node->GetMasterLines()->GetPoints(), contact->GetMasterPoints());
    EXPECT_EQ(node->GetMasterLines()->GetNormals(), contact->GetMasterVectors());
    EXPECT_EQ(node->GetMasterLines()->GetLengths(), contact->GetMasterValues());
    EXPECT_EQ(node->GetMasterPoints()->GetPoints(), contact->GetMasterPoints());
    ASSERT_NE(contact->GetMasterPoints(), nullptr);
    EXPECT_FALSE(contact->GetMasterPoints()->empty());
    if (c.slave) {
      EXPECT_EQ(node->GetSlaveLines()->GetPoints(), contact->GetSlavePoints());
      EXPECT_EQ(node->GetSlaveLines()->GetLengths(), contact->GetSlaveValues());
      EXPECT_EQ(node->GetSlavePoints()->GetNormals(), contact->GetSlaveVectors());
    }
    if (c.masterSlave) {
      EXPECT_EQ(node->GetMasterSlaveConnectors()->GetNormals(), contact->GetMasterSlaveConnectorVectors());
      EXPECT_EQ(node->GetMasterSlaveConnectors()->GetLengths(), contact->GetMasterSlaveConnectorValues());
      EXPECT_EQ(Diffuse(node->GetMasterSlaveConnectors()), (Vec{0, 1, 0}));
    }
    if (c.slaveMaster) {
      EXPECT_EQ(node->GetSlaveMasterConnectors()->GetPoints(), contact->GetSlaveMasterConnectorPoints());
      EXPECT_EQ(Diffuse(node->GetSlaveMasterConnectors()), (Vec{1, 0, 1}));
    }
    EXPECT_EQ(Diffuse(node->GetMasterLines()), c.master);
    if (c.slave) {
      EXPECT_EQ(Diffuse(node->GetSlaveLines()), (Vec{1, 1, 1}));
    }
  }
}

// A connector line runs from a contact point to the closest point on the
// other surface: point plus length times direction lies on that sphere.
TEST_F(ContactDrawing, ConnectorsEndOnTheOtherSurfaceAndFollowTheStep) {
  asg::ASGDrawForceSurface* node = ContactNode("Both");
  ASSERT_NE(node, nullptr);
  auto* contact = dynamic_cast<VynForceSurfaceContact*>(Main().FindObject("Both"));
  const std::vector<double>& p = *contact->GetMasterSlaveConnectorPoints();
  const std::vector<double>& d = *contact->GetMasterSlaveConnectorVectors();
  const std::vector<double>& l = *contact->GetMasterSlaveConnectorValues();
  ASSERT_EQ(p.size(), 3 * l.size());
  ASSERT_FALSE(l.empty());
  const double centre[3] = {0.0633333, 0.1266667, 0.1266667};
  for (size_t i = 0; i < l.size(); ++i) {
    double r = 0;
    for (int k = 0; k < 3; ++k) {
      const double e = p[3 * i + k] + l[i] * d[3 * i + k] - centre[k];
      r += e * e;
    }
    EXPECT_NEAR(std::sqrt(r), 0.1, 2e-3) << i;
  }
  // A new step's lists are drawn from the same places: the drawing keeps
  // pointing at the contact's lists after it recomputes.
  contact->UpdateForce();
  container_.SetFullUpdate(true);
  node->Update(true, false, false);
  EXPECT_EQ(node->GetMasterSlaveConnectors()->GetPoints(), contact->GetMasterSlaveConnectorPoints());
  EXPECT_EQ(node->GetMasterLines()->GetPoints(), contact->GetMasterPoints());
}

}  // namespace

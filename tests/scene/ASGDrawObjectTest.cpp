// Drawing nodes over a loaded fixture model (models/drawnodes.vyn): what an
// update pushes from the drawing into view 1 and how often, the material a
// style gives with the drawing standing in for what the style leaves
// unset, the main-view overrides and their captured display state, and the
// camera symbol's scale.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <osg/Drawable>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osgText/Text>
#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/DrawScene.h"
#include "VynStd/StyleColour.h"
#include "scene/ASGContainer.h"
#include "scene/ASGDrawObject.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveCamera.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/SceneServices.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

using asg::ASGDrawObject;
using asg::MaterialState;

/// A child of a drawing node that counts what reaches it for view 1: the
/// drawing node passes every view-1 change on to all its children.
class Spy : public asg::ASGCompositeObject {
 public:
  Spy(asg::ASGContainer* container, asg::ASGCompositeObject* parent)
      : ASGCompositeObject(container, parent, false, true) {}
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override {
    if (view == 1) transparencies.push_back(opacity);
    ASGCompositeObject::SetTransparency(opacity, view, mode);
  }
  void SetMaterial(const MaterialState& material, uint32_t view, uint32_t mode) override {
    if (view == 1) ++materials;
    ASGCompositeObject::SetMaterial(material, view, mode);
  }
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override {
    if (view == 1) ++visibilities;
    ASGCompositeObject::SetVisible(visible, view, mode);
  }
  void SetColor(const double rgb[3], double specularMix, uint32_t view) override {
    if (view == 1) ++colours;
    ASGCompositeObject::SetColor(rgb, specularMix, view);
  }
  std::vector<double> transparencies;
  int colours = 0;
  int materials = 0;
  int visibilities = 0;
};

class DrawNodes : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
    asg::InstallSceneServices();
  }
  void SetUp() override {
    ASSERT_EQ(Load("drawnodes.vyn"), "") << output_;
    // The drawings take their pose, so that they count a node.
    drawings_.SetRoot(&Main());
    drawings_.Update();
    container_.SetCurrentView(1);
    container_.BuildGraph();
    container_.SetCurrentView(2);
  }
  VynDrawObject* Drawing(const std::string& path) {
    return dynamic_cast<VynDrawObject*>(Main().FindObject(path.c_str()));
  }
  ASGDrawObject* Node(const std::string& path) {
    VynDrawObject* drawing = Drawing(path);
    return drawing ? dynamic_cast<ASGDrawObject*>(static_cast<VynFolder*>(drawing)->GetSceneNode()) : nullptr;
  }
  Spy* AddSpy(ASGDrawObject* node) {
    auto* spy = new Spy(&container_, node);
    node->AddChild(spy);
    return spy;
  }
  static void SetNumber(VynValue* value, double x) { value->GetData()->SetDouble(x, 0); }
  static void SetSwitch(VynSwitchVar* value, bool on) { value->GetData()->SetAt(value->GetStates()[on ? 1 : 0], 0); }
  static std::string Triple(const double* v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", v[0], v[1], v[2]);
    return text;
  }

  ADrawScene drawings_;
  asg::ASGContainer container_;
};

TEST_F(DrawNodes, EachDrawingGetsTheNodeOfItsKindLinkedBack) {
  for (const char* path : {"F.Plain", "F.Diffuse", "F.Full", "F.Bare", "F.Creased"}) {
    SCOPED_TRACE(path);
    ASGDrawObject* node = Node(path);
    ASSERT_NE(dynamic_cast<asg::ASGDrawObjectRigidFormatted*>(node), nullptr);
    EXPECT_EQ(node->GetDrawObject(), Drawing(path));
    EXPECT_EQ(node->GetLinkedObject(), Drawing(path));
    EXPECT_EQ(node->GetCompleteName(), std::string("Main.") + path);
    EXPECT_EQ(node->GetLinkedObjectName(), std::string("Main.") + path);
  }
  auto* frame = dynamic_cast<asg::ASG3DObject*>(static_cast<VynFolder*>(Main().FindObject("F"))->GetSceneNode());
  ASSERT_NE(frame, nullptr) << "a 3-D object that is no drawing";
  auto* camera = dynamic_cast<asg::ASGDrawCamera*>(Node("Cam.Symbol"));
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->GetPrimitive(), nullptr);
  EXPECT_EQ(camera->GetChildCount(), 1u);
  EXPECT_EQ(camera->GetChild(0), camera->GetPrimitive());
  EXPECT_TRUE(camera->GetPrimitive()->GetGroupFlag()) << "the symbol takes the drawing's mode-1 changes";
}

TEST_F(DrawNodes, StylesAndTheDrawingGiveTheViewOneMaterial) {
  const struct {
    const char* path;
    const char* ambient;
    const char* diffuse;
    const char* specular;
    const char* emission;
    double shininess;
    double opacity;
    bool wireframe;
    bool materialStyle;
  } cases[] = {
      // Plain colour: ambient and diffuse the RGB, specular mixed fully to white.
      {"F.Plain", "0.1 0.2 0.3", "0.1 0.2 0.3", "1 1 1", "0 0 0", 0.7, 1.0, false, false},
      // The style's DiffuseRGB; its unset RGB gives way to the drawing's.
      {"F.Diffuse", "0.9 0.1 0.1", "0.2 0.4 0.6", "1 1 1", "0 0 0", 0.7, 1.0, false, true},
      // Everything from the style, the drawing's RGB and Opacity ignored.
      {"F.Full", "0.5 0.4 0.3", "0.25 0.35 0.45", "0.7 0.8 0.9", "0.05 0.06 0.07", 0.2, 0.8, false, true},
      // The style's defaults; its unset Opacity gives way to the drawing's.
      {"F.Bare", "0.6 0.6 0.6", "0.6 0.6 0.6", "1 1 1", "0 0 0", 0.7, 0.5, false, true},
      // A crease style drives the wireframe only; the colour is the drawing's.
      {"F.Creased", "0.3 0.6 0.9", "0.3 0.6 0.9", "1 1 1", "0 0 0", 0.7, 1.0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASGDrawObject* node = Node(c.path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetMaterialStyle() != nullptr, c.materialStyle);
    node->Update(true, true, true);
    MaterialState m = node->GetViewState(1).material;
    EXPECT_EQ(Triple(m.Ambient()), c.ambient);
    EXPECT_EQ(Triple(m.Diffuse()), c.diffuse);
    EXPECT_EQ(Triple(m.Specular()), c.specular);
    EXPECT_EQ(Triple(m.Emission()), c.emission);
    EXPECT_DOUBLE_EQ(m.Shininess(), c.shininess);
    EXPECT_DOUBLE_EQ(m.Opacity(), c.opacity);
    EXPECT_EQ(node->GetViewState(1).wireframe, c.wireframe);
    // The main view still follows view 1.
    EXPECT_EQ(node->GetViewState(2).material, node->GetViewState(1).material);
  }
}

TEST_F(DrawNodes, UpdatePushesAChangeOnceAndTheMaterialWhenInvalidated) {
  ASGDrawObject* node = Node("F.Diffuse");
  Spy* spy = AddSpy(node);
  node->Update(true, true, true);
  EXPECT_EQ(spy->materials, 1) << "the first update pushes the style's material";
  EXPECT_FALSE(node->IsMaterialDirty());
  node->Update(true, true, true);
  EXPECT_EQ(spy->materials, 1) << "an unchanged material is not pushed again";
  EXPECT_TRUE(node->InvalidateMaterial());
  EXPECT_TRUE(asg::InvalidateMaterialOf(node));
  EXPECT_FALSE(asg::InvalidateMaterialOf(nullptr));
  node->Update(true, true, true);
  EXPECT_EQ(spy->materials, 2) << "an invalidated material is pushed though unchanged";
  asg::ASGCompositeObject* parent = node->GetParent();
  EXPECT_FALSE(parent->InvalidateMaterialOf(parent)) << "not a drawing node";
  EXPECT_TRUE(parent->InvalidateMaterialOf(node));
  node->Update(true, true, true);
  EXPECT_EQ(spy->materials, 3) << "invalidated through the parent";

  // The drawing's Opacity: the change is pushed once. With a material-1
  // style the material carries the style's opacity, so a plain drawing
  // shows it.
  ASGDrawObject* plain = Node("F.Plain");
  Spy* plainSpy = AddSpy(plain);
  plain->Update(false, false, false);
  EXPECT_TRUE(plainSpy->transparencies.empty());
  SetNumber(Drawing("F.Plain")->GetOpacity(), 0.4);
  plain->Update(false, false, false);
  plain->Update(false, false, false);
  ASSERT_EQ(plainSpy->transparencies.size(), 1u);
  EXPECT_EQ(plainSpy->transparencies[0], 0.4);
  EXPECT_EQ(plain->GetViewState(1).material.GetOpacity(), 0.4);

  // Visible likewise.
  SetSwitch(Drawing("F.Plain")->GetVisible(), false);
  plain->Update(false, false, false);
  plain->Update(false, false, false);
  EXPECT_EQ(plainSpy->visibilities, 1);
  EXPECT_FALSE(plain->GetViewState(1).visible);
  EXPECT_FALSE(plain->GetViewState(2).visible) << "the main view follows view 1";

  // The colour of a drawing without a material-1 style follows RGB.
  const double red[3] = {1, 0, 0};
  static_cast<VynDrawObjectRigidFormatted*>(Drawing("F.Plain"))->GetRGB()->SetColour(red[0], red[1], red[2]);
  plain->Update(false, false, false);
  EXPECT_EQ(Triple(plain->GetViewState(1).material.Diffuse()), "1 0 0");
}

// The RGB a drawing gives at every step reaches the children once; it
// reaches them again when the node was given another colour since, when
// the RGB changes, and for a child added since.
TEST_F(DrawNodes, UpdateWalksTheColourDownOnlyWhenSomethingChanged) {
  ASGDrawObject* plain = Node("F.Plain");
  auto* rgb = static_cast<VynDrawObjectRigidFormatted*>(Drawing("F.Plain"))->GetRGB();
  rgb->SetColour(0.2, 0.4, 0.6);
  Spy* spy = AddSpy(plain);
  plain->Update(true, false, false);
  EXPECT_EQ(spy->colours, 1);
  plain->Update(true, false, false);
  plain->Update(false, false, false);
  EXPECT_EQ(spy->colours, 1) << "the same colour again";
  EXPECT_EQ(Triple(spy->GetViewState(1).material.Diffuse()), "0.2 0.4 0.6");

  const double blue[3] = {0, 0, 1};
  plain->SetColor(blue, 1.0, 1);
  EXPECT_EQ(Triple(spy->GetViewState(1).material.Diffuse()), "0 0 1");
  plain->Update(true, false, false);
  EXPECT_EQ(Triple(spy->GetViewState(1).material.Diffuse()), "0.2 0.4 0.6") << "the drawing's colour comes back";
  EXPECT_EQ(Triple(plain->GetViewState(1).material.Diffuse()), "0.2 0.4 0.6");

  rgb->SetColour(1, 0, 0);
  plain->Update(false, false, false);
  EXPECT_EQ(Triple(spy->GetViewState(1).material.Diffuse()), "1 0 0");
  EXPECT_EQ(Triple(spy->GetViewState(2).material.Diffuse()), "1 0 0") << "the main view follows view 1";

  Spy* late = AddSpy(plain);
  plain->Update(false, false, false);
  EXPECT_EQ(late->colours, 1);
  EXPECT_EQ(Triple(late->GetViewState(1).material.Diffuse()), "1 0 0");
}

// An update compares the drawing with view 1 as it left it, unless a record
// may have changed since: whatever wrote into view 1 in between, or into the
// drawing's members, the update after it shows the drawing as it is.
TEST_F(DrawNodes, AnUpdateShowsTheDrawingWhateverChangedViewOneOrTheMembersSince) {
  struct Case {
    const char* name;
    std::function<void(ASGDrawObject&, VynDrawObjectRigidFormatted&)> change;
    bool visible;
    double opacity;
    const char* diffuse;
  };
  const Case cases[] = {
      {"nothing", [](ASGDrawObject&, VynDrawObjectRigidFormatted&) {}, true, 1.0, "0.1 0.2 0.3"},
      {"record's opacity",
       [](ASGDrawObject& n, VynDrawObjectRigidFormatted&) { n.GetViewState(1).material.Opacity() = 0.5; }, true, 1.0,
       "0.1 0.2 0.3"},
      {"record's visibility", [](ASGDrawObject& n, VynDrawObjectRigidFormatted&) { n.GetViewState(1).visible = false; },
       true, 1.0, "0.1 0.2 0.3"},
      {"record's colour",
       [](ASGDrawObject& n, VynDrawObjectRigidFormatted&) { n.GetViewState(1).material.Diffuse()[1] = 0.9; }, true, 1.0,
       "0.1 0.2 0.3"},
      {"node's opacity", [](ASGDrawObject& n, VynDrawObjectRigidFormatted&) { n.SetTransparency(0.25, 1, 0); }, true,
       1.0, "0.1 0.2 0.3"},
      {"records replaced",
       [](ASGDrawObject& n, VynDrawObjectRigidFormatted&) {
         asg::ViewStateMap map = n.GetViewStateMap();
         map[1].visible = false;
         map[1].material.Opacity() = 0.125;
         map[1].material.Diffuse()[0] = 0.75;
         n.CopyViewStates(map, 2);
       },
       true, 1.0, "0.1 0.2 0.3"},
      {"member Opacity by the editor",
       [](ASGDrawObject&, VynDrawObjectRigidFormatted& d) {
         ASSERT_EQ(d.GetOpacity()->SetElementFromText("0.3", 0, 3), 1);
       },
       true, 0.3, "0.1 0.2 0.3"},
      {"member Visible by the editor",
       [](ASGDrawObject&, VynDrawObjectRigidFormatted& d) {
         ASSERT_EQ(d.GetVisible()->SetElementFromText("Off", 0, 3), 1);
       },
       false, 1.0, "0.1 0.2 0.3"},
      {"member RGB by the editor",
       [](ASGDrawObject&, VynDrawObjectRigidFormatted& d) {
         ASSERT_EQ(d.GetRGB()->SetElementFromText("0.5", 2, 3), 1);
       },
       true, 1.0, "0.1 0.2 0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASGDrawObject* node = Node("F.Plain");
    auto* drawing = dynamic_cast<VynDrawObjectRigidFormatted*>(Drawing("F.Plain"));
    ASSERT_TRUE(node && drawing);
    SetNumber(drawing->GetOpacity(), 1.0);
    SetSwitch(drawing->GetVisible(), true);
    drawing->GetRGB()->SetColour(0.1, 0.2, 0.3);
    // Two updates: the second finds view 1 as the first left it.
    node->Update(true, false, false);
    node->Update(true, false, false);
    c.change(*node, *drawing);
    node->Update(true, false, false);
    const asg::ViewStateMap& records = node->GetViewStateMap();
    const asg::ViewState& first = records.at(1);
    EXPECT_EQ(first.visible, c.visible);
    EXPECT_EQ(first.material.GetOpacity(), c.opacity);
    EXPECT_EQ(Triple(first.material.values.data() + 3), c.diffuse);
    EXPECT_EQ(Triple(first.material.values.data()), c.diffuse);
  }
}

// The drawing keeps Visible, Opacity and RGB in a block of its own, which
// its node reads: whatever route writes a value, even one that changes its
// number of elements (and so moves them out of the block or leaves stale
// ones in it), the next update shows the value as it is.
TEST_F(DrawNodes, AnUpdateShowsTheMembersWhateverRouteWroteThem) {
  using Look = VynDrawObject::ALook;
  struct Case {
    const char* name;
    std::function<void(VynDrawObjectRigidFormatted&)> change;
    bool visible;
    double opacity;
    const char* diffuse;
  };
  const Case cases[] = {
      {"nothing", [](VynDrawObjectRigidFormatted&) {}, true, 0.5, "0.1 0.2 0.3"},
      {"Opacity's elements written directly",
       [](VynDrawObjectRigidFormatted& d) { d.GetOpacity()->GetData()->GetDoubleData()[0] = 0.25; }, true, 0.25,
       "0.1 0.2 0.3"},
      {"RGB set by the class operation",
       [&](VynDrawObjectRigidFormatted&) {
         loadtest::SetFloatsAt(Main(), "F.Plain.RGB", {3}, {0.7, 0.8, 0.9});
       },
       true, 0.5, "0.7 0.8 0.9"},
      {"RGB given two elements by the class operation",
       [&](VynDrawObjectRigidFormatted&) {
         loadtest::SetFloatsAt(Main(), "F.Plain.RGB", {2}, {0.7, 0.8});
       },
       true, 0.5, "0.7 0.8 0.65"},
      {"RGB grown to four, then its first written",
       [](VynDrawObjectRigidFormatted& d) {
         d.GetRGB()->GetData()->SetScalarCount(4);
         d.GetRGB()->GetData()->GetDoubleData()[0] = 0.9;
       },
       true, 0.5, "0.9 0 0"},
      {"Opacity emptied", [](VynDrawObjectRigidFormatted& d) { d.GetOpacity()->GetData()->SetScalarCount(0); }, true,
       1.0, "0.1 0.2 0.3"},
      {"Opacity set by the class operation after it was emptied",
       [&](VynDrawObjectRigidFormatted& d) {
         d.GetOpacity()->GetData()->SetScalarCount(0);
         loadtest::SetFloatsAt(Main(), "F.Plain.Opacity", {1}, {0.75});
       },
       true, 0.75, "0.1 0.2 0.3"},
      {"Visible emptied", [](VynDrawObjectRigidFormatted& d) { d.GetVisible()->GetData()->SetScalarCount(0); }, false,
       0.5, "0.1 0.2 0.3"},
      {"Visible grown to two, then its first switched off",
       [](VynDrawObjectRigidFormatted& d) {
         d.GetVisible()->GetData()->SetScalarCount(2);
         ASSERT_EQ(d.GetVisible()->SetElementFromText("Off", 0, 3), 1);
       },
       false, 0.5, "0.1 0.2 0.3"},
  };
  ASSERT_NE(Drawing("F.Plain"), nullptr);
  EXPECT_EQ(Drawing("F.Plain")->GetLook().kept, Look::kVisible | Look::kOpacity | Look::kRGB)
      << "kept from the node's making on";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASGDrawObject* node = Node("F.Plain");
    auto* drawing = dynamic_cast<VynDrawObjectRigidFormatted*>(Drawing("F.Plain"));
    ASSERT_TRUE(node && drawing);
    // The values as loaded, and back in the block, which the node reads.
    drawing->GetVisible()->GetData()->SetScalarCount(1);
    SetSwitch(drawing->GetVisible(), true);
    drawing->GetOpacity()->GetData()->SetScalarCount(1);
    SetNumber(drawing->GetOpacity(), 0.5);
    drawing->GetRGB()->GetData()->SetScalarCount(3);
    drawing->GetRGB()->SetColour(0.1, 0.2, 0.3);
    drawing->KeepLook();
    ASSERT_EQ(drawing->GetLook().kept, Look::kVisible | Look::kOpacity | Look::kRGB);
    node->Update(true, false, false);
    node->Update(true, false, false);
    c.change(*drawing);
    node->Update(true, false, false);
    const asg::ViewState& first = node->GetViewStateMap().at(1);
    EXPECT_EQ(first.visible, c.visible);
    EXPECT_EQ(first.material.GetOpacity(), c.opacity);
    EXPECT_EQ(Triple(first.material.values.data() + 3), c.diffuse);
  }
}

// The material a primitive holds reaches OpenSceneGraph again at an update
// only where something changed since the last one: a selection's shared
// material written over by a colour, a new drawable. A drawable left as it was is not
// touched (a state set emptied behind the scene's back stays empty).
TEST_F(DrawNodes, UpdateReappliesMaterialsOnlyWhereSomethingChanged) {
  ASGDrawObject* plain = Node("F.Plain");
  auto* sphere = new asg::ASGPrimitiveSphere(&container_, plain, true);
  plain->AddChild(sphere);
  sphere->SetCurrentView(2);
  const double green[3] = {0.0, 1.0, 0.0};
  sphere->SetColor(green, 1.0, 2);
  plain->Update(true, false, false);
  const auto materialOn = [&]() -> osg::StateAttribute* {
    osg::StateSet* state = sphere->GetDrawable()->getStateSet();
    return state ? state->getAttribute(osg::StateAttribute::MATERIAL) : nullptr;
  };
  ASSERT_EQ(materialOn(), sphere->GetMaterialAttribute());

  sphere->GetDrawable()->getOrCreateStateSet()->removeAttribute(osg::StateAttribute::MATERIAL);
  plain->Update(true, false, false);
  EXPECT_EQ(materialOn(), nullptr) << "nothing changed, nothing applied";

  // A colour puts the material back at once.
  sphere->SetColor(green, 0.5, 2);
  EXPECT_EQ(materialOn(), sphere->GetMaterialAttribute());

  // A selected primitive given a colour shows its own material until the
  // update puts the selection's back.
  container_.Select(sphere, 2, 0);
  EXPECT_EQ(materialOn(), container_.GetSharedMaterial());
  const double red[3] = {1.0, 0.0, 0.0};
  sphere->SetColor(red, 1.0, 2);
  EXPECT_EQ(materialOn(), sphere->GetMaterialAttribute());
  plain->Update(true, false, false);
  EXPECT_EQ(materialOn(), container_.GetSharedMaterial());
  container_.Deselect(sphere, 2);
  EXPECT_EQ(materialOn(), sphere->GetMaterialAttribute());

  // A line's first drawable takes its material at the update after it came.
  auto* line = new asg::ASGPLine2D(&container_, plain, true);
  plain->AddChild(line);
  line->SetCurrentView(2);
  line->SetColor(green, 1.0, 2);
  plain->Update(true, false, false);
  line->AddPoint({0.0, 0.0, 0.0}, 1.0, {0.0, 1.0, 0.0});
  line->AddPoint({1.0, 0.0, 0.0}, 1.0, {0.0, 1.0, 0.0});
  line->Rebuild();
  ASSERT_NE(line->GetDrawable(), nullptr);
  plain->Update(false, false, false);
  ASSERT_NE(line->GetDrawable()->getStateSet(), nullptr);
  EXPECT_EQ(line->GetDrawable()->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL),
            line->GetMaterialAttribute());
}

// A label has no material of its own to swap for the shared one: it shows a
// selection in pink. Its drawing pushes its colour again at each step and
// the node re-applies materials at each update; the label must stay pink
// through both, plain and full updates alike, until it is deselected.
TEST_F(DrawNodes, SelectedLabelStaysPinkThroughUpdates) {
  ASGDrawObject* plain = Node("F.Plain");
  const double blue[3] = {0.2, 0.4, 0.6};
  const double position[3] = {0, 0, 0};
  auto* label = new asg::ASGPrimitiveText(&container_, plain, "Arial", blue, 1.0, 32, 1.0, position, 0, true, false,
                                          "L", true, 1.0, false, false, 0.0, false);
  plain->AddChild(label);
  label->SetCurrentView(2);
  plain->Update(true, false, false);
  // The drawing's colour reaches its children at the update.
  const osg::Vec4 own(0.1f, 0.2f, 0.3f, 1.0f);
  const double ownRgb[3] = {0.1, 0.2, 0.3};
  const osg::Vec4 pink(1.0f, 0.6f, 0.6f, 1.0f);
  ASSERT_EQ(label->GetTextObject()->getColor(), own);

  container_.Select(label, 2, 0);
  EXPECT_EQ(label->GetTextObject()->getColor(), pink);
  const struct {
    const char* what;
    bool full;
    bool colourFirst;
  } steps[] = {{"update", false, false},
               {"full update", true, false},
               {"colour, then update", false, true},
               {"colour, then full update", true, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.colourFirst) label->SetColor(ownRgb, 1.0, 1);
    plain->Update(step.full, false, false);
    EXPECT_EQ(label->GetTextObject()->getColor(), pink);
    EXPECT_TRUE(label->GetAppliedState().sharedMaterial);
  }
  // Away to another view and back keeps the selection shown.
  label->SetCurrentView(1);
  EXPECT_EQ(label->GetTextObject()->getColor(), own);
  label->SetCurrentView(2);
  EXPECT_EQ(label->GetTextObject()->getColor(), pink);

  container_.Deselect(label, 2);
  EXPECT_EQ(label->GetTextObject()->getColor(), own);
  plain->Update(true, false, false);
  EXPECT_EQ(label->GetTextObject()->getColor(), own);
  EXPECT_FALSE(label->GetAppliedState().sharedMaterial);
}

TEST_F(DrawNodes, OnlyPropagatingMainViewChangesAreOverrides) {
  const struct {
    const char* change;
    uint32_t view;
    uint32_t mode;
    bool visibleOverride;
    bool opacityOverride;
    bool materialOverride;
  } cases[] = {
      {"visible", 2, 0, true, false, false},  {"visible", 2, 1, true, false, false},
      {"visible", 2, 2, false, false, false}, {"visible", 1, 0, false, false, false},
      {"visible", 3, 0, false, false, false}, {"opacity", 2, 0, false, true, false},
      {"opacity", 2, 2, false, false, false}, {"opacity", 1, 0, false, false, false},
      {"material", 2, 0, false, false, true}, {"material", 3, 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.change << " view " << c.view << " mode " << c.mode);
    ASGDrawObject* node = Node("F.Plain");
    node->ResetViewState(2, 0);
    ASSERT_FALSE(node->GetMainViewVisibleOverride() || node->GetMainViewOpacityOverride());
    ASSERT_FALSE(node->GetMainViewMaterialOverride());
    if (std::string(c.change) == "visible") node->SetVisible(false, c.view, c.mode);
    if (std::string(c.change) == "opacity") node->SetTransparency(0.25, c.view, c.mode);
    if (std::string(c.change) == "material") node->SetMaterialOverride(true, c.view);
    EXPECT_EQ(node->GetMainViewVisibleOverride().has_value(), c.visibleOverride);
    EXPECT_EQ(node->GetMainViewOpacityOverride().has_value(), c.opacityOverride);
    EXPECT_EQ(node->GetMainViewMaterialOverride(), c.materialOverride);
    node->SetVisible(true, 1, 0);
    node->SetTransparency(1.0, 1, 0);
    node->SetMaterialOverride(false, c.view);
  }
}

TEST_F(DrawNodes, MainViewChangesRoundTripThroughTheirDisplayState) {
  ASGDrawObject* node = Node("F.Plain");
  container_.RememberDisplayStates();
  node->SetVisible(false, 2, 0);
  node->SetTransparency(0.3, 2, 0);
  container_.Select(node, 2, 0);
  const asg::DisplayState record = node->CaptureDisplayState();
  EXPECT_EQ(record.name, "Main.F.Plain");
  EXPECT_TRUE(record.hasVisible2 && !record.visible2);
  EXPECT_TRUE(record.hasOpacity2);
  EXPECT_EQ(record.opacity2, 0.3);
  EXPECT_TRUE(record.selected);
  EXPECT_TRUE(record.hasVisible1 && record.visible1);
  EXPECT_EQ(record.opacity1, 1.0);
  EXPECT_TRUE(record.hasRememberedVisible && record.rememberedVisible);
  EXPECT_EQ(record.rememberedOpacity, 1.0);

  // Back to the model's look, then restored.
  node->ResetViewState(2, 0);
  container_.Deselect(node, 2);
  ASSERT_TRUE(node->GetViewState(2).visible);
  ASSERT_TRUE(container_.GetSelection().empty());
  const std::vector<VynObject*> objects{Drawing("F.Plain")};
  EXPECT_TRUE(node->RestoreDisplayState(record, objects));
  EXPECT_FALSE(node->GetViewState(2).visible);
  EXPECT_EQ(node->GetViewState(2).material.GetOpacity(), 0.3);
  EXPECT_TRUE(node->GetViewState(1).visible);
  ASSERT_EQ(container_.GetSelection().size(), 1u);
  EXPECT_EQ(container_.GetSelection()[0], node);
  EXPECT_EQ(node->CaptureDisplayState().opacity2, 0.3);

  // A record taken from another starting look restores the visibility that
  // matches but not the opacity, and says so.
  asg::DisplayState other = record;
  other.rememberedOpacity = 0.7;
  other.visible2 = true;
  other.opacity2 = 0.9;
  other.selected = false;
  EXPECT_FALSE(node->RestoreDisplayState(other, objects));
  EXPECT_TRUE(node->GetViewState(2).visible);
  EXPECT_EQ(node->GetViewState(2).material.GetOpacity(), 0.3);
  EXPECT_TRUE(container_.GetSelection().empty());

  // Through the container: the model node's record names the drawing.
  container_.PushDisplayState();
  ASSERT_EQ(container_.GetDisplayStateHistory().size(), 1u);
  const asg::DisplayState& model = container_.GetDisplayStateHistory().back();
  ASSERT_EQ(model.children.size(), 2u) << "F and Cam";
  ASSERT_EQ(model.children[0].name, "Main.F");
  EXPECT_EQ(model.children[0].children.size(), 5u);
  EXPECT_EQ(model.children[0].children[0].name, "Main.F.Plain");
}

// The row lengths of the matrix's linear part: the scale applied before
// its rotations (row vectors).
std::array<double, 3> RowScale(const osg::Matrixd& m) {
  std::array<double, 3> s{};
  for (int i = 0; i < 3; ++i) s[i] = std::sqrt(m(i, 0) * m(i, 0) + m(i, 1) * m(i, 1) + m(i, 2) * m(i, 2));
  return s;
}

TEST_F(DrawNodes, CameraSymbolTakesTheDrawingsScaleElseATenth) {
  auto* camera = dynamic_cast<asg::ASGDrawCamera*>(Node("Cam.Symbol"));
  ASSERT_NE(camera, nullptr);
  camera->Update(false, false, false);
  EXPECT_EQ(RowScale(osg::Matrixd(camera->GetPrimitive()->GetPoseMatrix().data())), (std::array<double, 3>{1, 1, 1}))
      << "only forced updates place the symbol";
  camera->Update(true, true, true);
  const std::array<double, 3> scale = RowScale(osg::Matrixd(camera->GetPrimitive()->GetPoseMatrix().data()));
  EXPECT_NEAR(scale[0], 0.2, 1e-12);
  EXPECT_NEAR(scale[1], 0.3, 1e-12);
  EXPECT_NEAR(scale[2], 0.4, 1e-12);

  // A camera node over a drawing that is no camera drawing.
  asg::ASGDrawCamera other(&container_, nullptr, Drawing("F.Plain"), false, false);
  auto* symbol = new asg::ASGPrimitiveCamera(&container_, &other, 1.0, true);
  other.AddChild(symbol);
  other.SetPrimitive(symbol);
  EXPECT_EQ(other.GetCameraDrawing(), nullptr);
  other.Update(true, true, true);
  const std::array<double, 3> tenth = RowScale(osg::Matrixd(symbol->GetPoseMatrix().data()));
  for (double s : tenth) EXPECT_NEAR(s, 0.1, 1e-12);
}

TEST_F(DrawNodes, ANodeWithoutDrawingOnlyPassesUpdatesOn) {
  asg::ASGDrawObject node(&container_, nullptr, nullptr, false, false);
  EXPECT_EQ(node.GetDrawObject(), nullptr);
  EXPECT_EQ(node.GetMaterialStyle(), nullptr);
  EXPECT_EQ(Triple(node.GetViewState(1).material.Diffuse()), "0 0 0");
  Spy* spy = new Spy(&container_, &node);
  node.AddChild(spy);
  node.Update(true, true, true);
  EXPECT_EQ(spy->materials + spy->visibilities, 0);
  EXPECT_TRUE(spy->transparencies.empty());
}

}  // namespace

// Primitives made in code: per-view records and the OpenSceneGraph state
// they produce (material, blending, render bins, culling, light model,
// shared material), faces, emphasis and the global frame's bound.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <osg/CullFace>
#include <osg/Geometry>
#include <osg/LightModel>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <string>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitive.h"
#include "scene/OSGLinkGeode.h"

namespace {

using asg::ASGPrimitive;

/// A surface primitive built the way concrete primitives build theirs: one
/// triangle, grey colour, both faces.
class TrianglePrimitive : public ASGPrimitive {
 public:
  // Order matters to the tests: the geometry is registered with SetDrawable before AddDrawable
  // puts it under the geode, and the colour is set in between. After this constructor the tests
  // expect GetDrawable() to return a drawable with a state set, and a back geode that exists
  // without any call to SetFaceSide.
  explicit TrianglePrimitive(asg::ASGContainer* container) : ASGPrimitive(container, nullptr, false) {
    auto* geometry = new osg::Geometry;
    // The geometry keeps its vertex array and primitive set through reference-counted pointers, so
    // they need no delete here.
    auto* vertices = new osg::Vec3Array;
    vertices->push_back({0, 0, 0});
    vertices->push_back({1, 0, 0});
    vertices->push_back({0, 1, 0});
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    SetDrawable(geometry);
    const double grey[3] = {0.6, 0.6, 0.6};
    // The second argument mixes the specular between the colour and white: 1.0 gives pure white,
    // which is why the default look is kGrey with a kWhite specular. With 0.0 the specular equals
    // the colour.
    SetColor(grey, 1.0, 1);
    AddDrawable(geometry);
    // Passes the mode the primitive already has, so the face mode itself keeps its value.
    SetFaceMode(GetFaceMode());
  }
};

// The material OpenSceneGraph will really use, read from the drawable's state set. It differs from
// GetMaterialAttribute(), the primitive's own material, while an override puts the container's
// shared one on the drawable. The drawable and its state set must exist; the result is null when
// no material is set there.
osg::Material* ShownMaterial(const ASGPrimitive& p) {
  return dynamic_cast<osg::Material*>(p.GetDrawable()->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL));
}

// Number and name of a render bin. OpenSceneGraph draws bins in rising number, so the pair tells
// when a state set's geometry is drawn relative to the rest.
struct Bin {
  int number;
  std::string name;
};
// What OpenSceneGraph files a state set under; -1 when it inherits its bin.
Bin BinOf(const osg::StateSet* state) {
  // A state set keeps a bin number and name even while it inherits, so the mode has to be checked
  // first; otherwise leftover details could be taken for a bin in use.
  if (state->getRenderBinMode() != osg::StateSet::USE_RENDERBIN_DETAILS) return {-1, ""};
  return {state->getBinNumber(), state->getBinName()};
}

constexpr int kTransparentBin = 10;  // where TRANSPARENT_BIN files a state set

// One scenario: act changes the primitive and its container, and the other fields give the look
// and the record expected afterwards. The cases fill this aggregate by position, so a new or moved
// field means changing every entry in the list below.
struct RecordCase {
  std::string name;
  bool line;
  // Runs with the container and the primitive both showing view 3. An act that moves either of
  // them to another view also changes which record the shown state is compared with.
  std::function<void(ASGPrimitive&, asg::ASGContainer&)> act;
  // Expected shown state.
  osg::Vec4 diffuse;
  osg::Vec4 specular;
  bool blend;
  Bin front;
  Bin back;  // ignored for the line primitive, which has none
  // True when the drawable must carry the container's shared material in place of the primitive's
  // own.
  bool shared;
  // Expected record of view 3.
  double opacity3;
  // Whether view 3 still takes over changes made through view 1. A change made to view 3 itself
  // ends this, and ResetViewState brings it back.
  bool follows3;
};

// Colours are compared with exact float equality, so these use the same decimals as the
// constructor: 0.6 narrowed to float is 0.6f on both sides.
const osg::Vec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);
const osg::Vec4 kWhite(1, 1, 1, 1);

// Shows view 2 after going back and forth between views 2 and 3 while
// their records are equal, the switches a remembered match could skip.
void SwitchBetweenEqualViews(ASGPrimitive& p, asg::ASGContainer& container) {
  // The container moves first, so that both agree on view 2 when the primitive switches. Coming
  // from view 3, the primitive then goes 2, 3, 2, and each of these switches meets a record equal
  // to the one already applied.
  container.SetCurrentView(2);
  p.SetCurrentView(2);
  p.SetCurrentView(3);
  p.SetCurrentView(2);
}

void ShowView3(ASGPrimitive& p, asg::ASGContainer& container) {
  // Container first, then primitive, the same order as in SwitchBetweenEqualViews, so the switch
  // to view 3 happens with the container already showing it.
  container.SetCurrentView(3);
  p.SetCurrentView(3);
}

class PrimitiveRecords : public ::testing::TestWithParam<RecordCase> {};

// Brings container and primitive to view 3, runs the act, then compares three layers: the own
// material, the state sets of the two geodes, and the record of view 3. The first two describe
// what is shown, which need not be view 3 any more. In "switch applies a differing record" the
// shown alpha is 0.5 from view 2 while view 3's record stays at 1.0.
TEST_P(PrimitiveRecords, ShowTheCurrentViewInOsg) {
  const RecordCase& c = GetParam();
  // Declared before the primitive, so it is destroyed after it; the primitive was given a pointer
  // to it.
  asg::ASGContainer container;
  container.SetCurrentView(3);
  std::unique_ptr<ASGPrimitive> p;
  if (c.line)
    p = std::make_unique<asg::ASGGlobalRef>(&container, nullptr, false);
  else
    p = std::make_unique<TrianglePrimitive>(&container);
  p->SetCurrentView(3);
  c.act(*p, container);

  // The own material, whether or not the shared one is put on instead.
  const osg::Material* m = p->GetMaterialAttribute();
  if (!m) {
    // Nothing was pushed: the default look stands, which only the default
    // expectation allows.
    EXPECT_TRUE(c.diffuse == kGrey && c.specular == kWhite) << c.name;
    EXPECT_FALSE(c.shared) << c.name;
    return;
  }
  // Reading one face is enough for the comparison and avoids asking for FRONT_AND_BACK, where
  // OpenSceneGraph has to check that both faces agree.
  const auto faces = osg::Material::FRONT;
  EXPECT_TRUE(m->getDiffuse(faces) == c.diffuse) << c.name;
  EXPECT_TRUE(m->getSpecular(faces) == c.specular) << c.name;
  // The shininess is a fraction scaled to OpenGL's range of 0 to 128: 0.7 gives 89.6. No act
  // changes it, so one constant serves all cases.
  EXPECT_FLOAT_EQ(m->getShininess(faces), static_cast<float>(0.7 * 128.0)) << c.name;
  // Transparency reaches OpenGL as the alpha of every colour.
  EXPECT_FLOAT_EQ(m->getAmbient(faces).a(), c.diffuse.a()) << c.name;
  EXPECT_FLOAT_EQ(m->getEmission(faces).a(), c.diffuse.a()) << c.name;
  const osg::StateSet* front = p->GetGeode()->getStateSet();
  // getMode returns INHERIT for a mode that was never set, so an opaque look has to switch
  // blending off explicitly to pass. Leaving the mode unset would let a parent's blending through.
  EXPECT_EQ(front->getMode(GL_BLEND), c.blend ? osg::StateAttribute::ON : osg::StateAttribute::OFF) << c.name;
  EXPECT_EQ(BinOf(front).number, c.front.number) << c.name;
  EXPECT_EQ(BinOf(front).name, c.front.name) << c.name;
  // The line primitive has no back geode, so its state set must not be touched.
  if (!c.line) {
    ASSERT_NE(p->GetBackGeode(), nullptr);
    const osg::StateSet* back = p->GetBackGeode()->getStateSet();
    EXPECT_EQ(BinOf(back).number, c.back.number) << c.name;
    EXPECT_EQ(BinOf(back).name, c.back.name) << c.name;
  }
  const osg::StateAttribute* onDrawable = p->GetDrawable()->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL);
  // Both sides are booleans, so with c.shared false this also proves that the shared material is
  // not on the drawable.
  EXPECT_EQ(onDrawable == container.GetSharedMaterial(), c.shared) << c.name;
  // The map is read directly, so this query cannot create the record it checks; at() throws and
  // fails the test if view 3 has none.
  EXPECT_DOUBLE_EQ(p->GetViewStateMap().at(3).material.GetOpacity(), c.opacity3) << c.name;
  EXPECT_EQ(p->FollowsAllViews(3), c.follows3) << c.name;
}

// An opaque surface names no bin of its own and stays in the one it inherits.
const Bin kInherit{-1, ""};
const Bin kTransparent{kTransparentBin, "DepthSortedBin"};
// One below the transparent bin, so the back faces of a transparent surface are drawn before its
// front faces and blend behind them. The name is the same because both bins sort by depth.
const Bin kBackSorted{9, "DepthSortedBin"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimitiveRecords,
    ::testing::Values(RecordCase{"mode 2 ignored", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   // The third argument is the mode. With 2 neither the change
                                   // through view 1 nor the one to view 3 may leave a trace; the
                                   // other cases pass 0, which takes effect.
                                   p.SetTransparency(0.5, 1, 2);
                                   p.SetTransparency(0.5, 3, 2);
                                   p.SetVisible(false, 3, 2);
                                   EXPECT_TRUE(p.IsVisible(3));
                                   // A full node mask lets every traversal in, so the ignored
                                   // SetVisible has not hidden the transform either.
                                   EXPECT_EQ(p.GetTransform()->getNodeMask(), 0xFFFFFFFFu);
                                 },
                                 kGrey, kWhite, false, kInherit, kInherit, false, 1.0, true},
                      RecordCase{"own change unlinks view 3", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetTransparency(0.5, 3, 0);
                                   // View 3 stopped following with its own change to 0.5, so
                                   // setting 1.0 through view 1 must pass it by. The shown alpha
                                   // stays at 0.5.
                                   p.SetTransparency(1.0, 1, 0);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, false, 0.5, false},
                      RecordCase{"reset follows view 1 again", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetTransparency(0.5, 3, 0);
                                   // Drops view 3's own 0.5 and links it to view 1 again. The 0.25
                                   // set next through view 1 therefore arrives in view 3, which
                                   // proves the link and not just the value.
                                   p.ResetViewState(3, 0);
                                   p.SetTransparency(0.25, 1, 0);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.25f), osg::Vec4(1, 1, 1, 0.25f), true, kTransparent,
                                 kBackSorted, false, 0.25, true},
                      RecordCase{"reset back to opaque", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetTransparency(0.5, 3, 0);
                                   // Nothing is set through view 1 here, so the reset alone has to
                                   // undo the look: alpha 1, blending off, and both geodes back
                                   // from bins 10 and 9 to the inherited one.
                                   p.ResetViewState(3, 0);
                                 },
                                 kGrey, kWhite, false, kInherit, kInherit, false, 1.0, true},
                      RecordCase{"material override keeps the follow", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetTransparency(0.5, 1, 0);
                                   // Only the material on the drawable is exchanged. The own
                                   // material keeps alpha 0.5, the blending and bins still come
                                   // from the opacity, and view 3 goes on following view 1.
                                   p.SetMaterialOverride(true, 3);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, true, 0.5, true},
                      RecordCase{"material override taken off", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetMaterialOverride(true, 3);
                                   const double red[3] = {1, 0, 0};
                                   // The colour changes while the shared material covers the own
                                   // one. It must not get lost: once the override is off, the own
                                   // material has to show red, and a mix of 0.0 makes the specular
                                   // red as well.
                                   p.SetColor(red, 0.0, 1);
                                   p.SetMaterialOverride(false, 3);
                                 },
                                 osg::Vec4(1, 0, 0, 1), osg::Vec4(1, 0, 0, 1), false, kInherit, kInherit, false, 1.0,
                                 true},
                      RecordCase{"switch to the current view does nothing", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   p.SetCurrentView(2);
                                   // Takes the container away from view 2, so the change to that
                                   // view's record below is stored but not shown.
                                   container.SetCurrentView(5);
                                   p.SetTransparency(0.5, 2, 0);
                                   // The primitive is already at view 2, so this call returns
                                   // without applying the changed record. The look stays opaque
                                   // although view 2 now says 0.5.
                                   p.SetCurrentView(2);
                                 },
                                 kGrey, kWhite, false, kInherit, kInherit, false, 1.0, true},
                      RecordCase{"switch applies a differing record", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   container.SetCurrentView(5);
                                   // Neither the container (view 5) nor the primitive (view 3)
                                   // shows view 2, so this only changes the record. The look has
                                   // to follow at the switch below.
                                   p.SetTransparency(0.5, 2, 0);
                                   container.SetCurrentView(2);
                                   p.SetCurrentView(2);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, false, 1.0, true},
                      RecordCase{"a hidden view's own change shows after equal switches", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   SwitchBetweenEqualViews(p, container);
                                   // View 3 is hidden, and its record was equal to view 2's at the
                                   // last switch. This change ends that equality, so a match
                                   // remembered from before must not be reused when view 3 is
                                   // shown again.
                                   p.SetTransparency(0.5, 3, 0);
                                   ShowView3(p, container);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, false, 0.5, false},
                      RecordCase{"a follower changed through view 1 shows after equal switches", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   // Sets the value view 2 already has. The look does not change,
                                   // but the change is its own and unlinks the view, so the two
                                   // records are equal in look while only view 3 follows.
                                   p.SetTransparency(1.0, 2, 0);  // view 2 stops following
                                   SwitchBetweenEqualViews(p, container);
                                   // Reaches view 3 through the link and passes view 2 by. The
                                   // records differ from here on, though view 3 was never named in
                                   // a call.
                                   p.SetTransparency(0.5, 1, 0);
                                   ShowView3(p, container);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, false, 0.5, true},
                      RecordCase{"a change to the shown view is left behind on the switch", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   SwitchBetweenEqualViews(p, container);
                                   // The mirror image of the hidden-view case: here the shown
                                   // record changes and the hidden one stays. View 3 must come
                                   // back opaque and not keep the 0.5 of view 2.
                                   p.SetTransparency(0.5, 2, 0);
                                   ShowView3(p, container);
                                 },
                                 kGrey, kWhite, false, kInherit, kInherit, false, 1.0, true},
                      RecordCase{"a look shown for the container's view is replaced on a switch", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   // Container and primitive part ways on purpose: the container
                                   // stays at 2 while the primitive goes to 4 and then 3.
                                   container.SetCurrentView(2);
                                   p.SetCurrentView(4);
                                   p.SetCurrentView(3);
                                   // Shown at once, as the container shows view 2.
                                   p.SetTransparency(0.5, 2, 0);
                                   // The records of views 3 and 4 are equal, but what is on screen
                                   // is view 2's 0.5. Comparing only the records of the old and
                                   // new view would skip the work; the comparison has to be with
                                   // the state last applied.
                                   p.SetCurrentView(4);
                                 },
                                 kGrey, kWhite, false, kInherit, kInherit, false, 1.0, true},
                      RecordCase{"copied records show after equal switches", false,
                                 [](ASGPrimitive& p, asg::ASGContainer& container) {
                                   SwitchBetweenEqualViews(p, container);
                                   // A copy, so the edits below do not touch the primitive's
                                   // records until CopyViewStates hands them back.
                                   asg::ViewStateMap copied = p.GetViewStateMap();
                                   copied.at(3).material.Opacity() = 0.5;
                                   copied.at(3).followsAllViews = false;
                                   // Replaces view 3's record without going through a setter,
                                   // while view 2 is shown. Anything remembered about views 2 and
                                   // 3 being equal has to be dropped here too.
                                   p.CopyViewStates(copied, 2);
                                   ShowView3(p, container);
                                 },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.5f), osg::Vec4(1, 1, 1, 0.5f), true, kTransparent,
                                 kBackSorted, false, 0.5, false},
                      RecordCase{"opacity 0.999 is opaque", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) { p.SetTransparency(0.999, 1, 0); },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.999f), osg::Vec4(1, 1, 1, 0.999f), false, kInherit,
                                 kInherit, false, 0.999, true},
                      RecordCase{"opacity 0.998 is transparent", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) { p.SetTransparency(0.998, 1, 0); },
                                 osg::Vec4(0.6f, 0.6f, 0.6f, 0.998f), osg::Vec4(1, 1, 1, 0.998f), true, kTransparent,
                                 kBackSorted, false, 0.998, true},
                      RecordCase{"opaque lines go to the line bin", true,
                                 [](ASGPrimitive& p, asg::ASGContainer&) { p.SetTransparency(0.999, 1, 0); },
                                 osg::Vec4(0.5f, 0.5f, 0.5f, 0.999f), osg::Vec4(1, 1, 1, 0.999f), false,
                                 Bin{2, "LineBin"}, kInherit, false, 0.999, true},
                      RecordCase{"transparent lines", true,
                                 [](ASGPrimitive& p, asg::ASGContainer&) { p.SetTransparency(0.998, 1, 0); },
                                 osg::Vec4(0.5f, 0.5f, 0.5f, 0.998f), osg::Vec4(1, 1, 1, 0.998f), true, kTransparent,
                                 kInherit, false, 0.998, true},
                      RecordCase{"colour mixes the specular and keeps the opacity", false,
                                 [](ASGPrimitive& p, asg::ASGContainer&) {
                                   p.SetTransparency(0.5, 1, 0);
                                   const double red[3] = {1, 0, 0};
                                   // The mix runs from the colour to white: for red at 0.5, green
                                   // and blue become 0 + 0.5 * (1 - 0) = 0.5, giving (1, 0.5,
                                   // 0.5). The opacity set before has to survive a call that
                                   // passes only a colour.
                                   p.SetColor(red, 0.5, 1);
                                 },
                                 osg::Vec4(1, 0, 0, 0.5f), osg::Vec4(1, 0.5f, 0.5f, 0.5f), true, kTransparent,
                                 kBackSorted, false, 0.5, true}),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, and they must
      // be unique in the suite. "opacity 0.999 is opaque" becomes "opacity_0_999_is_opaque", so
      // two names may not differ in punctuation alone.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- A container nobody switched ----

// Without a viewer the container stays at view 0, where a primitive starts
// too. Whichever way its records came about, what it draws is what its
// record of view 0 says, and that record is made before anything asks for
// it (a query that makes it would allocate in mid-run).
struct UnswitchedCase {
  std::string name;
  std::function<void(ASGPrimitive&, asg::ASGContainer&)> act;
  bool visible;
  osg::Vec4 diffuse;
};

class UnswitchedContainer : public ::testing::TestWithParam<UnswitchedCase> {};

// Checks the applied state, the node mask and the shown material first, then the record behind
// them. The record is looked up before the calls that ask about view 0, since one of those could
// create it and hide that it was absent.
TEST_P(UnswitchedContainer, DrawsWhatTheRecordOfViewZeroSays) {
  const UnswitchedCase& c = GetParam();
  asg::ASGContainer container;
  ASSERT_EQ(container.GetCurrentView(), 0u);
  TrianglePrimitive p(&container);
  c.act(p, container);

  EXPECT_EQ(p.GetAppliedState().visible, c.visible);
  // A node mask of 0 keeps ordinary traversals out of the transform and everything below it, which
  // is how hiding reaches OpenSceneGraph.
  EXPECT_EQ(p.GetTransform()->getNodeMask(), c.visible ? 0xFFFFFFFFu : 0u);
  const osg::Material* m = ShownMaterial(p);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->getDiffuse(osg::Material::FRONT) == c.diffuse);

  // find() leaves the map as it is, unlike a query method that might add an entry.
  const auto record = p.GetViewStateMap().find(0);
  ASSERT_NE(record, p.GetViewStateMap().end()) << "no record of view 0 before the first question";
  EXPECT_EQ(record->second.visible, c.visible);
  EXPECT_TRUE(record->second.followsAllViews);
  EXPECT_TRUE(p.FollowsAllViews(0));
  // The size is taken before IsVisible and compared after it, so a record added by the question
  // itself would show up.
  const size_t records = p.GetViewStateMap().size();
  EXPECT_EQ(p.IsVisible(0), c.visible);
  EXPECT_EQ(p.GetViewStateMap().size(), records);
}

const osg::Vec4 kRed(1, 0, 0, 1);

INSTANTIATE_TEST_SUITE_P(Routes, UnswitchedContainer,
                         ::testing::Values(UnswitchedCase{"hidden then switched to its own view",
                                                          [](ASGPrimitive& p, asg::ASGContainer&) {
                                                            // Made through view 1, so it reaches view 0 only
                                                            // because that view follows.
                                                            p.SetVisible(false, 1, 0);
                                                            p.SetCurrentView(0);
                                                          },
                                                          false, kGrey},
                                           UnswitchedCase{"switched to its own view then hidden",
                                                          [](ASGPrimitive& p, asg::ASGContainer&) {
                                                            // The same two calls as in the case above in reverse
                                                            // order; both routes must end hidden.
                                                            p.SetCurrentView(0);
                                                            p.SetVisible(false, 1, 0);
                                                          },
                                                          false, kGrey},
                                           UnswitchedCase{"hidden and coloured, never switched",
                                                          [](ASGPrimitive& p, asg::ASGContainer&) {
                                                            const double red[3] = {1, 0, 0};
                                                            p.SetColor(red, 0.0, 1);
                                                            p.SetVisible(false, 1, 0);
                                                          },
                                                          false, kRed},
                                           UnswitchedCase{"records taken over, then switched to its own view",
                                                          [](ASGPrimitive& p, asg::ASGContainer& container) {
                                                            // Lives only inside this act. The checks run after
                                                            // it is gone, so the records taken over must hold
                                                            // without their source.
                                                            TrianglePrimitive source(&container);
                                                            const double red[3] = {1, 0, 0};
                                                            source.SetColor(red, 0.0, 1);
                                                            source.SetVisible(false, 1, 0);
                                                            p.AssignViewStates(source.GetViewStateMap());
                                                            // Names the view the primitive starts at, so the
                                                            // number does not change; the red, hidden look must
                                                            // be in place all the same.
                                                            p.SetCurrentView(0);
                                                          },
                                                          false, kRed}),
                         [](const ::testing::TestParamInfo<UnswitchedCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---- Faces ----

struct FaceCase {
  int32_t side;
  uint32_t faceMode;
  bool backHoldsDrawable;
  // The face the front geode leaves out. For side 0 it culls FRONT, so this geode itself shows the
  // back faces and the back geode stays empty.
  osg::CullFace::Mode culledByGeode;
  bool twoSided;
};

class PrimitiveFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(PrimitiveFaces, SideGivesModeCullingAndLighting) {
  const FaceCase& c = GetParam();
  asg::ASGContainer container;
  TrianglePrimitive p(&container);
  p.SetFaceSide(c.side);
  EXPECT_EQ(p.GetFaceMode(), c.faceMode);
  EXPECT_EQ(p.GetAppliedFaceMode(), c.faceMode);
  ASSERT_NE(p.GetBackGeode(), nullptr);
  // The back geode exists for every side; what changes is whether the drawable hangs in it. With
  // both faces the same drawable sits in two geodes, each culling the opposite face.
  EXPECT_EQ(p.GetBackGeode()->containsDrawable(p.GetDrawable()), c.backHoldsDrawable);
  EXPECT_TRUE(p.GetGeode()->containsDrawable(p.GetDrawable()));
  const osg::StateSet* geode = p.GetGeode()->getStateSet();
  const auto* cull = dynamic_cast<const osg::CullFace*>(geode->getAttribute(osg::StateAttribute::CULLFACE));
  ASSERT_NE(cull, nullptr);
  EXPECT_EQ(cull->getMode(), c.culledByGeode);
  // The CullFace attribute only says which face to drop. Without the mode switched on nothing
  // would be culled.
  EXPECT_EQ(geode->getMode(GL_CULL_FACE), osg::StateAttribute::ON);
  if (c.backHoldsDrawable) {
    const auto* backCull = dynamic_cast<const osg::CullFace*>(
        p.GetBackGeode()->getStateSet()->getAttribute(osg::StateAttribute::CULLFACE));
    ASSERT_NE(backCull, nullptr);
    // The back geode drops the front faces, so together the two geodes draw each face once.
    EXPECT_EQ(backCull->getMode(), osg::CullFace::FRONT);
  }
  const osg::StateSet* drawable = p.GetDrawable()->getStateSet();
  const auto* pair = drawable->getAttributePair(osg::StateAttribute::LIGHTMODEL);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(dynamic_cast<const osg::LightModel*>(pair->first.get())->getTwoSided(), c.twoSided);
}

INSTANTIATE_TEST_SUITE_P(Sides, PrimitiveFaces,
                         ::testing::Values(FaceCase{-1, asg::kFaceFrontAndBack, true, osg::CullFace::BACK, true},
                                           FaceCase{0, asg::kFaceBack, false, osg::CullFace::FRONT, true},
                                           FaceCase{1, asg::kFaceFront, false, osg::CullFace::BACK, true},
                                           FaceCase{2, asg::kFaceFrontAndBack, true, osg::CullFace::BACK, true},
                                           FaceCase{3, asg::kFaceFrontAndBack, true, osg::CullFace::BACK, false}));

// A plain TEST, which does not use the fixture class of the same name; the parameterised cases are
// registered under "Sides/PrimitiveFaces".
TEST(PrimitiveFaces, SingleThenBothFacesPutsTheDrawableBack) {
  asg::ASGContainer container;
  TrianglePrimitive p(&container);
  p.SetFaceSide(1);
  // Turns transparent while only the front is shown. The empty back geode then has the ordinary
  // transparent bin, and the next SetFaceSide must both refill it and move it to bin 9.
  p.SetTransparency(0.5, 0, 0);
  EXPECT_EQ(BinOf(p.GetBackGeode()->getStateSet()).number, kTransparentBin);
  p.SetFaceSide(3);
  EXPECT_TRUE(p.GetBackGeode()->containsDrawable(p.GetDrawable()));
  // Exactly one: the drawable must not be added a second time.
  EXPECT_EQ(p.GetBackGeode()->getNumDrawables(), 1u);
  EXPECT_EQ(BinOf(p.GetBackGeode()->getStateSet()).number, 9);
}

TEST(PrimitiveFaces, NullDrawableCallsDoNothing) {
  asg::ASGContainer container;
  // The bare base class, without the geometry a concrete primitive would add, so GetDrawable() has
  // nothing to give to the calls below.
  ASGPrimitive p(&container, nullptr, false);
  p.AddDrawable(nullptr);
  p.RemoveDrawable(nullptr);
  p.ApplyBothFaces(nullptr);
  p.SetFaceSide(0);
  p.SetLighting(false);
  EXPECT_EQ(p.GetBackGeode(), nullptr);
  EXPECT_EQ(p.GetGeode()->getNumDrawables(), 0u);
  // One child means that no back geode was hung under the transform either.
  EXPECT_EQ(p.GetTransform()->getNumChildren(), 1u);
  // The applied state still follows without a drawable.
  p.SetTransparency(0.5, 0, 0);
  EXPECT_DOUBLE_EQ(p.GetAppliedState().material.GetOpacity(), 0.5);
  EXPECT_FLOAT_EQ(p.GetMaterialAttribute()->getDiffuse(osg::Material::FRONT).a(), 0.5f);
}

TEST(PrimitiveEmphasis, LightsALineAndRestoresIt) {
  asg::ASGContainer container;
  asg::ASGGlobalRef ref(&container, nullptr, false);
  ref.SetCurrentView(0);
  const double colour[3] = {0.2, 0.4, 0.6};
  ref.SetColor(colour, 1.0, 0);
  const auto f = osg::Material::FRONT;
  // Fetched once and read throughout, so emphasis has to alter this material in place and restore
  // it in place; exchanging the object would leave these checks looking at a stale one.
  const osg::Material* m = ShownMaterial(ref);
  ref.SetEmphasized(true);
  ref.SetEmphasized(true);  // no change: must not lighten twice
  EXPECT_EQ(m->getColorMode(), osg::Material::AMBIENT_AND_DIFFUSE);
  EXPECT_TRUE(m->getEmission(f) == osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
  // Each channel goes halfway to white: (0.2 + 1) / 2 = 0.6, then 0.7 and 0.8. A second lightening
  // would give 0.8, 0.85 and 0.9. The specular, white before, takes the same colour, and the
  // emission holds the unlightened one.
  const osg::Vec4 lit(0.6f, 0.7f, 0.8f, 1.0f);
  for (const osg::Vec4& v : {m->getDiffuse(f), m->getAmbient(f), m->getSpecular(f)}) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], lit[i], 1e-6);
  }
  ref.SetEmphasized(false);
  // Taking the emphasis off has to undo the colour mode and the emission as well as the colours; a
  // leftover emission would keep the line glowing.
  EXPECT_EQ(m->getColorMode(), osg::Material::OFF);
  EXPECT_TRUE(m->getEmission(f) == osg::Vec4(0, 0, 0, 1));
  EXPECT_TRUE(m->getDiffuse(f) == osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_TRUE(m->getAmbient(f) == osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_FALSE(ref.IsEmphasized());
}

// A drawing node sets its colour and re-applies its material at every
// step. Marks written straight into OpenSceneGraph show whether anything
// was pushed: a step with the same look leaves them, a new colour or opacity
// replaces them.
TEST(PrimitiveState, ASameLookAgainPushesNothingAndAChangeReachesOsg) {
  asg::ASGContainer container;
  container.SetCurrentView(2);
  // Declared after the container, so it is destroyed first.
  asg::ASGCompositeObject node(&container, nullptr, false, true);
  auto* triangle = new TrianglePrimitive(&container);
  auto* lines = new asg::ASGGlobalRef(&container, &node, false);
  node.AddChild(triangle);
  node.AddChild(lines);
  node.SetCurrentView(2);
  const double blue[3] = {0.1, 0.2, 0.9};
  // One drawing step: colour, update, then the material again. It passes no opacity, so the 0.5
  // set further down has to outlast it.
  const auto step = [&](const double* rgb) {
    node.SetColor(rgb, 1.0, 1);
    node.Update(true, false, false);
    node.ReapplyMaterial();
  };
  step(blue);
  const auto faces = osg::Material::FRONT_AND_BACK;
  // A colour and, below, a blend mode that the opaque blue look could never produce. If either is
  // gone after a step, that step has written to OpenSceneGraph.
  const osg::Vec4 mark(1, 0, 1, 0.25f);
  for (ASGPrimitive* p : {static_cast<ASGPrimitive*>(triangle), static_cast<ASGPrimitive*>(lines)}) {
    ASSERT_NE(p->GetMaterialAttribute(), nullptr);
    p->GetMaterialAttribute()->setDiffuse(faces, mark);
    p->GetGeode()->getOrCreateStateSet()->setMode(GL_BLEND, osg::StateAttribute::ON);
  }
  // Repeats the look already applied. All three rounds must find nothing to push, so the marks
  // survive.
  for (int i = 0; i < 3; ++i) step(blue);
  for (ASGPrimitive* p : {static_cast<ASGPrimitive*>(triangle), static_cast<ASGPrimitive*>(lines)}) {
    EXPECT_TRUE(p->GetMaterialAttribute()->getDiffuse(osg::Material::FRONT) == mark);
    EXPECT_EQ(p->GetGeode()->getStateSet()->getMode(GL_BLEND), osg::StateAttribute::ON);
    EXPECT_EQ(ShownMaterial(*p), p->GetMaterialAttribute());
  }

  const double red[3] = {1, 0, 0};
  // A new colour rewrites the whole look: it replaces the marked diffuse and also turns the marked
  // blending off again, since red is opaque.
  step(red);
  for (ASGPrimitive* p : {static_cast<ASGPrimitive*>(triangle), static_cast<ASGPrimitive*>(lines)}) {
    EXPECT_TRUE(ShownMaterial(*p)->getDiffuse(osg::Material::FRONT) == osg::Vec4(1, 0, 0, 1));
    EXPECT_TRUE(ShownMaterial(*p)->getSpecular(osg::Material::FRONT) == osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(p->GetGeode()->getStateSet()->getMode(GL_BLEND), osg::StateAttribute::OFF);
  }
  EXPECT_EQ(BinOf(lines->GetGeode()->getStateSet()).name, "LineBin");

  node.SetTransparency(0.5, 1, 0);
  // The colour is the same as before, and only the opacity is new. It must show as alpha 0.5,
  // blending and bin 10 on both children.
  step(red);
  for (ASGPrimitive* p : {static_cast<ASGPrimitive*>(triangle), static_cast<ASGPrimitive*>(lines)}) {
    const osg::Material* m = ShownMaterial(*p);
    EXPECT_TRUE(m->getDiffuse(osg::Material::FRONT) == osg::Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(p->GetGeode()->getStateSet()->getMode(GL_BLEND), osg::StateAttribute::ON);
    EXPECT_EQ(BinOf(p->GetGeode()->getStateSet()).number, kTransparentBin);
  }
  EXPECT_EQ(BinOf(triangle->GetBackGeode()->getStateSet()).number, 9);

  // The shared highlight comes and goes, and the own material returns.
  node.SetMaterialOverride(true, 2);
  EXPECT_EQ(ShownMaterial(*triangle), container.GetSharedMaterial());
  // Re-applying the material during an override must not put the own material back on the
  // drawable.
  step(red);
  EXPECT_EQ(ShownMaterial(*triangle), container.GetSharedMaterial());
  node.SetMaterialOverride(false, 2);
  EXPECT_EQ(ShownMaterial(*triangle), triangle->GetMaterialAttribute());
  EXPECT_TRUE(ShownMaterial(*triangle)->getDiffuse(osg::Material::FRONT) == osg::Vec4(1, 0, 0, 0.5f));
}

TEST(PrimitiveBound, GlobalFrameSphereUnderTheTransformAndVisibleFilter) {
  asg::ASGContainer container;
  asg::ASGGlobalRef ref(&container, nullptr, false);
  EXPECT_EQ(ref.GetNode(), ref.GetTransform());
  EXPECT_TRUE(ref.IsBuilt());
  ref.GetTransform()->setMatrix(osg::Matrixd::translate(1, 2, 3));
  // Called after the matrix is set, because the sphere is expected in the moved position.
  ref.ComputeBound();
  const auto all = ref.GetBoundingSpheres(false, 0);
  // Stops the test here if the list is empty, since all[0] is read next.
  ASSERT_EQ(all.size(), 1u);
  // The axes span the unit cube's corner box: centre at its middle, radius
  // half its diagonal.
  EXPECT_NEAR(all[0].centre[0], 1.5, 1e-6);
  EXPECT_NEAR(all[0].centre[1], 2.5, 1e-6);
  EXPECT_NEAR(all[0].centre[2], 3.5, 1e-6);
  // The unit cube's diagonal is the square root of 3, so the radius is about 0.866. A translation
  // moves the centre from 0.5 to 1.5, 2.5 and 3.5 and leaves the radius alone.
  EXPECT_NEAR(all[0].radius, std::sqrt(3.0) / 2, 1e-6);
  // The second argument is a minimum for the sphere size, not for the radius: 0.866 would pass
  // 0.1, yet nothing is returned until SetSphereSize raises the size to 0.2.
  EXPECT_TRUE(ref.GetBoundingSpheres(false, 0.1).empty());
  ref.SetSphereSize(0.2);
  EXPECT_EQ(ref.GetBoundingSpheres(true, 0.1).size(), 1u);
  ref.SetVisible(false, 1, 0);
  // Passing true leaves hidden primitives out; passing false still returns the sphere, so hiding
  // does not discard the bound.
  EXPECT_TRUE(ref.GetBoundingSpheres(true, 0).empty());
  EXPECT_EQ(ref.GetBoundingSpheres(false, 0).size(), 1u);
}

TEST(PrimitiveVectors, LengthDistanceNormalize) {
  const double a[3] = {1, 2, 2};
  const double b[3] = {4, 6, 2};
  // Length is the square root of 1 + 4 + 4 = 9. For the distance the differences are 3, 4 and 0,
  // which gives 5.
  EXPECT_DOUBLE_EQ(asg::Length(a), 3.0);
  EXPECT_DOUBLE_EQ(asg::Distance(a, b), 5.0);
  double v[3] = {0, 3, 4};
  // Works in place: the length is 5, so 3 becomes 0.6. A zero vector has no direction; there the
  // result is false and the vector keeps its zeros instead of turning into NaN.
  EXPECT_TRUE(asg::Normalize(v));
  EXPECT_DOUBLE_EQ(v[1], 0.6);
  double zero[3] = {0, 0, 0};
  EXPECT_FALSE(asg::Normalize(zero));
  EXPECT_EQ(zero[0], 0.0);
}

}  // namespace

// Texts and overlays: the font files names lead to, text size, alignment,
// bins and colour; overlay pictures' rectangles for each anchor against a
// committed 200 x 100 picture (overlay_picture.py); the container's overlay
// text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osg/Texture2D>
#include <osgText/Text>
#include <string>
#include <vector>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/OSGLinkGeode.h"
#include "tests/support/TestPaths.h"

namespace {

using asg::ASGPrimitiveText;
using asg::ASGProjectionOverlayImage;

// Read once while the test program starts, before main, so OSMIRA_LOAD_MODELS has to be in the
// environment by then. Setting it inside a test would come too late for this constant.
const std::string kPicture = osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS") + "/overlay_200x100.png";
// The trailing slash is part of the value: the expected paths are made by appending a bare file
// name to it.
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontFiles, NamesAndStylesLeadToInstalledFiles) {
  // The test checks that each resolved file is on disk, so without the folder it cannot run.
  // GTEST_SKIP returns from the test body, and none of the cases below are tried.
  if (!std::filesystem::is_directory(kLiberation))
    GTEST_SKIP() << "fonts-liberation2 is not installed (tools/install-deps.sh installs it)";
  struct Case {
    std::string name;
    bool bold, italic;
    std::string file;  // in the Liberation folder
  };
  // A family without the wanted style falls back to the nearest it has: Tahoma in bold italic
  // keeps the bold, and Microsoft Sans Serif stays regular whatever is asked. For the two file
  // names at the end, the name decides the style and the flags do not: arial.ttf with bold set is
  // still the regular face, and COURBD.TTF is bold with no flag set.
  const std::vector<Case> cases = {
      {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
      {"Arial", false, false, "LiberationSans-Regular.ttf"},
      {"Times New Roman", false, true, "LiberationSerif-Italic.ttf"},
      {"Times New Roman", true, false, "LiberationSerif-Bold.ttf"},
      {"Courier New", true, true, "LiberationMono-BoldItalic.ttf"},
      {"Tahoma", false, true, "LiberationSans-Regular.ttf"},  // Tahoma has no italic file
      {"Tahoma", true, true, "LiberationSans-Bold.ttf"},
      {"Microsoft Sans Serif", true, true, "LiberationSans-Regular.ttf"},
      {"Verdana", true, true, "LiberationSans-BoldItalic.ttf"},
      {"Calibri", true, false, "LiberationSans-Bold.ttf"},
      {"Trebuchet MS", false, true, "LiberationSans-Italic.ttf"},
      // Outside the family table: file names passed directly.
      {"fonts/arial.ttf", true, false, "LiberationSans-Regular.ttf"},
      {"C:\\Windows\\Fonts\\COURBD.TTF", false, false, "LiberationMono-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    const std::string file = asg::ResolveFontFile(c.name, c.bold, c.italic);
    EXPECT_EQ(file, kLiberation + c.file);
    // The right string alone is not enough; this also catches a mapping to a file that the
    // installed font package does not hold.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
  }
}

// Family names must match exactly: lower-case "arial" and "Arial " with a trailing blank are not
// the family "Arial", and come back untouched even though bold is asked for. Only strings are
// compared, so these files need not exist.
TEST(FontFiles, OtherNamesAreReadAsGiven) {
  for (const std::string& name : {std::string("arial"), std::string("Arial "), kDejaVu, std::string("nofont.ttf")})
    EXPECT_EQ(asg::ResolveFontFile(name, true, false), name);
}

// Builds a label with the settings most tests share, leaving size, unit, text and drawing on top
// to the caller. The label is given a plain pointer to the container, so the tests declare the
// container first and it is destroyed last.
std::unique_ptr<ASGPrimitiveText> MakeText(asg::ASGContainer& container, double size, bool worldUnits,
                                           const std::string& text = "Osmira", bool onTop = false) {
  const double colour[3] = {0.2, 0.4, 0.6};
  // The three coordinates differ, so a mix-up of axes shows in the matrix checked later.
  const double position[3] = {1, 2, 3};
  return std::make_unique<ASGPrimitiveText>(&container, nullptr, "Arial", colour, 0.5, 32, size, position, 0,
                                            worldUnits, false, text, true, 1.0, false, false, 0.0, onTop);
}

TEST(SceneText, SizeAlignmentAndBins) {
  asg::ASGContainer container;
  auto screen = MakeText(container, 10, false);
  // In screen units the character height is 0.7 of the size given, so 10 becomes 7; in world units
  // the 10 is taken as it is.
  EXPECT_FLOAT_EQ(screen->GetTextObject()->getCharacterHeight(), 7.0f);
  EXPECT_EQ(screen->GetTextObject()->getCharacterSizeMode(), osgText::Text::SCREEN_COORDS);
  auto world = MakeText(container, 10, true, "Osmira", true);
  EXPECT_FLOAT_EQ(world->GetTextObject()->getCharacterHeight(), 10.0f);
  EXPECT_EQ(world->GetTextObject()->getText().createUTF8EncodedString(), "Osmira");

  world->SetAlignment(3);
  world->SetAlignment(15);
  EXPECT_EQ(world->GetTextObject()->getAlignment(), osgText::Text::LEFT_BASE_LINE);
  // The label reports 16 just as it was given, while the osgText object still has the left
  // baseline. The number from GetAlignment therefore cannot simply be cast to an osgText
  // alignment.
  world->SetAlignment(16);
  EXPECT_EQ(world->GetAlignment(), 16);
  EXPECT_EQ(world->GetTextObject()->getAlignment(), osgText::Text::LEFT_BASE_LINE);

  // OSG draws bins in ascending order, so bin 101 comes after the ordinary labels in bin 9.
  // Together with the depth test being off, this keeps scene geometry drawn earlier from hiding
  // the label.
  const osg::StateSet* onTop = world->GetTextObject()->getStateSet();
  EXPECT_EQ(onTop->getBinNumber(), 101);
  EXPECT_EQ(onTop->getBinName(), "DepthSortedBin");
  // In OSG, setting the TRANSPARENT_BIN hint also resets the bin to number 10. To end with this
  // hint and bin 101, the bin number has to be set after the hint.
  EXPECT_EQ(onTop->getRenderingHint(), osg::StateSet::TRANSPARENT_BIN);
  EXPECT_FALSE(onTop->getMode(GL_DEPTH_TEST) & osg::StateAttribute::ON);
  const osg::StateSet* inScene = screen->GetTextObject()->getStateSet();
  EXPECT_EQ(inScene->getBinNumber(), 9);
  EXPECT_EQ(inScene->getBinName(), "DepthSortedBin");
  // Depth testing may be switched on here or left unset. For an unset mode getMode answers
  // INHERIT, and the label then takes the setting of the nodes above it.
  EXPECT_TRUE(inScene->getMode(GL_DEPTH_TEST) & osg::StateAttribute::ON ||
              inScene->getMode(GL_DEPTH_TEST) == osg::StateAttribute::INHERIT);
  EXPECT_FALSE(inScene->getMode(GL_LIGHTING) & osg::StateAttribute::ON);

  world->Update(true, true, true);
  EXPECT_EQ(world->GetTransform()->getMatrix(), osg::Matrixd::translate(1, 2, 3));
  // One entry for each corner of the text.
  EXPECT_EQ(world->GetBoundList().size(), 4u);
}

// In a container showing view 1 and in one nobody switched (view 0, no
// viewer) alike.
TEST(SceneText, ColourComesThroughTheTextWithTheViewsOpacity) {
  for (uint32_t view : {1u, 0u}) {
    SCOPED_TRACE(view);
    asg::ASGContainer container;
    if (view != 0) container.SetCurrentView(view);
    auto text = MakeText(container, 1, true);
    // The 0.5 that MakeText passes after the colour does not show up here: the alpha starts at 1.
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // The value is used as the alpha directly, so 0.3 means 30 percent opaque, not 30 percent
    // see-through.
    text->SetTransparency(0.3, 1, 0);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(0.2f, 0.4f, 0.6f, 0.3f));
    text->SetTransparency(0.9, 1, 2);  // modes above 1 change nothing
    EXPECT_FLOAT_EQ(text->GetTextObject()->getColor().a(), 0.3f);
    const double red[3] = {1, 0, 0};
    // A new colour replaces red, green and blue only; the alpha of 0.3 set before stays.
    text->SetColor(red, 0.0, 1);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(1, 0, 0, 0.3f));
    // The shared material lightens the colour shown, here raising green and blue from 0 to 0.6,
    // with the alpha untouched. The label's own colour has to be kept apart from the shown one,
    // since switching sharing off must bring back exactly (1, 0, 0).
    text->SetUseSharedMaterial(true);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(1, 0.6f, 0.6f, 0.3f));
    text->SetUseSharedMaterial(false);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(1, 0, 0, 0.3f));
    // A colour for another view waits until that view is shown.
    const double green[3] = {0, 1, 0};
    text->SetColor(green, 0.0, 3);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(1, 0, 0, 0.3f));
    // Showing view 3 brings in its green, but the alpha remains 0.3, although no opacity was ever
    // set for that view.
    text->SetCurrentView(3);
    EXPECT_EQ(text->GetTextObject()->getColor(), osg::Vec4(0, 1, 0, 0.3f));
  }
}

TEST(SceneText, SizeScalesWithTheCharacterSize) {
  asg::ASGContainer container;
  for (bool worldUnits : {true, false}) {
    SCOPED_TRACE(worldUnits ? "world units" : "screen units");
    auto text = MakeText(container, 1, worldUnits, "Hello scene");
    // No Update runs between the two readings, so GetTextSize has to reflect a new character size
    // at once.
    const auto small = text->GetTextSize();
    text->SetCharacterSize(3, 1.0);
    const auto large = text->GetTextSize();
    // Both sizes are divisors below. An empty size, as from a font that gave no glyphs, stops the
    // test here instead of dividing by zero.
    ASSERT_GT(small[0], 0.0);
    ASSERT_GT(small[1], 0.0);
    // Comparing the ratio leaves out the scale that screen units put on the height, so the same
    // factor of 3 is expected in both modes.
    EXPECT_NEAR(large[0] / small[0], 3.0, 1e-3);
    EXPECT_NEAR(large[1] / small[1], 3.0, 1e-3);
  }
}

// A label's bound after each change equals the bound of a label made from
// scratch in the state the change leaves, screen-aligned and in screen
// units too, where the view's turn and scale reach the corners.
TEST(SceneText, BoundFollowsEveryChangeOfWhatItIsComputedFrom) {
  struct Step {
    const char* name;
    std::function<void(ASGPrimitiveText&, asg::ASGContainer&)> change;
  };
  // Shared by reference between the size steps and the twin built after every step, so the twin
  // always gets the size the label was last given. It must be declared before the steps that
  // capture it.
  double size = 1.0;
  // The steps run in order on one label and their effects add up. One of them sets the text on the
  // osgText object directly, so Update has to notice a change that no setter of the label
  // reported. The sphere size is not handed to the twin and so must not affect the bound, and the
  // entry added last must be gone after the next Update.
  const std::vector<Step> steps = {
      {"unchanged", [](ASGPrimitiveText&, asg::ASGContainer&) {}},
      {"moved", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetPosition(-1, 0.5, 4); }},
      {"text", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetText("Longer label"); }},
      {"text through osgText", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.GetTextObject()->setText("W"); }},
      {"size", [&size](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetCharacterSize(size = 2.5, 1.0); }},
      {"same size again", [&size](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetCharacterSize(size, 1.0); }},
      {"alignment", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetAlignment(4); }},
      {"turned", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetRotationAngle(30); }},
      {"view turned",
       [](ASGPrimitiveText&, asg::ASGContainer& c) {
         asg::ViewParameters view = c.GetViewParameters();
         // A quaternion of unit length, as 0.5 + 0.5 = 1. Only the orientation is replaced; the
         // other view parameters are written back as read.
         view.orientation = {std::sqrt(0.5), 0, std::sqrt(0.5), 0};
         c.SetViewParameters(view);
       }},
      {"view zoomed",
       [](ASGPrimitiveText&, asg::ASGContainer& c) {
         asg::ViewParameters view = c.GetViewParameters();
         view.factor *= 3;
         c.SetViewParameters(view);
       }},
      {"sphere size", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetSphereSize(0.25); }},
      {"entry added",
       [](ASGPrimitiveText& t, asg::ASGContainer&) {
         t.AddBoundEntry({{9, 9, 9}, 1, 0});
       }},
  };
  for (bool worldUnits : {true, false}) {
    // The size step of the previous pass left 2.5 here, while the new label starts at 1.
    size = 1.0;
    asg::ASGContainer container;
    asg::ViewParameters view = container.GetViewParameters();
    view.viewportHeight = 400;
    view.factor = 2.0;
    container.SetViewParameters(view);
    const double colour[3] = {0.2, 0.4, 0.6};
    const double position[3] = {1, 2, 3};
    const auto make = [&](const std::string& text) {
      return std::make_unique<ASGPrimitiveText>(&container, nullptr, "Arial", colour, 0.5, 32, 1.0, position, 0,
                                                worldUnits, true, text, true, 1.0, false, false, 0.0, false);
    };
    auto label = make("Osmira");
    // Gives the label a bound for the starting state, so that the steps test whether an existing
    // bound is renewed and not just whether a first one is computed.
    label->Update(true, false, false);
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(worldUnits ? "world units, " : "screen units, ") + step.name);
      step.change(*label, container);
      label->Update(true, false, false);
      // The text is read back from the osgText object, which also covers the step that bypassed
      // SetText. A new step that alters any other property needs a matching line below to carry it
      // to the twin.
      auto twin = make(label->GetTextObject()->getText().createUTF8EncodedString());
      twin->SetCharacterSize(size, 1.0);
      twin->SetAlignment(label->GetAlignment());
      twin->GetTextObject()->setRotation(label->GetTextObject()->getRotation());
      const auto& at = label->GetPosition();
      twin->SetPosition(at[0], at[1], at[2]);
      twin->Update(true, false, false);
      const auto& got = label->GetBoundList();
      const auto& want = twin->GetBoundList();
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        // Exact equality, with no tolerance: an updated label and a new one must reach their
        // bounds through the same arithmetic.
        EXPECT_EQ(got[i].centre, want[i].centre) << i;
        EXPECT_EQ(got[i].radius, want[i].radius) << i;
        EXPECT_EQ(got[i].size, want[i].size) << i;
      }
    }
  }
}

// A label's bound is the one of its last update until the next: whatever
// changes in between, the text itself, the label's place or the view, a
// list read then holds what a label read right at that update holds.
TEST(SceneText, BoundStandsAsAtTheUpdateUntilTheNext) {
  struct Change {
    const char* name;
    std::function<void(ASGPrimitiveText&, asg::ASGContainer&)> apply;
    bool screenUnitsOnly = false;  // what a label sized in world units never follows
  };
  const std::vector<Change> changes = {
      {"moved", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetPosition(-1, 0.5, 4); }},
      {"text", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetText("Longer label"); }},
      {"size", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetCharacterSize(2.5, 1.0); }},
      {"alignment", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetAlignment(4); }},
      {"turned", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetRotationAngle(30); }},
      {"font", [](ASGPrimitiveText& t, asg::ASGContainer&) { t.SetFont("Courier New", true, false); }},
      {"view turned",
       [](ASGPrimitiveText&, asg::ASGContainer& c) {
         asg::ViewParameters view = c.GetViewParameters();
         view.orientation = {std::sqrt(0.5), 0, std::sqrt(0.5), 0};
         c.SetViewParameters(view);
       }},
      {"view zoomed",
       [](ASGPrimitiveText&, asg::ASGContainer& c) {
         asg::ViewParameters view = c.GetViewParameters();
         view.factor *= 3;
         c.SetViewParameters(view);
       },
       true},
  };
  for (bool worldUnits : {true, false})
    for (const Change& change : changes) {
      // Zooming leaves the corners of a label in world units where they are, so the check at the
      // end that something moved would fail for it.
      if (worldUnits && change.screenUnitsOnly) continue;
      SCOPED_TRACE(std::string(worldUnits ? "world units, " : "screen units, ") + change.name);
      // Each change gets its own container, so unlike the steps above the changes do not add up.
      asg::ASGContainer container;
      asg::ViewParameters view = container.GetViewParameters();
      view.viewportHeight = 400;
      view.factor = 2.0;
      container.SetViewParameters(view);
      const double colour[3] = {0.2, 0.4, 0.6};
      const double position[3] = {1, 2, 3};
      const auto make = [&] {
        return std::make_unique<ASGPrimitiveText>(&container, nullptr, "Arial", colour, 0.5, 32, 1.0, position, 0,
                                                  worldUnits, true, "Osmira", true, 1.0, false, false, 0.0, false);
      };
      auto label = make();
      auto twin = make();
      label->Update(true, false, false);
      twin->Update(true, false, false);
      // A copy on purpose: the twin is updated again below, and a reference would then show its
      // new list in place of the old one.
      const std::vector<asg::BoundingSphere> want = twin->GetBoundList();
      change.apply(*label, container);
      // This is the first time the label's list is read, and the change has already been made. If
      // the list is computed only on reading, it must work from values saved at the last Update,
      // not from the current text, position or view.
      const auto& got = label->GetBoundList();
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].centre, want[i].centre) << i;
      // The next update takes the change: the twin, changed alike and
      // updated, agrees again.
      change.apply(*twin, container);
      label->Update(true, false, false);
      twin->Update(true, false, false);
      const auto& next = label->GetBoundList();
      const auto& changed = twin->GetBoundList();
      ASSERT_EQ(next.size(), changed.size());
      bool moved = false;
      for (size_t i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(next[i].centre, changed[i].centre) << i;
        moved = moved || next[i].centre != want[i].centre;
      }
      EXPECT_TRUE(moved) << "the change leaves the corners where they were: the case shows nothing";
    }
}

// A full update places a label at its position. A label that stays where it
// was leaves its transform alone, so nothing above it has its bound
// recomputed; a matrix written from outside, even one differing only in the
// sign of a zero, is put back.
TEST(SceneText, AFullUpdateSetsTheLabelsMatrixOnlyWhenItDiffers) {
  // Counts how often OSG really recomputes a node's bound: getBound calls this only when the
  // stored bound has been marked out of date. It must forward to computeBound, because calling
  // getBound from here would come straight back to this callback without end. The counter is
  // mutable because the method is const.
  struct CountingBound : osg::Node::ComputeBoundingSphereCallback {
    mutable int calls = 0;
    osg::BoundingSphere computeBound(const osg::Node& node) const override {
      ++calls;
      return node.computeBound();
    }
  };
  struct Case {
    const char* name;
    std::function<void(ASGPrimitiveText&)> change;
    // Whether the second Update is expected to write the matrix, and so cause one new computation
    // of the bound.
    bool rebound;
  };
  const Case cases[] = {
      {"nothing", [](ASGPrimitiveText&) {}, false},
      {"moved", [](ASGPrimitiveText& t) { t.SetPosition(1, 2, 4); }, true},
      {"written from outside",
       [](ASGPrimitiveText& t) { t.GetTransform()->setMatrix(osg::Matrixd::translate(5, 5, 5)); }, true},
      {"a zero's sign written from outside",
       [](ASGPrimitiveText& t) {
         t.SetPosition(0, 2, 3);
         t.Update(true, false, false);
         // The label is first placed at x = 0, so its matrix holds a positive zero. The -0.0
         // written here compares equal to that with ==, so an Update that compared values would
         // leave it in place.
         t.GetTransform()->setMatrix(osg::Matrixd::translate(-0.0, 2, 3));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asg::ASGContainer container;
    auto label = MakeText(container, 1.0, true);
    osg::ref_ptr<CountingBound> counter = new CountingBound;
    label->GetTransform()->setComputeBoundingSphereCallback(counter.get());
    label->Update(true, false, false);
    label->GetTransform()->getBound();
    c.change(*label);
    // A matrix written by the change itself already puts the bound out of date. Reading it here
    // uses up that computation, so the count that follows covers only what Update causes.
    label->GetTransform()->getBound();
    const int before = counter->calls;
    label->Update(true, false, false);
    label->GetTransform()->getBound();
    EXPECT_EQ(counter->calls - before, c.rebound ? 1 : 0);
    const auto& p = label->GetPosition();
    const osg::Matrixd placed = osg::Matrixd::translate(p[0], p[1], p[2]);
    // Compared byte by byte, since 0.0 == -0.0 would hide a wrong sign. The length assumes that
    // osg::Matrix holds doubles, which is OSG's default.
    EXPECT_EQ(std::memcmp(label->GetTransform()->getMatrix().ptr(), placed.ptr(), sizeof(double) * 16), 0);
  }
}

// ---- Overlay pictures ----

struct RectangleCase {
  const char* name;
  double x, y;
  // Which point of the picture lies at x, y: 0 top left, 1 top right, 2 bottom left, 3 bottom
  // right, 4 the centre.
  int anchor;
  double width, height;
  bool sizeInPixels, positionInPixels, keepAspect;
  // y grows upwards from the bottom of the viewport, so top is the larger of the last two numbers.
  std::array<double, 4> expected;  // left, right, top, bottom
};

TEST(OverlayImage, RectangleForEachAnchorAndSize) {
  asg::ASGContainer container;
  asg::ViewParameters view;
  view.viewportWidth = 800;
  view.viewportHeight = 600;
  container.SetViewParameters(view);
  container.SetViewportUpdate(true);
  // Fractions are taken of the 800 x 600 viewport: 0.25 and 0.5 give 200 x 300 around (400, 300),
  // so 300 to 500 across and 150 to 450 up. With the aspect kept, the height given is ignored and
  // comes from the 2:1 picture: a width of 50 gives 25, and 600 - 25 = 575. An unknown anchor such
  // as 7 leaves the rectangle at 0 to 1920 by 0 to 1080.
  const std::vector<RectangleCase> cases = {
      {"top_left_pixels", 10, 500, 0, 100, 40, true, true, false, {10, 110, 500, 460}},
      {"top_right_pixels", 790, 590, 1, 100, 40, true, true, false, {690, 790, 590, 550}},
      {"bottom_left_pixels", 10, 10, 2, 100, 40, true, true, false, {10, 110, 50, 10}},
      {"bottom_right_pixels", 790, 10, 3, 100, 40, true, true, false, {690, 790, 50, 10}},
      {"centre_pixels", 400, 300, 4, 100, 40, true, true, false, {350, 450, 320, 280}},
      {"fractions", 0.5, 0.5, 4, 0.25, 0.5, false, false, false, {300, 500, 450, 150}},
      {"kept_aspect_fraction", 0, 0, 2, 0.25, 9, false, true, true, {0, 200, 100, 0}},
      {"kept_aspect_pixels", 0, 600, 0, 50, 9, true, true, true, {0, 50, 600, 575}},
      {"anchor_7_keeps", 5, 5, 7, 10, 10, true, true, false, {0, 1920, 1080, 0}},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASGProjectionOverlayImage image(&container, nullptr, false, c.x, c.y, c.anchor, c.width, c.height, kPicture,
                                    c.sizeInPixels, c.positionInPixels, c.keepAspect);
    ASSERT_NE(image.GetImage(), nullptr) << kPicture;
    image.GetNode();
    const auto r = image.GetRectangle();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r[i], c.expected[i]) << i;
    // The cast is not checked at run time, so it relies on the quad storing its corners as a
    // Vec3Array. Corner 0 is the bottom left and corner 2 the top right.
    const auto* vertices = static_cast<const osg::Vec3Array*>(image.GetQuad()->getVertexArray());
    ASSERT_EQ(vertices->size(), 4u);
    EXPECT_EQ((*vertices)[0], osg::Vec3(static_cast<float>(r[0]), static_cast<float>(r[3]), -1));
    EXPECT_EQ((*vertices)[2], osg::Vec3(static_cast<float>(r[1]), static_cast<float>(r[2]), -1));
  }
  // The pictures were destroyed at the end of each loop pass, yet the container stays marked as
  // depending on the viewport.
  EXPECT_TRUE(container.IsViewportDependent());
}

TEST(OverlayImage, MissingFileLeavesNoImage) {
  asg::ASGContainer container;
  // A missing file is no error: the picture is still built and has a texture, only without an
  // image in it.
  ASGProjectionOverlayImage image(&container, nullptr, false, 0, 0, 0, 80, 10, kPicture + ".missing", true, true, true);
  EXPECT_EQ(image.GetImage(), nullptr);
  EXPECT_EQ(image.GetTexture()->getImage(), nullptr);
  // The aspect stays 1.
  EXPECT_DOUBLE_EQ(image.GetRectangle()[3], -80.0);
}

TEST(OverlayImage, ProjectionFollowsAViewportUpdate) {
  asg::ASGContainer container;
  container.SetViewportUpdate(false);
  ASGProjectionOverlayImage image(&container, nullptr, false, 1, 1, 3, 0.5, 0.5, kPicture, false, false, false);
  EXPECT_EQ(image.GetNode(), image.GetProjection());
  // Before any view parameters are set, the picture works with a viewport of 677 x 629.
  EXPECT_EQ(image.GetProjection()->getMatrix(), osg::Matrix::ortho2D(0, 677, 0, 629));
  asg::ViewParameters view;
  view.viewportWidth = 1000;
  view.viewportHeight = 500;
  container.SetViewParameters(view);
  image.Update(true, true, true);  // not a viewport update: nothing moves
  EXPECT_DOUBLE_EQ(image.GetRectangle()[0], 677 - 0.5 * 677);
  container.SetViewportUpdate(true);
  // The container's viewport flag alone triggers the change: all three arguments are false here,
  // while three true ones did nothing above with the flag off.
  image.Update(false, false, false);
  EXPECT_EQ(image.GetProjection()->getMatrix(), osg::Matrix::ortho2D(0, 1000, 0, 500));
  const auto r = image.GetRectangle();
  // The bottom right corner sits at (1 x 1000, 1 x 500) and the size is 500 x 250, so the picture
  // runs from 500 to 1000 across and from 500 up to 750, wholly above the viewport.
  EXPECT_DOUBLE_EQ(r[0], 500);
  EXPECT_DOUBLE_EQ(r[1], 1000);
  EXPECT_DOUBLE_EQ(r[2], 750);
  EXPECT_DOUBLE_EQ(r[3], 500);
}

TEST(OverlayText, TheContainerHoldsOneHiddenEmptyLine) {
  asg::ASGContainer container;
  // The overlay text is fetched only after the graph has been built, and releasing the graph takes
  // it away again.
  container.BuildGraph();
  asg::ASGProjectionOverlayText* overlay = container.GetOverlayText();
  ASSERT_NE(overlay, nullptr);
  // First of the overlay's children; the navigation aids follow.
  ASSERT_EQ(container.GetOverlayNode()->GetChildCount(), 4u);
  EXPECT_EQ(container.GetOverlayNode()->GetChild(0), overlay);
  EXPECT_FALSE(overlay->IsVisible(1));
  EXPECT_EQ(overlay->GetNode(), overlay->GetProjection());
  EXPECT_TRUE(overlay->GetTextObject()->getText().empty());
  EXPECT_FLOAT_EQ(overlay->GetTextObject()->getCharacterHeight(), 11.0f);
  // The same bin as labels drawn on top use, so the line is drawn after the ordinary labels in bin
  // 9.
  EXPECT_EQ(overlay->GetGeode()->getStateSet()->getBinNumber(), 101);
  container.ReleaseGraph();
  // The accessor answers null after the release, so callers have to ask for the overlay again and
  // check it instead of keeping an earlier pointer.
  EXPECT_EQ(container.GetOverlayText(), nullptr);
}

}  // namespace

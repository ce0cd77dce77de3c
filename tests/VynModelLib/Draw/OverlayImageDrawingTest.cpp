// Overlay-picture drawings: the members reach the picture primitive (its
// rectangle in an 800 x 600 viewport for each anchor, pixels and
// fractions), the defaults, and the warning for a file that cannot be read.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynDrawOverlayImage.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveText.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

// Loads small models, builds the scene node for a named overlay drawing and checks what arrives at
// its picture primitive. Drawing finds the model object, and Node turns it into a scene node under
// a shared parent, so a model must be loaded before either is used. The tests then compare the
// node's rectangle, pixels and visibility, or the text logged while it is built and refreshed,
// with fixed expectations.
class OverlayDrawing : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    asg::InstallDrawNodeMakers();
    // Only the viewport size is replaced in this copy; the other view parameters go back as they
    // were.
    asg::ViewParameters view = container_.GetViewParameters();
    view.viewportWidth = 800;
    view.viewportHeight = 600;
    container_.SetViewParameters(view);
  }
  // The parent goes while the container it was built on and the loaded model both still exist.
  void TearDown() override { parent_.reset(); }

  VynDrawOverlayImage* Drawing(const char* path) { return dynamic_cast<VynDrawOverlayImage*>(Main().FindObject(path)); }

  asg::ASGDrawOverlayImage* Node(const char* path) {
    VynDrawOverlayImage* drawing = Drawing(path);
    // An ASSERT cannot be used in a function that returns a value, so a missing path is recorded
    // here and the caller gets null to stop on.
    EXPECT_NE(drawing, nullptr) << path;
    if (!drawing) return nullptr;
    auto* node = dynamic_cast<asg::ASGDrawOverlayImage*>(drawing->CreateSceneNode(&container_, parent_.get(), false));
    if (node) parent_->AddChild(node);
    return node;
  }

  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> parent_ =
      std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
};

TEST_F(OverlayDrawing, MembersReachThePicture) {
  ASSERT_EQ(Load("draw_overlay.vyn"), "") << output_;
  const struct {
    const char* path;
    // The code picks which point of the picture lies at its position. TopRight has code 1, so its
    // right and top edges sit at 800 and 600 and the picture extends left and down from there.
    int anchor;
    std::array<double, 4> rectangle;  // left, right, top, bottom
  } kCases[] = {
      // The full width from the bottom left, half as high as the picture.
      {"Defaults", 2, {0, 800, 400, 0}},       {"TopLeftPixels", 0, {10, 210, 20, -80}},
      {"Centre", 4, {200, 600, 400, 200}},     {"TopRight", 1, {600, 800, 600, 500}},
      {"BottomRight", 3, {590, 790, 310, 10}}, {"BottomLeft", 2, {200, 300, 350, 300}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Drawing(c.path)->GetAnchorCode(), c.anchor);
    asg::ASGDrawOverlayImage* node = Node(c.path);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetImage(), nullptr);
    EXPECT_NE(node->GetImage()->GetImage(), nullptr);
    // The flag is raised for this one update and lowered again, so each case starts from the same
    // container state.
    container_.SetViewportUpdate(true);
    node->Update(true, false, false);
    container_.SetViewportUpdate(false);
    const auto r = node->GetImage()->GetRectangle();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r[i], c.rectangle[i]) << i;
  }
}

TEST_F(OverlayDrawing, DefaultsAndVisibility) {
  ASSERT_EQ(Load("draw_overlay.vyn"), "") << output_;
  VynDrawOverlayImage* drawing = Drawing("Defaults");
  ASSERT_NE(drawing, nullptr);
  // The fallback of -1.0 differs from the expected 0, so an opacity that cannot be read does not
  // pass as the default.
  EXPECT_EQ(fnparam::FloatOf(drawing->GetOpacity(), -1.0), 0.0);
  EXPECT_EQ(drawing->GetPositionX(), 0.0);
  EXPECT_EQ(drawing->GetPositionY(), 0.0);
  EXPECT_EQ(drawing->GetImageWidth(), 1.0);
  EXPECT_EQ(drawing->GetImageHeight(), 1.0);
  EXPECT_FALSE(drawing->IsPixelBasedSizing());
  EXPECT_FALSE(drawing->IsPixelBasedPosition());
  // This is why the default height of 1.0 does not fill the viewport: the width of 800 gives a
  // height of 400, not 600.
  EXPECT_TRUE(drawing->IsAutomaticAspectRatio());
  // The states' own values are the anchor codes.
  const struct {
    int state;
    int anchor;
  } kStates[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const auto& s : kStates) {
    // This changes the loaded drawing in place, so the code is read from the member's current
    // value at each call.
    fnparam::SetEnumValue(drawing->GetImageOrigin(), s.state);
    EXPECT_EQ(drawing->GetAnchorCode(), s.anchor) << s.state;
  }
  // Another drawing is used here, as the loop has left the origin of Defaults at 4.
  asg::ASGDrawOverlayImage* node = Node("TopRight");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->IsVisible(1));
  EXPECT_EQ(node->GetLinkedObject(), Drawing("TopRight"));
}

// Stated defaults are values a model can read, of the members' own types.
TEST_F(OverlayDrawing, StatedDefaultsAreValues) {
  ASSERT_EQ(Load("draw_stated_defaults.vyn"), "") << output_;
  const std::pair<const char*, double> expected[] = {
      {"Width", 1.0}, {"Height", 1.0}, {"X", 0.0}, {"Y", 0.0}, {"Scaling", 1.0}};
  for (const auto& [name, value] : expected) {
    const std::span<const double> read = fnparam::FloatsOf(dynamic_cast<VynValue*>(Main().FindObject(name)));
    // Exactly one number means a scalar, and the check also guards the read of element 0.
    ASSERT_EQ(read.size(), 1u) << name;
    EXPECT_EQ(read[0], value) << name;
  }
  const auto* height = dynamic_cast<VynValue*>(Main().FindObject("Ground.Cloud.TextFont.Height"));
  ASSERT_NE(height, nullptr);
  // Integer data must exist: a default stored as a float would fail here even if its value were
  // 22.
  ASSERT_NE(height->GetData()->GetIntData(), nullptr);
  EXPECT_EQ(height->GetData()->GetIntData()[0], 22);
  // The label size reads the integer as its number.
  EXPECT_EQ(fnparam::FloatOf(height, -1.0), 22.0);
}

TEST_F(OverlayDrawing, UnreadablePictureIsReportedOnceByName) {
  ASSERT_EQ(Load("draw_overlay_missing.vyn"), "") << output_;
  asg::ASGDrawOverlayImage* node = nullptr;
  // Building the node is what reads the picture, so the capture has to surround the creation.
  const std::string log = loadtest::CaptureOutput([&] { node = Node("Missing"); });
  ASSERT_NE(node, nullptr);
  // The node and its primitive exist without the picture; only the pixels are null.
  EXPECT_EQ(node->GetImage()->GetImage(), nullptr);
  const std::string name = "no_such_picture.png";
  const size_t at = log.find(name);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
  // The search resumes one character past the first hit, so a second mention of the name fails. If
  // there was no first hit, at + 1 wraps to 0 and only the earlier check fails.
  EXPECT_EQ(log.find(name, at + 1), std::string::npos) << log;
  // Refreshing does not report it again.
  const std::string later = loadtest::CaptureOutput([&] {
    container_.SetViewportUpdate(true);
    node->Update(true, false, false);
  });
  EXPECT_EQ(later.find(name), std::string::npos) << later;
}

}  // namespace

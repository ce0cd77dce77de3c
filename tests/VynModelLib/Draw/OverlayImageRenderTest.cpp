// The overlay-picture drawing with its defaults (opacity 0 included)
// rendered offscreen into 64 x 64 pixels: the 16 x 8 quadrant picture
// spans the full width from the bottom left, 32 pixels high, its four
// colours in their quadrants, the rest the background.
#include <gtest/gtest.h>

#include <memory>
#include <osg/Image>
#include <string>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/VynDrawOverlayImage.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/OffscreenRenderer.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

constexpr int kSize = 64;

class OverlayRender : public modellibtest::ModelLibModelTest {
 protected:
  // The renderer holds the graph's root: it goes first.
  void TearDown() override {
    renderer_.reset();
    container_.reset();
  }

  // The model's scene refreshed once with a viewport of kSize x kSize and
  // rendered; null (and a skip) without an OpenGL context.
  const osg::Image* RenderModel(const char* model) {
    EXPECT_EQ(Load(model), "") << output_;
    asg::InstallDrawNodeMakers();
    container_ = std::make_unique<asg::ASGContainer>();
    asg::ViewParameters view = container_->GetViewParameters();
    view.viewportWidth = kSize;
    view.viewportHeight = kSize;
    container_->SetViewParameters(view);
    container_->SetCurrentView(1);
    {
      asg::LockGuard guard(container_->GetUpdateLock());
      container_->BuildGraph();
    }
    container_->SetCurrentView(2);
    container_->SetViewportUpdate(true);
    container_->UpdateRoot(true, true, true);
    container_->SetViewportUpdate(false);

    renderer_ = std::make_unique<asg::OffscreenRenderer>(container_.get(), kSize, kSize, false, 0);
    noContext_ = !renderer_->Create();
    if (noContext_) return nullptr;
    renderer_->AttachScene();
    asg::CameraSetup setup;
    setup.width = kSize;
    setup.height = kSize;
    setup.orthographic = true;
    setup.eyeDistance = 10;
    EXPECT_TRUE(renderer_->RenderFrame(setup));
    const osg::Image* image = renderer_->GetImage();
    EXPECT_NE(image, nullptr);
    if (image) {
      EXPECT_EQ(image->s(), kSize);
      EXPECT_EQ(image->t(), kSize);
    }
    return image;
  }

  std::unique_ptr<asg::ASGContainer> container_;
  std::unique_ptr<asg::OffscreenRenderer> renderer_;
  bool noContext_ = false;
};

TEST_F(OverlayRender, DefaultPictureSpansTheWidthFromTheBottomLeft) {
  const osg::Image* image = RenderModel("draw_overlay_default.vyn");
  if (noContext_) GTEST_SKIP() << "no OpenGL context on this display";
  ASSERT_NE(image, nullptr);
  auto* drawing = dynamic_cast<VynDrawOverlayImage*>(Main().FindObject("Defaults"));
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(drawing->GetSceneNode(), nullptr);

  // Rows bottom-up: the picture covers rows 0..31, its bottom half (blue,
  // yellow) in rows 0..15. Pixels within 2 of an edge are not judged.
  const auto colourAt = [&](int x, int y) {
    const osg::Vec4 c = image->getColor(x, y);
    return std::array<int, 3>{int(c.r() * 255 + 0.5), int(c.g() * 255 + 0.5), int(c.b() * 255 + 0.5)};
  };
  const auto expected = [](int x, int y) -> std::array<int, 3> {
    if (y >= 32) return {0, 0, 0};
    const bool right = x >= 32, top = y >= 16;
    if (top) return right ? std::array<int, 3>{0, 255, 0} : std::array<int, 3>{255, 0, 0};
    return right ? std::array<int, 3>{255, 255, 0} : std::array<int, 3>{0, 0, 255};
  };
  const auto nearEdge = [](int v, int edge) { return v >= edge - 2 && v < edge + 2; };
  int judged = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (nearEdge(x, 32) || nearEdge(y, 16) || nearEdge(y, 32) || x < 2 || y < 2 || x >= kSize - 2) continue;
      const auto got = colourAt(x, y);
      const auto want = expected(x, y);
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[k], want[k], 40) << x << "," << y << " channel " << k;
      ++judged;
    }
  EXPECT_GT(judged, 2500);
}

// An overlay whose picture cannot be read draws nothing: every pixel is the
// background, where its white quad covered the whole view.
TEST_F(OverlayRender, UnreadablePictureLeavesTheBackground) {
  const osg::Image* image = RenderModel("draw_overlay_missing.vyn");
  if (noContext_) GTEST_SKIP() << "no OpenGL context on this display";
  ASSERT_NE(image, nullptr);
  int off = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const osg::Vec4 c = image->getColor(x, y);
      if (c.r() > 0.05f || c.g() > 0.05f || c.b() > 0.05f) ++off;
    }
  EXPECT_EQ(off, 0) << "of " << kSize * kSize << " pixels";
}

}  // namespace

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

class OverlayRender : public modellibtest::ModelLibModelTest {};

TEST_F(OverlayRender, DefaultPictureSpansTheWidthFromTheBottomLeft) {
  ASSERT_EQ(Load("draw_overlay_default.vyn"), "") << output_;
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ViewParameters view = container.GetViewParameters();
  view.viewportWidth = kSize;
  view.viewportHeight = kSize;
  container.SetViewParameters(view);
  container.SetCurrentView(1);
  {
    asg::LockGuard guard(container.GetUpdateLock());
    container.BuildGraph();
  }
  auto* drawing = dynamic_cast<VynDrawOverlayImage*>(Main().FindObject("Defaults"));
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(drawing->GetSceneNode(), nullptr);
  container.SetCurrentView(2);
  container.SetViewportUpdate(true);
  container.UpdateRoot(true, true, true);
  container.SetViewportUpdate(false);

  asg::OffscreenRenderer renderer(&container, kSize, kSize, false, 0);
  if (!renderer.Create()) GTEST_SKIP() << "no OpenGL context on this display";
  renderer.AttachScene();
  asg::CameraSetup setup;
  setup.width = kSize;
  setup.height = kSize;
  setup.orthographic = true;
  setup.eyeDistance = 10;
  ASSERT_TRUE(renderer.RenderFrame(setup));
  const osg::Image* image = renderer.GetImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->s(), kSize);
  ASSERT_EQ(image->t(), kSize);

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

}  // namespace

// What needs no OpenGL of camera-recorder pictures: a run without an X
// display reports once per recorder and load and goes on, and the image
// encoder's formats and refusals on pictures made in memory, read back by
// Pillow (render/read_image.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <osg/Image>
#include <string>
#include <vector>

#include "VynScript/SceneView.h"
#include "VynStd/CamRecorder.h"
#include "scene/ASGContainer.h"
#include "scene/CamRecorderRun.h"
#include "scene/OffscreenRenderer.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/RenderTestSupport.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

namespace fs = std::filesystem;

// The sentence looked for in the captured output. The check counts this exact text, so it has to
// change together with the wording the run prints.
const std::string kNoContext = "Framebuffer Object graphics context could not be created.";

// Gives a path in a folder of its own below TEST_TMPDIR, or below /tmp when that is unset. The
// folder is made on demand but a file left by an earlier run stays, so a test that checks for
// absence removes it first.
std::string Scratch(const std::string& name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  const fs::path folder = fs::path(tmp ? tmp : "/tmp") / "recorder_runs";
  fs::create_directories(folder);
  return (folder / name).string();
}

// Counts overlapping matches too, as each search starts one character after the last hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// DISPLAY unset for the life of the object, as it was afterwards.
class NoDisplay {
 public:
  NoDisplay() {
    // The value is copied before unsetenv, which may invalidate the pointer from getenv. The flag
    // tells an empty DISPLAY from none at all.
    if (const char* d = std::getenv("DISPLAY")) saved_ = d, had_ = true;
    unsetenv("DISPLAY");
  }
  // Runs also when a failed ASSERT returns early from the test, so later tests in the process find
  // their DISPLAY again.
  ~NoDisplay() {
    if (had_) setenv("DISPLAY", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class RecorderRuns : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }
};

TEST_F(RecorderRuns, WithoutADisplayEachRecorderReportsOnceAndTheRunGoesOn) {
  ASSERT_EQ(Load("recorders.vyn"), "") << output_;
  asg::InstallOffscreenRecorderRenderer();
  asg::ASGContainer container;
  NoDisplay noDisplay;
  auto* first = dynamic_cast<VynCamRecorder*>(Main().FindObject("First.Rec"));
  auto* second = dynamic_cast<VynCamRecorder*>(Main().FindObject("Second.Rec"));
  ASSERT_TRUE(first && second);
  const std::string file = Scratch("never.png");
  // Without this, a picture left from an earlier run would fail the check that none was written.
  fs::remove(file);

  // Three steps of a load with two recorders, then a second load.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    // Both runs are made anew for each load while the recorders stay the same, so the second load
    // has to report again.
    asg::CamRecorderRun a(first, {32, 24, 0, false});
    asg::CamRecorderRun b(second, {32, 24, 0, false});
    const std::string printed = loadtest::CaptureOutput([&] {
      // Three steps with two runs and two calls each make twelve requests for a renderer, and
      // still just two reports may appear.
      for (int step = 0; step < 3; ++step) {
        for (asg::CamRecorderRun* run : {&a, &b}) {
          ASG::ASGView view;
          // The empty string means the step has no error to pass on, although no picture came out.
          EXPECT_EQ(run->RenderImage(&container, view, file, "png"), "");
          EXPECT_FALSE(run->EnsureRenderer(&container));
        }
      }
    });
    EXPECT_EQ(Count(printed, kNoContext), 2u) << printed;
    // Each about its own recorder, named by where it is declared.
    EXPECT_EQ(Count(printed, "recorders.vyn(5)  :   'Rec'"), 1u) << printed;
    EXPECT_EQ(Count(printed, "recorders.vyn(9)  :   'Rec'"), 1u) << printed;
    EXPECT_NE(printed.find("This VynCamRecorder will not export images. Pictures need an X display with OpenGL, "
                           "such as Xvfb with Mesa."),
              std::string::npos)
        << printed;
    EXPECT_TRUE(a.IsTried());
    EXPECT_FALSE(a.IsUsable());
    EXPECT_EQ(a.GetRenderer(), nullptr);
    EXPECT_FALSE(fs::exists(file));
  }
}

// A picture in memory, rows bottom-up as OpenGL reads them.
osg::ref_ptr<osg::Image> MakeImage(int width, int height, GLenum format,
                                   const std::function<void(int x, int yFromTop, unsigned char*)>& pixel) {
  // The callback counts y from the top while OSG stores the bottom row first: with height 3, row 0
  // is filled with y = 2. It must write exactly the bytes of one pixel, three for GL_RGB and one
  // for GL_LUMINANCE.
  osg::ref_ptr<osg::Image> image = new osg::Image;
  image->allocateImage(width, height, 1, format, GL_UNSIGNED_BYTE, 1);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) pixel(x, height - 1 - row, image->data(x, row));
  return image;
}

TEST(ImageEncoding, GifTakesTheNearestColourOfTheCube) {
  // Every byte value in each channel, channels shifted against each other.
  auto image = MakeImage(256, 3, GL_RGB, [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x);
    // Green runs 85, 170 and 255 ahead of red in the three rows, wrapping at 256, so the channels
    // meet in many combinations.
    p[1] = static_cast<unsigned char>((x + 85 * (y + 1)) % 256);
    p[2] = static_cast<unsigned char>(255 - x);
  });
  const std::string file = Scratch("cube.gif");
  ASSERT_EQ(asg::SaveOsgImage(*image, file, "GIF"), std::nullopt);
  const auto decoded = rendertest::DecodeWithPillow(file, nullptr);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 256);
  ASSERT_EQ(decoded->height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) {
      // The decoded picture has its top row first, hence the flip back to the bottom-up row.
      const unsigned char* source = image->data(x, 2 - y);
      for (int c = 0; c < 3; ++c) {
        // The cube has six levels per channel, 0 to 255 in steps of 51. A source of 76 gives 1.49
        // and so 51, while 77 gives 1.51 and so 102. No byte lies exactly between two levels, so
        // there are no ties.
        const int nearest = static_cast<int>(std::lround(source[c] / 51.0)) * 51;
        ASSERT_EQ(decoded->At(x, y)[c], nearest) << "x " << x << " y " << y << " channel " << c;
      }
    }
}

TEST(ImageEncoding, RefusedPicturesAndFormatsWriteNothing) {
  auto rgb = MakeImage(8, 4, GL_RGB, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 7; });
  auto grey = MakeImage(8, 4, GL_LUMINANCE, [](int, int, unsigned char* p) { p[0] = 7; });
  struct Case {
    const char* name;
    const osg::Image* image;
    const char* extension;
  };
  // The RGB picture fails by its extension alone. The grey one fails by its pixel format, as png
  // and gif are not refused names: the test above saves an RGB picture as GIF.
  const Case cases[] = {
      {"picture.webp", rgb.get(), "webp"}, {"picture.jpg2", rgb.get(), "jpg2"}, {"picture", rgb.get(), ""},
      {"grey.png", grey.get(), "png"},     {"grey.gif", grey.get(), "gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Scratch(c.name);
    fs::remove(file);
    EXPECT_EQ(asg::SaveOsgImage(*c.image, file, c.extension),
              std::optional<std::string>("Failed to save image data to file."));
    EXPECT_FALSE(fs::exists(file));
  }
}

}  // namespace

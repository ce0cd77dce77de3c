// A chart of a recorded sine with point markers, legend and cursor, as a
// camera recorder pictures it while the study runs: the model
// (render/sine.vyn) is loaded, its study records step by step, and after
// steps 10 and 50 the scene is refreshed as the end of an operation's step
// refreshes it and rendered offscreen into 480 x 320 pixels on the X display
// this binary runs with (CTest starts it through tools/with-xvfb.sh). Each
// picture must match its committed reference in render/ref.
//
// Before a reference is committed, render/check_chart_pictures.py checks
// the curve's pixels against the sine's analytic projection;
// render/make_chart_references.sh writes the references again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "VynScript/SceneView.h"
#include "VynStd/Study.h"
#include "scene/ASGContainer.h"
#include "scene/OffscreenRenderer.h"
#include "scene/SceneServices.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/scene/RenderTestSupport.h"
#include "tests/scene/SceneTestClasses.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
const std::string kReferences = osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS") + "/ref";

using rendertest::WritingReferences;

std::string Scratch(const std::string& name) { return rendertest::ScratchFile("charts", name); }

class ChartPicture : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }
  void TearDown() override { renderer_.reset(); }

  /// Records steps [from, to) of the study as its stepping operation does.
  void Record(VynTestTimeStudy* study, int32_t from, int32_t to) {
    loadtest::CaptureOutput([&] {
      for (int32_t i = from; i < to; ++i) {
        study->SetStepNumber(i);
        study->SetTime(i * study->GetTimeStep());
        study->UpdateOutputVariables();
        study->SetStepIndex(0, i);
        study->FinishStep(true);
      }
    });
  }

  // The graph refreshed as the end of a step does it with a viewer open,
  // then one recorder picture looking along +y at the chart's x-z plane:
  // x to the right, the value axis up.
  rendertest::Picture Render(const std::string& file) {
    asg::InstallSceneServices();
    asg::ASGContainer* container = app_.GetModelViewGraph();
    EXPECT_NE(container, nullptr);
    if (!container) return {};
    app_.AddSceneViewer();
    app_.UpdateScene();
    app_.RemoveSceneViewer();
    if (!renderer_) {
      renderer_ = std::make_unique<asg::OffscreenRecorderRenderer>(asg::RecorderImageFormat{kWidth, kHeight, 0, false},
                                                                   container);
      if (!renderer_->Create()) {
        ADD_FAILURE() << "no OpenGL context: run this binary through tools/with-xvfb.sh";
        renderer_.reset();
        return {};
      }
      renderer_->AttachScene(container);
    }
    ASG::ASGView view;
    // The check script repeats these numbers.
    const float centre[3] = {1.15f, 0.0f, 0.5f};
    const float turn[4] = {0.70710678f, 0.70710678f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
      view.centre[i] = centre[i];
      view.background[i] = 0.9f;
    }
    for (int i = 0; i < 4; ++i) view.eulerParams[i] = turn[i];
    view.perspective = 0;
    view.eyeDistance = 5;
    view.focalDistance = 5;
    view.focalHeight = 2.2f;
    view.nearPlane = 0.1f;
    view.farPlane = 100;
    EXPECT_EQ(renderer_->RenderImage(view, file, "png"), "");
    return rendertest::FromImage(*renderer_->GetRenderer()->GetImage());
  }

  void CheckPicture(const std::string& name) {
    const std::string reference = kReferences + "/" + name + ".png";
    const std::string file = WritingReferences() ? reference : Scratch(name + ".png");
    fs::remove(file);
    const rendertest::Picture picture = Render(file);
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    if (WritingReferences()) return;
    EXPECT_EQ(rendertest::ReferenceMismatch(picture, reference), "") << name;
  }

  std::unique_ptr<asg::OffscreenRecorderRenderer> renderer_;
};

TEST_F(ChartPicture, RecordedSineAtSteps10And50) {
  ASSERT_EQ(Load("sine.vyn"), "") << output_;
  auto* study = dynamic_cast<VynTestTimeStudy*>(Main().FindObject("Study"));
  ASSERT_NE(study, nullptr);
  loadtest::CaptureOutput([&] { study->OpenOutput(nullptr); });
  Record(study, 0, 10);
  CheckPicture("sine_step_10");
  Record(study, 10, 50);
  CheckPicture("sine_step_50");
  loadtest::CaptureOutput([&] { study->CloseOutput(); });
}

}  // namespace

// Model drawings rendered offscreen, as a camera recorder would render
// them, against committed 160 x 120 references: segments, frames, a sphere
// and two joints at two poses (render_seg.vyn), and two muscles coloured by
// activity with a point cloud at two activities (render_muscle.vyn). The
// cameras are the models' own. CTest runs this binary on a virtual X
// display of its own (tools/with-xvfb.sh).
//
// The references were checked by render/check_body_silhouettes.py (each
// object's silhouette box against its analytic projection) and are
// written again by render/make_body_references.sh.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/SceneView.h"
#include "VynStd/Camera.h"
#include "VynStd/DrawScene.h"
#include "scene/ASGContainer.h"
#include "scene/OffscreenRenderer.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/scene/RenderTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const std::string kReferences = osmira::test::SourcePath("tests/VynModelLib/Draw/render/ref");

using rendertest::WritingReferences;

std::string Scratch(const std::string& name) { return rendertest::ScratchFile("draw_pictures", name); }

// A quarter or other turn about an axis as Euler parameters (w, x, y, z).
std::array<double, 4> Turn(double degrees, std::array<double, 3> axis) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double h = degrees * M_PI / 360.0;
  return {std::cos(h), std::sin(h) * axis[0] / n, std::sin(h) * axis[1] / n, std::sin(h) * axis[2] / n};
}

// The loaded model's drawings in a scene graph of their own, refreshed as
// the application's step does and rendered through the models' cameras.
class DrawingPictures : public drawtest::DrawModelTest {
 protected:
  void LoadScene(const char* model) {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions(model));
    drawings_.SetRoot(&Main());
    drawings_.Collect();
    drawings_.Update();
    container_.SetCurrentView(1);
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.BuildGraph();
  }
  void TearDown() override {
    renderer_.reset();
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.ReleaseGraph();
    study_.reset();
  }

  // The refresh of one scene update: the drawings' own pass, then every
  // node with a full update.
  void Refresh() {
    drawings_.PostUpdate();
    container_.SetCurrentView(2);
    container_.UpdateRoot(true, true, true);
  }

  // Renders the camera's view and compares it with the reference of that
  // name, or writes the reference.
  void CheckPicture(const char* camera, const std::string& name) {
    SCOPED_TRACE(name);
    auto* cam = Find<VynCamera>(camera);
    ASSERT_NE(cam, nullptr) << camera;
    if (!renderer_) {
      renderer_ = std::make_unique<asg::OffscreenRecorderRenderer>(asg::RecorderImageFormat{kWidth, kHeight, 0, false},
                                                                   &container_);
      ASSERT_TRUE(renderer_->Create()) << "no OpenGL context: run this binary through tools/with-xvfb.sh";
      renderer_->AttachScene(&container_);
    }
    ASG::ASGView view;
    cam->WriteView(view);
    const std::string reference = kReferences + "/" + name + ".png";
    const std::string file = WritingReferences() ? reference : Scratch(name + ".png");
    fs::remove(file);
    ASSERT_EQ(renderer_->RenderImage(view, file, "png"), "");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    if (WritingReferences()) return;
    const rendertest::Picture picture = rendertest::FromImage(*renderer_->GetRenderer()->GetImage());
    EXPECT_EQ(rendertest::ReferenceMismatch(picture, reference), "") << "picture in " << file;
  }

  // The camera's view rendered, without a reference.
  rendertest::Picture Render(const char* camera, const std::string& name) {
    auto* cam = Find<VynCamera>(camera);
    EXPECT_NE(cam, nullptr) << camera;
    if (!cam) return {};
    if (!renderer_) {
      renderer_ = std::make_unique<asg::OffscreenRecorderRenderer>(asg::RecorderImageFormat{kWidth, kHeight, 0, false},
                                                                   &container_);
      if (!renderer_->Create()) {
        ADD_FAILURE() << "no OpenGL context: run this binary through tools/with-xvfb.sh";
        return {};
      }
      renderer_->AttachScene(&container_);
    }
    ASG::ASGView view;
    cam->WriteView(view);
    EXPECT_EQ(renderer_->RenderImage(view, Scratch(name + ".png"), "png"), "");
    return rendertest::FromImage(*renderer_->GetRenderer()->GetImage());
  }

  ADrawScene drawings_;
  asg::ASGContainer container_;
  std::unique_ptr<asg::OffscreenRecorderRenderer> renderer_;
};

// Segments in declaration order: Body, Slider, Rotor; seven numbers each
// (position, Euler parameters).
struct Pose {
  const char* name;
  std::array<double, 3> body;
  std::array<double, 4> bodyTurn;
  double slide;  // the slider's offset along the rail
  double spin;   // the rotor's turn about y, degrees
};

TEST_F(DrawingPictures, SegmentFrameSphereAndJointsAtTwoPoses) {
  ASSERT_NO_FATAL_FAILURE(LoadScene("render_seg.vyn"));
  ASSERT_EQ(study_->GetSegs().size(), 3u);
  const Pose poses[] = {
      {"pose1", {0.4, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, 0.15, 0.0},
      {"pose2", {0.6, 0.15, -0.1}, Turn(40.0, {0.2, 0.3, 1.0}), 0.4, 60.0},
  };
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.name);
    const std::array<double, 4> spin = Turn(pose.spin, {0.0, 1.0, 0.0});
    const std::array<double, 4> still = {1.0, 0.0, 0.0, 0.0};
    std::vector<double> q;
    const auto add = [&q](const std::array<double, 3>& r, const std::array<double, 4>& e) {
      q.insert(q.end(), r.begin(), r.end());
      q.insert(q.end(), e.begin(), e.end());
    };
    add(pose.body, pose.bodyTurn);
    add({9.2 + pose.slide, 0.3, 0.0}, still);
    add({10.6, -0.3, 0.0}, spin);
    study_->SetAllPosCoords(q.data());
    // The poses reached the frames the drawings read.
    const double* slider = Find<VynSeg>("Slider")->GetPosition();
    ASSERT_NEAR(slider[0], 9.2 + pose.slide, 1e-12);
    Refresh();
    CheckPicture("SegCamera", std::string("seg_") + pose.name);
    CheckPicture("JointCamera", std::string("joint_") + pose.name);
  }
}

TEST_F(DrawingPictures, MusclesColouredByActivityAndAPointCloud) {
  ASSERT_NO_FATAL_FAILURE(LoadScene("render_muscle.vyn"));
  VynMuscle* muscles[] = {Find<VynMuscle>("Via"), Find<VynMuscle>("Wrap")};
  for (VynMuscle* muscle : muscles) ASSERT_NE(muscle, nullptr);
  // The wrapping line is solved and the muscles' strengths found once: the
  // frames do not move.
  study_->UpdatePositions();
  study_->UpdateVelocities();
  study_->UpdateForces();
  const struct {
    const char* name;
    double activity;
  } kLevels[] = {{"muscle_activity_low", 0.1}, {"muscle_activity_high", 0.9}};
  for (const auto& level : kLevels) {
    SCOPED_TRACE(level.name);
    for (VynMuscle* muscle : muscles) {
      ASSERT_GT(muscle->GetStrength(), 0.0);
      muscle->SetRecruitedForce(level.activity * muscle->GetStrength());
      muscle->UpdateOutput();
      ASSERT_NEAR(muscle->GetActivity(), level.activity, 1e-12);
    }
    Refresh();
    CheckPicture("Camera", level.name);
  }
}

// A point cloud's labels keep their font's colour when the drawing's own
// colour reaches its points at every refresh: red labels above, the
// default black below, on clouds of blue points. Each label's pixels are
// those that differ from the background in its half of the picture, away
// from the points.
TEST_F(DrawingPictures, PointCloudLabelsTakeTheirFontsColour) {
  ASSERT_NO_FATAL_FAILURE(LoadScene("render_point_labels.vyn"));
  Refresh();
  Refresh();
  const rendertest::Picture picture = Render("Camera", "point_labels");
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  const uint8_t* background = picture.At(0, 0);
  struct Half {
    const char* what;
    int firstRow, lastRow;
    bool (*isLabel)(const uint8_t* c);
  } halves[] = {
      {"red labels above", 0, kHeight / 2 - 1, [](const uint8_t* c) { return c[0] > 150 && c[1] < 90 && c[2] < 90; }},
      {"black labels below", kHeight / 2, kHeight - 1,
       [](const uint8_t* c) { return c[0] < 90 && c[1] < 90 && c[2] < 90; }},
  };
  for (const Half& half : halves) {
    SCOPED_TRACE(half.what);
    int label = 0, blue = 0, other = 0;
    for (int y = half.firstRow; y <= half.lastRow; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* c = picture.At(x, y);
        if (std::abs(c[0] - background[0]) + std::abs(c[1] - background[1]) + std::abs(c[2] - background[2]) < 30)
          continue;
        if (half.isLabel(c))
          ++label;
        else if (c[2] > 150 && c[0] < 90 && c[1] < 90)
          ++blue;
        else
          ++other;
      }
    // The letters' cores (their blended edges count as neither); blue is
    // left to the two points' few pixels, where blue letters gave over a
    // hundred.
    EXPECT_GT(label, 50) << "blue " << blue << ", other " << other;
    EXPECT_LT(blue, 40) << "label " << label;
  }
}

}  // namespace

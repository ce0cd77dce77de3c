// Pictures of surface, measure, line, force and contact drawings: each
// fixture model is loaded, brought to its pose (or run through inverse
// dynamics), refreshed as a step of an operation refreshes the scene, and
// rendered offscreen through a camera recorder's renderer into 160 x 120
// pixels on the X display this binary runs with (CTest starts it through
// tools/with-xvfb.sh). Each picture must match its committed reference in
// render/ref.
//
// Before a reference is committed, render/check_picture_silhouettes.py
// checks each object's silhouette box against its analytic projection;
// render/make_picture_references.sh writes the references again.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "VynModelLib/VynForceSurfaceContact.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynScript/SceneView.h"
#include "VynStd/OperationBase.h"
#include "scene/ASGContainer.h"
#include "scene/OffscreenRenderer.h"
#include "scene/SceneServices.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/scene/RenderTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const std::string kReferences = osmira::test::SourcePath("tests/VynModelLib/Draw/render/ref");

using rendertest::WritingReferences;

std::string Scratch(const std::string& name) { return rendertest::ScratchFile("pictures", name); }

// What brings a model's drawings to the state the picture shows.
enum class Prepare {
  // Positions and measures at the load-time coordinates.
  Pose,
  // Pose, then the surface contacts' lists.
  Contact,
  // The model's own inverse-dynamics run, to its end.
  InverseDynamics,
};

// An orthographic camera: the view's rotation (w, x, y, z) turns its axes
// into the world, the eye looks down the view's -z axis at the centre;
// height is the world height shown over the picture's 120 rows. The
// silhouette checker repeats these numbers.
struct PictureCase {
  const char* name;
  const char* model;
  Prepare prepare;
  std::array<float, 3> centre;
  std::array<float, 4> orientation;
  float height;
  std::array<float, 3> background;
};

constexpr std::array<float, 3> kGrey = {0.9f, 0.9f, 0.9f};
constexpr std::array<float, 3> kSlate = {0.45f, 0.5f, 0.55f};
// Looking from (0.6, -1, 0.7) and from (1, 0.8, 0.9), z up; straight down -z.
constexpr std::array<float, 4> kFrontRight = {0.838667f, 0.474746f, 0.131497f, 0.232297f};
constexpr std::array<float, 4> kCorner = {0.384416f, 0.199693f, 0.415486f, 0.799824f};
constexpr std::array<float, 4> kFront = {1.0f, 0.0f, 0.0f, 0.0f};

const PictureCase kPictures[] = {
    {"surf_mirrored_stl", "render_surf_mirrored.vyn", Prepare::Pose, {0.0f, 0.5f, 0.6f}, kFrontRight, 1.8f, kGrey},
    {"surf_creased_cube", "render_surf_creased.vyn", Prepare::Pose, {0.0f, 0.0f, 0.0f}, kFrontRight, 2.2f, kGrey},
    {"surf_torus", "render_surf_torus.vyn", Prepare::Pose, {0.0f, 0.0f, 0.0f}, kCorner, 1.6f, kGrey},
    {"surf_stl_file", "render_surf_stl_file.vyn", Prepare::Pose, {0.0f, -0.3f, 0.0f}, kFrontRight, 1.6f, kGrey},
    {"measure_linear", "render_measure_linear.vyn", Prepare::Pose, {0.0f, 0.0f, 0.0f}, kFront, 1.6f, kGrey},
    {"measure_rotational", "render_measure_rotational.vyn", Prepare::Pose, {0.0f, 0.0f, 0.0f}, kCorner, 1.6f, kGrey},
    {"line_and_vector", "render_line_vector.vyn", Prepare::Pose, {0.0f, 0.0f, 0.0f}, kFront, 1.6f, kGrey},
    {"force_pendulum", "render_force_pendulum.vyn", Prepare::InverseDynamics, {0.3f, -0.3f, 0.0f}, kFront, 1.6f, kGrey},
    {"contact_pair", "render_contact_pair.vyn", Prepare::Contact, {0.75f, 0.15f, 0.0f}, kFront, 2.8f, kSlate},
};

class DrawingPicture : public drawtest::DrawModelTest, public ::testing::WithParamInterface<PictureCase> {
 protected:
  void TearDown() override { renderer_.reset(); }

  // The model and the STL files it names are loaded from a scratch copy:
  // reading a surface file leaves its cache file beside it.
  std::string LoadCopy(const char* model) {
    const fs::path folder = Scratch("models");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {model, "surf_tetra.stl", "surf_cube.stl", "surf_sphere.stl"})
      fs::copy_file(loadtest::ModelPath(name), folder / name);
    if (!folderNamedAsFile_.empty()) fs::create_directory(folder / folderNamedAsFile_);
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, (folder / model).string(), ""); }); });
    return header;
  }

  void PrepareModel(const PictureCase& c) {
    study_.reset();  // it reads the objects a new load deletes
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(LoadCopy(c.model), "") << output_;
    asg::InstallDrawNodeMakers();
    if (c.prepare == Prepare::InverseDynamics) {
      auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.InverseDynamics"));
      ASSERT_NE(operation, nullptr);
      std::string thrown;
      output_ = loadtest::CaptureOutput([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
      ASSERT_EQ(thrown, "") << output_;
      return;
    }
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
    study_->UpdatePositions();
    study_->UpdateVelocities();
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinMeasureBase::RuntimeClass())) {
        object->UpdatePos();
        object->UpdateVel();
      }
    if (c.prepare == Prepare::Contact)
      for (VynMechObject* object : study_->GetAll())
        if (auto* contact = dynamic_cast<VynForceSurfaceContact*>(object)) contact->UpdateForce();
  }

  // The graph built and refreshed as the end of an operation's step does
  // it with a viewer open, then one recorder picture of the case's view.
  rendertest::Picture Render(const PictureCase& c, const std::string& file) {
    asg::InstallSceneServices();
    asg::ASGContainer* container = app_.GetModelViewGraph();
    EXPECT_NE(container, nullptr);
    if (!container) return {};
    app_.AddSceneViewer();
    app_.UpdateScene();
    app_.RemoveSceneViewer();

    renderer_ = std::make_unique<asg::OffscreenRecorderRenderer>(asg::RecorderImageFormat{kWidth, kHeight, 0, false},
                                                                 container);
    if (!renderer_->Create()) {
      ADD_FAILURE() << "no OpenGL context: run this binary through tools/with-xvfb.sh";
      return {};
    }
    renderer_->AttachScene(container);
    ASG::ASGView view;
    for (int i = 0; i < 3; ++i) {
      view.centre[i] = c.centre[i];
      view.background[i] = c.background[i];
    }
    for (int i = 0; i < 4; ++i) view.eulerParams[i] = c.orientation[i];
    view.perspective = 0;
    view.eyeDistance = 5;
    view.focalDistance = 5;
    view.focalHeight = c.height;
    view.nearPlane = 0.1f;
    view.farPlane = 100;
    EXPECT_EQ(renderer_->RenderImage(view, file, "png"), "");
    return rendertest::FromImage(*renderer_->GetRenderer()->GetImage());
  }

  std::unique_ptr<asg::OffscreenRecorderRenderer> renderer_;
  // A folder made beside the model's copy, under a name the model gives as
  // a file's.
  std::string folderNamedAsFile_;
};

TEST_P(DrawingPicture, MatchesTheCommittedReference) {
  const PictureCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(PrepareModel(c));
  const std::string reference = kReferences + "/" + c.name + ".png";
  const std::string file = WritingReferences() ? reference : Scratch(std::string(c.name) + ".png");
  fs::remove(file);
  const rendertest::Picture picture = Render(c, file);
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  if (WritingReferences()) return;
  EXPECT_EQ(rendertest::ReferenceMismatch(picture, reference), "");
}

// An STL drawing whose file is a folder costs that drawing alone: it is
// reported by name and not drawn, and the picture is that of the other
// drawing by itself.
TEST_F(DrawingPicture, AnSTLDrawingOfAFolderLeavesTheRestOfThePicture) {
  PictureCase c = kPictures[3];
  ASSERT_STREQ(c.name, "surf_stl_file");
  c.model = "render_stl_beside_folder.vyn";
  folderNamedAsFile_ = "dirstl.stl";
  ASSERT_NO_FATAL_FAILURE(PrepareModel(c));
  rendertest::Picture picture;
  const std::string log = loadtest::CaptureOutput([&] { picture = Render(c, Scratch("stl_beside_folder.png")); });
  EXPECT_EQ(log.find("Model view graph could not be created."), std::string::npos) << log;
  EXPECT_NE(log.find("No Stl-file with the name"), std::string::npos) << log;
  EXPECT_NE(log.find("dirstl.stl"), std::string::npos) << log;
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  EXPECT_EQ(rendertest::ReferenceMismatch(picture, kReferences + "/surf_stl_file.png"), "");
}

INSTANTIATE_TEST_SUITE_P(Drawings, DrawingPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

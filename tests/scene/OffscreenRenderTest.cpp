// Camera-recorder pictures rendered offscreen on the X display this binary
// runs with (CTest starts it through tools/with-xvfb.sh): small scenes
// against committed 160 x 120 references, the image file formats read back
// by Pillow, the refresh of view-dependent nodes, and a model-view
// definition that holds in a camera's pictures only.
//
// The references were checked by render/check_silhouettes.py (each
// object's silhouette box against its analytic projection) and are
// written again by render/make_references.sh.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <osg/Image>
#include <string>
#include <vector>

#include "VynScript/SceneView.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/DrawScene.h"
#include "VynStd/ModelViewDefinition.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/CamRecorderRun.h"
#include "scene/OffscreenRenderer.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/RenderTestSupport.h"
#include "tests/scene/SceneTestClasses.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using asg::ASGCompositeObject;
using rendertest::Picture;

const std::string kFolder = osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS");

// Mesa unloads its driver when a context closes; blocks that only the
// driver's own globals held would then show as leaks in the sanitised
// build. Loaded once more here and never unloaded, it keeps them reachable.
const bool kDriverKept = [] {
  return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();
constexpr int kWidth = 160;
constexpr int kHeight = 120;

std::string Scratch(const std::string& name) { return rendertest::ScratchFile("render", name); }

using rendertest::WritingReferences;

// The view of every fixture scene: the eye on +z, 5 from the origin, up
// along y; 2 units of height in the focal plane through the origin, so one
// unit there is 60 pixels.
ASG::ASGView MakeView(bool perspective, const float background[3]) {
  ASG::ASGView view;
  view.eyeDistance = 5;
  view.focalDistance = 5;
  view.focalHeight = 2;
  view.nearPlane = 0.1f;
  view.farPlane = 100;
  view.perspective = perspective ? 1 : 0;
  for (int i = 0; i < 3; ++i) view.background[i] = background[i];
  return view;
}

template <class T>
T* Add(ASGCompositeObject& parent, T* node, const double rgb[3]) {
  parent.AddChild(node);
  node->SetColor(rgb, 0.0, 1);
  return node;
}

const double kRed[3] = {0.8, 0.1, 0.1};
const double kBlue[3] = {0.1, 0.2, 0.8};
const double kGreen[3] = {0.1, 0.6, 0.1};
const double kBlack[3] = {0.0, 0.0, 0.0};
const float kGrey[3] = {0.9f, 0.9f, 0.9f};
const float kNavy[3] = {0.2f, 0.3f, 0.8f};

using Builder = std::function<void(asg::ASGContainer&, ASGCompositeObject&)>;

void Sphere(asg::ASGContainer& c, ASGCompositeObject& model) {
  auto* s = Add(model, new asg::ASGPrimitiveSphere(&c, &model, false), kRed);
  s->SetRadius(0.5);
  s->SetPosition(0.3, 0.1, 0);
}

void Box(asg::ASGContainer& c, ASGCompositeObject& model) {
  auto* b = Add(model, new asg::ASGPrimitiveBox(&c, &model, false), kBlue);
  b->SetScale(0.9, 0.6, 0.5);
  // 30 degrees about y.
  b->SetOrientation(std::cos(M_PI / 12), 0, std::sin(M_PI / 12), 0);
  b->SetPosition(-0.2, -0.1, 0);
}

void Arrow(asg::ASGContainer& c, ASGCompositeObject& model) {
  auto* a = Add(model, new asg::ASGArrow(&c, &model, kGreen, 1, 0, false, false), kGreen);
  const double n = std::sqrt(1.25);
  a->SetDirection(1 / n, 0.5 / n, 0);
  a->SetLength(1.6);
  a->SetThickness(0.1);
  a->SetPosition({-0.8, -0.4, 0});
  a->LazyBuild();
}

void Tube(asg::ASGContainer& c, ASGCompositeObject& model) {
  auto* t = Add(model, new asg::ASGPLine3D(&c, &model, false), kBlue);
  // Bent towards the eye in the middle.
  t->AddPoint({-1, -0.3, 0}, 0.12, {0.1, 0.2, 0.8});
  t->AddPoint({0, 0, 0.8}, 0.12, {0.1, 0.2, 0.8});
  t->AddPoint({1, 0.3, 0}, 0.12, {0.1, 0.2, 0.8});
}

void Text(asg::ASGContainer& c, ASGCompositeObject& model) {
  const double position[3] = {-0.8, -0.2, 0};
  // World units, not screen aligned, left base line.
  Add(model,
      new asg::ASGPrimitiveText(&c, &model, "Arial", kBlack, 0.0, 64, 0.5, position, 15, true, false, "Osm", false, 1.0,
                                false, false, 0.0, false),
      kBlack);
}

void Marker(asg::ASGContainer& c, ASGCompositeObject& model) {
  auto* m = Add(model, new asg::ASGPrimitiveMarker(&c, &model, 1, false), kGreen);
  m->SetScale(0.3, 0.3, 0.3);
  m->SetPosition(0.5, 0.4, 0);
}

void Overlay(asg::ASGContainer& c, ASGCompositeObject& model) {
  // 80 x 40 pixels, its bottom-left corner 20 pixels in from the left and
  // 10 up from the bottom.
  Add(model,
      new asg::ASGProjectionOverlayImage(&c, &model, false, 20, 10, 2, 80, 40,
                                         kFolder + "/../models/overlay_200x100.png", true, true, false),
      kBlack);
}

void SphereAndBox(asg::ASGContainer& c, ASGCompositeObject& model) {
  Sphere(c, model);
  auto* b = Add(model, new asg::ASGPrimitiveBox(&c, &model, false), kBlue);
  b->SetScale(0.4, 0.4, 0.4);
  // Far behind the sphere: an orthographic view draws it as large as near.
  b->SetPosition(-0.8, -0.4, -3);
}

// A node that counts the refreshes of view-dependent nodes it sees.
class ViewportCounter : public ASGCompositeObject {
 public:
  using ASGCompositeObject::ASGCompositeObject;
  void Update(bool full, bool flag2, bool flag3) override {
    if (GetContainer()->IsViewportUpdate()) ++refreshes;
    ASGCompositeObject::Update(full, flag2, flag3);
  }
  int refreshes = 0;
};

// The renderer of one recorder over a container, made and shown at once.
class TestRun {
 public:
  TestRun(asg::ASGContainer* container, int width, int height) : renderer_({width, height, 0, false}, container) {
    usable_ = renderer_.Create();
    if (usable_) renderer_.AttachScene(container);
  }
  /// Nothing when written (or nothing rendered), else the failure text.
  std::optional<std::string> RenderImage(ASG::ASGView& view, const std::string& file, const std::string& extension) {
    const std::string failure = renderer_.RenderImage(view, file, extension);
    return failure.empty() ? std::nullopt : std::optional<std::string>(failure);
  }
  bool IsUsable() const { return usable_; }
  int GetWidth() const { return renderer_.GetFormat().width; }
  const osg::Image& Image() const { return *renderer_.GetRenderer()->GetImage(); }

 private:
  asg::OffscreenRecorderRenderer renderer_;
  bool usable_ = false;
};

// A recorder run as the application's recorder loop drives it, through
// the installed renderer factory.
class RecorderRun {
 public:
  RecorderRun(VynCamRecorder* recorder, asg::ASGContainer* container, int width, int height)
      : run_(recorder, {width, height, 0, false}), container_(container) {
    asg::InstallOffscreenRecorderRenderer();
  }
  std::optional<std::string> RenderImage(ASG::ASGView& view, const std::string& file, const std::string& extension) {
    const std::string failure = run_.RenderImage(container_, view, file, extension);
    return failure.empty() ? std::nullopt : std::optional<std::string>(failure);
  }
  bool IsUsable() const { return run_.IsUsable(); }
  const osg::Image& Image() const {
    return *static_cast<asg::OffscreenRecorderRenderer*>(run_.GetRenderer())->GetRenderer()->GetImage();
  }

 private:
  asg::CamRecorderRun run_;
  asg::ASGContainer* container_;
};

// A scene of primitives made in code, rendered through recorder runs.
class SceneFixture {
 public:
  explicit SceneFixture(const Builder& build) {
    container_.SetCurrentView(1);
    {
      asg::LockGuard guard(container_.GetUpdateLock());
      container_.BuildGraph();
    }
    build(container_, *container_.GetModelNode());
    container_.SetCurrentView(2);
    container_.UpdateRoot(true, true, true);
  }
  std::unique_ptr<TestRun> NewRun(int width = kWidth, int height = kHeight) {
    return std::make_unique<TestRun>(&container_, width, height);
  }
  asg::ASGContainer& Container() { return container_; }

 private:
  asg::ASGContainer container_;
};

template <class Run>
Picture Rendered(const Run& run) {
  return rendertest::FromImage(run.Image());
}

void ExpectMatchesReference(const Picture& picture, const std::string& name) {
  EXPECT_EQ(rendertest::ReferenceMismatch(picture, kFolder + "/ref/" + name + ".png"), "") << name;
}

// Renders through a run and compares, or writes the reference.
template <class Run>
void CheckScene(Run& run, ASG::ASGView view, const std::string& name) {
  const std::string file = WritingReferences() ? kFolder + "/ref/" + name + ".png" : Scratch(name + ".png");
  fs::remove(file);
  ASSERT_EQ(run.RenderImage(view, file, "png"), std::nullopt) << name;
  ASSERT_TRUE(run.IsUsable()) << "no OpenGL context: run this binary through tools/with-xvfb.sh";
  EXPECT_TRUE(fs::is_regular_file(file)) << file;
  if (WritingReferences()) return;
  const Picture picture = Rendered(run);
  ExpectMatchesReference(picture, name);
  // The file holds what was rendered.
  const rendertest::Difference d = rendertest::Compare(rendertest::ReadPng(file), picture);
  EXPECT_EQ(d.meanAbsolute, 0.0) << file;
}

struct SceneCase {
  const char* name;
  bool perspective;
  const float* background;
  void (*build)(asg::ASGContainer&, ASGCompositeObject&);
};

class ReferencePicture : public ::testing::TestWithParam<SceneCase> {};

TEST_P(ReferencePicture, MatchesTheCommittedReference) {
  const SceneCase& c = GetParam();
  SceneFixture scene(c.build);
  auto run = scene.NewRun();
  CheckScene(*run, MakeView(c.perspective, c.background), c.name);
}

const SceneCase kScenes[] = {
    {"sphere", true, kGrey, Sphere},
    {"box", true, kGrey, Box},
    {"arrow", true, kGrey, Arrow},
    {"bent_tube", true, kGrey, Tube},
    {"text", true, kGrey, Text},
    {"marker", true, kGrey, Marker},
    {"overlay_picture", true, kNavy, Overlay},
    {"perspective_sphere_and_box", true, kGrey, SphereAndBox},
    {"orthographic_sphere_and_box", false, kGrey, SphereAndBox},
};
INSTANTIATE_TEST_SUITE_P(Scenes, ReferencePicture, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Image files ----

// A sphere in the middle and a marker in the top-left corner.
void Corner(asg::ASGContainer& c, ASGCompositeObject& model) {
  Sphere(c, model);
  auto* m = Add(model, new asg::ASGPrimitiveMarker(&c, &model, 1, false), kBlue);
  m->SetScale(0.3, 0.3, 0.3);
  m->SetPosition(-1.15, 0.85, 0);
}

TEST(ImageFiles, EachFormatReadsBackAsRendered) {
  if (WritingReferences()) GTEST_SKIP();
  SceneFixture scene(Corner);
  auto run = scene.NewRun();
  struct Case {
    const char* extension;
    const char* format;  // as Pillow names it
    enum { Lossless, Jpeg, Gif } kind;
  };
  const Case cases[] = {
      {"png", "PNG", Case::Lossless}, {"PNG", "PNG", Case::Lossless},  {"jpg", "JPEG", Case::Jpeg},
      {"jpeg", "JPEG", Case::Jpeg},   {"tif", "TIFF", Case::Lossless}, {"tiff", "TIFF", Case::Lossless},
      {"bmp", "BMP", Case::Lossless}, {"gif", "GIF", Case::Gif},
  };
  const ASG::ASGView view = MakeView(true, kGrey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string file = Scratch(std::string("formats.") + c.extension);
    fs::remove(file);
    ASG::ASGView v = view;
    ASSERT_EQ(run->RenderImage(v, file, c.extension), std::nullopt);
    const Picture rendered = Rendered(*run);
    std::string format;
    const auto decoded = rendertest::DecodeWithPillow(file, &format);
    ASSERT_TRUE(decoded) << file;
    EXPECT_EQ(format, c.format);
    ASSERT_EQ(decoded->width, kWidth);
    ASSERT_EQ(decoded->height, kHeight);
    const rendertest::Difference d = rendertest::Compare(*decoded, rendered);
    if (c.kind == Case::Lossless) {
      EXPECT_EQ(d.meanAbsolute, 0.0);
    }
    if (c.kind == Case::Jpeg) {
      EXPECT_GE(d.psnr, 35.0);
    }
    if (c.kind == Case::Gif) {
      // Every channel at the cube level nearest to the rendered value.
      int worst = 0;
      bool onCube = true;
      for (size_t i = 0; i < rendered.rgb.size(); ++i) {
        worst = std::max(worst, std::abs(decoded->rgb[i] - rendered.rgb[i]));
        onCube = onCube && decoded->rgb[i] % 51 == 0;
      }
      EXPECT_LE(worst, 25);
      EXPECT_TRUE(onCube);
    }
    // The marker is blue in the top-left corner, the opposite corner is
    // background, whatever order the format keeps its rows in.
    const uint8_t* marker = decoded->At(4, 4);
    EXPECT_GT(marker[2], marker[0] + 60) << int(marker[0]) << " " << int(marker[1]) << " " << int(marker[2]);
    const uint8_t* corner = decoded->At(kWidth - 3, kHeight - 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(corner[k], 229, 26) << k;
  }
}

uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(ImageFiles, OddWidthPadsTheBitmapRows) {
  if (WritingReferences()) GTEST_SKIP();
  SceneFixture scene(Corner);
  auto run = scene.NewRun(161, kHeight);
  const std::string file = Scratch("odd.bmp");
  ASG::ASGView view = MakeView(true, kGrey);
  ASSERT_EQ(run->RenderImage(view, file, "bmp"), std::nullopt);
  const std::string bytes = osmira::test::ReadFile(file);
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(LittleEndian(bytes, 18, 4), 161u);
  EXPECT_EQ(LittleEndian(bytes, 28, 2), 24u);
  // 3 x 161 = 483 bytes of pixels, padded to 484.
  EXPECT_EQ(bytes.size(), LittleEndian(bytes, 10, 4) + 484u * kHeight);
  const auto decoded = rendertest::DecodeWithPillow(file, nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(rendertest::Compare(*decoded, Rendered(*run)).meanAbsolute, 0.0);
}

TEST(ImageFiles, NamesAreTakenAsGivenAndFailuresLeaveNothing) {
  if (WritingReferences()) GTEST_SKIP();
  SceneFixture scene(Sphere);
  auto run = scene.NewRun();
  struct Case {
    std::string file;
    std::string extension;
    bool saved;
  };
  const std::vector<Case> cases = {
      {Scratch("Bild_\xc3\xa4\xc3\xb6 \xe2\x82\xac.png"), "png", true},
      {Scratch("picture.webp"), "webp", false},
      {Scratch("no_such_folder/picture.png"), "png", false},
      // The extension decides the format, not the name.
      {Scratch("named_png"), "png", true},
      {Scratch("noext"), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove(c.file);
    ASG::ASGView view = MakeView(true, kGrey);
    const auto failure = run->RenderImage(view, c.file, c.extension);
    EXPECT_EQ(fs::exists(c.file), c.saved);
    if (c.saved) {
      EXPECT_EQ(failure, std::nullopt);
      std::string format;
      EXPECT_TRUE(rendertest::DecodeWithPillow(c.file, &format));
      EXPECT_EQ(format, "PNG");
    } else {
      EXPECT_EQ(failure, std::optional<std::string>("Failed to save image data to file."));
    }
  }
}

// ---- View-dependent nodes ----

TEST(ViewDependentNodes, RefreshOnlyWhenTheViewScaleOrSizeChanges) {
  if (WritingReferences()) GTEST_SKIP();
  ViewportCounter* counter = nullptr;
  SceneFixture scene([&](asg::ASGContainer& c, ASGCompositeObject& model) {
    Sphere(c, model);
    counter = new ViewportCounter(&c, &model, false, false);
    model.AddChild(counter);
    c.SetViewportDependent(true);
  });
  auto first = scene.NewRun();
  auto second = scene.NewRun();
  auto wider = scene.NewRun(kWidth + 1, kHeight);
  counter->refreshes = 0;
  struct Step {
    const char* what;
    TestRun* run;
    double zoom;  // focal height factor
    int refreshes;
  };
  const Step steps[] = {
      {"first picture", first.get(), 1.0, 1},           {"second recorder, same view", second.get(), 1.0, 1},
      {"first recorder again", first.get(), 1.0, 1},    {"zoom by 2 %", first.get(), 1.02, 2},
      {"the zoomed view again", second.get(), 1.02, 2}, {"zoom by 0.5 % more", second.get(), 1.02 * 1.005, 2},
      {"wider picture", wider.get(), 1.02 * 1.005, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASG::ASGView view = MakeView(true, kGrey);
    view.focalHeight = static_cast<float>(view.focalHeight * s.zoom);
    EXPECT_EQ(s.run->RenderImage(view, Scratch("refresh.png"), "png"), std::nullopt);
    EXPECT_EQ(counter->refreshes, s.refreshes);
    EXPECT_FALSE(scene.Container().IsViewportUpdate());
    EXPECT_EQ(scene.Container().GetViewParameters().viewportWidth, s.run->GetWidth());
  }
}

// ---- A model-view definition in a camera's view ----

// Stands in for the application: hands out the container's views and
// applies definitions to them.
class CameraViews : public loadtest::ModelTest, public ASceneViewStates, public AModelViewEntry {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }
  void SetUp() override {
    SetSceneViewStates(this);
    SetModelViewEntry(this);
  }
  void TearDown() override {
    SetSceneViewStates(nullptr);
    SetModelViewEntry(nullptr);
  }
  int32_t TakeViewState() override {
    const int32_t view = container_.GetViewCounter();
    container_.SetViewCounter(view + 1);
    return view;
  }
  void ApplyModelViewDefinition(VynModelViewDefinition& definition, int32_t view) override {
    container_.ApplyModelViewDefinition(&definition, static_cast<uint32_t>(view));
  }
  void ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) override {
    container_.ApplyProjectModelView(&definition, static_cast<uint32_t>(view));
  }

  asg::ASGContainer container_;
  ADrawScene drawings_;
};

TEST_F(CameraViews, ADefinitionHidesAnObjectInTheCamerasPicturesOnly) {
  ASSERT_EQ(Load("hide_in_camera.vyn"), "") << output_;
  // The application hands cameras its own scene when it loads; this test's
  // container stands in for it.
  SetSceneViewStates(this);
  SetModelViewEntry(this);
  drawings_.SetRoot(&Main());
  drawings_.Collect();
  drawings_.Update();
  container_.SetCurrentView(1);
  {
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.BuildGraph();
  }
  // A sphere in each drawing: left in A, right in B.
  const double x[2] = {-0.6, 0.6};
  const char* drawings[2] = {"A.Da", "B.Db"};
  for (int i = 0; i < 2; ++i) {
    auto* folder = dynamic_cast<VynFolder*>(Main().FindObject(drawings[i]));
    ASSERT_TRUE(folder && folder->GetSceneNode()) << drawings[i];
    ASGCompositeObject* node = folder->GetSceneNode();
    auto* sphere = Add(*node, new asg::ASGPrimitiveSphere(&container_, node, true), i == 0 ? kRed : kBlue);
    sphere->SetRadius(0.4);
    sphere->SetPosition(x[i], 0, 0);
  }
  container_.SetCurrentView(2);
  container_.UpdateRoot(true, true, true);

  struct Case {
    const char* camera;
    const char* reference;
  };
  const Case cases[] = {{"Cam", "hidden_in_camera_view"}, {"Plain", "both_in_main_view"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    auto* camera = dynamic_cast<VynCamera*>(Main().FindObject(c.camera));
    ASSERT_NE(camera, nullptr);
    auto* recorder = dynamic_cast<VynCamRecorder*>(Main().FindObject((std::string(c.camera) + ".Rec").c_str()));
    ASSERT_NE(recorder, nullptr);
    RecorderRun run(recorder, &container_, kWidth, kHeight);
    ASG::ASGView view;
    camera->WriteView(view);
    container_.SetCurrentView(static_cast<uint32_t>(camera->GetViewIndex()));
    CheckScene(run, view, c.reference);
    container_.SetCurrentView(2);
  }
  // The user's view still shows both.
  auto* camera = dynamic_cast<VynCamera*>(Main().FindObject("Cam"));
  EXPECT_EQ(camera->GetViewIndex(), 3);
  EXPECT_TRUE(dynamic_cast<VynFolder*>(Main().FindObject("A.Da"))->GetSceneNode()->IsVisible(2));
  EXPECT_FALSE(dynamic_cast<VynFolder*>(Main().FindObject("A.Da"))->GetSceneNode()->IsVisible(3));
}

}  // namespace

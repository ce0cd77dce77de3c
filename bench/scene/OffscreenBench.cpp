// Camera-recorder pictures of a full-body model's scene: 50 segments, each
// a reference frame with an ellipsoid, and 300 ten-point muscle tubes,
// rendered at 1280 x 720 by Mesa's software renderer on one thread
// (LP_NUM_THREADS=1) on the X display the program runs with
// (tools/with-xvfb.sh).
//
// BM_PlainRender renders and reads back the unchanged node tree through
// the recorder's own context; BM_RecordedStep does what a recorded step
// does (every tube moved and rebuilt in the refresh, render, read back),
// with the refresh and the render reported apart; BM_PngEncode writes the
// picture; BM_FirstPicture builds the graph and takes the first picture,
// context included.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/SceneView.h"
#include "bench/BenchRepeats.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/OffscreenRenderer.h"

namespace {

constexpr int kSegments = 50;
constexpr int kTubes = 300;
constexpr int kPoints = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Point k of tube i at step s: muscles spread over the body's height.
std::array<double, 3> PathPoint(int i, int k, int step) {
  const double phase = 0.05 * step + 0.1 * i;
  const double angle = 2 * M_PI * i / kTubes;
  return {0.15 * std::cos(angle) + 0.01 * std::sin(phase + 0.3 * k),
          -0.9 + 1.8 * (i % 30) / 30.0 + 0.04 * k + 0.01 * std::cos(phase), 0.1 * std::sin(angle) + 0.005 * k};
}

double PathWidth(int k) { return 0.008 + 0.001 * k; }

ASG::ASGView BodyView() {
  ASG::ASGView view;
  view.eyeDistance = 4;
  view.focalDistance = 4;
  view.focalHeight = 2.4f;
  view.nearPlane = 0.1f;
  view.farPlane = 100;
  return view;
}

// The scene, its container and one recorder run.
struct BodyScene {
  BodyScene() {
    container.SetCurrentView(1);
    {
      asg::LockGuard guard(container.GetUpdateLock());
      container.BuildGraph();
    }
    asg::ASGCompositeObject& model = *container.GetModelNode();
    const double bone[3] = {0.9, 0.85, 0.7};
    const double red[3] = {0.8, 0.2, 0.2};
    for (int s = 0; s < kSegments; ++s) {
      auto* frame = new asg::ASGRefFrame(&container, &model, bone, false, false);
      model.AddChild(frame);
      frame->SetAxisLength(0.08);
      frame->SetPosition({0.3 * std::cos(s), -0.9 + 1.8 * s / kSegments, 0.1 * std::sin(s)});
      frame->LazyBuild();
      auto* ellipsoid = new asg::ASGPrimitiveSphere(&container, frame, true);
      frame->AddChild(ellipsoid);
      ellipsoid->SetRadius(0.04);
      ellipsoid->SetScaleXYZ(1, 2.5, 1);
      ellipsoid->SetColor(bone, 0.0, 1);
    }
    for (int i = 0; i < kTubes; ++i) {
      auto* tube = new asg::ASGPLine3D(&container, &model, false);
      model.AddChild(tube);
      for (int k = 0; k < kPoints; ++k) tube->AddPoint(PathPoint(i, k, 0), PathWidth(k), {0.8, 0.2, 0.2});
      tube->SetColor(red, 0.0, 1);
      tubes.push_back(tube);
    }
    container.SetCurrentView(2);
    container.UpdateRoot(true, true, true);
    run = std::make_unique<asg::OffscreenRecorderRenderer>(asg::RecorderImageFormat{kWidth, kHeight, 0, false},
                                                           &container);
    usable = run->Create();
    if (usable) run->AttachScene(&container);
  }

  // The refresh of a step: every tube's points move and it is rebuilt.
  void Refresh() {
    ++step;
    for (int i = 0; i < kTubes; ++i) {
      for (int k = 0; k < kPoints; ++k) tubes[i]->SetPoint(k, PathPoint(i, k, step), PathWidth(k), {0.8, 0.2, 0.2});
      tubes[i]->SetDirty(true);
    }
    container.UpdateRoot(true, true, true);
  }

  asg::ASGContainer container;
  std::vector<asg::ASGPLine3D*> tubes;
  std::unique_ptr<asg::OffscreenRecorderRenderer> run;
  bool usable = false;
  int step = 0;
};

// One scene for the benchmarks that compare, so they share one context.
BodyScene* SharedScene(benchmark::State& state) {
  static std::unique_ptr<BodyScene> scene;
  if (!scene) {
    setenv("LP_NUM_THREADS", "1", 0);
    scene = std::make_unique<BodyScene>();
  }
  if (!scene->usable) {
    state.SkipWithError("no OpenGL context: run through tools/with-xvfb.sh");
    return nullptr;
  }
  return scene.get();
}

asg::CameraSetup SetupOf(const asg::OffscreenRecorderRenderer& run) {
  ASG::ASGView view = BodyView();
  view.SetViewport(0, 0, run.GetFormat().width, run.GetFormat().height);
  asg::CameraSetup setup;
  setup.width = run.GetFormat().width;
  setup.height = run.GetFormat().height;
  const double h = 0.5 * view.focalHeight * view.nearPlane / view.focalDistance;
  setup.top = h;
  setup.bottom = -h;
  setup.right = view.aspect * h;
  setup.left = -setup.right;
  setup.nearPlane = view.nearPlane;
  setup.farPlane = view.farPlane;
  setup.eyeDistance = view.eyeDistance;
  for (int i = 0; i < 3; ++i) setup.background[i] = view.background[i];
  return setup;
}

std::string ScratchPicture() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/osmira_offscreen_bench.png";
}

void BM_PlainRender(benchmark::State& state) {
  BodyScene* scene = SharedScene(state);
  if (!scene) return;
  const asg::CameraSetup setup = SetupOf(*scene->run);
  for (auto _ : state) scene->run->GetRenderer()->RenderFrame(setup);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordedStep(benchmark::State& state) {
  BodyScene* scene = SharedScene(state);
  if (!scene) return;
  const asg::CameraSetup setup = SetupOf(*scene->run);
  double refresh = 0, render = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    scene->Refresh();
    refresh += Seconds(t);
    t = Clock::now();
    scene->run->SetupCamera(setup);
    render += Seconds(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["refresh_ms"] = 1e3 * refresh / n;
  state.counters["render_ms"] = 1e3 * render / n;
}
BENCHMARK(BM_RecordedStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngEncode(benchmark::State& state) {
  BodyScene* scene = SharedScene(state);
  if (!scene) return;
  const std::string file = ScratchPicture();
  scene->run->SetupCamera(SetupOf(*scene->run));
  for (auto _ : state) {
    if (asg::SaveOsgImage(*scene->run->GetRenderer()->GetImage(), file, "png")) {
      state.SkipWithError("the picture could not be written");
      break;
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The graph, the context and the first picture with its file.
void BM_FirstPicture(benchmark::State& state) {
  setenv("LP_NUM_THREADS", "1", 0);
  const std::string file = ScratchPicture();
  for (auto _ : state) {
    BodyScene scene;
    ASG::ASGView view = BodyView();
    if (!scene.usable || !scene.run->RenderImage(view, file, "png").empty()) {
      state.SkipWithError("no picture: run through tools/with-xvfb.sh");
      break;
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(osmira::bench::Iterations<3>);

}  // namespace

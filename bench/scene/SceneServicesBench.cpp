// A step's scene update when no recorder triggers and no viewer watches:
// the application evaluates the model's scene values and moves its cameras,
// and must touch no node of the built graph. The model has 50 look-at
// cameras, each with a camera drawing and an idle recorder, whose eye points
// are expressions. "values and cameras" is what the step must do in any
// case (the same handler band and camera updates, done directly);
// "UpdateScene" is the whole step. Target: at most 2 us more than the
// first. The "allocations" counter is the number of heap allocations per
// iteration.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "VynScript/ExpressionHandler.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/MemberAttributes.h"
#include "VynStd/Camera.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"
#include "scene/SceneServices.h"

using osmira::bench::gAllocations;

namespace {

constexpr int kCameras = 50;

std::string ModelText() {
  std::string text = "Main = {\n";
  for (int i = 0; i < kCameras; ++i) {
    const std::string n = std::to_string(i);
    text += "  VynCameraLookAt Cam" + n + " = {\n    EyePoint = {0.1 * " + n + ", 0, 5 + 0.01 * " + n +
            "}; LookAtPoint = {0, 0, 0}; UpPoint = {0, 1, 0};\n    VynDrawCamera Symbol = {};\n" +
            "    VynCamRecorder Rec = { FileName = \"cam" + n + ".png\"; pxWidth = 64; pxHeight = 48; };\n  };\n";
  }
  return text + "};\n";
}

/// The application with the model loaded and its graph built.
struct Loaded {
  Loaded() {
    static const bool started = [] {
      InstallStdStartup();
      StartLibraries();
      AUsrIO::SetMessageOutputMode(ATex::kModePlain);
      asg::InstallSceneServices();
      return true;
    }();
    (void)started;
    folder = std::filesystem::temp_directory_path() / ("osmira_scene_services_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "cameras.vyn").string();
    std::ofstream(file) << ModelText();
    app.LoadModel(nullptr, file, "");
    graph = app.GetModelViewGraph();
  }
  ~Loaded() {
    app.UnloadModel(nullptr);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  VynStdApp app;
  asg::ASGContainer* graph = nullptr;
};

void BM_SceneValuesAndCameras(benchmark::State& state) {
  Loaded loaded;
  AExpressionHandler handler(AMemberAttributes::ModelSceneVar, &loaded.app.UpdMainFolder(), nullptr);
  handler.AttachToOwner();
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    handler.Update();
    for (VynCamera* camera : loaded.app.GetCameras()) camera->UpdateCameraPose();
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  handler.Clear();
}
BENCHMARK(BM_SceneValuesAndCameras);

void BM_UpdateSceneWithoutRecorderOrViewer(benchmark::State& state) {
  Loaded loaded;
  if (!loaded.graph || !loaded.graph->IsGraphBuilt()) state.SkipWithError("the graph was not built");
  const int64_t before = gAllocations.load();
  for (auto _ : state) loaded.app.UpdateScene();
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateSceneWithoutRecorderOrViewer);

}  // namespace

// One refresh of 100 kinematic-measure drawings (label and label lines,
// values off) and 100 vector drawings with arrow caps at both ends, after a
// new pose of the ten segments they hang on. Each measure node places its
// label and its two label lines and lays out its arrow; each vector node
// recomputes its geometry and places shaft, text and caps.
// Target: at most 200 us per refresh on one core, and no allocation after
// the first refresh (allocs_per_refresh from a counting malloc in this
// program). BM_MeasureDrawFullUpdate adds what the primitives then rebuild
// for OpenSceneGraph (tubes, line strips), for comparison only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/MeasureDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"

namespace {

constexpr int kSegments = 10;
constexpr int kPerSegment = 10;

std::string MeasureModel() {
  std::ostringstream m;
  m << "Main = {\n";
  for (int k = 0; k < kSegments; ++k) {
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.025}; r0 = {" << 0.3 * k << ", 0.0, 0.0};\n";
    for (int j = 0; j < kPerSegment; ++j) {
      m << "    VynRefNode N" << j << " = { sRel = {" << 0.03 * j << ", 0.1, 0.0}; };\n";
      m << "    VynDrawVector V" << j << " = { Vec = {0.0, " << 0.1 + 0.01 * j << ", 0.05};"
        << " Line = { Start = { Style = Line3DCapStyleArrow; }; End = { Style = Line3DCapStyleArrow; }; }; };\n";
    }
    m << "  };\n";
  }
  for (int k = 0; k < kSegments; ++k)
    for (int j = 0; j < kPerSegment; ++j)
      m << "  VynKinLinear L" << k << "_" << j << " = { VynRefFrame &F0 = Main.S" << k << ".N" << j
        << "; VynRefFrame &F1 = Main.S" << (k + 1) % kSegments << ".N" << j << "; VynDrawKinMeasure Drw = {}; };\n";
  m << "};\n";
  return m.str();
}

struct Scene {
  VynStdApp* app = nullptr;
  std::vector<VynSeg*> segments;
  asg::ASGContainer* container = nullptr;
  asg::ASGCompositeObject* root = nullptr;
  std::vector<asg::ASGDrawKinMeasureBase*> measures;
  std::vector<asg::ASGDrawLineBase*> vectors;
};

Scene& Load() {
  static Scene scene;
  if (scene.app) return scene;
  StartModelLibProgram();
  asg::InstallDrawNodeMakers();
  scene.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/draw_measure_bench.vyn";
  std::ofstream(path) << MeasureModel();
  scene.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynMainFolder& main = scene.app->UpdMainFolder();
  scene.container = new asg::ASGContainer;
  scene.root = new asg::ASGCompositeObject(scene.container, nullptr, false, true);
  for (int k = 0; k < kSegments; ++k) {
    const std::string s = "S" + std::to_string(k);
    scene.segments.push_back(dynamic_cast<VynSeg*>(main.FindObject(s.c_str())));
    for (int j = 0; j < kPerSegment; ++j) {
      auto* vector = dynamic_cast<VynDrawObject*>(main.FindObject((s + ".V" + std::to_string(j)).c_str()));
      auto* measure = dynamic_cast<VynDrawObject*>(
          main.FindObject(("L" + std::to_string(k) + "_" + std::to_string(j) + ".Drw").c_str()));
      if (!vector || !measure) continue;
      auto* v = dynamic_cast<asg::ASGDrawLineBase*>(vector->CreateSceneNode(scene.container, scene.root, false));
      auto* m = dynamic_cast<asg::ASGDrawKinMeasureBase*>(measure->CreateSceneNode(scene.container, scene.root, false));
      if (!v || !m) continue;
      scene.root->AddChild(v);
      scene.root->AddChild(m);
      m->LazyBuild();
      scene.vectors.push_back(v);
      scene.measures.push_back(m);
    }
  }
  return scene;
}

// A pose per segment that changes with the step, as a study writes it.
void Pose(Scene& scene, int step) {
  for (int k = 0; k < kSegments; ++k) {
    const double a = 0.01 * step + 0.05 * k;
    const double q[7] = {0.3 * k, 0.01 * step, 0.0, std::cos(a / 2), 0.0, 0.0, std::sin(a / 2)};
    scene.segments[k]->SetPosCoords(q);
  }
  ++VynMechObject::EvaluationCounter;
  for (VynSeg* s : scene.segments)
    for (size_t j = 0; j < s->GetNodes()->Size(); ++j) VynRefFrame::UpdatePosAlongOwnerChain(s->GetNodes()->GetAt(j));
}

void Refresh(Scene& scene) {
  for (auto* m : scene.measures) m->RefreshPrimitives();
  for (auto* v : scene.vectors) v->RefreshGeometry();
}

bool Loaded(benchmark::State& state, const Scene& scene) {
  if (scene.measures.size() == kSegments * kPerSegment && scene.vectors.size() == kSegments * kPerSegment) return true;
  state.SkipWithError("the measure model did not load");
  return false;
}

void BM_MeasureDrawRefresh(benchmark::State& state) {
  Scene& scene = Load();
  if (!Loaded(state, scene)) return;
  int step = 0;
  Pose(scene, step);
  Refresh(scene);  // warm-up: the first refresh sizes the point lists
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Pose(scene, ++step);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    Refresh(scene);
    allocations += osmira::bench::gAllocations.load() - before;
  }
  state.counters["allocs_per_refresh"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MeasureDrawRefresh)->Unit(benchmark::kMicrosecond);

void BM_MeasureDrawFullUpdate(benchmark::State& state) {
  Scene& scene = Load();
  if (!Loaded(state, scene)) return;
  int step = 0;
  Pose(scene, step);
  scene.root->Update(true, false, false);
  for (auto _ : state) {
    state.PauseTiming();
    Pose(scene, ++step);
    state.ResumeTiming();
    scene.root->Update(true, false, false);
  }
}
BENCHMARK(BM_MeasureDrawFullUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

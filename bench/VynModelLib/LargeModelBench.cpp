// Memory of large mechanical models, on models generated here:
// - BM_KinChainStudy/N: a chain of N unit links on revolute joints, each
//   joint driven, solved by the determinate kinematic solver over two
//   steps (7 N coordinates). Counters: the heap peak of the run above what
//   the loaded model holds ("runPeakMB") and per coordinate
//   ("runPeakBytesPerCoordinate"), which stays flat as N grows where a dense
//   system would grow it by N; and the heap the load kept per link with its
//   joint and driver ("loadBytesPerLink").
// - BM_TrivialSegmentLoad/N: the load of N segments with only their mass
//   and inertia set;
//   counters "keptBytesPerSegment" (what the loaded model holds) and
//   "peakBytesPerSegment" (the load's heap peak).
// Target: the run's peak per coordinate no higher at N = 3000 than at
// N = 300.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"

namespace {

std::string ChainModel(int links) {
  std::string text = "Main = {\n VynFolder Model = {\n  VynFixedRefFrame Ground = { VynRefNode A = {}; };\n";
  for (int k = 0; k < links; ++k) {
    const std::string s = std::to_string(k);
    text += "  VynSeg S" + s + " = { Mass = 1.0; Jii = {0.01, 0.1, 0.1}; r0 = {" + std::to_string(k + 0.5) +
            ", 0.0, 0.0}; VynRefNode P = { sRel = {-0.5, 0.0, 0.0}; }; VynRefNode D = { sRel = {0.5, 0.0, 0.0}; "
            "}; };\n";
    const std::string parent = k == 0 ? "Main.Model.Ground.A" : "Main.Model.S" + std::to_string(k - 1) + ".D";
    text += "  VynRevoluteJoint J" + s + " = { VynRefFrame &F0 = " + parent + "; VynRefFrame &F1 = Main.Model.S" + s +
            ".P; Axis = z; };\n";
    text += "  VynKinEqSimpleDriver R" + s + " = { VynKinMeasure &Angle = Main.Model.J" + s +
            "; DriverPos = {0.0}; DriverVel = {0.0001}; };\n";
  }
  return text + " };\n VynKinStudy Study = { VynFolder &Model = Main.Model; nStep = 2; };\n};\n";
}

std::string TrivialSegments(int segments) {
  std::string text = "Main = {\n";
  for (int k = 0; k < segments; ++k) text += " VynSeg S" + std::to_string(k) + " = { Mass = 1; Jii = {1, 1, 1}; };\n";
  return text + "};\n";
}

/// Loads the text; the heap kept by the load and its peak above the start.
struct Loaded {
  std::unique_ptr<VynStdApp> app;
  long long kept = 0, peak = 0;
  bool ok = false;
};
Loaded Load(const std::string& text, const char* name, const char* expected) {
  StartModelLibProgram();
  const std::string path = osmira::bench::ProgramFolder() + "/" + name;
  std::ofstream(path) << text;
  Loaded loaded;
  loaded.app = std::make_unique<VynStdApp>();
  const long long before = osmira::bench::gLive.load();
  osmira::bench::gPeak.store(before);
  try {
    loaded.app->LoadModel(nullptr, path, "");
  } catch (...) {
    // A load that throws counts as one that did not load.
  }
  loaded.peak = osmira::bench::gPeak.load() - before;
  loaded.kept = osmira::bench::gLive.load() - before;
  std::remove(path.c_str());
  loaded.ok = loaded.app->UpdMainFolder().FindObject(expected) != nullptr;
  return loaded;
}

void BM_KinChainStudy(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  Loaded loaded = Load(ChainModel(links), "large_chain_bench.vyn", "Study.Kinematics");
  auto* operation =
      loaded.ok ? dynamic_cast<VynMechOprKinAnl*>(loaded.app->UpdMainFolder().FindObject("Study.Kinematics")) : nullptr;
  if (operation == nullptr) {
    state.SkipWithError("the generated chain did not load");
    return;
  }
  long long peak = 0;
  for (auto _ : state) {
    const long long before = osmira::bench::gLive.load();
    osmira::bench::gPeak.store(before);
    operation->Execute(nullptr);
    peak = std::max(peak, osmira::bench::gPeak.load() - before);
  }
  state.counters["runPeakMB"] = static_cast<double>(peak) / 1e6;
  state.counters["runPeakBytesPerCoordinate"] = static_cast<double>(peak) / (7.0 * links);
  state.counters["loadBytesPerLink"] = static_cast<double>(loaded.kept) / links;
  loaded.app->UnloadModel(nullptr);
}
BENCHMARK(BM_KinChainStudy)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<1>);

void BM_TrivialSegmentLoad(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  long long kept = 0, peak = 0;
  for (auto _ : state) {
    Loaded loaded = Load(TrivialSegments(segments), "trivial_segments_bench.vyn", "S0");
    state.PauseTiming();
    if (!loaded.ok) {
      state.SkipWithError("the generated segments did not load");
      return;
    }
    kept = loaded.kept;
    peak = loaded.peak;
    loaded.app->UnloadModel(nullptr);
    state.ResumeTiming();
  }
  state.counters["keptBytesPerSegment"] = static_cast<double>(kept) / segments;
  state.counters["peakBytesPerSegment"] = static_cast<double>(peak) / segments;
}
BENCHMARK(BM_TrivialSegmentLoad)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(osmira::bench::Iterations<1>);

}  // namespace

BENCHMARK_MAIN();

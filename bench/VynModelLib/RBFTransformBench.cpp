// Radial-basis-function transforms on one core, beside SciPy's
// RBFInterpolator doing the same through bench/VynModelLib/rbf_peer.py on the
// same data (kernel thin_plate_spline = r^2 ln r, degree 1):
// - BM_RBFEvaluate: a transform of 1,000 landmarks on 100,000 points
//   (items = points); target at most SciPy's evaluation (BM_ScipyEvaluate),
//   and no allocation in calls after the first (allocs_per_call);
// - BM_RBFSolve: the 1,000-landmark system solved again after a target
//   moved; target at most SciPy's fit (BM_ScipyFit);
// - BM_RBFdynRebuild: a posture-following transform of 20 landmarks whose
//   target moves every step, rebuilt and called on one point; target at
//   most 20 us (2 % of a 1 ms frame).
// The peers' times are their own measurement, without the interpreter's
// start-up; they skip when SciPy is missing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLandmarks = 1000;
constexpr int kDynLandmarks = 20;
constexpr int kPoints = 100000;

// Deterministic points in the unit cube (a plain linear congruential
// sequence, so that the peer can read the same numbers from the file).
std::vector<double> Sequence(size_t n, uint64_t seed) {
  std::vector<double> out(n);
  uint64_t x = seed;
  for (double& v : out) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    v = double(x >> 11) / double(1ULL << 53);
  }
  return out;
}

std::string Rows(const std::vector<double>& p) {
  std::string text = "{";
  char row[96];
  for (size_t i = 0; i < p.size(); i += 3) {
    std::snprintf(row, sizeof row, "%s{%.17g, %.17g, %.17g}", i ? ", " : "", p[i], p[i + 1], p[i + 2]);
    text += row;
  }
  return text + "}";
}

void WriteDoubles(const fs::path& path, const std::vector<double>& values) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(double)));
}

struct AFixture {
  fs::path folder;
  std::vector<double> sources, targets, points, dynSources, dynTargets;
  VynStdApp* app = nullptr;
  VynFunTransform3D* large = nullptr;
  VynFunTransform3D* dyn = nullptr;
  VynValue* largeTargets = nullptr;
  VynValue* dynTargetValue = nullptr;
};

AFixture& Shared() {
  static AFixture f = [] {
    AFixture s;
    s.folder = fs::temp_directory_path() / ("osmira_rbf_bench_" + std::to_string(getpid()));
    fs::create_directories(s.folder);
    s.sources = Sequence(3 * kLandmarks, 86);
    s.targets = s.sources;
    const std::vector<double> shift = Sequence(3 * kLandmarks, 87);
    for (size_t i = 0; i < s.targets.size(); ++i) s.targets[i] += 0.05 * (shift[i] - 0.5);
    s.points = Sequence(3 * kPoints, 88);
    s.dynSources = Sequence(3 * kDynLandmarks, 89);
    s.dynTargets = s.dynSources;
    WriteDoubles(s.folder / "sources.bin", s.sources);
    WriteDoubles(s.folder / "targets.bin", s.targets);
    WriteDoubles(s.folder / "points.bin", s.points);
    const fs::path model = s.folder / "rbf_bench.vyn";
    std::ofstream(model) << "Main = {\n"
                            "  VynFunTransform3DRBF Large = { RBFDef = { Type = RBF_ThinPlate; }; PolynomDegree = 1;\n"
                            "    Points0 = "
                         << Rows(s.sources) << ";\n    Points1 = " << Rows(s.targets)
                         << "; };\n"
                            "  VynFunTransform3DRBFdyn Dyn = { RBFDef = { Type = RBF_ThinPlate; }; PolynomDegree = 1;\n"
                            "    Points0 = "
                         << Rows(s.dynSources) << ";\n    Points1 = " << Rows(s.dynTargets) << "; };\n};\n";
    StartModelLibProgram();
    s.app = new VynStdApp;
    s.app->LoadModel(nullptr, model.string(), "");
    VynFolder& main = s.app->UpdMainFolder();
    s.large = dynamic_cast<VynFunTransform3D*>(main.FindObject("Large"));
    s.dyn = dynamic_cast<VynFunTransform3D*>(main.FindObject("Dyn"));
    if (s.large) s.largeTargets = AsVynValue(s.large->FindMemberByName(ACollectedStr("Points1")));
    if (s.dyn) s.dynTargetValue = AsVynValue(s.dyn->FindMemberByName(ACollectedStr("Points1")));
    return s;
  }();
  return f;
}

// Moves target 0 a little so that the definition changed and the next call
// solves again.
void MoveFirstTarget(VynFunTransform3D* transform, VynValue* targets, int step) {
  targets->GetData()->GetDoubleData()[0] += (step % 2 ? 1e-4 : -1e-4);
  transform->UpdateFunData();
}

void BM_RBFEvaluate(benchmark::State& state) {
  AFixture& f = Shared();
  if (!f.large) return state.SkipWithError("the benchmark model did not load");
  std::vector<double> out(3 * size_t(kPoints));
  f.large->TransformPoints(out.data(), f.points.data(), kPoints, nullptr);
  long allocations = 0;
  for (auto _ : state) {
    const long before = osmira::bench::gAllocations.load();
    f.large->TransformPoints(out.data(), f.points.data(), kPoints, nullptr);
    allocations += osmira::bench::gAllocations.load() - before;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(kPoints) * state.iterations());
  state.counters["allocs_per_call"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_RBFEvaluate)->Unit(benchmark::kMillisecond);

void BM_RBFSolve(benchmark::State& state) {
  AFixture& f = Shared();
  if (!f.large) return state.SkipWithError("the benchmark model did not load");
  double out[3];
  int step = 0;
  for (auto _ : state) {
    MoveFirstTarget(f.large, f.largeTargets, ++step);
    f.large->TransformPoints(out, f.points.data(), 1, nullptr);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RBFSolve)->Unit(benchmark::kMillisecond);

void BM_RBFdynRebuild(benchmark::State& state) {
  AFixture& f = Shared();
  if (!f.dyn) return state.SkipWithError("the benchmark model did not load");
  double out[3];
  int step = 0;
  for (auto _ : state) {
    MoveFirstTarget(f.dyn, f.dynTargetValue, ++step);
    f.dyn->TransformPoints(out, f.points.data(), 1, nullptr);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RBFdynRebuild)->Unit(benchmark::kMicrosecond);

// The peer script's own time for one operation; negative when it failed.
double RunPeer(const char* what) {
  const std::string command = "/usr/bin/python3 " + osmira::bench::SourcePath("bench/VynModelLib") + "/rbf_peer.py " +
                              what + " " + Shared().folder.string() + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double seconds = -1;
  if (!pipe || std::fscanf(pipe.get(), "%lf", &seconds) != 1) seconds = -1;
  return seconds;
}

void Peer(benchmark::State& state, const char* what) {
  for (auto _ : state) {
    const double seconds = RunPeer(what);
    if (seconds < 0) {
      state.SkipWithError("SciPy is not available");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_ScipyFit(benchmark::State& state) { Peer(state, "fit"); }
void BM_ScipyEvaluate(benchmark::State& state) {
  Peer(state, "evaluate");
  state.SetItemsProcessed(int64_t(kPoints) * state.iterations());
}
BENCHMARK(BM_ScipyFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);
BENCHMARK(BM_ScipyEvaluate)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);

}  // namespace

BENCHMARK_MAIN();

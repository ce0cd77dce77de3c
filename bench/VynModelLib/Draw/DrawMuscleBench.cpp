// The drawn muscles of a frame: 300 via-point muscles of six via points
// with ColorScale 1 whose points and activities change every frame.
// BM_MuscleShape is the muscle's own work (points, transition records,
// colours, widths and the belly profile); Bulging 1 thins the profile
// again every frame because its amplitude follows the activity.
// BM_MuscleRefresh adds the tube mesh of the records into the kept
// geometry, as a full refresh does. Targets per muscle on one core: 3 us
// (6 us with Bulging 1) for the shape, 12 us for the refresh, and no
// allocation after the first frame (allocs_per_frame, from a counting
// malloc in this program).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "VynModelLib/Draw/MuscleShape.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGPLine.h"

namespace {

constexpr int kMuscles = 300;
constexpr int kViaPoints = 6;

using Point = std::array<double, 3>;

struct AMuscleSet {
  std::vector<std::array<Point, kViaPoints>> paths;
  std::vector<double> activities;
  std::vector<drawlayout::AMuscleShaper> shapers;
  std::vector<std::vector<asg::TubePoint>> records;
};

// Muscles fanned round a limb, bending as the frame advances.
void Pose(AMuscleSet& set, int frame) {
  for (int m = 0; m < kMuscles; ++m) {
    const double phase = 0.02 * frame + 0.1 * m;
    for (int k = 0; k < kViaPoints; ++k) {
      const double a = 0.3 * m + 0.05 * k * std::sin(phase);
      set.paths[m][k] = {0.02 * std::cos(a) + 0.001 * k * k, 0.06 * k, 0.02 * std::sin(a)};
    }
    set.activities[m] = 0.5 + 0.45 * std::sin(phase);
  }
}

drawlayout::AMuscleShapeInput InputOf(double activity, bool bulging) {
  // A muscle of F0 = 600 at MaxStress 250000, colours of ColorScale 1.
  static const double a0 = std::sqrt(600.0 / 250000.0 / M_PI);
  drawlayout::AMuscleShapeInput in;
  in.T0 = in.T1 = 0.03;
  in.Lm = 0.12;
  const double f = 1.0 - activity;
  const Point rgb{0.8, 0.05, 0.05};
  const Point scale{0.95703125, 0.78515625, 0.78515625};
  for (int k = 0; k < 3; ++k) in.belly[k] = rgb[k] + (scale[k] - rgb[k]) * f;
  in.amplitude = 2.0 * (bulging ? activity : 1.0) * a0;
  return in;
}

AMuscleSet& Set() {
  static AMuscleSet set;
  if (set.paths.empty()) {
    set.paths.resize(kMuscles);
    set.activities.resize(kMuscles);
    set.shapers.resize(kMuscles);
    set.records.resize(kMuscles);
  }
  return set;
}

void Shape(AMuscleSet& set, int m, bool bulging) {
  set.shapers[m].Build(set.paths[m], InputOf(set.activities[m], bulging), set.records[m]);
}

// Counts what the mesher writes, keeping nothing: the refresh's share of
// the tube without OpenSceneGraph's arrays.
class ACountingMesh : public asg::CGeometryBase {
 public:
  int AddVertex(const asg::TubeVertex& v) override {
    sink += v.position[0];
    return vertices++;
  }
  void BeginPrimitiveSet(int, size_t) override {}
  void AddIndex(uint64_t index) override { sink += static_cast<double>(index); }
  int vertices = 0;
  double sink = 0.0;
};

void RunShapes(benchmark::State& state, bool bulging, bool mesh) {
  AMuscleSet& set = Set();
  std::vector<std::unique_ptr<asg::ASGPLine3D>> tubes;
  for (int m = 0; m < kMuscles && mesh; ++m) tubes.push_back(std::make_unique<asg::ASGPLine3D>(nullptr, nullptr, true));
  ACountingMesh counter;
  int frame = 0;
  const auto one = [&] {
    for (int m = 0; m < kMuscles; ++m) {
      Shape(set, m, bulging);
      if (mesh) {
        counter.vertices = 0;
        tubes[m]->BuildTubeMesh(set.records[m], counter);
      }
    }
  };
  Pose(set, frame);
  one();  // the first frame sizes every list
  long allocations = 0;
  size_t rings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Pose(set, ++frame);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    one();
    allocations += osmira::bench::gAllocations.load() - before;
    rings += set.records[0].size();
  }
  benchmark::DoNotOptimize(counter.sink);
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["rings"] = static_cast<double>(rings) / frames;
  state.counters["per_muscle"] =
      benchmark::Counter(kMuscles * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MuscleShape(benchmark::State& state) { RunShapes(state, state.range(0) != 0, false); }
BENCHMARK(BM_MuscleShape)->Arg(0)->Arg(1)->ArgName("bulging")->Unit(benchmark::kMicrosecond);

void BM_MuscleRefresh(benchmark::State& state) { RunShapes(state, false, true); }
BENCHMARK(BM_MuscleRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

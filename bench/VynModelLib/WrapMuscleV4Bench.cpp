// Shortest-path muscles of 10 mesh points with the default solver version
// (wrap_muscle_v4_bench.vyn), driven through the test study harness: the
// insertions' segment turns about the surfaces' z axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the muscle's
// position and velocity updates from the previous step's solution. No
// trace file.
// - BM_WrapMuscleV4Cylinder: one muscle-step over a cylinder; target at
//   most 5 us median on one core.
// - BM_WrapMuscleV4Ellipsoid: the same over an ellipsoid; target 10 us.
// iterations_per_step counts the contact iterations of the line;
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/BenchPaths.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

void RunSweep(benchmark::State& state, const char* name) {
  auto made = osmira::bench::WarmArmSweep<VynMuscleShortestPath>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_muscle_v4_bench.vyn").c_str(), name,
      [](VynMuscleShortestPath& muscle) { muscle.GetSPLine()->CallResetUpdateStamps(); });
  if (!made) return;
  auto& sweep = *made;
  const long before = osmira::bench::gAllocations.load();
  const int iterations = sweep.swept->GetSPLine()->GetIterationCount(0);
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["iterations_per_step"] =
      static_cast<double>(sweep.swept->GetSPLine()->GetIterationCount(0) - iterations) / steps;
}

void BM_WrapMuscleV4Cylinder(benchmark::State& state) { RunSweep(state, "OverCylinder"); }
void BM_WrapMuscleV4Ellipsoid(benchmark::State& state) { RunSweep(state, "OverEllipsoid"); }
BENCHMARK(BM_WrapMuscleV4Cylinder);
BENCHMARK(BM_WrapMuscleV4Ellipsoid);

}  // namespace

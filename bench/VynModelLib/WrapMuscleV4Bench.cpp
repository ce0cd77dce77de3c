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
// - BM_WrapMuscleV4Cylinder_SolverFloor, BM_WrapMuscleV4Ellipsoid_SolverFloor:
//   the string-system solves alone of the contact iterations 120 such steps
//   took (a whole sweep back and forth), on copies of the systems as each
//   iteration posed them, less the copying; per step in processor time, so
//   the step's CPU time compares with it.
//   Counters: systems a step in the penalty phase (blocks of 3) and in the
//   penetration removal (blocks of 4 and 5), and the contact iterations.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/StringSolvers.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/VynModelLib/WrapSolverFloor.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/StringSystemRecord.h"

namespace {

void RunSweep(benchmark::State& state, const char* name) {
  auto made = osmira::bench::WarmArmSweep<VynMuscleShortestPath>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_muscle_v4_bench.vyn").c_str(), name,
      [](VynMuscleShortestPath& muscle) { muscle.GetSPLine()->CallResetUpdateStamps(); });
  if (!made) return;
  auto& sweep = *made;
  if (!osmira::bench::WholeSweepAllocatesNothing(state, sweep, osmira::bench::gAllocations)) return;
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

void RunFloor(benchmark::State& state, const char* name) {
  auto made = osmira::bench::WarmArmSweep<VynMuscleShortestPath>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_muscle_v4_bench.vyn").c_str(), name,
      [](VynMuscleShortestPath& muscle) { muscle.GetSPLine()->CallResetUpdateStamps(); });
  if (!made) return;
  std::vector<std::vector<wraptest::RecordedSystem>> steps(120);
  const int iterationsBefore = made->swept->GetSPLine()->GetIterationCount(0);
  wrapsolve::StringSystemWatch = &wraptest::RecordSystem;
  for (auto& step : steps) {
    wraptest::gRecordedSystems = &step;
    made->Step();
  }
  wrapsolve::StringSystemWatch = nullptr;
  wraptest::gRecordedSystems = nullptr;
  const double iterations = made->swept->GetSPLine()->GetIterationCount(0) - iterationsBefore;
  // Each system is solved in place, on a copy made just before it.
  std::vector<double> blocks, rhs;
  double penalty = 0.0, removal = 0.0;
  for (const auto& step : steps)
    for (const auto& r : step) (r.a == 3 ? penalty : removal) += 1.0;
  wrapsolve::StringWork work;
  int differing = 0;
  auto pass = [&](bool solve, bool check) {
    for (const auto& step : steps)
      for (const wraptest::RecordedSystem& r : step) {
        blocks.assign(r.blocks.begin(), r.blocks.end());
        rhs.assign(r.rhs.begin(), r.rhs.end());
        benchmark::ClobberMemory();
        if (!solve) continue;
        const bool solved = wrapsolve::SolveStringSystem(r.isFree.data(), r.n, blocks.data(), rhs.data(), r.a,
                                                         r.condense, r.Geometry(), work);
        if (check) differing += solved != r.solved || rhs != r.solution;
      }
  };
  pass(true, true);
  osmira::bench::TimeSolvesAgainstPreparation(state, steps.size(), [&](bool solve) { pass(solve, false); });
  const double n = static_cast<double>(steps.size());
  state.counters["penalty_systems_per_step"] = penalty / n;
  state.counters["removal_systems_per_step"] = removal / n;
  state.counters["iterations_per_step"] = iterations / n;
  state.counters["replays_differing"] = differing;
}

void BM_WrapMuscleV4Cylinder_SolverFloor(benchmark::State& state) { RunFloor(state, "OverCylinder"); }
void BM_WrapMuscleV4Ellipsoid_SolverFloor(benchmark::State& state) { RunFloor(state, "OverEllipsoid"); }
BENCHMARK(BM_WrapMuscleV4Cylinder_SolverFloor)->UseManualTime()->Apply(osmira::bench::Iterations<200>);
BENCHMARK(BM_WrapMuscleV4Ellipsoid_SolverFloor)->UseManualTime()->Apply(osmira::bench::Iterations<200>);

}  // namespace

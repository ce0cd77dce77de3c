// A wrapping line of 10 mesh points over one cylinder with solver version 2
// (wrap_line_bench.vyn), driven through the test study harness: the
// insertion's segment turns about the cylinder's axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the line's
// position and velocity updates from the previous step's solution.
// - BM_WrapLineSweepStep: one step; target at most 60 us median on one core.
// qp_solves_per_step counts the position and velocity programs solved;
// allocs_per_step comes from a counting malloc interposed in this program;
// a whole warm sweep that allocates at all fails the row.
// - BM_WrapLineSweepStep_SolverFloor: the interior-point solves alone of
//   the programs 120 such steps posed (a whole sweep back and forth), each
//   from the standard start; per step in processor time, so the step's CPU
//   time compares with it.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/VynModelLib/WrapSolverFloor.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

void BM_WrapLineSweepStep(benchmark::State& state) {
  auto made = osmira::bench::WarmArmSweep<VynKinSPLine>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_line_bench.vyn").c_str(), "Line",
      [](VynKinSPLine& line) { line.CallResetUpdateStamps(); });
  if (!made) return;
  auto& sweep = *made;
  if (!osmira::bench::WholeSweepAllocatesNothing(state, sweep, osmira::bench::gAllocations)) return;
  const long before = osmira::bench::gAllocations.load();
  const int64_t solves = sweep.swept->GetSolveCount();
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["qp_solves_per_step"] = static_cast<double>(sweep.swept->GetSolveCount() - solves) / steps;
}
BENCHMARK(BM_WrapLineSweepStep);

void BM_WrapLineSweepStep_SolverFloor(benchmark::State& state) {
  auto made = osmira::bench::WarmArmSweep<VynKinSPLine>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_line_bench.vyn").c_str(), "Line",
      [](VynKinSPLine& line) { line.CallResetUpdateStamps(); });
  if (!made) return;
  osmira::bench::ProgramRecorder recorder;
  for (int step = 0; step < 120; ++step) recorder.RecordStep([&] { made->Step(); });
  osmira::bench::TimeRecordedPrograms(state, recorder);
}
BENCHMARK(BM_WrapLineSweepStep_SolverFloor)->UseManualTime()->Apply(osmira::bench::Iterations<10>);

}  // namespace

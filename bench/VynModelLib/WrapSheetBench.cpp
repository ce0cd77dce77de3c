// A wrapping sheet of three strings with 10 mesh points each over one
// cylinder (wrap_sheet_bench.vyn), driven through the test study harness:
// the end row's segment turns about the cylinder's axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the sheet's
// position and velocity updates from the previous step's solution.
// - BM_WrapSheetSweepStep: one step; target at most 150 us median on one
//   core. passes_per_part counts the contact passes of the position
//   analysis per part and step; allocs_per_step comes from a counting
//   malloc interposed in this program; a whole warm sweep that allocates at
//   all fails the row.
// - BM_WrapSheetSweepStep_SolverFloor: the interior-point solves alone of
//   the programs 120 such steps posed (a whole sweep back and forth), each
//   from the standard start; per step in processor time, so the step's CPU
//   time compares with it.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/VynModelLib/WrapSolverFloor.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

void BM_WrapSheetSweepStep(benchmark::State& state) {
  auto made = osmira::bench::WarmArmSweep<VynKinSPSheet>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_sheet_bench.vyn").c_str(), "Sheet",
      [](VynKinSPSheet& sheet) { sheet.CallResetUpdateStamps(); });
  if (!made) return;
  auto& sweep = *made;
  if (!osmira::bench::WholeSweepAllocatesNothing(state, sweep, osmira::bench::gAllocations)) return;
  const long before = osmira::bench::gAllocations.load();
  const int64_t passes = sweep.swept->GetPassCount();
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["passes_per_part"] =
      static_cast<double>(sweep.swept->GetPassCount() - passes) / steps / sweep.swept->GetPartCount();
}
BENCHMARK(BM_WrapSheetSweepStep);

void BM_WrapSheetSweepStep_SolverFloor(benchmark::State& state) {
  auto made = osmira::bench::WarmArmSweep<VynKinSPSheet>(
      state, osmira::bench::SourcePath("bench/VynModelLib/wrap_sheet_bench.vyn").c_str(), "Sheet",
      [](VynKinSPSheet& sheet) { sheet.CallResetUpdateStamps(); });
  if (!made) return;
  osmira::bench::ProgramRecorder recorder;
  for (int step = 0; step < 120; ++step) recorder.RecordStep([&] { made->Step(); });
  osmira::bench::TimeRecordedPrograms(state, recorder);
}
BENCHMARK(BM_WrapSheetSweepStep_SolverFloor)->UseManualTime()->Apply(osmira::bench::Iterations<10>);

}  // namespace

// A wrapping line of 10 mesh points over one cylinder with solver version 2
// (wrap_line_bench.vyn), driven through the test study harness: the
// insertion's segment turns about the cylinder's axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the line's
// position and velocity updates from the previous step's solution.
// - BM_WrapLineSweepStep: one step; target at most 60 us median on one core.
// qp_solves_per_step counts the position and velocity programs solved;
// allocs_per_step comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

struct Sweep {
  Sweep() {
    VynFolder* main = nullptr;
    study = osmira::bench::ArmSweepStudy(OSMIRA_WRAP_LINE_BENCH_MODEL, main);
    line = static_cast<VynKinSPLine*>(main->FindMemberByName(ACollectedStr::Get("Line")));
    Step();
    line->CallResetUpdateStamps();
  }

  // Turns the arm to the next angle of the sweep and updates the line.
  void Step() {
    osmira::bench::ArmSweepStep(*study, step, [this](bool pos) {
      if (pos)
        line->UpdatePos();
      else
        line->UpdateVel();
    });
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  VynKinSPLine* line = nullptr;
  int step = 0;
};

void BM_WrapLineSweepStep(benchmark::State& state) {
  StartModelLibProgram();
  std::unique_ptr<Sweep> made;
  try {
    made = std::make_unique<Sweep>();
    for (int warm = 0; warm < 240; ++warm) made->Step();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    state.SkipWithError(header.str().c_str());
    return;
  }
  Sweep& sweep = *made;
  const long before = osmira::bench::gAllocations.load();
  const int64_t solves = sweep.line->GetSolveCount();
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["qp_solves_per_step"] = static_cast<double>(sweep.line->GetSolveCount() - solves) / steps;
}
BENCHMARK(BM_WrapLineSweepStep);

}  // namespace

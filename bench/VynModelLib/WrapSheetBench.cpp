// A wrapping sheet of three strings with 10 mesh points each over one
// cylinder (wrap_sheet_bench.vyn), driven through the test study harness:
// the end row's segment turns about the cylinder's axis by one degree per
// step, sweeping 60 degrees back and forth, and each step runs the sheet's
// position and velocity updates from the previous step's solution.
// - BM_WrapSheetSweepStep: one step; target at most 150 us median on one
//   core. passes_per_part counts the contact passes of the position
//   analysis per part and step; allocs_per_step comes from a counting
//   malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "bench/VynModelLib/ArmSweep.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

struct Sweep {
  Sweep() {
    VynFolder* main = nullptr;
    study = osmira::bench::ArmSweepStudy(OSMIRA_WRAP_SHEET_BENCH_MODEL, main);
    sheet = static_cast<VynKinSPSheet*>(main->FindMemberByName(ACollectedStr::Get("Sheet")));
    Step();
    sheet->CallResetUpdateStamps();
  }

  void Step() {
    osmira::bench::ArmSweepStep(*study, step, [this](bool pos) {
      if (pos)
        sheet->UpdatePos();
      else
        sheet->UpdateVel();
    });
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  VynKinSPSheet* sheet = nullptr;
  int step = 0;
};

void BM_WrapSheetSweepStep(benchmark::State& state) {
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
  const int64_t passes = sweep.sheet->GetPassCount();
  for (auto _ : state) {
    sweep.Step();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / steps;
  state.counters["passes_per_part"] =
      static_cast<double>(sweep.sheet->GetPassCount() - passes) / steps / sweep.sheet->GetPartCount();
}
BENCHMARK(BM_WrapSheetSweepStep);

}  // namespace

// The design studies' own cost per design, on design_bench.vyn (ten design
// variables, an empty analysis, cheap measures), on one core:
// - BM_DesignOverhead: SetValue of every design variable, the design
//   handler, the design-measure handler and one recorded row without
//   files; the target is at most 20 us per design and no allocation;
// - BM_Grid100x100: the whole ParameterStudy operation over 100 x 100
//   designs; the target is under 0.3 s.
//
// allocs_per_design comes from a counting malloc interposed in this program;
// what it counts is the values' own evaluation walk (the handlers' Update),
// not the design-study code.
#include <benchmark/benchmark.h>

#include <memory>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"

namespace {

// The loaded benchmark model, once per program.
VynStdApp& LoadedApp() {
  static std::unique_ptr<VynStdApp> app = [] {
    StartModelLibProgram();
    auto loaded = std::make_unique<VynStdApp>();
    loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/design_bench.vyn"), "");
    return loaded;
  }();
  return *app;
}

VynParamStudy* Grid(benchmark::State& state) {
  auto* grid = dynamic_cast<VynParamStudy*>(LoadedApp().UpdMainFolder().FindObject("Grid"));
  if (!grid) state.SkipWithError("design_bench.vyn did not load");
  return grid;
}

void BM_DesignOverhead(benchmark::State& state) {
  VynParamStudy* grid = Grid(state);
  if (!grid) return;
  VynOperation* operation = grid->GetParameterStudy();
  auto* variables = grid->GetDesignVariables();
  const size_t count = variables->Size();
  grid->OpenOutput(operation);
  int32_t step = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = osmira::bench::gAllocations.load();
    for (size_t i = 0; i < count; ++i) variables->GetAt(i)->SetValue(0.001 * static_cast<double>(step % 100 + i));
    grid->RunAnalysis(nullptr, operation);
    grid->UpdateOutputVariables();
    grid->SetStepIndex(1, step % 100);
    grid->FinishStep(false);
    allocations += osmira::bench::gAllocations.load() - before;
    ++step;
  }
  grid->CloseOutput();
  state.counters["allocs_per_design"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DesignOverhead)->Unit(benchmark::kMicrosecond);

void BM_Grid100x100(benchmark::State& state) {
  VynParamStudy* grid = Grid(state);
  if (!grid) return;
  VynOperation* operation = grid->GetParameterStudy();
  for (auto _ : state) {
    operation->PrepareExecute();
    operation->Execute(nullptr);
  }
}
BENCHMARK(BM_Grid100x100)->Unit(benchmark::kMillisecond);

}  // namespace

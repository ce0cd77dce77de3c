// Keeping the labels of a motion-capture file apart, at the sizes a header
// can claim: every label "NoName" (unlabelled points) up to the 32,767 points
// of the header's limit, and 2,000 markers that share one name. Target: a
// tenth of a second for the largest list, growing with the list's length
// (the search that restarted after every counter grew with its cube: 68 s for
// 5,000 labels).
#include <benchmark/benchmark.h>

#include <string>

#include "VynModelLib/C3DImportNames.h"

namespace {

void BM_UniqueLabels(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    c3dimport::AUniqueNames names("_");
    std::string last;
    for (int i = 0; i < count; ++i) last = names.Take("NoName");
    benchmark::DoNotOptimize(last);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UniqueLabels)->Arg(2000)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

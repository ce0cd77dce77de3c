// The set functions over 1,000,000 Int elements: an argument in ascending
// order is taken in linear time (each element appended at the end of the
// working set), a shuffled one in n log n; std::sort plus std::unique over
// the same shuffled elements is the yardstick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "VynScript/Parser/TypedData.h"
#include "bench/VynStd/BenchRoots.h"

namespace {

constexpr int32_t kCount = 1000000;

using fnbench::Roots;

/// 0, step, 2 step, ... in ascending order, or shuffled with a fixed seed.
std::unique_ptr<AIntData> Ints(int32_t step, bool shuffled) {
  auto data = std::make_unique<AIntData>();
  const int32_t shape[] = {kCount, -2};
  data->SetDimensions(shape);
  auto* e = static_cast<int32_t*>(data->GetElements());
  for (int32_t i = 0; i < kCount; ++i) e[i] = step * i;
  if (shuffled) std::shuffle(e, e + kCount, std::mt19937(5));
  return data;
}

void Run(benchmark::State& state, const char* function, const std::vector<const AData*>& arguments) {
  Roots roots;
  VynFunction* f = roots.Find(function);
  for (auto _ : state) benchmark::DoNotOptimize(f->Evaluate(nullptr, arguments));
  state.SetItemsProcessed(state.iterations() * kCount * static_cast<int64_t>(arguments.size()));
}

void BM_UnionAscending(benchmark::State& state) {
  auto x = Ints(1, false);
  Run(state, "set_union", {x.get()});
}
BENCHMARK(BM_UnionAscending)->Unit(benchmark::kMillisecond);

void BM_UnionShuffled(benchmark::State& state) {
  auto x = Ints(1, true);
  Run(state, "set_union", {x.get()});
}
BENCHMARK(BM_UnionShuffled)->Unit(benchmark::kMillisecond);

void BM_IntersectionAscending(benchmark::State& state) {
  auto x = Ints(2, false);
  auto y = Ints(3, false);
  Run(state, "set_intersection", {x.get(), y.get()});
}
BENCHMARK(BM_IntersectionAscending)->Unit(benchmark::kMillisecond);

void BM_SortUniqueShuffled(benchmark::State& state) {
  auto x = Ints(1, true);
  const auto* in = static_cast<const int32_t*>(x->GetElements());
  std::vector<int32_t> work(kCount);
  for (auto _ : state) {
    std::copy(in, in + kCount, work.begin());
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(std::unique(work.begin(), work.end()));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortUniqueShuffled)->Unit(benchmark::kMillisecond);

}  // namespace

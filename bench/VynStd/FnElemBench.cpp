// An element-wise built-in over 1,000,000 Float elements against the same
// loop written inline: the call must run at least at half the inline speed
// (signature selection, reshaping Return and one pass over the elements).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VynScript/Parser/TypedData.h"
#include "bench/VynStd/BenchRoots.h"

namespace {

// Elements per argument on both sides of each pair, and the basis of the item count, so the items
// per second of a built-in and of its inline loop compare directly.
constexpr int32_t kCount = 1000000;

using fnbench::Roots;

// Shapes here end with -2: {kCount, -2} is one dimension of kCount elements, {-2} alone a scalar.
// SetDimensions has to size the data before the elements are written. A step of 1e-6 gives 0,
// 0.000001 and so on up to 0.999999.
std::unique_ptr<AFloatData> Ramp(double step) {
  auto data = std::make_unique<AFloatData>();
  const int32_t shape[] = {kCount, -2};
  data->SetDimensions(shape);
  auto* e = static_cast<double*>(data->GetElements());
  for (int32_t i = 0; i < kCount; ++i) e[i] = step * i;
  return data;
}

void BM_SinBuiltIn(benchmark::State& state) {
  Roots roots;
  VynFunction* sine = roots.Find("sin");
  auto x = Ramp(1e-6);
  // The list holds bare pointers, so x must outlive the loop. The look-up and the filling above
  // stay untimed.
  const std::vector<const AData*> arguments = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(sine->Evaluate(nullptr, arguments));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SinBuiltIn)->Unit(benchmark::kMillisecond);

void BM_SinInline(benchmark::State& state) {
  auto x = Ramp(1e-6);
  // Allocated once before the timing, so the inline loop bears no allocation cost.
  std::vector<double> out(kCount);
  const double* in = static_cast<const double*>(x->GetElements());
  for (auto _ : state) {
    for (int32_t i = 0; i < kCount; ++i) out[i] = std::sin(in[i]);
    // This call and the next make the stores to out count as used; without them the compiler could
    // drop the loop.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SinInline)->Unit(benchmark::kMillisecond);

// A cheap element function, where the loop overhead shows most.
void BM_AbsBuiltIn(benchmark::State& state) {
  Roots roots;
  VynFunction* abs = roots.Find("abs");
  // The negative step makes every element after the first negative, so abs has a sign to remove:
  // element 500000 is -0.5.
  auto x = Ramp(-1e-6);
  const std::vector<const AData*> arguments = {x.get()};
  for (auto _ : state) benchmark::DoNotOptimize(abs->Evaluate(nullptr, arguments));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AbsBuiltIn)->Unit(benchmark::kMillisecond);

void BM_AbsInline(benchmark::State& state) {
  auto x = Ramp(-1e-6);
  std::vector<double> out(kCount);
  const double* in = static_cast<const double*>(x->GetElements());
  for (auto _ : state) {
    for (int32_t i = 0; i < kCount; ++i) out[i] = std::fabs(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AbsInline)->Unit(benchmark::kMillisecond);

// Two arguments with repetition: an array times a scalar.
void BM_MultBuiltIn(benchmark::State& state) {
  Roots roots;
  VynFunction* mult = roots.Find("mult");
  auto x = Ramp(1e-6);
  auto two = std::make_unique<AFloatData>();
  const int32_t scalar[] = {-2};
  two->SetDimensions(scalar);
  *static_cast<double*>(two->GetElements()) = 2.0;
  const std::vector<const AData*> arguments = {x.get(), two.get()};
  for (auto _ : state) benchmark::DoNotOptimize(mult->Evaluate(nullptr, arguments));
  // Counts the elements of the array, not of both arguments: the scalar adds none.
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultBuiltIn)->Unit(benchmark::kMillisecond);

}  // namespace

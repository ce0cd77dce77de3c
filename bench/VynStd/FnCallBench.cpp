// Calls of built-in functions as an expression makes them: selection over
// the signatures, then the element loop. Selection must stay a scan without
// allocation; the element loops one pass over the result.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VynScript/Parser/TypedData.h"
#include "bench/VynStd/BenchRoots.h"

namespace {

using fnbench::Roots;

template <class Data, class Element>
std::unique_ptr<AData> Filled(int32_t n, Element value) {
  auto data = std::make_unique<Data>();
  const int32_t shape[] = {n, -2};
  data->SetDimensions(shape);
  for (int32_t i = 0; i < n; ++i) static_cast<Element*>(data->GetElements())[i] = value;
  return data;
}

// The last of four signatures matches: the longest scan of an ordering function.
void BM_SelectAndCompareScalars(benchmark::State& state) {
  Roots roots;
  VynFunction* lt = roots.Find("ltfun");
  auto a = Filled<AIntData, int32_t>(1, 1);
  auto b = Filled<AFloatData, double>(1, 2.0);
  const std::vector<const AData*> arguments = {a.get(), b.get()};
  for (auto _ : state) benchmark::DoNotOptimize(lt->Evaluate(nullptr, arguments));
}
BENCHMARK(BM_SelectAndCompareScalars);

void BM_IffunOnArrays(benchmark::State& state) {
  Roots roots;
  VynFunction* iffun = roots.Find("iffun");
  const auto n = static_cast<int32_t>(state.range(0));
  auto c = Filled<AIntData, int32_t>(n, 1);
  auto r1 = Filled<AFloatData, double>(n, 1.0);
  auto r2 = Filled<AFloatData, double>(n, 2.0);
  const std::vector<const AData*> arguments = {c.get(), r1.get(), r2.get()};
  for (auto _ : state) benchmark::DoNotOptimize(iffun->Evaluate(nullptr, arguments));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IffunOnArrays)->Arg(1000)->Arg(100000);

void BM_NotOnArrays(benchmark::State& state) {
  Roots roots;
  VynFunction* fnot = roots.Find("not");
  const auto n = static_cast<int32_t>(state.range(0));
  auto a = Filled<AFloatData, double>(n, 0.5);
  const std::vector<const AData*> arguments = {a.get()};
  for (auto _ : state) benchmark::DoNotOptimize(fnot->Evaluate(nullptr, arguments));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NotOnArrays)->Arg(1000)->Arg(100000);

}  // namespace

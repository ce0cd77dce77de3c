// Speed of the class registry: is-a tests (target under 2 ns) and building
// every core record at start-up (target under 5 ms).

#include <benchmark/benchmark.h>

#include <chrono>

#include "VynScript/ClassLibraries.h"
#include "VynScript/CoreClassStartup.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynStd/FnElem.h"

namespace {

// Runs first, in a process where no record exists yet: the one real start-up.
void BM_BuildCoreClassRecords(benchmark::State& state) {
  for (auto _ : state) {
    if (RuntimeClassTypeMap::Instance().Size() != 0) {
      state.SkipWithError("records were built before");
      break;
    }
    auto start = std::chrono::steady_clock::now();
    BuildCoreClassRecords();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["records"] = static_cast<double>(RuntimeClassTypeMap::Instance().Size());
}
BENCHMARK(BM_BuildCoreClassRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The rest of the class start-up: the libraries list their classes, the
// registry files them by name.
void BM_RegisterClassLibraries(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    CreateClassLibraries();
    ALibraryRegistry::Instance().RegisterAll();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_RegisterClassLibraries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pairs of (class, base) cycled through so that neither answer is constant.
struct Pair {
  const VynRuntimeClass* cls;
  const VynRuntimeClass* base;
};

void IsKindOfLoop(benchmark::State& state, const Pair* pairs, size_t n) {
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i];
    const VynRuntimeClass* cls = p.cls;
    const VynRuntimeClass* base = p.base;
    benchmark::DoNotOptimize(cls);
    benchmark::DoNotOptimize(base);
    hits += cls->IsKindOf(base);
    i = (i + 1) & (n - 1);
  }
  benchmark::DoNotOptimize(hits);
}

void BM_IsKindOf(benchmark::State& state) {
  const Pair pairs[] = {
      {VynDrawCamera::RuntimeClass(), VynFolder::RuntimeClass()},
      {VynFolder::RuntimeClass(), VynCameraLookAt::RuntimeClass()},
      {VynVar::RuntimeClass(), VynFloat::RuntimeClass()},
      {VynFunSin::RuntimeClass(), VynValue::RuntimeClass()},
  };
  IsKindOfLoop(state, pairs, 4);
}
BENCHMARK(BM_IsKindOf);

void BM_IsKindOfName(benchmark::State& state) {
  const VynRuntimeClass* cls = VynDrawCamera::RuntimeClass();
  ACollectedStr name("VynFolder");
  for (auto _ : state) {
    benchmark::DoNotOptimize(cls);
    benchmark::DoNotOptimize(cls->IsKindOfName(name));
  }
}
BENCHMARK(BM_IsKindOfName);

void BM_Accessor(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(VynCameraLookAt::RuntimeClass());
}
BENCHMARK(BM_Accessor);

}  // namespace

// One call of a C extension function as an expression makes it (signature
// selection, the call, the caller's copy of Return) against the same C
// function called directly on the same data. Targets: on a 3-vector at most
// 0.25 us more than the direct call, on 10,000 doubles at most 1.1 times it,
// and no allocation per call (counter "allocs").

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynFunEx.h"
#include "bench/BenchPaths.h"
#include "bench/VynStd/BenchRoots.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

/// The class records and libraries, as the program starts them.
struct Started {
  Started() {
    static const bool once = [] {
      InstallStdStartup();
      StartLibraries();
      return true;
    }();
    (void)once;
  }
};

/// A VynFunEx "BenchScale" with one signature "Scale" on the benchmark's
/// library: (VynFloat a, VynFloat s), Return VynFloat of n elements.
struct ScaleFunction {
  explicit ScaleFunction(int32_t n) {
    VynFolder* global = roots.GetGlobalRoot();
    function = new VynFunEx(global, ACollectedStr::Get("BenchScale"), BuiltInFunctionAttributes());
    auto* signature = new VynFunExMonoC(function, ACollectedStr::Get("Scale"), SignatureAttributes());
    signature->GetDllFile()->GetData()->SetFileName(
        ACollectedStr::Get(osmira::bench::PathFromEnvironment("OSMIRA_BENCH_EXT").c_str()), 0);
    CreateFloatMember(signature->GetArgList(), ACollectedStr::Get("a"), ArgumentAttributes());
    CreateFloatMember(signature->GetArgList(), ACollectedStr::Get("s"), ArgumentAttributes());
    VynFloat* ret = CreateFloatMember(function, ACollectedStr::Get("Return"), ArgumentAttributes());
    const int32_t shape[] = {n, -2};
    ret->GetData()->SetDimensions(shape);
    a.SetDimensions(shape);
    for (int32_t i = 0; i < n; ++i) a.GetDoubleData()[i] = i;
    const int32_t scalar[] = {-2};
    s.SetDimensions(scalar);
    s.SetDouble(2.0, 0);
    result.SetDimensions(shape);
    arguments = {&a, &s};
  }
  Started started;
  fnbench::Roots roots;
  VynFunEx* function = nullptr;
  AFloatData a;
  AFloatData s;
  AFloatData result;  // the caller's copy
  std::vector<const AData*> arguments;
};

void BM_CallThroughFunction(benchmark::State& state) {
  ScaleFunction f(static_cast<int32_t>(state.range(0)));
  f.result.CopyFrom(*f.function->Evaluate(nullptr, f.arguments));  // loads the library once
  const long before = allocations.load();
  for (auto _ : state) {
    f.result.CopyFrom(*f.function->Evaluate(nullptr, f.arguments));
    benchmark::DoNotOptimize(f.result.GetDoubleData());
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
  if (f.result.GetDoubleData()[1] != 2.0) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallThroughFunction)->Arg(3)->Arg(10000);

void BM_CallDirectly(benchmark::State& state) {
  ScaleFunction f(static_cast<int32_t>(state.range(0)));
  void* library = dlopen(osmira::bench::PathFromEnvironment("OSMIRA_BENCH_EXT").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* scale = library ? reinterpret_cast<IOsmira_ExtensionFunction>(dlsym(library, "Scale")) : nullptr;
  if (!scale) {
    state.SkipWithError("the benchmark library does not load");
    return;
  }
  IOsmira::IAData* list[] = {&f.a, &f.s, nullptr};
  for (auto _ : state) {
    benchmark::DoNotOptimize(scale(&f.result, list));
    benchmark::ClobberMemory();
  }
  if (f.result.GetDoubleData()[1] != 2.0) state.SkipWithError("wrong result");
  dlclose(library);
}
BENCHMARK(BM_CallDirectly)->Arg(3)->Arg(10000);

}  // namespace

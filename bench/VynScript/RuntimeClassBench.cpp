// Speed of the class registry: is-a tests (target under 2 ns), building
// every core record at start-up (target under 5 ms) and building the model
// library's records, ancestor tables and state lists (target 3 ms).

#include <benchmark/benchmark.h>

#include <chrono>

#include "VynModelLib/ModelLibClassList.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassLibraries.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/FnElem.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/StdPlaceholders.h"
#include "VynStd/StdStartup.h"

namespace {

// Runs first, in a process where no record exists yet: the one real start-up
// of the records of the core's and the standard library's tables.
void BM_BuildCoreClassRecords(benchmark::State& state) {
  InstallStdStartup();
  for (auto _ : state) {
    if (RuntimeClassTypeMap::Instance().Size() != 0) {
      state.SkipWithError("records were built before");
      break;
    }
    auto start = std::chrono::steady_clock::now();
    StartLibraries(AStartupStep::ClassRecords);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["records"] = static_cast<double>(RuntimeClassTypeMap::Instance().Size());
}
BENCHMARK(BM_BuildCoreClassRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A global root with the model library's start-up states, for the state
// lists to find them in.
class StateRoots : public AScriptTreeRoots {
 public:
  StateRoots() {
    SetScriptTreeRoots(this);
    CreateModelLibStates(&global_);
  }
  ~StateRoots() override { SetScriptTreeRoots(nullptr); }
  VynFolder* GetModelRoot() const override { return nullptr; }
  VynFolder* GetGlobalRoot() const override { return const_cast<VynStdGlobalRoot*>(&global_); }

 private:
  VynStdGlobalRoot global_;
};

// Runs second, after the core records alone: the model library's 220
// records (the listed and the unlisted ones) with their ancestor tables,
// then its 23 state lists.
void BM_BuildModelLibRecords(benchmark::State& state) {
  StateRoots roots;
  for (auto _ : state) {
    const size_t before = RuntimeClassTypeMap::Instance().Size();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GetModelLibClassList());
    benchmark::DoNotOptimize(GetModelLibUnlistedClasses());
    size_t states = 0;
#define ML_STATE_LIST(Class, StateList, States) \
  for (VynEnumState* const* list = Class::Table(); *list; ++list) ++states;
#define ML_STARTUP_ENUM ML_STATE_LIST
#define ML_ROOT_ENUM ML_STATE_LIST
#include "VynModelLib/ModelLibEnums.def"
#undef ML_STATE_LIST
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["new records"] = static_cast<double>(RuntimeClassTypeMap::Instance().Size() - before);
    state.counters["states"] = static_cast<double>(states);
  }
}
BENCHMARK(BM_BuildModelLibRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The same against model-library classes, deep in the class tree.
void BM_IsKindOfModelLib(benchmark::State& state) {
  const Pair pairs[] = {
      {VynMuscleShortestPath::RuntimeClass(), VynForceBase::RuntimeClass()},
      {VynKinSPSheet::RuntimeClass(), VynKinSPLine::RuntimeClass()},
      {VynKinDriverMarker::RuntimeClass(), VynKinEq::RuntimeClass()},
      {VynSurfFileArray::RuntimeClass(), VynSurfFileVar::RuntimeClass()},
  };
  IsKindOfLoop(state, pairs, 4);
}
BENCHMARK(BM_IsKindOfModelLib);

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

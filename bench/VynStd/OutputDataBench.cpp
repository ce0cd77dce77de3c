// The user side of saved output data:
// - "Save data" and "Load data" of an output folder of 10,000 values over
//   1,000 steps (80 MB of doubles), beside the layouts' own Save and Load of
//   the same folder (target: the operations add at most 5 %);
// - an output function's call after a run of 10 and of 100,000 steps
//   (target: the recorded series itself, constant time, no copy);
// - a search function's call that returns 1,000 found scalars (target: one
//   pass over them, no allocation after the first call).
// The "allocations" counter is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "VynScript/MemberCreation.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/FnOutputSearch.h"
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/OutputDataFiles.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Study.h"
#include "bench/VynStd/BenchRoots.h"
#include "bench/math/CountingMalloc.h"

using osmira::bench::gAllocations;

namespace {

using M = AMemberAttributes;
constexpr int32_t kSteps = 1000;
constexpr int32_t kOutputs = 10000;

/// Main.Output, an output folder holding the values, and a scratch folder
/// removed at the end.
struct OutputFixture {
  OutputFixture() {
    main.SetRuntimeClass(VynFolder::RuntimeClass());
    output = NewMember<VynOutputFolder>(&main, ACollectedStr("Output"), M(M::Denied, M::Const, M::Normal));
    const int32_t shape[] = {kSteps, -2};
    for (int32_t i = 0; i < kOutputs; ++i) {
      const std::string name = "v" + std::to_string(i);
      VynFloatVar* value = CreateFloatVarMember(output, ACollectedStr::Get(name), M(M::Denied, M::Const, M::Normal));
      value->GetData()->SetDimensions(shape);
      auto* elements = static_cast<double*>(value->GetData()->GetElements());
      // Step k of value i holds k * 10000 + i, so no two elements are equal: step 3 of v7 is
      // 30007. The largest, 9999999, is still well inside int, in which the product is computed.
      for (int32_t k = 0; k < kSteps; ++k) elements[k] = k * kOutputs + i;
    }
    folder = std::filesystem::temp_directory_path() / ("osmira_outdata_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  ~OutputFixture() { std::filesystem::remove_all(folder); }

  // Members are built in the order of declaration and destroyed in reverse, so roots exists before
  // main and outlasts it.
  fnbench::Roots roots;
  VynFolder main{nullptr, ACollectedStr("Main"), M(M::Optional, M::Const, M::Normal)};
  VynOutputFolder* output;
  std::filesystem::path folder;
};

OutputFixture& Shared() {
  static OutputFixture fixture;
  return fixture;
}

// The call to Shared builds the fixture if needed. The benchmarks call FileOf before their loop,
// so the Shared calls inside the loop only return a reference.
std::string FileOf(const char* name) { return (Shared().folder / name).string(); }

// The yardstick for OperationSave: same folder and same file name, but the layout class used
// directly, so the difference between the two times is the cost that the operation adds.
template <class Layout>
void LayoutSave(benchmark::State& state, const char* name) {
  const std::string file = FileOf(name);
  for (auto _ : state) {
    Layout saver(Shared().output);
    if (!saver.Save(file)) state.SkipWithError(saver.GetErrorText().c_str());
  }
}

template <class Layout>
void LayoutLoad(benchmark::State& state, const char* name) {
  const std::string file = FileOf(name);
  // Each load benchmark writes its own file first, untimed, and so depends on no save benchmark
  // having run before.
  if (!Layout(Shared().output).Save(file)) state.SkipWithError("save failed");
  for (auto _ : state) {
    Layout loader(Shared().output);
    if (!loader.Load(file)) state.SkipWithError(loader.GetErrorText().c_str());
  }
}

void OperationSave(benchmark::State& state, const char* name, const char* type) {
  const std::string file = FileOf(name);
  for (auto _ : state) SaveOutputData(*Shared().output, file, type);
}

void OperationLoad(benchmark::State& state, const char* name, const char* type) {
  const std::string file = FileOf(name);
  SaveOutputData(*Shared().output, file, type);
  // Only the folder and the file are passed: the load is not told which type the file was saved
  // with.
  for (auto _ : state) LoadOutputData(*Shared().output, file);
}

void BM_FlatLayoutSave(benchmark::State& state) { LayoutSave<CHDF_VynObject_VynDataFlat>(state, "f.vyndata.h5"); }
void BM_FlatSaveData(benchmark::State& state) { OperationSave(state, "f.vyndata.h5", "Flat"); }
void BM_FlatLayoutLoad(benchmark::State& state) { LayoutLoad<CHDF_VynObject_VynDataFlat>(state, "f.vyndata.h5"); }
void BM_FlatLoadData(benchmark::State& state) { OperationLoad(state, "f.vyndata.h5", "Flat"); }
void BM_TreeLayoutSave(benchmark::State& state) { LayoutSave<CHDF_VynObject_VynDataTree>(state, "t.vyndata.h5"); }
// The operations name the layout by a string, and the one set beside CHDF_VynObject_VynDataTree is
// "Deep", not "Tree". A wrong pairing would compare two different layouts.
void BM_TreeSaveData(benchmark::State& state) { OperationSave(state, "t.vyndata.h5", "Deep"); }
void BM_TreeLayoutLoad(benchmark::State& state) { LayoutLoad<CHDF_VynObject_VynDataTree>(state, "t.vyndata.h5"); }
void BM_TreeLoadData(benchmark::State& state) { OperationLoad(state, "t.vyndata.h5", "Deep"); }
BENCHMARK(BM_FlatLayoutSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatSaveData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatLayoutLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatLoadData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLayoutSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeSaveData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLayoutLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLoadData)->Unit(benchmark::kMillisecond)->UseRealTime();

// The caller must read before after its set-up and directly ahead of the loop, or set-up
// allocations count too. kAvgIterations divides the difference by the iterations: 2000 allocations
// in 1000 iterations give 2.
void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

/// An output function in a time study whose output holds state.range(0)
/// steps of its 3-vector Val.
void BM_OutputFunCall(benchmark::State& state) {
  const fnbench::Roots roots;
  VynFolder main(nullptr, ACollectedStr::Get("Main"), M(M::Optional, M::Const, M::Normal));
  main.SetRuntimeClass(VynFolder::RuntimeClass());
  auto* study = NewMember<VynTimeStudy>({&main, "S", M::Optional, M::DesignVar});
  auto* function = NewMember<VynOutputFun>({study, "Series", M::Optional, M::DesignVar});
  constexpr int32_t kThree[] = {3, -2};
  // Val gets its shape and its dependency on the study's time before BuildOutputs; the check below
  // relies on the output then holding a Series.Val.
  function->GetVal()->GetData()->SetDimensions(kThree);
  function->GetVal()->AddDependency(study->GetTime());
  VynOutputFolder* output = study->GetOutput();
  output->BuildOutputs();
  // The step count comes first, as AllocateSteps takes no count itself. No step is run: the output
  // is only sized, and the call is timed on that.
  output->GetAbscissa()->SetStepCountFor(study->GetTime(), static_cast<int32_t>(state.range(0)));
  output->AllocateSteps();
  const ADataList none;
  VynValue* series = function->EvaluateCall(nullptr, none);
  // Comparing pointers shows that the call returned the output's own member rather than a copy
  // with equal contents. Making this first call here also keeps its allocations out of the count.
  if (series != output->FindObject("Series.Val")) state.SkipWithError("the recorded series was not found");
  const long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(function->EvaluateCall(nullptr, none));
  CountAllocations(state, before);
}
// Ten steps hold 30 elements of Val and 100000 steps hold 300000, so a copy or a pass over the
// steps would show as a longer second time.
BENCHMARK(BM_OutputFunCall)->Arg(10)->Arg(100000)->Unit(benchmark::kNanosecond);

/// A search function beside state.range(0) scalar floats, its pattern
/// finding all of them.
void BM_SearchFunCall(benchmark::State& state) {
  const fnbench::Roots roots;
  VynFolder main(nullptr, ACollectedStr::Get("Main"), M(M::Optional, M::Const, M::Normal));
  main.SetRuntimeClass(VynFolder::RuntimeClass());
  const auto count = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = "v" + std::to_string(i);
    static constexpr int32_t kScalar[] = {-2};
    VynFloatVar* value = CreateFloatVarMember(&main, ACollectedStr::Get(name), M(M::Denied, M::Const, M::Normal));
    value->GetData()->SetDimensions(kScalar);
    value->GetData()->SetDouble(i, 0);
  }
  auto* function = NewMember<VynSearchFun>({&main, "Found", M::Optional, M::DesignVar});
  // Null when the member is absent and also when it is no VynString, so the test must come before
  // search is used.
  auto* search = dynamic_cast<VynString*>(function->FindObject("Search"));
  if (!search) return state.SkipWithError("the search function has no Search member");
  static constexpr int32_t kOne[] = {1, -2};
  search->GetData()->SetDimensions(kOne);
  // The pattern must match v0, v1 and so on and nothing else, as the check below wants exactly
  // count hits. The function lies in the same folder, but its name Found does not begin with v.
  search->GetData()->SetString(".v*", 0);
  // Run once ahead of the timing; the loop itself makes no call to Search.
  function->Search();
  const ADataList none;
  VynValue* found = function->EvaluateCall(nullptr, none);
  // Two sizes are compared with count: the members found, and the elements of the returned value,
  // one for each scalar. The null test has to precede the access to found.
  if (function->GetFound().size() != static_cast<size_t>(count) || !found ||
      found->GetData()->GetNumberOfElements() != count)
    return state.SkipWithError(("found " + std::to_string(function->GetFound().size()) + " of the scalars").c_str());
  // Read after the first EvaluateCall, whose allocations the target allows.
  const long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(function->EvaluateCall(nullptr, none));
  CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SearchFunCall)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace

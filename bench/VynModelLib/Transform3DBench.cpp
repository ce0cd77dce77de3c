// 3-D point transforms on one core, loaded from transform_bench.vyn:
// - BM_TransformScriptCall/<transform>: one script call (signature selection
//   and Return shaping included) on 100,000 points (items = points); targets at most 5 ns per
//   point for the identity, linear and frame-to-frame transforms, 8 ns for
//   the landmark-registered one;
// - BM_TransformMeshVertices/<transform>: the one-vertex-at-a-time map
//   meshes use, over the same points; target at most 10 ns per vertex;
// - BM_Transf3DAtPosVar: transf3D(p, Ref, RefTarget) between nodes on two
//   posed segments, 100 points; every call reads the frames' pose afresh, as
//   at each step; target at most 2 us per call and no allocation.
//
// allocs_per_call comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

const char* const kTransforms[] = {"Identity", "Linear", "FrameToFrame", "Landmarks"};

VynStdApp& LoadedApp() {
  static std::unique_ptr<VynStdApp> app = [] {
    StartModelLibProgram();
    auto loaded = std::make_unique<VynStdApp>();
    loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/transform_bench.vyn"), "");
    return loaded;
  }();
  return *app;
}

// n points spread over a few units.
std::unique_ptr<AFloatData> Points(int32_t n) {
  auto data = std::make_unique<AFloatData>();
  const int32_t extents[] = {n, 3, ADimensions::kTerminator};
  data->SetDimensions(extents);
  double* p = data->GetDoubleData();
  for (int64_t i = 0; i < 3 * static_cast<int64_t>(n); ++i) p[i] = 0.001 * static_cast<double>((i * 7919) % 4001) - 2.0;
  return data;
}

VynFunTransform3D* Find(benchmark::State& state, const char* name) {
  auto* transform = dynamic_cast<VynFunTransform3D*>(LoadedApp().UpdMainFolder().FindObject(name));
  if (!transform) state.SkipWithError("transform_bench.vyn did not load");
  return transform;
}

void BM_TransformScriptCall(benchmark::State& state) {
  VynFunTransform3D* transform = Find(state, kTransforms[state.range(0)]);
  if (!transform) return;
  state.SetLabel(kTransforms[state.range(0)]);
  constexpr int32_t n = 100000;
  const std::unique_ptr<AFloatData> points = Points(n);
  const ADataList arguments = {points.get()};
  transform->EvaluateCall(nullptr, arguments);
  for (auto _ : state) {
    VynValue* result = transform->EvaluateCall(nullptr, arguments);
    benchmark::DoNotOptimize(result->GetData()->GetDoubleData());
  }
  state.SetItemsProcessed(static_cast<int64_t>(n) * state.iterations());
}
BENCHMARK(BM_TransformScriptCall)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_TransformMeshVertices(benchmark::State& state) {
  VynFunTransform3D* transform = Find(state, kTransforms[state.range(0)]);
  if (!transform) return;
  state.SetLabel(kTransforms[state.range(0)]);
  constexpr int32_t n = 100000;
  const std::unique_ptr<AFloatData> points = Points(n);
  const double* vertices = points->GetDoubleData();
  std::vector<double> moved(3 * n);
  const AMech::CPointMap3D& map = transform->GetPointMap();
  for (auto _ : state) {
    for (int32_t v = 0; v < n; ++v) map.TransformPoint(vertices + 3 * v, &moved[3 * v]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(n) * state.iterations());
}
BENCHMARK(BM_TransformMeshVertices)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

std::unique_ptr<AObjectPtrData> Pointer(const char* path) {
  auto data = std::make_unique<AObjectPtrData>();
  data->SetDimensions(ADimensions::Scalar()->GetExtents().data());
  TObjectPtrData element;
  element.object = LoadedApp().UpdMainFolder().FindObject(path);
  data->SetAt(element, 0);
  return data;
}

void BM_Transf3DAtPosVar(benchmark::State& state) {
  VynFolder& main = LoadedApp().UpdMainFolder();
  auto* transf3D = dynamic_cast<VynFunction*>(GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("transf3D")));
  if (!transf3D) return state.SkipWithError("no transf3D");
  mechtest::MechTestStudy study(&main);
  study.ResetToLoadTimePositions();
  const std::unique_ptr<AFloatData> points = Points(100);
  const std::unique_ptr<AObjectPtrData> ref = Pointer("S.SN");
  const std::unique_ptr<AObjectPtrData> target = Pointer("T.TN");
  const ADataList arguments = {points.get(), ref.get(), target.get()};
  const double q[14] = {0.1, 0.2, 0.3, 0.9, 0.1, -0.3, 0.3, 1.2, -0.4, 0.5, 0.5, -0.5, 0.5, 0.5};
  transf3D->EvaluateCall(nullptr, arguments);
  long allocations = 0;
  study.SetAllPosCoords(q);
  for (auto _ : state) {
    const long before = osmira::bench::gAllocations.load();
    VynValue* result = transf3D->EvaluateCall(nullptr, arguments);
    allocations += osmira::bench::gAllocations.load() - before;
    benchmark::DoNotOptimize(result->GetData()->GetDoubleData());
  }
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Transf3DAtPosVar)->Unit(benchmark::kNanosecond);

}  // namespace

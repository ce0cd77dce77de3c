// A scene the size of a full-body model's: 1,500 folder nodes over 6,000
// leaves (50 top folders, each with 29 sub-folders; four leaves in every
// folder). The per-step refresh that changes nothing is the floor of a
// recorded step; building the graph and its OpenSceneGraph tree is the time
// to the first graph after a load. The "allocations" counter is the number
// of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"

using osmira::bench::gAllocations;

namespace {

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

/// A folder that stands for one primitive: one node of its own, no members.
class LeafFolder : public VynFolder {
 public:
  LeafFolder(VynFolder* owner, const std::string& name) : VynFolder(owner, ACollectedStr::Get(name), Attributes()) {}
  uint32_t CountSceneNodes() const override { return 1; }
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool) override {
    auto* node = new asg::ASGCompositeObject(container, parent, false, true);
    SetSceneNode(node);
    return node;
  }
};

void AddLeaves(VynFolder* folder) {
  for (int i = 0; i < 4; ++i) new LeafFolder(folder, "Leaf" + std::to_string(i));
}

/// The model root "Main" with the tree above, installed as the process's
/// model root while it lives.
class BenchModel : public AScriptTreeRoots {
 public:
  BenchModel() : main_(nullptr, ACollectedStr::Get("Main"), Attributes()) {
    for (int top = 0; top < 50; ++top) {
      auto* folder = new VynFolder(&main_, ACollectedStr::Get("Top" + std::to_string(top)), Attributes());
      AddLeaves(folder);
      for (int sub = 0; sub < 29; ++sub)
        AddLeaves(new VynFolder(folder, ACollectedStr::Get("Sub" + std::to_string(sub)), Attributes()));
    }
    SetScriptTreeRoots(this);
  }
  ~BenchModel() override { SetScriptTreeRoots(nullptr); }
  VynFolder* GetModelRoot() const override { return const_cast<VynFolder*>(&main_); }
  VynFolder* GetGlobalRoot() const override { return nullptr; }

 private:
  VynFolder main_;
};

void Build(asg::ASGContainer& container) {
  container.SetCurrentView(1);
  asg::LockGuard guard(container.GetUpdateLock());
  container.BuildGraph();
  benchmark::DoNotOptimize(container.EnsureRootNode());
}

void BM_UpdateRootThatChangesNothing(benchmark::State& state) {
  BenchModel model;
  asg::ASGContainer container;
  Build(container);
  container.SetCurrentView(2);
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    asg::LockGuard guard(container.GetUpdateLock());
    container.SetFullUpdate(true);
    container.UpdateRoot(true, true, true);
    container.SetFullUpdate(false);
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateRootThatChangesNothing)->Unit(benchmark::kMicrosecond);

void BM_BuildGraphAndFirstNode(benchmark::State& state) {
  BenchModel model;
  asg::ASGContainer container;
  for (auto _ : state) {
    Build(container);
    state.PauseTiming();
    container.ReleaseGraph();
    container.SetCurrentView(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildGraphAndFirstNode)->Unit(benchmark::kMillisecond);

}  // namespace

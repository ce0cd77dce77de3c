// The leaves of a full-body scene, 5,000 primitives: switching to a view
// whose record equals what is shown (no OpenSceneGraph call may follow),
// and the forced update of a solid with a new pose (matrix and bound). The
// "allocations" counter is the number of heap allocations per leaf.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"

using osmira::bench::gAllocations;

namespace {

constexpr int kLeaves = 5000;

// Spheres, cylinders and cones in turn, each with records for views 1 to 3.
std::vector<std::unique_ptr<asg::ASGPrimitive>> MakeLeaves(asg::ASGContainer* container) {
  std::vector<std::unique_ptr<asg::ASGPrimitive>> leaves;
  for (int i = 0; i < kLeaves; ++i) {
    std::unique_ptr<asg::ASGPrimitive> p;
    if (i % 3 == 0)
      p = std::make_unique<asg::ASGPrimitiveSphere>(container, nullptr, true);
    else if (i % 3 == 1)
      p = std::make_unique<asg::ASGPrimitiveCylinder>(container, nullptr, true);
    else
      p = std::make_unique<asg::ASGPrimitiveCone>(container, nullptr, true);
    p->IsVisible(2);
    p->IsVisible(3);
    p->SetCurrentView(2);
    leaves.push_back(std::move(p));
  }
  return leaves;
}

void BM_SwitchToEqualView(benchmark::State& state) {
  asg::ASGContainer container;
  auto leaves = MakeLeaves(&container);
  uint32_t view = 3;
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    for (auto& leaf : leaves) leaf->SetCurrentView(view);
    view = view == 3 ? 2 : 3;
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) / kLeaves,
                                                     benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kLeaves);
}
BENCHMARK(BM_SwitchToEqualView);

void BM_ForcedSolidUpdate(benchmark::State& state) {
  asg::ASGContainer container;
  auto leaves = MakeLeaves(&container);
  for (auto& leaf : leaves) leaf->Update(true, false, false);
  double x = 0.0;
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    x += 0.001;
    for (auto& leaf : leaves) {
      leaf->SetPosition(x, 1.0, 2.0);
      leaf->SetOrientation(0.9, 0.1, x, 0.2);
      leaf->Update(true, false, false);
    }
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) / kLeaves,
                                                     benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kLeaves);
}
BENCHMARK(BM_ForcedSolidUpdate);

}  // namespace

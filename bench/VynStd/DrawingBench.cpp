// The per-step costs of the drawing classes: the check of an in-range
// run-time colour (the 300 muscle colours of a full-body model run it at
// every step) and the orientation a rigid drawing hands the scene at each
// scene update. The "allocations" counter is the number of heap
// allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "VynScript/VynFolder.h"
#include "VynStd/StyleColour.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::RuntimeVar, AMemberAttributes::Normal);
}

void BM_CheckInRangeColour(benchmark::State& state) {
  VynFolder root(nullptr, ACollectedStr::Get("Root"), Attributes());
  auto* colour = new VynRGB(&root, ACollectedStr::Get("RGB"), Attributes());
  colour->SetColour(0.2, 0.5, 0.9);
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    colour->ValidateObject();
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CheckInRangeColour);

}  // namespace

// Reading value data, and what making and copying data allocates: shapes are
// shared descriptors, so a new or copied value allocates only its elements.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "VynScript/Parser/TypedData.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Out of line, so that the compiler pairs every delete with this new.
__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const int32_t kVector3[] = {3, ADimensions::kTerminator};
const int32_t kScalar[] = {ADimensions::kTerminator};

/// Reads the three elements of a 3-vector through the data interface, as an
/// extension or an expression sees them.
void BM_ReadVector3Block(benchmark::State& state) {
  AFloatData vector;
  vector.SetDimensions(kVector3);
  const AData* pointer = &vector;
  benchmark::DoNotOptimize(pointer);
  const AData& data = *pointer;
  for (auto _ : state) {
    const double* p = data.GetDoubleData();
    benchmark::DoNotOptimize(p[0] + p[1] + p[2] + data.GetNumberOfElements());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadVector3Block);

void BM_ReadVector3ByIndex(benchmark::State& state) {
  AFloatData vector;
  vector.SetDimensions(kVector3);
  const IOsmira::IAData* pointer = &vector;
  benchmark::DoNotOptimize(pointer);  // reached as an extension reaches it: through the interface
  const IOsmira::IAData& data = *pointer;
  double x = 0, y = 0, z = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.GetFloat(&x, 0) + data.GetFloat(&y, 1) + data.GetFloat(&z, 2));
    benchmark::DoNotOptimize(x + y + z);
  }
}
BENCHMARK(BM_ReadVector3ByIndex);

void BM_ReadScalar(benchmark::State& state) {
  AFloatData scalar;
  scalar.SetDimensions(kScalar);
  scalar.SetDouble(2.5, 0);
  const AData* pointer = &scalar;
  benchmark::DoNotOptimize(pointer);
  const AData& data = *pointer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.GetDoubleData()[0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadScalar);

/// A new 3-vector: one allocation, its element storage; the shape is the
/// shared descriptor.
void BM_MakeVector3(benchmark::State& state) {
  const long before = allocations.load();
  for (auto _ : state) {
    AFloatData vector;
    vector.SetDimensions(kVector3);
    benchmark::DoNotOptimize(vector.GetDoubleData());
  }
  state.counters["allocations_per_value"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MakeVector3);

/// Copying a 2x3 array into new data: again only the element storage.
void BM_CopyArray2x3(benchmark::State& state) {
  const int32_t shape[] = {2, 3, ADimensions::kTerminator};
  AFloatData source;
  source.SetDimensions(shape);
  const long before = allocations.load();
  for (auto _ : state) {
    AFloatData copy;
    copy.CopyFrom(source);
    benchmark::DoNotOptimize(copy.GetDoubleData());
  }
  state.counters["allocations_per_copy"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyArray2x3);

}  // namespace

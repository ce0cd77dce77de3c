// One position step of a 10-point wrapping string pressed onto the tangent
// planes of a cylinder at 4 points: Reset, rows, Assemble, Solve and
// ClassifyConstraints, in the reduced (modes) and the full form. The
// stiffness and its inverse are built once, outside the timing. The
// counters report the heap blocks a step allocates and how the live heap
// changes over the timed steps (0: nothing grows with the steps).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "VynModelLib/SPSheetPos.h"
#include "math/opt/NonlinearSolverQPConst.h"

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gLiveBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gLiveBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  return static_cast<char*>(block) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - 16;
  gLiveBytes.fetch_sub(static_cast<long>(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kPoints = 10;

struct Contact {
  int point;
  double c[3];
  double rhs;
};

/// Tangent planes of a cylinder (axis along y) at the chord positions of
/// points 4 to 7, each keeping its point outside.
std::vector<Contact> CylinderRows() {
  const double centre[3] = {0.5, 0.0, -0.3}, radius = 0.45;
  std::vector<Contact> rows;
  for (int point = 4; point <= 7; ++point) {
    double d[3] = {point / (kPoints + 1.0) - centre[0], 0.0, -centre[2]};
    const double len = std::hypot(d[0], d[2]);
    d[0] /= len, d[2] /= len;
    const double offset = d[0] * (centre[0] + radius * d[0]) + d[2] * (centre[2] + radius * d[2]);
    rows.push_back({point, {-d[0], 0.0, -d[2]}, -offset});
  }
  return rows;
}

void Step(SPSheetPos& p, const std::vector<Contact>& rows) {
  static const double origin[3] = {0, 0, 0}, insertion[3] = {1, 0, 0};
  p.Reset(kPoints);
  for (size_t k = 0; k < rows.size(); ++k) p.AddContact(k, rows[k].point, rows[k].c, rows[k].rhs);
  p.SetStringEnds(origin, insertion, 0);
  p.Assemble();
  const t_ErrVal status = p.Solve(0.0);
  if (!status.IsEmpty()) std::abort();
  p.ClassifyConstraints();
}

void BM_PositionStep(benchmark::State& state) {
  SPSheetPos p(kPoints, 1, 1.0, 1.0, 1, static_cast<int>(state.range(0)), nullptr, nullptr);
  const std::vector<Contact> rows = CylinderRows();
  for (int k = 0; k < 3; ++k) Step(p, rows);
  if (p.ActiveRowCount != rows.size()) state.SkipWithError("the contacts are not all active");
  const long allocationsBefore = gAllocations.load(), liveBefore = gLiveBytes.load();
  for (auto _ : state) Step(p, rows);
  // Read before the counters themselves allocate.
  const long allocations = gAllocations.load() - allocationsBefore, growth = gLiveBytes.load() - liveBefore;
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live growth B"] = static_cast<double>(growth);
  if (p.FullSolver) state.counters["iterations"] = p.FullSolver->IterationIndex + 1;
}

// Run with --benchmark_repetitions=N for the median.
BENCHMARK(BM_PositionStep)->Arg(SPSolverModes)->Arg(SPSolverFull)->ArgName("code");

}  // namespace

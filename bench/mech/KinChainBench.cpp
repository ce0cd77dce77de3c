// One kinematic step of the determinate solver on spatial chains of
// revolute joints: positions from the previous step's solution, then
// velocities and accelerations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/mech/KinChainModel.h"
#include "mech/KinSolverNewtonRaphson.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kStep = 1e-3;  // s

void KinStep(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  KinBench::CChainModel model(segments);
  AMech::CKinSolver_NewtonRaphson solver(model);
  solver.tolerance = 1e-6;  // the analysis operation's default
  std::vector<double> q(7 * segments), exact(7 * segments);
  model.GetPositions(q.data());
  solver.SetPositions(q.data());
  double t = 0.0;
  auto step = [&] {
    t += kStep;
    solver.SetTime(t);
    const bool ok = solver.DoPositionAnalysis().IsEmpty() && solver.DoVelocityAnalysis().IsEmpty() &&
                    solver.DoAccelerationAnalysis().IsEmpty();
    if (!ok) state.SkipWithError("kinematic step failed");
    return ok;
  };
  for (int k = 0; k < 20; ++k) step();  // warm-up: analyses and workspaces settle
  solver.GetPositions(q.data());
  model.ExactPositions(t, exact.data());
  double worst = 0.0;
  for (size_t j = 0; j < q.size(); ++j) worst = std::max(worst, std::fabs(q[j] - exact[j]));
  if (worst > 1e-6) state.SkipWithError("positions differ from the chain's forward kinematics");
  const long before = gAllocations.load();
  const int before2 = solver.GetNumSparseFactorizations();
  for (auto _ : state)
    if (!step()) break;
  state.counters["new_per_step"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["sparse_factors_per_step"] =
      static_cast<double>(solver.GetNumSparseFactorizations() - before2) / static_cast<double>(state.iterations());
  state.counters["n"] = 7 * segments;
}

BENCHMARK(KinStep)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

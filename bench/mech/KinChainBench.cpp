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

#include "bench/BenchRepeats.h"
#include "bench/mech/KinChainModel.h"
#include "mech/KinSolverNewtonRaphson.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counting replacements of the global allocation functions. GCC pairs the
// inlined replacement delete with the library's new and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kStep = 1e-3;  // s

struct Snapshot {
  std::vector<double> q, v, a;
};

/// The largest mismatch between the middle snapshot's velocities and
/// accelerations and central differences of the outer ones (h = kStep):
/// origin velocities from r, angular velocities in segment axes from the
/// Euler parameters (omega = 2 vec(conj(p) * pDot)), accelerations from v.
double RateMismatch(const Snapshot (&s)[3], int segments) {
  double worst = 0.0;
  const double h2 = 2.0 * kStep;
  for (int i = 0; i < segments; ++i) {
    const double* q0 = &s[0].q[7 * i];
    const double* q1 = &s[1].q[7 * i];
    const double* q2 = &s[2].q[7 * i];
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs((q2[k] - q0[k]) / h2 - s[1].v[6 * i + k]));
    double pd[4];
    for (int k = 0; k < 4; ++k) pd[k] = (q2[3 + k] - q0[3 + k]) / h2;
    const double* p = q1 + 3;  // conj(p) * pDot, vector part
    const double w[3] = {2 * (p[0] * pd[1] - p[1] * pd[0] - p[2] * pd[3] + p[3] * pd[2]),
                         2 * (p[0] * pd[2] + p[1] * pd[3] - p[2] * pd[0] - p[3] * pd[1]),
                         2 * (p[0] * pd[3] - p[1] * pd[2] + p[2] * pd[1] - p[3] * pd[0])};
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(w[k] - s[1].v[6 * i + 3 + k]));
    for (int k = 0; k < 6; ++k)
      worst = std::max(worst, std::fabs((s[2].v[6 * i + k] - s[0].v[6 * i + k]) / h2 - s[1].a[6 * i + k]));
  }
  return worst;
}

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
  Snapshot snaps[3];
  for (int k = 0; k < 20; ++k) {  // warm-up: analyses and workspaces settle
    step();
    Snapshot& snap = snaps[k % 3];
    snap.q.resize(7 * segments), snap.v.resize(6 * segments), snap.a.resize(6 * segments);
    solver.GetPositions(snap.q.data()), solver.GetVelocities(snap.v.data()), solver.GetAccelerations(snap.a.data());
  }
  // Steps 17, 18, 19 sit in slots 2, 0, 1.
  const Snapshot ordered[3] = {snaps[2], snaps[0], snaps[1]};
  const double mismatch = RateMismatch(ordered, segments);
  if (mismatch > 1e-4) state.SkipWithError("velocities or accelerations differ from differences of the positions");
  state.counters["rate_mismatch"] = mismatch;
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

BENCHMARK(KinStep)
    ->Arg(20)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

}  // namespace

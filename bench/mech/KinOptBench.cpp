// One frame of over-determinate kinematics on a 50-degree-of-freedom tree
// with 60 markers (180 soft rows) tracking a smooth motion: the weighted
// least-squares position analysis from the previous frame's solution, and
// the whole frame with approximate velocities and accelerations (seven
// position analyses), for UMFPACK (0) and PARDISO (1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/LogSystem.h"
#include "bench/math/CountingMalloc.h"
#include "bench/mech/KinTreeModel.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinSolverOptNewtonRaphson.h"

// Every allocation of the process counts, the sparse solvers' own included.
using osmira::bench::gAllocations;

namespace {

constexpr double kFrame = 0.01;  // s
constexpr int kMarkers = 60;

void KinOptFrame(benchmark::State& state) {
  const int solverType = static_cast<int>(state.range(0));
  const bool rates = state.range(1) != 0;
  KinBench::CTreeModel model(kMarkers);
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  AMech::CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  AMech::CKinSolver_ApproximateVelAccAnal approx(solver);
  // The solvers' texts on a channel whose level is off.
  solver.SetLogChannel(LogChan::MATH);
  approx.SetLogChannel(LogChan::MATH);
  solver.SetLinearSolverType(solverType);
  solver.kinematicTolerance = 1e-6;  // the analysis operation's default
  const int n = model.GetNumCoordinates();
  std::vector<double> q(n), exact(n), zeros(model.GetNumHardConstraints(), 0.0);
  double t = 0.0;
  auto frame = [&] {
    t += kFrame;
    approx.SetTime(t);
    model.GetPositions(q.data());
    approx.SetPositions(q.data());
    approx.SetMultipliers(zeros.data());
    bool ok = approx.DoPositionAnalysis().IsEmpty();
    if (ok && rates) ok = approx.DoVelocityAnalysis().IsEmpty() && approx.DoAccelerationAnalysis().IsEmpty();
    if (!ok) state.SkipWithError("kinematic frame failed");
    return ok;
  };
  for (int k = 0; k < 10; ++k)  // warm-up: patterns, factor objects and workspaces settle
    if (!frame()) return;
  const long before = gAllocations.load(), fetchesBefore = model.softValueFetches;
  long frames = 0;
  for (auto _ : state) {
    if (!frame()) return;
    ++frames;
  }
  state.counters["allocs/frame"] = frames ? double(gAllocations.load() - before) / frames : 0.0;
  state.counters["configs/frame"] = frames ? double(model.softValueFetches - fetchesBefore) / frames : 0.0;
  // How far the fit is from the motion the markers were made from (they
  // carry offsets of a few millimetres).
  solver.GetPositions(q.data());
  model.ExactPositions(t, exact.data());
  double worst = 0.0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(q[i] - exact[i]));
  state.counters["max|q-q*|"] = worst;
  state.counters["patterns"] = solver.GetNumPatternBuilds();
}

BENCHMARK(KinOptFrame)
    ->ArgNames({"pardiso", "rates"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// One frame of over-determinate kinematics on a 50-degree-of-freedom tree
// with 60 markers (180 soft rows) tracking a smooth motion: the weighted
// least-squares position analysis from the previous frame's solution, and
// the whole frame with approximate velocities and accelerations (seven
// position analyses), for UMFPACK (0) and PARDISO (1). Beside them, the
// sparse solver's own share of a frame: the KKT matrices the frames handed
// to it, recorded, then factorised and solved again by the solver library
// alone, so the time no code of ours can remove is measured apart.
#include <benchmark/benchmark.h>
#include <umfpack.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/LogSystem.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "bench/mech/KinTreeModel.h"
#include "bench/mech/SolverFloor.h"
#include "math/MatrixCCS.h"
#include "math/MumpsSolver.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinSolverOptNewtonRaphson.h"

// Every allocation of the process counts, the sparse solvers' own included.
using osmira::bench::gAllocations;

namespace {

constexpr double kFrame = 0.01;  // s
constexpr int kMarkers = 60;

// The weighted problem that counts the KKT matrices it assembles (one per
// Newton step, each factorised once) and, when asked, keeps every matrix
// with the residual it is solved for and the largest residual of every
// evaluation.
class CRecordingProblem : public AMech::CKinOptProbConstrainedDiagWeightedLeastSquare {
 public:
  using Base = AMech::CKinOptProbConstrainedDiagWeightedLeastSquare;
  using Base::Base;

  t_ErrVal EvaluateKKTResidual(double* r) override {
    t_ErrVal status = Base::EvaluateKKTResidual(r);
    const int N = GetNumCoordinates() + GetNumHardConstraints();
    if (recording) {
      residual.assign(r, r + N);
      double e = 0.0;
      for (double v : residual) e = std::max(e, std::fabs(v));
      errors.back().push_back(e);
    }
    return status;
  }
  t_ErrVal EvaluateKKTMatrix(AMech::CTensor2& K) override {
    t_ErrVal status = Base::EvaluateKKTMatrix(K);
    ++matrices;
    if (recording && status.IsEmpty()) {
      recorded.push_back(KinBench::CompressedColumns(K, GetNumCoordinates() + GetNumHardConstraints()));
      rhs.push_back(residual);
    }
    return status;
  }
  /// Starts the record of a new frame.
  void BeginFrame() {
    errors.emplace_back();
    frameStarts.push_back(recorded.size());
  }

  bool recording = false;
  long matrices = 0;
  std::vector<AMath::LinAlg::MatrixCCS<double>> recorded;
  std::vector<std::vector<double>> rhs;
  std::vector<size_t> frameStarts;
  /// Per frame, the largest residual of each evaluation in order.
  std::vector<std::vector<double>> errors;

 private:
  std::vector<double> residual;
};

// The tree, its problem and both solvers, run frame by frame along the
// motion, each frame from the previous frame's solution.
struct CFrameRun {
  explicit CFrameRun(int solverType) : model(kMarkers), problem(model), solver(model, problem), approx(solver) {
    // The solvers' texts on a channel whose level is off.
    solver.SetLogChannel(LogChan::MATH);
    approx.SetLogChannel(LogChan::MATH);
    solver.SetLinearSolverType(solverType);
    solver.kinematicTolerance = 1e-6;  // the analysis operation's default
    q.resize(model.GetNumCoordinates());
    zeros.assign(model.GetNumHardConstraints(), 0.0);
  }
  bool Frame(bool rates) {
    t += kFrame;
    approx.SetTime(t);
    model.GetPositions(q.data());
    approx.SetPositions(q.data());
    approx.SetMultipliers(zeros.data());
    bool ok = approx.DoPositionAnalysis().IsEmpty();
    if (ok && rates) ok = approx.DoVelocityAnalysis().IsEmpty() && approx.DoAccelerationAnalysis().IsEmpty();
    return ok;
  }

  KinBench::CTreeModel model;
  CRecordingProblem problem;
  AMech::CKinSolver_Optimization_NewtonRaphson solver;
  AMech::CKinSolver_ApproximateVelAccAnal approx;
  std::vector<double> q, zeros;
  double t = 0.0;
};

void KinOptFrame(benchmark::State& state) {
  const bool rates = state.range(1) != 0;
  CFrameRun run(static_cast<int>(state.range(0)));
  auto& [model, problem, solver, approx, q, zeros, t] = run;
  auto frame = [&] {
    const bool ok = run.Frame(rates);
    if (!ok) state.SkipWithError("kinematic frame failed");
    return ok;
  };
  for (int k = 0; k < 10; ++k)  // warm-up: patterns, factor objects and workspaces settle
    if (!frame()) return;
  const long before = gAllocations.load(), fetchesBefore = model.softValueFetches, matricesBefore = problem.matrices;
  long frames = 0;
  for (auto _ : state) {
    if (!frame()) return;
    ++frames;
  }
  state.counters["allocs/frame"] = frames ? double(gAllocations.load() - before) / frames : 0.0;
  state.counters["configs/frame"] = frames ? double(model.softValueFetches - fetchesBefore) / frames : 0.0;
  state.counters["factorisations/frame"] = frames ? double(problem.matrices - matricesBefore) / frames : 0.0;
  // How far the fit is from the motion the markers were made from (they
  // carry offsets of a few millimetres).
  const int n = model.GetNumCoordinates();
  std::vector<double> exact(n);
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
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

constexpr int kRecordedFrames = 20;

/// The solver library alone on the frames' own Newton steps: the KKT
/// matrices and right-hand sides of 20 position analyses are recorded, then
/// each benchmark iteration factorises and solves one recorded frame's
/// matrices with the library's default controls and nothing of ours around
/// the calls: UMFPACK's numeric factorisation and solve (with its default
/// iterative refinement), or MUMPS's symmetric factorisation and solve with
/// the PARDISO settings' 10 refinement steps. With the pattern kept the
/// analysis is made once; otherwise every matrix is analysed again, as a
/// one-off solve does. The time is the solver's floor under a frame, the
/// position analysis alone or the whole frame with approximate rates; the
/// counters give the Newton steps each frame needs and, for the position
/// analysis, the median largest KKT residual after 0, 1 and 2 steps.
void KinOptSolverFloor(benchmark::State& state) {
  const int solverType = static_cast<int>(state.range(0));
  const bool analyseEach = state.range(1) == 0;
  const bool rates = state.range(2) != 0;
  CFrameRun run(solverType);
  CRecordingProblem& problem = run.problem;
  for (int k = 0; k < 10; ++k)
    if (!run.Frame(rates)) return state.SkipWithError("kinematic frame failed");
  problem.recording = true;
  for (int k = 0; k < kRecordedFrames; ++k) {
    problem.BeginFrame();
    if (!run.Frame(rates)) return state.SkipWithError("kinematic frame failed");
  }
  problem.recording = false;
  problem.frameStarts.push_back(problem.recorded.size());
  const auto& recorded = problem.recorded;
  if (recorded.empty()) return state.SkipWithError("no Newton step recorded");
  const auto& A0 = recorded.front();
  const int n = A0.GetCols();
  const int nnz = A0.GetNumberOfElements();
  for (const auto& A : recorded)
    if (A.GetNumberOfElements() != nnz || !std::equal(A.GetColStarts(), A.GetColStarts() + n + 1, A0.GetColStarts()) ||
        !std::equal(A.GetRowIndices(), A.GetRowIndices() + nnz, A0.GetRowIndices()))
      return state.SkipWithError("the KKT pattern changed between frames");
  const int* Ap = A0.GetColStarts();
  const int* Ai = A0.GetRowIndices();
  std::vector<double> x(n);
  size_t frame = 0;
  bool failed = false;
  if (solverType == 0) {
    void* symbolic = nullptr;
    if (!analyseEach && umfpack_di_symbolic(n, n, Ap, Ai, A0.GetValues(), &symbolic, nullptr, nullptr) != UMFPACK_OK)
      return state.SkipWithError("UMFPACK analysis failed");
    for (auto _ : state) {
      for (size_t m = problem.frameStarts[frame]; m < problem.frameStarts[frame + 1]; ++m) {
        const double* Ax = recorded[m].GetValues();
        if (analyseEach) failed |= umfpack_di_symbolic(n, n, Ap, Ai, Ax, &symbolic, nullptr, nullptr) != UMFPACK_OK;
        void* numeric = nullptr;
        failed |= umfpack_di_numeric(Ap, Ai, Ax, symbolic, &numeric, nullptr, nullptr) != UMFPACK_OK;
        failed |= umfpack_di_solve(UMFPACK_A, Ap, Ai, Ax, x.data(), problem.rhs[m].data(), numeric, nullptr, nullptr) !=
                  UMFPACK_OK;
        umfpack_di_free_numeric(&numeric);
        if (analyseEach) umfpack_di_free_symbolic(&symbolic);
      }
      frame = (frame + 1) % kRecordedFrames;
    }
    if (symbolic) umfpack_di_free_symbolic(&symbolic);
  } else {
    using AMath::detail::MumpsSolver;
    constexpr double kMissingDiagonal = 1e-12;
    constexpr int kRefinements = 10;
    std::vector<int> rows, cols;
    std::vector<std::vector<double>> values(recorded.size());
    KinBench::UpperTriangle(A0, kMissingDiagonal, &rows, &cols, values[0]);
    for (size_t m = 1; m < recorded.size(); ++m)
      KinBench::UpperTriangle(recorded[m], kMissingDiagonal, nullptr, nullptr, values[m]);
    auto kept = std::make_unique<MumpsSolver>(MumpsSolver::Kind::kSymmetric);
    if (!analyseEach && kept->Analyze(n, rows, cols, kRefinements) < 0)
      return state.SkipWithError("MUMPS analysis failed");
    for (auto _ : state) {
      for (size_t m = problem.frameStarts[frame]; m < problem.frameStarts[frame + 1]; ++m) {
        std::unique_ptr<MumpsSolver> fresh;
        MumpsSolver* mumps = kept.get();
        if (analyseEach) {
          fresh = std::make_unique<MumpsSolver>(MumpsSolver::Kind::kSymmetric);
          mumps = fresh.get();
          failed |= mumps->Analyze(n, rows, cols, kRefinements) < 0;
        }
        failed |= mumps->Factorize(values[m].data()) < 0;
        std::copy(problem.rhs[m].begin(), problem.rhs[m].end(), x.begin());
        failed |= mumps->Solve(x.data(), 1) < 0;
      }
      frame = (frame + 1) % kRecordedFrames;
    }
  }
  if (failed) return state.SkipWithError("a recorded KKT matrix failed to factorise or solve");
  state.counters["factorisations/frame"] = double(recorded.size()) / kRecordedFrames;
  // The median largest residual after each Newton step, over the frames.
  for (size_t step = 0; step < (rates ? 0 : 3); ++step) {
    std::vector<double> e;
    for (const auto& list : problem.errors)
      if (step < list.size()) e.push_back(list[step]);
    if (e.empty()) continue;
    std::nth_element(e.begin(), e.begin() + e.size() / 2, e.end());
    state.counters["err" + std::to_string(step)] = e[e.size() / 2];
  }
}

BENCHMARK(KinOptSolverFloor)
    ->ArgNames({"pardiso", "patternkept", "rates"})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// What the version-2 line and the sheet benches share to time the interior-
// point solver alone on the programs a sweep posed: every solve of a run of
// steps is copied as its solver was given it, then each is solved again by
// a solver of its own from the standard start (x = 0, y = 0, z = s = 1, as
// every setter of the wrapping solvers leaves it), timing only `solve()`.
// The time is the thread's processor time, which a loaded machine disturbs
// less than the wall clock; compare it with the steps' CPU column.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "VynModelLib/SPSheetBase.h"
#include "math/opt/NonlinearSolverQPConst.h"

namespace osmira::bench {

/// Processor seconds this thread has run.
inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// One program of a run with the outcome its solve had there.
struct RecordedProgram {
  using Sparse = SPSheetBase::Sparse;
  using Dense = SPSheetBase::Dense;
  bool modes = false;
  Dense denseH, c, denseG, h, A, b;
  Sparse sparseH, sparseG;
  int kktMode = 0;
  double tolerances[4] = {};
  int maxIterations = 0, refinementSteps = 0, factorizationOption = 0;
  const LogChannelSet* log = nullptr;
  Dense x;
  int iterations = 0;
};

/// The programs of a run of steps, one list per step, while recording.
struct ProgramRecorder {
  std::vector<std::vector<RecordedProgram>> steps;

  /// Records every solve of `run()` into a step of its own.
  template <typename Run>
  void RecordStep(Run&& run) {
    steps.emplace_back();
    current_ = this;
    SPSheetBase::SolveWatch = &Watch;
    run();
    SPSheetBase::SolveWatch = nullptr;
    current_ = nullptr;
  }

 private:
  static void Watch(const SPSheetBase& problem, const AMath::Opt::CCvxSolverBase& solver, const t_ErrVal&) {
    RecordedProgram p;
    if (const auto* dense = dynamic_cast<const SPSheetBase::DenseSolver*>(&solver)) {
      p.modes = true;
      p.denseH = problem.ReducedHessian();
      p.c = problem.ReducedCost();
      p.denseG = problem.ReducedInequality();
      p.A = problem.ReducedEquality();
      p.kktMode = dense->KKTMode;
    } else if (const auto* sparse = dynamic_cast<const SPSheetBase::SparseSolver*>(&solver)) {
      p.sparseH = problem.Stiffness;
      p.c = problem.LinearTerm;
      p.sparseG = problem.Inequality;
      p.A = problem.EqualityDense;
      p.kktMode = sparse->KKTMode;
    } else {
      return;
    }
    p.h = problem.InequalityRhs;
    p.b = problem.EqualityRhs;
    p.tolerances[0] = solver.PrimalTol;
    p.tolerances[1] = solver.DualTol;
    p.tolerances[2] = solver.RelGapTol;
    p.tolerances[3] = solver.AbsGapTol;
    p.maxIterations = solver.MaxIterations;
    p.refinementSteps = solver.RefinementSteps;
    p.factorizationOption = solver.FactorizationOption;
    p.log = &solver.GetLogChannel();
    p.x = solver.x;
    p.iterations = solver.IterationIndex + 1;
    current_->steps.back().push_back(std::move(p));
  }
  static inline ProgramRecorder* current_ = nullptr;
};

/// Solves recorded programs as the wrapping problems do: a modes program
/// by a dense solver kept for its sizes and given the program through its
/// setter (a new one, reducing through H^-1 where it can, when none is kept
/// or H defeats the kept one's inverse), a full program by a sparse solver
/// of its own. Every solve starts from the standard start.
class ProgramReplayer {
 public:
  using Dense = SPSheetBase::DenseSolver;
  using Sparse = SPSheetBase::SparseSolver;

  /// Poses the program; returns the processor seconds of its `solve()`.
  double Solve(const RecordedProgram& p) {
    AMath::Opt::CCvxSolverBase& s = p.modes ? static_cast<AMath::Opt::CCvxSolverBase&>(Pose(p)) : PoseFull(p);
    s.PrimalTol = p.tolerances[0];
    s.DualTol = p.tolerances[1];
    s.RelGapTol = p.tolerances[2];
    s.AbsGapTol = p.tolerances[3];
    s.MaxIterations = p.maxIterations;
    s.RefinementSteps = p.refinementSteps;
    s.FactorizationOption = p.factorizationOption;
    s.SetLogChannel(*p.log);
    const double start = ThreadSeconds();
    s.solve();
    const double seconds = ThreadSeconds() - start;
    same_ = s.IterationIndex + 1 == p.iterations && s.x.GetRows() == p.x.GetRows() &&
            std::memcmp(s.x.GetData(), p.x.GetData(), sizeof(double) * static_cast<size_t>(p.x.GetRows())) == 0;
    return seconds;
  }

  /// Whether the last solve took the run's iterations to the same iterate.
  bool SameAsRun() const { return same_; }

 private:
  template <typename Solver, typename Matrix>
  static std::unique_ptr<Solver> Make(const RecordedProgram& p, const Matrix& H, const Matrix& G) {
    std::unique_ptr<Solver> made;
    try {
      made = std::make_unique<Solver>(H, p.c, G, p.h, p.A, p.b, 2);
    } catch (const t_ErrVal&) {
      made = std::make_unique<Solver>(H, p.c, G, p.h, p.A, p.b, 0);
    }
    if (made->HoldsInverse()) made->KKTMode = p.kktMode;
    return made;
  }

  Dense& Pose(const RecordedProgram& p) {
    const int n = p.denseH.GetCols(), m = p.denseG.GetRows(), rows = p.A.GetRows();
    for (auto& kept : dense_)
      if (kept->KKTMode == 2 && p.kktMode == 2 && kept->n == n && kept->m == m && kept->p == rows) {
        try {
          kept->SetProblem(p.denseH, p.denseG, p.h, p.A, p.b, p.c);
          return *kept;
        } catch (const t_ErrVal&) {
          break;
        }
      }
    dense_.push_back(Make<Dense>(p, p.denseH, p.denseG));
    return *dense_.back();
  }

  Sparse& PoseFull(const RecordedProgram& p) {
    sparse_.push_back(Make<Sparse>(p, p.sparseH, p.sparseG));
    return *sparse_.back();
  }

  std::vector<std::unique_ptr<Dense>> dense_;
  std::vector<std::unique_ptr<Sparse>> sparse_;
  bool same_ = false;
};

/// Times the solver alone over the recorded steps, one step per benchmark
/// iteration in turn (manual time: the sum of the step's `solve()` calls).
/// Counters: the programs and interior-point iterations a step holds, and
/// the replayed solves whose iterations or iterate differ from the run's.
inline void TimeRecordedPrograms(benchmark::State& state, const ProgramRecorder& recorded) {
  double programs = 0.0, iterations = 0.0;
  for (const auto& step : recorded.steps)
    for (const auto& p : step) {
      programs += 1.0;
      iterations += p.iterations;
    }
  if (programs == 0.0) return state.SkipWithError("the run posed no program");
  ProgramReplayer replayer;
  int differing = 0;
  for (const auto& step : recorded.steps)
    for (const auto& p : step) {
      replayer.Solve(p);
      differing += !replayer.SameAsRun();
    }
  size_t next = 0;
  for (auto _ : state) {
    double seconds = 0.0;
    for (const auto& p : recorded.steps[next]) seconds += replayer.Solve(p);
    state.SetIterationTime(seconds);
    next = (next + 1) % recorded.steps.size();
  }
  const double steps = static_cast<double>(recorded.steps.size());
  state.counters["qp_solves_per_step"] = programs / steps;
  state.counters["ip_iterations_per_step"] = iterations / steps;
  state.counters["replays_differing"] = differing;
}

}  // namespace osmira::bench

#pragma once
// What the version-2 line and the sheet benches share to time the interior-
// point solver alone on the programs a sweep posed: every solve of a run of
// steps is copied as its solver was given it, then solved again from the
// standard start (x = 0, y = 0, z = s = 1, as every setter of the wrapping
// solvers leaves it). A pass over all steps that only poses the programs is
// timed against one that poses and solves them; the difference per step is
// the floor. Processor time of the thread, read once per pass (a reading
// costs about a microsecond here); compare it with the steps' CPU column.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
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
/// made for it. Every solve starts from the standard start.
class ProgramReplayer {
 public:
  using Dense = SPSheetBase::DenseSolver;
  using Sparse = SPSheetBase::SparseSolver;

  /// Poses the program and, with `solve`, solves it.
  void Run(const RecordedProgram& p, bool solve) {
    AMath::Opt::CCvxSolverBase& s = p.modes ? static_cast<AMath::Opt::CCvxSolverBase&>(Pose(p)) : PoseFull(p);
    s.PrimalTol = p.tolerances[0];
    s.DualTol = p.tolerances[1];
    s.RelGapTol = p.tolerances[2];
    s.AbsGapTol = p.tolerances[3];
    s.MaxIterations = p.maxIterations;
    s.RefinementSteps = p.refinementSteps;
    s.FactorizationOption = p.factorizationOption;
    s.SetLogChannel(*p.log);
    if (!solve) return;
    s.solve();
    same_ = s.IterationIndex + 1 == p.iterations && s.x.GetRows() == p.x.GetRows() &&
            std::memcmp(s.x.GetData(), p.x.GetData(), sizeof(double) * static_cast<size_t>(p.x.GetRows())) == 0;
  }

  /// Whether the last solve took the run's iterations to the same iterate.
  bool SameAsRun() const { return same_; }
  /// Lets the sparse solvers of the last pass go.
  void BeginPass() { sparse_.clear(); }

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

/// Per benchmark iteration, times `pass(false)` (preparing every recorded
/// step) and `pass(true)` (preparing and solving it); the iteration's time
/// is their difference per step, and `prepare_us_per_step` the first. An
/// iteration passes twice over the whole run: give the row a fixed count.
template <typename Pass>
void TimeSolvesAgainstPreparation(benchmark::State& state, size_t steps, Pass&& pass) {
  double preparing = 0.0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    pass(false);
    const double t1 = ThreadSeconds();
    pass(true);
    const double t2 = ThreadSeconds();
    preparing += t1 - t0;
    state.SetIterationTime(std::max(0.0, (t2 - t1) - (t1 - t0)) / static_cast<double>(steps));
  }
  state.counters["prepare_us_per_step"] =
      1e6 * preparing / (static_cast<double>(state.iterations()) * static_cast<double>(steps));
}

/// The floor row of a recorded run: the interior-point solves alone per
/// step. Counters: the programs and interior-point iterations a step holds,
/// the full-form programs among them, a program's mean size (variables,
/// inequality and equality rows), and the replayed solves whose iterations
/// or iterate differ from the run's. `iterates_hash` folds the run's
/// solutions and iteration counts into 48 bits (exact in the JSON output):
/// two builds that solve alike to the bit give the same value.
inline void TimeRecordedPrograms(benchmark::State& state, const ProgramRecorder& recorded) {
  double programs = 0.0, iterations = 0.0, full = 0.0, variables = 0.0, rows = 0.0;
  uint64_t hash = 1469598103934665603ull;
  const auto fold = [&hash](const void* data, size_t bytes) {
    for (size_t k = 0; k < bytes; ++k) hash = (hash ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
  };
  for (const auto& step : recorded.steps)
    for (const auto& p : step) {
      fold(p.x.GetData(), sizeof(double) * static_cast<size_t>(p.x.GetNumberOfElements()));
      fold(&p.iterations, sizeof p.iterations);
      programs += 1.0;
      iterations += p.iterations;
      full += p.modes ? 0.0 : 1.0;
      variables += p.c.GetRows();
      rows += p.h.GetRows() + p.b.GetRows();
    }
  if (programs == 0.0) return state.SkipWithError("the run posed no program");
  ProgramReplayer replayer;
  int differing = 0;
  for (const auto& step : recorded.steps)
    for (const auto& p : step) {
      replayer.Run(p, true);
      differing += !replayer.SameAsRun();
    }
  TimeSolvesAgainstPreparation(state, recorded.steps.size(), [&](bool solve) {
    replayer.BeginPass();
    for (const auto& step : recorded.steps)
      for (const auto& p : step) replayer.Run(p, solve);
  });
  const double steps = static_cast<double>(recorded.steps.size());
  state.counters["qp_solves_per_step"] = programs / steps;
  state.counters["ip_iterations_per_step"] = iterations / steps;
  state.counters["full_form_per_step"] = full / steps;
  state.counters["mean_variables"] = variables / programs;
  state.counters["mean_rows"] = rows / programs;
  state.counters["replays_differing"] = differing;
  state.counters["iterates_hash"] = static_cast<double>(hash >> 16);
}

}  // namespace osmira::bench

// One recruitment step of the body study of recruitment_bench.vyn
// (make_recruitment_bench_model.py writes it): 20 segments, 50 degrees of
// freedom, 70 eliminated reaction components and 300 via-point muscles,
// solved with the default criterion at a fixed posture.
// Targets: at most 0.6 ms median for the whole step on one core; everything
// but the solve at most 0.15 ms and no allocation after the first step.
//
// BM_RecruitmentStep times the operation's own force analysis call by call
// and reports the median of their CPU times. BM_RecruitmentStepParts runs the same parts in the
// same order, each timed: the force update with the assembly of the study's
// columns, the model's update (which repeats that assembly, so the
// elimination is its time less the assembly's), the weights and bounds, the
// criterion's set-up and solve, and the write-back.
// BM_RecruitmentStepParts/1 starts each solve from the last step's solution
// (the model's RecruitmentStart), as the operation does; the benchmark
// repeats one posture, the best case for that start. /0 solves every step
// from the standard start (solver_iterations per step beside each).
// allocs_per_step comes from a counting malloc interposed in this program.
// BM_RecruitmentEquationFill reports how sparse the reduced equations are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "VynModelLib/AMuscleSystemModel.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/OsmiraStudyOpr.h"
#include "VynModelLib/VynMuscle.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "math/opt/CvxSolver.h"
#include "musc/MuscleRecruitment.h"

namespace {

// The thread's CPU time: the machine is shared, and the wall clock would
// count the time other programs hold the core.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Bench {
  OsmiraStudy* study = nullptr;
  VynMechOprInvMuscleDynAnl* operation = nullptr;
};

// Loads the model and runs its one step through the operation, which leaves
// the study at the step's posture with the operation prepared.
const Bench& Loaded() {
  static Bench bench = [] {
    StartModelLibProgram();
    auto* app = new VynStdApp;
    app->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/recruitment_bench.vyn"), "");
    Bench b;
    b.study = dynamic_cast<OsmiraStudy*>(app->UpdMainFolder().FindObject("Study"));
    b.operation = dynamic_cast<VynMechOprInvMuscleDynAnl*>(app->UpdMainFolder().FindObject("Study.InverseDynamics"));
    if (b.study != nullptr && b.operation != nullptr) b.operation->Execute(nullptr);
    return b;
  }();
  return bench;
}

double Median(std::vector<double>& values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void BM_RecruitmentStep(benchmark::State& state) {
  const Bench& b = Loaded();
  if (b.operation == nullptr) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  b.operation->DoForceAnalysis(false);  // the first step may allocate
  std::vector<double> times;
  times.reserve(1 << 20);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    const auto start = NowMs();
    b.operation->DoForceAnalysis(false);
    const auto stop = NowMs();
    if (times.size() < times.capacity()) times.push_back(stop - start);
  }
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["median_ms"] = Median(times);
  state.counters["max_activity"] = b.study->GetMaxMuscleActivity();
}

// The share of nonzero entries in the reduced equations the criterion sees
// (what the solver's products and Schur complements cost follows it), and
// the entries below 1e-12 of their row's largest, which only rounding
// leaves.
void BM_RecruitmentEquationFill(benchmark::State& state) {
  const Bench& b = Loaded();
  if (b.operation == nullptr) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  AMusc::CMuscleSystemModelForOsmiraStudy model(b.study, 0.0, false);
  for (auto _ : state) model.Update();
  const auto& C = *model.EquilibriumMatrix;
  long nonzero = 0, tiny = 0;
  for (int i = 0; i < C.GetRows(); ++i) {
    double largest = 0.0;
    for (int j = 0; j < C.GetCols(); ++j) largest = std::max(largest, std::fabs(C(i, j)));
    for (int j = 0; j < C.GetCols(); ++j) {
      nonzero += C(i, j) != 0.0;
      tiny += C(i, j) != 0.0 && std::fabs(C(i, j)) < 1e-12 * largest;
    }
  }
  state.counters["rounding_traces"] = static_cast<double>(tiny);
  state.counters["equations"] = C.GetRows();
  state.counters["unknowns"] = C.GetCols();
  state.counters["fill"] = static_cast<double>(nonzero) / std::max(1.0, static_cast<double>(C.GetRows()) * C.GetCols());
}

void BM_RecruitmentStepParts(benchmark::State& state) {
  const Bench& b = Loaded();
  if (b.operation == nullptr) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  const double lowerLimit = b.operation->GetCriterion()->PrimaryTerm()->GetLowerLimit();
  double assembly = 0.0, update = 0.0, weights = 0.0, solve = 0.0, writeBack = 0.0;
  // Kept across steps as the operation keeps them; the first step sizes them.
  AMusc::CMuscleSystemModelForOsmiraStudy model(b.study, lowerLimit, false);
  const bool warm = state.range(0) != 0;
  model.RecruitmentStart = std::make_unique<AMath::Opt::CCvxWarmStart>();
  AMath::Opt::CCvxWarmStart* const start = model.RecruitmentStart.get();
  long iterations = 0;
  VynMechOprInvMuscleDynAnl::AStepInputs inputs;
  // One whole step first, the write-back included: the first step of a
  // model sizes its storage, and allocations after it are what is counted.
  model.Update();
  b.operation->BuildWeightsAndBounds(model, inputs);
  auto first = b.operation->CreateCriterion(&model, inputs);
  bool solved = first != nullptr && AMusc::IsSolverSuccess(first->Solve());
  model.StoreSolution(first != nullptr ? &first->Solution : nullptr);
  model.KeptCriterion = std::move(first);
  long outsideSolve = 0;
  for (auto _ : state) {
    const long a0 = osmira::bench::gAllocations.load();
    const auto t0 = NowMs();
    b.study->BuildMuscleEquations(-1.0);
    const auto t1 = NowMs();
    model.Update();
    const auto t2 = NowMs();
    b.operation->BuildWeightsAndBounds(model, inputs);
    const long a3 = osmira::bench::gAllocations.load();
    const auto t3 = NowMs();
    auto criterion = b.operation->CreateCriterion(&model, inputs);
    if (!warm) start->Held = false;
    solved = solved && criterion != nullptr && AMusc::IsSolverSuccess(criterion->Solve());
    iterations += start->Iterations;
    const auto t4 = NowMs();
    const long a4 = osmira::bench::gAllocations.load();
    model.StoreSolution(criterion != nullptr ? &criterion->Solution : nullptr);
    model.KeptCriterion = std::move(criterion);
    const auto t5 = NowMs();
    outsideSolve += (a3 - a0) + (osmira::bench::gAllocations.load() - a4);
    assembly += t1 - t0;
    update += t2 - t1;
    weights += t3 - t2;
    solve += t4 - t3;
    writeBack += t5 - t4;
  }
  if (!solved) state.SkipWithError("the criterion did not solve the benchmark model");
  const double n = static_cast<double>(state.iterations());
  const double elimination = std::max(update - assembly, 0.0);
  const double total = assembly + elimination + weights + solve + writeBack;
  state.counters["allocs_outside_solve"] = static_cast<double>(outsideSolve) / n;
  state.counters["solver_iterations"] = static_cast<double>(iterations) / n;
  state.counters["outside_solve_ms"] = (total - solve) / n;
  state.counters["assembly_ms"] = assembly / n;
  state.counters["elimination_ms"] = elimination / n;
  state.counters["weights_bounds_ms"] = weights / n;
  state.counters["solve_ms"] = solve / n;
  state.counters["write_back_ms"] = writeBack / n;
  state.counters["assembly_share"] = assembly / total;
  state.counters["elimination_share"] = elimination / total;
  state.counters["weights_bounds_share"] = weights / total;
  state.counters["solve_share"] = solve / total;
  state.counters["write_back_share"] = writeBack / total;
}

}  // namespace

BENCHMARK(BM_RecruitmentStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecruitmentStepParts)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecruitmentEquationFill)->Unit(benchmark::kMicrosecond)->Apply(osmira::bench::Iterations<1>);

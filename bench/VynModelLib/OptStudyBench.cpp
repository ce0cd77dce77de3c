// The optimisation study's cost over the solver's own, on opt_bench.vyn (ten
// design variables, a weighted quadratic objective, an empty analysis) run
// by the feasible-direction solver, on one core:
// - BM_OptStudy: the whole Optimization operation from the start design;
// - BM_PeerProblem: the same solver from the same start on the same problem
//   written in C++.
// Both report evaluations per run: the study must make exactly the
// evaluations its peer makes. The target is the study's time per run at
// most the peer's plus 20 us per evaluation (overhead_us_per_eval, from the
// two runs' medians).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/OptStudy.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "math/opt/OptSolverFeasibleDirSearch.h"

namespace {

constexpr int kDesigns = 10;

VynStdApp& LoadedApp() {
  static std::unique_ptr<VynStdApp> app = [] {
    StartModelLibProgram();
    auto loaded = std::make_unique<VynStdApp>();
    loaded->LoadModel(nullptr, osmira::bench::SourcePath("bench/VynModelLib/opt_bench.vyn"), "");
    return loaded;
  }();
  return *app;
}

class AQuadraticPeer : public AMath::Opt::COptProb {
 public:
  AQuadraticPeer() : COptProb(kDesigns, 0, 0), steps_(kDesigns, 1e-5) {
    for (int i = 0; i < kDesigns; ++i) SetDesignBounds(i, -1.0, 2.0);
  }
  bool Evaluate() override {
    ++evaluations;
    double sum = 0.0;
    for (int i = 0; i < kDesigns; ++i) {
      const double d = design_[i] - 0.1 * (i + 1);
      sum += (i + 1) * d * d;
    }
    outputs_[0] = sum;
    return true;
  }
  bool EvaluateGradients() override { return FiniteDifferenceGradients(steps_.data()); }
  uint64_t evaluations = 0;

 private:
  std::vector<double> steps_;
};

// The operation's loop without the study: initialise, evaluate step 0, then
// iterate until converged.
uint64_t RunPeer(int maxSteps) {
  AQuadraticPeer peer;
  for (int i = 0; i < kDesigns; ++i) peer.SetDesignVariable(i, 0.0);
  AMath::Opt::COptSolverFeasibleDirSearch solver(peer, false);
  solver.SetObjectiveTolerance(1e-10);
  for (int i = 0; i < kDesigns; ++i) solver.SetDesignTolerance(i, 1e-8);
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-4);
  solver.Initialize();
  peer.Evaluate();
  for (int w = 1; w < maxSteps; ++w) {
    if (!solver.Iterate() || solver.IsConverged()) break;
  }
  return peer.evaluations;
}

double gStudyMicros = 0.0;
double gPeerMicros = 0.0;
double gEvaluations = 0.0;

void BM_OptStudy(benchmark::State& state) {
  auto* study = dynamic_cast<VynOptStudy*>(LoadedApp().UpdMainFolder().FindObject("Opt"));
  if (!study) {
    state.SkipWithError("opt_bench.vyn did not load");
    return;
  }
  VynOperation* operation = study->GetOptimization();
  auto* variables = study->GetDesignVariables();
  uint64_t evaluations = 0;
  double micros = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < variables->Size(); ++i) variables->GetAt(i)->SetValue(0.0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    operation->Execute(nullptr);
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    evaluations = study->GetOptimization()->GetProblem()->GetEvaluationCount();
  }
  gStudyMicros = micros / static_cast<double>(state.iterations());
  gEvaluations = static_cast<double>(evaluations);
  state.counters["evaluations"] = gEvaluations;
}
BENCHMARK(BM_OptStudy)->Unit(benchmark::kMillisecond);

void BM_PeerProblem(benchmark::State& state) {
  auto* study = dynamic_cast<VynOptStudy*>(LoadedApp().UpdMainFolder().FindObject("Opt"));
  const int maxSteps = study ? study->GetMaxIterationStep() : 200;
  uint64_t evaluations = 0;
  double micros = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    evaluations = RunPeer(maxSteps);
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  gPeerMicros = micros / static_cast<double>(state.iterations());
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["same_evaluations"] = static_cast<double>(evaluations) == gEvaluations ? 1.0 : 0.0;
  if (gEvaluations > 0) state.counters["overhead_us_per_eval"] = (gStudyMicros - gPeerMicros) / gEvaluations;
}
BENCHMARK(BM_PeerProblem)->Unit(benchmark::kMillisecond);

}  // namespace

// The recruitment criteria on the 300-muscle x 50-equation problem of
// bench/math/CvxBench.cpp (bench/math/RecruitmentProblem.h), each beside
// the bare solver it wraps, built from the same data: every round solves
// both once (new objects, as the recruitment step makes them), so the two
// see the same state of a shared machine. The counters are thread CPU times
// per solve and their ratio (target: at most 1.1). A criterion is
// constructed outside the timed part: the target is about its Solve.
//
// The strict min/max criteria run one linear program per stage; they report
// the stages and the time per stage over one linear program of the full
// problem (dense: the program of the first stage; sparse: the program of
// BM_MinMaxConeLinearProgram in CvxBench.cpp; target: at most 1.2).
//
// allocs_extra: allocations of one criterion Solve beyond those of the bare
// solve (set-up of the criterion's problem; the iterations are the bare
// solver's, whose allocations CvxBench.cpp counts).
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "base/LogSystem.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "bench/math/RecruitmentProblem.h"
#include "math/MatrixFR.h"
#include "math/NumericalLibrary.h"
#include "math/opt/ConicSolver.h"
#include "math/opt/MPC.h"
#include "math/opt/NonlinearObjectives.h"
#include "musc/MuscleRecruitmentDense.h"
#include "musc/MuscleRecruitmentSparse.h"

namespace {

using namespace AMusc;
using osmira::bench::kEquations;
using osmira::bench::kMuscles;
using V = AMath::LinAlg::MatrixFC<double>;
using I = AMath::LinAlg::MatrixFC<int>;
using CCS = AMath::LinAlg::MatrixCCS<double>;

/// The benchmark problem as a muscle-system model: muscles only.
class BenchModel : public CMuscleSystemModel {
 public:
  BenchModel() {
    const auto& r = osmira::bench::Problem();
    NumUnknowns = NumMuscles = kMuscles;
    NumEquations = kEquations;
    UnknownKinds.assign(kMuscles, MuscleActivity);
    EquilibriumMatrix = std::make_unique<AMath::LinAlg::MatrixFR<double>>(kEquations, kMuscles, r.A.GetData(), false);
    EquilibriumRhs = std::make_unique<AMath::LinAlg::MatrixFR<double>>(kEquations, 1, r.b.GetData(), false);
    Strengths = std::make_unique<AMath::LinAlg::MatrixFR<double>>(kMuscles, 1, 1.0);
    NominalStrengths = std::make_unique<AMath::LinAlg::MatrixFR<double>>(kMuscles, 1, 1.0);
    // Every round solves the same problem from the standard start, as the
    // bare solver does; a start from the last round's solution would time
    // a different solve.
    RecruitmentStart.reset();
  }
  t_ErrVal Update() override { return t_ErrVal(); }
  void Reserved1() override {}
  void Reserved2() override {}
  void Reserved3() override {}
};

BenchModel& Model() {
  static BenchModel model;
  return model;
}

/// The recruitment step's inputs: weights 1 and activities in [0, 1].
struct Inputs {
  V ones{kMuscles, 1, 1.0}, zeros{kMuscles, 1, 0.0};
  I indices{kMuscles, 1, 0};
  Inputs() {
    for (int j = 0; j < kMuscles; ++j) indices[j] = j;
  }
};
const Inputs& In() {
  static const Inputs inputs;
  return inputs;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <typename S>
void Quiet(S& solver, double tolerance) {
  solver.SetLogChannel(LogChan::MATH);
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = tolerance;
}

/// Times bare() and criterion->Solve() side by side; `stages` (when set)
/// turns the criterion's time into a time per stage.
void Paired(benchmark::State& state, const std::function<void()>& bare,
            const std::function<std::unique_ptr<CMuscleRecruitment>()>& make,
            const std::function<int(const CMuscleRecruitment&)>& stages = nullptr) {
  AMath::SetLibraryThreads(1);
  double bareTime = 0.0, criterionTime = 0.0;
  int count = 1;
  bool ok = true;
  bool bareFirst = true;
  for (auto _ : state) {
    auto criterion = make();
    // Alternate the order, so that neither side always finds the caches
    // and the allocator as the other left them.
    double bareSpent = 0.0;
    if (bareFirst) {
      const double start = CpuSeconds();
      bare();
      bareSpent = CpuSeconds() - start;
    }
    const double start = CpuSeconds();
    const t_ErrVal status = criterion->Solve();
    criterionTime += CpuSeconds() - start;
    ok = ok && status.IsEmpty();
    if (stages) count = stages(*criterion);
    // A criterion keeps its solver until it goes: gone before a bare solve
    // that follows, it leaves the allocator and caches as a bare solve
    // would, which the alternation relies on.
    criterion.reset();
    if (!bareFirst) {
      const double again = CpuSeconds();
      bare();
      bareSpent = CpuSeconds() - again;
    }
    bareTime += bareSpent;
    bareFirst = !bareFirst;
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["bare_us"] = 1e6 * bareTime / rounds;
  state.counters["criterion_us"] = 1e6 * criterionTime / rounds;
  state.counters["solved"] = ok ? 1 : 0;
  if (stages) {
    state.counters["stages"] = count;
    state.counters["per_stage_over_bare"] = criterionTime / count / bareTime;
  } else {
    state.counters["over_bare"] = criterionTime / bareTime;
  }
  auto criterion = make();
  long before = osmira::bench::gAllocations.load();
  bare();
  const long bareAllocs = osmira::bench::gAllocations.load() - before;
  before = osmira::bench::gAllocations.load();
  criterion->Solve();
  const long criterionAllocs = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_extra"] = static_cast<double>(criterionAllocs - bareAllocs);
}

void Report(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Apply(osmira::bench::Repetitions<5>)->ReportAggregatesOnly(true);
}

// Dense criteria against CMPC.

void BM_DenseMinMaxAux(benchmark::State& state) {
  const auto& r = osmira::bench::Problem();
  const Inputs& in = In();
  Paired(
      state,
      [&] {
        AMath::Opt::CMPC_MinMaxQP qp(in.ones, in.zeros, in.zeros, r.A, r.b, in.zeros, in.indices, in.ones, in.indices);
        Quiet(qp, 1e-6);
        benchmark::DoNotOptimize(qp.solve());
      },
      [&] {
        return std::make_unique<CMuscleRecruitmentMinMaxAux>(&Model(), in.ones, in.zeros, in.zeros, in.zeros,
                                                             in.indices, in.ones, in.indices, 1e-6);
      });
}
BENCHMARK(BM_DenseMinMaxAux)->Apply(Report);

void BM_DenseQuadratic(benchmark::State& state) {
  const auto& r = osmira::bench::Problem();
  const Inputs& in = In();
  Paired(
      state,
      [&] {
        AMath::Opt::CMPC_MinMaxQP qp(in.zeros, in.ones, in.zeros, r.A, r.b, in.zeros, in.indices, in.ones, in.indices);
        Quiet(qp, 1e-6);
        benchmark::DoNotOptimize(qp.solve());
      },
      [&] {
        return std::make_unique<CMuscleRecruitmentLinearQuadratic>(&Model(), in.ones, in.zeros, in.zeros, in.indices,
                                                                   in.ones, in.indices, 1e-6);
      });
}
BENCHMARK(BM_DenseQuadratic)->Apply(Report);

void BM_DensePolynomial(benchmark::State& state) {
  const auto& r = osmira::bench::Problem();
  const Inputs& in = In();
  Paired(
      state,
      [&] {
        AMath::Opt::CMPC_Polynomial solver(3.0, in.zeros, in.ones, r.A, r.b, in.zeros, in.indices, in.ones, in.indices);
        Quiet(solver, 1e-6);
        solver.DualTol = 1e-9;
        solver.MeritLineSearch = true;
        benchmark::DoNotOptimize(solver.solve());
      },
      [&] {
        return std::make_unique<CMuscleRecruitmentPolynomial>(&Model(), in.ones, in.zeros, in.indices, in.ones,
                                                              in.indices, 3.0, 1e-6);
      });
}
BENCHMARK(BM_DensePolynomial)->Apply(Report);

void BM_DenseStrictMinMax(benchmark::State& state) {
  const auto& r = osmira::bench::Problem();
  const Inputs& in = In();
  Paired(
      state,
      [&] {
        AMath::Opt::CMPC_MinMaxQP lp(in.ones, r.A, r.b);
        Quiet(lp, 1e-6);
        benchmark::DoNotOptimize(lp.solve());
      },
      [&] {
        return std::make_unique<CMuscleRecruitmentIterativeMinMax>(&Model(), in.ones, in.zeros, in.indices, in.ones,
                                                                   in.indices, 4, 1e-8, 1e-6);
      },
      [](const CMuscleRecruitment& c) { return static_cast<const CMuscleRecruitmentIterativeMinMax&>(c).NumStages; });
}
BENCHMARK(BM_DenseStrictMinMax)->Apply(Report);

// Sparse criteria against the sparse solvers, built from the criterion's own
// matrices.

std::unique_ptr<CMuscleRecruitmentMinMaxAux_sparse> SparseAux(bool quadratic) {
  const Inputs& in = In();
  if (quadratic)
    return std::make_unique<CMuscleRecruitmentLinearQuadratic_sparse>(&Model(), in.ones, in.zeros, in.zeros, in.indices,
                                                                      in.ones, in.indices, 1e-6, false, 1);
  return std::make_unique<CMuscleRecruitmentMinMaxAux_sparse>(&Model(), in.ones, in.zeros, in.zeros, in.zeros,
                                                              in.indices, in.ones, in.indices, 1e-6, false, 1);
}

void SparseQpPair(benchmark::State& state, bool quadratic) {
  const auto& r = osmira::bench::Problem();
  const auto shape = SparseAux(quadratic);
  std::vector<int> starts(kMuscles + 2), rows(kMuscles);
  for (int j = 0; j <= kMuscles; ++j) starts[j + 1] = j + 1 <= kMuscles ? j + 1 : kMuscles;
  for (int j = 0; j < kMuscles; ++j) rows[j] = j;
  const CCS P(kMuscles + 1, kMuscles + 1, kMuscles, starts.data(), rows.data(), shape->AuxQuadratic.GetData());
  V q(kMuscles + 1, 1, 1.0), A(kEquations, kMuscles + 1, 0.0);
  A.SetBlock(r.A.GetData(), 0, kEquations - 1, 0, kMuscles - 1);
  for (int j = 0; j < kMuscles; ++j) q[j] = shape->AuxLinear[j];
  Paired(
      state,
      [&] {
        AMath::Opt::CNonlinearSolver_QP<CCS, V> qp(P, q, *shape->ConstraintMatrix, *shape->ConstraintRhs, A, r.b);
        Quiet(qp, 1e-6);
        benchmark::DoNotOptimize(qp.solve());
      },
      [quadratic]() -> std::unique_ptr<CMuscleRecruitment> { return SparseAux(quadratic); });
}

void BM_SparseMinMaxAux(benchmark::State& state) { SparseQpPair(state, false); }
BENCHMARK(BM_SparseMinMaxAux)->Apply(Report);
void BM_SparseQuadratic(benchmark::State& state) { SparseQpPair(state, true); }
BENCHMARK(BM_SparseQuadratic)->Apply(Report);

void BM_SparsePolynomial(benchmark::State& state) {
  const auto& r = osmira::bench::Problem();
  const Inputs& in = In();
  const auto make = [&] {
    return std::make_unique<CMuscleRecruitmentPolynomial_sparse>(&Model(), in.ones, in.zeros, in.indices, in.ones,
                                                                 in.indices, 3.0, 1e-6, false, 1);
  };
  const auto shape = make();
  Paired(
      state,
      [&] {
        AMath::Opt::CNonlinearSolver_Polynomial<CCS, V> solver(3.0, shape->ScaledWeights, *shape->ConstraintMatrix,
                                                               *shape->ConstraintRhs, r.A, r.b);
        Quiet(solver, 1e-6);
        solver.DualTol = 1e-9;
        solver.MeritLineSearch = true;
        benchmark::DoNotOptimize(solver.solve());
      },
      [&]() -> std::unique_ptr<CMuscleRecruitment> { return make(); });
}
BENCHMARK(BM_SparsePolynomial)->Apply(Report);

/// The linear program of BM_MinMaxConeLinearProgram (CvxBench.cpp): t over
/// (x, t) with x_i - t <= 0, 0 <= x <= 1 and [A 0] (x, t) = b.
void SolveConeMinMax() {
  const auto& r = osmira::bench::Problem();
  const osmira::bench::ConeMinMax p(r.A);
  AMath::Opt::CConicSolver<CCS, V> cone(p.c, p.G, p.h, p.A, r.b);
  cone.SetLogChannel(LogChan::MATH);
  benchmark::DoNotOptimize(cone.solve());
}

void BM_SparseStrictMinMax(benchmark::State& state) {
  const Inputs& in = In();
  Paired(
      state, SolveConeMinMax,
      [&]() -> std::unique_ptr<CMuscleRecruitment> {
        return std::make_unique<CMuscleRecruitmentIterativeMinMax_sparse>(&Model(), in.ones, in.zeros, in.indices,
                                                                          in.ones, in.indices, 4, 1e-8, 1e-6, false, 1);
      },
      [](const CMuscleRecruitment& c) {
        return static_cast<const CMuscleRecruitmentIterativeMinMax_sparse&>(c).NumStages;
      });
}
BENCHMARK(BM_SparseStrictMinMax)->Apply(Report);

}  // namespace

// The interior-point solvers on the muscle-recruitment problem of a
// full-body gait model: 300 muscles (activities in [0, 1]) and 50
// equilibrium equations, each muscle spanning 1 to 4 of them, solved to the
// default tolerances on one core. The target is at most 200 us per
// quadratic solve, and at most twice that for the min/max and polynomial
// criteria of the same size.
//
// CVXOPT 1.3.0 (Debian python3-cvxopt), cvxopt.solvers.qp with default
// options on the same problem, one BLAS thread: bench/math/cvxopt_recruitment.py
// (beside this file; it builds the problem with the generator of
// tests/math/ref/make_cvxopt_refs.py) printed a median of 17.99 ms of process
// time over 31 solves, 7 iterations, on core 3 of the development machine
// right after a run of this program on the same core (load average about 17
// on 8 cores). Compare CPU times: the machine is shared, and wall times there
// include the waits for a core.
//
// The counters allocs_setup and allocs_per_iteration come from a counting
// malloc interposed in this program (it sees operator new, the aligned
// matrix blocks, CHOLMOD and OpenBLAS alike): allocations of one solve with
// a 2-iteration limit (the structure's set-up in the first iteration), and
// the further allocations per iteration of a solve with more iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "bench/math/RecruitmentProblem.h"
#include "math/NumericalLibrary.h"
#include "math/opt/ConicSolver.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/MPC.h"
#include "math/opt/NonlinearObjectives.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;

using osmira::bench::gAllocations;
using osmira::bench::kEquations;
using osmira::bench::kMuscles;
using osmira::bench::Recruitment;

using SparseQP = AMath::Opt::CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;

std::unique_ptr<SparseQP> MakeQp() {
  const Recruitment& r = osmira::bench::Problem();
  std::vector<int> starts(kMuscles + 1), rows(kMuscles);
  std::vector<double> twos(kMuscles, 2.0);
  for (int j = 0; j < kMuscles; ++j) starts[j + 1] = j + 1, rows[j] = j;
  const MatrixCCS<double> H(kMuscles, kMuscles, kMuscles, starts.data(), rows.data(), twos.data());
  auto qp = std::make_unique<SparseQP>(H, MatrixFC<double>(kMuscles, 1, 0.0), Recruitment::Bounds(0),
                                       Recruitment::BoundValues(), r.A, r.b);
  qp->SetLogChannel(LogChan::MATH);  // a DEBUG channel that is off: no iteration log
  return qp;
}

/// Allocations of a solve limited to 2 iterations, and the further ones per
/// iteration of a solve limited to 6 (after a warm-up solve, so that the
/// libraries' one-time allocations are not counted).
template <typename Make>
void CountAllocations(benchmark::State& state, Make make) {
  make()->solve();
  auto first = make();
  first->MaxIterations = 2;
  long before = gAllocations.load();
  first->solve();
  const long setup = gAllocations.load() - before;
  auto longer = make();
  longer->MaxIterations = 6;
  before = gAllocations.load();
  longer->solve();
  const long further = gAllocations.load() - before - setup;
  state.counters["allocs_setup"] = static_cast<double>(setup);
  state.counters["allocs_per_iteration"] = static_cast<double>(further) / 4.0;
}

/// One recruitment solve as the recruitment makes it: a new solver object.
void BM_QuadraticRecruitment(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  osmira::bench::Problem();
  int iterations = 0;
  for (auto _ : state) {
    auto qp = MakeQp();
    benchmark::DoNotOptimize(qp->solve());
    iterations = qp->IterationIndex;
  }
  state.counters["ip_iterations"] = iterations;
  CountAllocations(state, MakeQp);
}
BENCHMARK(BM_QuadraticRecruitment)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

/// The same with the structure set up once: Reset and solve.
void BM_QuadraticRecruitmentResolve(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  auto qp = MakeQp();
  for (auto _ : state) {
    qp->Reset(true);
    benchmark::DoNotOptimize(qp->solve());
  }
}
BENCHMARK(BM_QuadraticRecruitmentResolve)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

std::unique_ptr<AMath::Opt::CMPC_MinMaxQP> MakeMinMax() {
  const Recruitment& r = osmira::bench::Problem();
  MatrixFC<int> indices(kMuscles, 1);
  for (int j = 0; j < kMuscles; ++j) indices[j] = j;
  const MatrixFC<double> ones(kMuscles, 1, 1.0), zeros(kMuscles, 1, 0.0);
  auto problem =
      std::make_unique<AMath::Opt::CMPC_MinMaxQP>(ones, zeros, zeros, r.A, r.b, zeros, indices, ones, indices);
  problem->SetLogChannel(LogChan::MATH);
  return problem;
}

/// The min/max criterion with its auxiliary variable (dense solver).
void BM_MinMaxRecruitment(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  int iterations = 0;
  for (auto _ : state) {
    auto problem = MakeMinMax();
    benchmark::DoNotOptimize(problem->solve());
    iterations = problem->IterationIndex;
  }
  state.counters["ip_iterations"] = iterations;
  CountAllocations(state, MakeMinMax);
}
BENCHMARK(BM_MinMaxRecruitment)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

std::unique_ptr<AMath::Opt::CMPC_Polynomial> MakePolynomial() {
  const Recruitment& r = osmira::bench::Problem();
  MatrixFC<int> indices(kMuscles, 1);
  for (int j = 0; j < kMuscles; ++j) indices[j] = j;
  const MatrixFC<double> ones(kMuscles, 1, 1.0), zeros(kMuscles, 1, 0.0);
  auto problem =
      std::make_unique<AMath::Opt::CMPC_Polynomial>(3.0, zeros, ones, r.A, r.b, zeros, indices, ones, indices);
  problem->SetLogChannel(LogChan::MATH);
  problem->MeritLineSearch = true;
  problem->DualTol = problem->PrimalTol * 1e-3;  // tolerance * 0.1^p as the recruitment sets it
  return problem;
}

/// The polynomial criterion, power 3 (dense solver, merit line search).
void BM_PolynomialRecruitment(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  int iterations = 0;
  for (auto _ : state) {
    auto problem = MakePolynomial();
    benchmark::DoNotOptimize(problem->solve());
    iterations = problem->IterationIndex;
  }
  state.counters["ip_iterations"] = iterations;
  CountAllocations(state, MakePolynomial);
}
BENCHMARK(BM_PolynomialRecruitment)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

/// Thread CPU time in seconds.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/// The targets as ratios, side by side: each round solves the quadratic,
/// the min/max and the polynomial criterion once (new objects, as the
/// recruitment makes them), so the three see the same state of a shared
/// machine; the counters are the criteria's times over the quadratic one.
void BM_CriterionRatios(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  double times[3] = {0.0, 0.0, 0.0};
  for (auto _ : state) {
    double start = CpuSeconds();
    benchmark::DoNotOptimize(MakeQp()->solve());
    double end = CpuSeconds();
    times[0] += end - start;
    start = end;
    benchmark::DoNotOptimize(MakeMinMax()->solve());
    end = CpuSeconds();
    times[1] += end - start;
    start = end;
    benchmark::DoNotOptimize(MakePolynomial()->solve());
    times[2] += CpuSeconds() - start;
  }
  state.counters["qp_us"] = 1e6 * times[0] / static_cast<double>(state.iterations());
  state.counters["minmax_over_qp"] = times[1] / times[0];
  state.counters["polynomial_over_qp"] = times[2] / times[0];
}
BENCHMARK(BM_CriterionRatios)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

using SparsePower = AMath::Opt::CNonlinearSolver_Polynomial<MatrixCCS<double>, MatrixFC<double>>;

std::unique_ptr<SparsePower> MakeSparsePower() {
  const Recruitment& r = osmira::bench::Problem();
  auto problem = std::make_unique<SparsePower>(3.0, MatrixFC<double>(kMuscles, 1, 1.0), Recruitment::Bounds(0),
                                               Recruitment::BoundValues(), r.A, r.b);
  problem->SetLogChannel(LogChan::MATH);
  problem->MeritLineSearch = true;
  problem->DualTol = problem->PrimalTol * 1e-3;
  return problem;
}

/// The power criterion, power 3, through the sparse nonlinear solver.
void BM_PowerRecruitmentSparse(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  int iterations = 0;
  for (auto _ : state) {
    auto problem = MakeSparsePower();
    benchmark::DoNotOptimize(problem->solve());
    iterations = problem->IterationIndex;
  }
  state.counters["ip_iterations"] = iterations;
  CountAllocations(state, MakeSparsePower);
}
BENCHMARK(BM_PowerRecruitmentSparse)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

using Cone = AMath::Opt::CConicSolver<MatrixCCS<double>, MatrixFC<double>>;

/// One linear program of the iterative min/max recruitment: minimise t over
/// (x, t) with x_i - t <= 0, 0 <= x <= 1 and [A 0] (x, t) = b.
std::unique_ptr<Cone> MakeConeMinMax() {
  const Recruitment& r = osmira::bench::Problem();
  const osmira::bench::ConeMinMax p(r.A);
  auto cone = std::make_unique<Cone>(p.c, p.G, p.h, p.A, r.b);
  cone->SetLogChannel(LogChan::MATH);
  return cone;
}

/// One linear program of the iterative min/max criterion (cone solver).
void BM_MinMaxConeLinearProgram(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  for (auto _ : state) {
    auto cone = MakeConeMinMax();
    benchmark::DoNotOptimize(cone->solve());
  }
  CountAllocations(state, MakeConeMinMax);
}
BENCHMARK(BM_MinMaxConeLinearProgram)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(osmira::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

}  // namespace

namespace {

/// A well-conditioned symmetric positive definite matrix of order n.
MatrixFC<double> ReducedMatrix(int n) {
  MatrixFC<double> B(n, n, 0.0), S(n, n, 0.0);
  uint64_t state = 7;
  for (int i = 0; i < n * n; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    B[i] = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
  }
  B.Syrk(S, 'N', 1.0, 0.0, 'L');
  for (int i = 0; i < n; ++i) S(i, i) += n;
  return S;
}

/// The Cholesky factor of the reduced matrix of the equality rows (its
/// order the number of equilibrium equations): once per interior-point
/// iteration.
void BM_ReducedFactor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> S = ReducedMatrix(n);
  MatrixFC<double> M(n, n, 0.0);
  for (auto _ : state) {
    M.AssignValues(S);
    benchmark::DoNotOptimize(AMath::Opt::detail::SmallCholesky(M));
  }
}
BENCHMARK(BM_ReducedFactor)->Arg(50)->Arg(51)->Unit(benchmark::kNanosecond);

/// Its solve: four per iteration of the quadratic solver.
void BM_ReducedSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MatrixFC<double> M = ReducedMatrix(n);
  AMath::Opt::detail::SmallCholesky(M);
  std::vector<double> v(n, 1.0);
  for (auto _ : state) {
    AMath::Opt::detail::SmallCholeskySolve(M, v.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReducedSolve)->Arg(50)->Arg(51)->Unit(benchmark::kNanosecond);

}  // namespace

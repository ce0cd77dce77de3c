// The design solvers, the simplex method and the radial-basis fit on small
// problems of the sizes the studies and the 3-D transforms pose.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "math/opt/OptSolverComplex.h"
#include "math/opt/OptSolverFeasibleDirSearch.h"
#include "math/opt/RadialBasis.h"
#include "math/opt/SimplexLP.h"

namespace {

using AMath::LinAlg::MatrixFC;

/// A dense program: minimise c . x over random <= rows with positive right-hand
/// sides and a few >= rows, so both phases run.
void BM_SolveLP(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), m = n;
  std::mt19937 generator(3);
  std::uniform_real_distribution<double> uniform(0.1, 1.0);
  std::vector<double> rows(m * n), rhs(m), costs(n);
  std::vector<int> types(m);
  for (double& v : rows) v = uniform(generator);
  for (int i = 0; i < m; ++i) {
    // Every fourth row is a >= row: 3 of 10, or 10 of 40. Its right-hand side of 0.5 rules out x =
    // 0, so a feasible point has to be found first.
    types[i] = i % 4 == 0 ? AMath::Opt::LP_ROW_GREATER : AMath::Opt::LP_ROW_LESS;
    rhs[i] = types[i] == AMath::Opt::LP_ROW_GREATER ? 0.5 : 10.0 * uniform(generator);
  }
  // Negative costs push x upwards. The <= rows still bound it for x >= 0, because every
  // coefficient is at least 0.1.
  for (double& c : costs) c = -uniform(generator);
  std::vector<double> x(n);
  for (auto _ : state) {
    // SolveLP gets writable pointers, so each iteration works on fresh copies of the rows,
    // right-hand sides and types. The copying is part of the measured time.
    std::vector<double> r = rows, b = rhs;
    std::vector<int> t = types;
    benchmark::DoNotOptimize(AMath::Opt::SolveLP(n, m, t.data(), x.data(), b.data(), costs.data(), r.data()));
  }
}
BENCHMARK(BM_SolveLP)->Arg(10)->Arg(40);

/// Thin-plate fit of r centres in 3-D with a linear polynomial, 3 value columns.
void BM_SolveRadialBasisSystem(benchmark::State& state) {
  const int r = static_cast<int>(state.range(0));
  std::mt19937 generator(5);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  MatrixFC<double> points(r, 3), values(r, 3), fit;
  for (int i = 0; i < points.GetNumberOfElements(); ++i) points[i] = uniform(generator);
  for (int i = 0; i < values.GetNumberOfElements(); ++i) values[i] = uniform(generator);
  for (auto _ : state) benchmark::DoNotOptimize(AMath::LinAlg::SolveRadialBasisSystem(points, values, 4, 0.0, 1, fit));
}
BENCHMARK(BM_SolveRadialBasisSystem)->Arg(50)->Arg(400);

/// Hock-Schittkowski 71 with its equality as <=, analytic gradients.
class Hs71 : public AMath::Opt::COptProb {
 public:
  // The start is strictly feasible: the outputs there are 22 for the objective, and -3 and -7 for
  // the two constraints, which hold when they are <= 0.
  Hs71() : COptProb(4, 0, 2) {
    for (int i = 0; i < 4; ++i) SetDesignBounds(i, 1.0, 5.0);
    const double start[] = {1.0, 4.0, 4.0, 2.0};
    SetDesign(start);
  }
  bool Evaluate() override {
    const double* x = design_.data();
    outputs_[0] = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    outputs_[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
    outputs_[2] = 25.0 - x[0] * x[1] * x[2] * x[3];
    return true;
  }
  bool EvaluateGradients() override {
    const double* x = design_.data();
    const double s = x[0] + x[1] + x[2];
    // Three rows of four derivatives in the order of `outputs_`: objective, sum of squares,
    // product. At the start the objective's row is 20, 2, 3, 9. A change in Evaluate must be
    // repeated here.
    const double g[] = {x[3] * s + x[0] * x[3],
                        x[0] * x[3],
                        x[0] * x[3] + 1.0,
                        x[0] * s,
                        2 * x[0],
                        2 * x[1],
                        2 * x[2],
                        2 * x[3],
                        -x[1] * x[2] * x[3],
                        -x[0] * x[2] * x[3],
                        -x[0] * x[1] * x[3],
                        -x[0] * x[1] * x[2]};
    std::copy(g, g + 12, gradients_.begin());
    return true;
  }
};

void BM_FeasibleDirectionsHs71(benchmark::State& state) {
  // The problem is rebuilt in each iteration so that every solve begins at the same design;
  // construction and setup are therefore timed too.
  for (auto _ : state) {
    Hs71 problem;
    AMath::Opt::COptSolverFeasibleDirSearch solver(problem, false);
    solver.SetObjectiveTolerance(1e-9);
    for (int i = 0; i < 4; ++i) solver.SetDesignTolerance(i, 1e-7);
    // Counting begins at 1 because output 0 is the objective.
    for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-2);
    solver.Initialize();
    int steps = 0;
    // Stops after 1000 steps, when Iterate returns false, or on convergence, whichever comes
    // first.
    while (steps++ < 1000 && solver.Iterate() && !solver.IsConverged()) {
    }
    benchmark::DoNotOptimize(problem.GetOutputs()[0]);
  }
}
BENCHMARK(BM_FeasibleDirectionsHs71)->Unit(benchmark::kMillisecond);

void BM_ComplexMethodHs71(benchmark::State& state) {
  for (auto _ : state) {
    Hs71 problem;
    // The solver sees the constrained problem only through this penalty wrapper, which refers to
    // `problem` and is given its start design explicitly.
    AMath::Opt::COptProbUnconstrainedPolynomial penalty(problem, 1e4, 2);
    penalty.SetDesign(problem.GetDesign());
    AMath::Opt::COptSolverComplexPenalty solver(penalty, 1e10);
    solver.SetPopulationSize(10);
    solver.SetAlpha(1.3);
    solver.SetRepeatConstant(4);
    // The fixed seed makes each iteration repeat the same random choices, so the timings compare
    // equal work.
    solver.SetRandomSeed(1);
    solver.SetObjectiveTolerance(1e-9);
    for (int i = 0; i < 4; ++i) {
      solver.SetBoxSize(i, 1.0);
      solver.SetDesignTolerance(i, 4e-6);
    }
    solver.Initialize();
    solver.GeneratePopulation();
    // Convergence is tested before each step, so a population that already meets the tolerances
    // costs no step; the cap is 50,000.
    for (int steps = 0; steps < 50000 && !solver.IsConverged(); ++steps) solver.Iterate();
    benchmark::DoNotOptimize(solver.GetBestIndex());
  }
}
BENCHMARK(BM_ComplexMethodHs71)->Unit(benchmark::kMillisecond);

}  // namespace

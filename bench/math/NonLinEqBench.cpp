// Newton solves of Broyden's tridiagonal system (n unknowns, from x = -1) with
// the dense LU and with the two sparse one-shot options, and the trust region.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/NonLinEqSolverTrustRegion.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;

/// f_i = (3 - 2 x_i) x_i - x_{i-1} - 2 x_{i+1} + 1 with its analytic Jacobian.
class BroydenTridiagonal : public AMath::Opt::CNonLinEqWithJac {
 public:
  // Builds exactly one of the two Jacobians, chosen by `sparse`. The base class holds just a raw
  // pointer to it, valid while this object lives, so the problem must outlive its solver.
  BroydenTridiagonal(int n, bool sparse)
      : CNonLinEqWithJac(static_cast<size_t>(n), static_cast<size_t>(n), sparse, false), n_(n) {
    if (sparse) {
      // The pattern is fixed: three diagonals, filled per evaluation.
      std::vector<int> starts(n + 1), rows;
      // For n = 4 the columns hold rows {0,1}, {0,1,2}, {1,2,3} and {2,3}, so `starts` becomes 0,
      // 2, 5, 8, 10.
      for (int j = 0; j < n; ++j) {
        starts[j] = static_cast<int>(rows.size());
        for (int i = std::max(0, j - 1); i <= std::min(n - 1, j + 1); ++i) rows.push_back(i);
      }
      starts[n] = static_cast<int>(rows.size());
      std::vector<double> values(rows.size(), 0.0);
      sparseJac_ = std::make_unique<MatrixCCS<double>>(n, n, static_cast<int>(rows.size()), starts.data(), rows.data(),
                                                       values.data());
      jacSparse_ = sparseJac_.get();
    } else {
      // The zero fill matters: an evaluation writes just the three diagonals and leaves the other
      // entries alone.
      denseJac_ = std::make_unique<MatrixFC<double>>(n, n, 0.0);
      jacDense_ = denseJac_.get();
    }
  }

  bool EvaluateResidual() override {
    const double* x = unknowns_.data();
    // At the start x = -1 the common part is -4, which gives -2 in the first row, -1 in the inner
    // rows and -3 in the last, as each end row lacks one neighbour.
    for (int i = 0; i < n_; ++i) {
      res_[i] = (3.0 - 2.0 * x[i]) * x[i] + 1.0;
      if (i > 0) res_[i] -= x[i - 1];
      if (i < n_ - 1) res_[i] -= 2.0 * x[i + 1];
    }
    return true;
  }

  bool EvaluateJacobianAnalytically() override {
    const double* x = unknowns_.data();
    if (denseJac_) {
      MatrixFC<double>& j = *denseJac_;
      for (int i = 0; i < n_; ++i) {
        j(i, i) = 3.0 - 4.0 * x[i];
        if (i > 0) j(i, i - 1) = -1.0;
        if (i < n_ - 1) j(i, i + 1) = -2.0;
      }
      return true;
    }
    const int* starts = sparseJac_->GetColStarts();
    const int* rows = sparseJac_->GetRowIndices();
    double* values = sparseJac_->GetValues();
    // Column j differentiates by x_j: the row below the diagonal sees x_j as its x_{i-1} and gets
    // -1, the row above sees it as x_{i+1} and gets -2.
    for (int j = 0; j < n_; ++j)
      for (int p = starts[j]; p < starts[j + 1]; ++p)
        values[p] = rows[p] == j ? 3.0 - 4.0 * x[j] : (rows[p] > j ? -1.0 : -2.0);
    return true;
  }

 private:
  int n_;
  std::unique_ptr<MatrixFC<double>> denseJac_;
  std::unique_ptr<MatrixCCS<double>> sparseJac_;
};

// One problem and one solver serve the whole run, so their construction stays outside the timing.
// For a sparse problem, option 1 is run as UMFPACK and 0 as PARDISO.
template <typename Solver>
void RunSolve(benchmark::State& state, bool sparse, int option) {
  const int n = static_cast<int>(state.range(0));
  BroydenTridiagonal problem(n, sparse);
  Solver solver(problem);
  solver.SetLinearSolver(option);
  const std::vector<double> start(n, -1.0);
  solver.SetStartValues(start.data());
  for (auto _ : state) {
    if (!solver.Solve()) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(problem.GetUnknowns());
  }
}

void BM_NewtonDense(benchmark::State& state) {
  RunSolve<AMath::Opt::CNonLinEqSolverNewtonRaphsonBase>(state, false, 1);
}
void BM_NewtonSparseUmfpack(benchmark::State& state) {
  RunSolve<AMath::Opt::CNonLinEqSolverNewtonRaphsonBase>(state, true, 1);
}
void BM_NewtonSparsePardiso(benchmark::State& state) {
  RunSolve<AMath::Opt::CNonLinEqSolverNewtonRaphsonBase>(state, true, 0);
}
void BM_TrustRegionDense(benchmark::State& state) { RunSolve<AMath::Opt::CNonLinEqSolverTrustRegion>(state, false, 1); }

BENCHMARK(BM_NewtonDense)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
// At n = 5000 the sparse Jacobian stores 14,998 values; a dense one would need 25 million doubles,
// 200 MB.
BENCHMARK(BM_NewtonSparseUmfpack)->Arg(10)->Arg(100)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewtonSparsePardiso)->Arg(10)->Arg(100)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrustRegionDense)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

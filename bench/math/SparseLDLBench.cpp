// The multifrontal LDL^T side by side with CHOLMOD on the same matrices:
// a 2-D Laplacian of 250,000 unknowns (500 x 500) and a 3-D one of 125,000
// (50 x 50 x 50), factorisation and a one-column solve. CHOLMOD is run
// with the same AMD ordering as the multifrontal LDL (one method, no METIS),
// so the comparison measures the factorisation, not the ordering.
#include <benchmark/benchmark.h>
#include <cholmod.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "math/NumericalLibrary.h"
#include "math/SparseLDL.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;

/// The lower triangle of the 5-point (2-D) or 7-point (3-D) Laplacian on a
/// grid of side k, rows ascending.
MatrixCCS<double> Laplacian(int k, int dims) {
  const int n = dims == 2 ? k * k : k * k * k;
  std::vector<int> starts(1, 0), rows;
  std::vector<double> values;
  const int strides[3] = {1, k, k * k};
  for (int j = 0; j < n; ++j) {
    rows.push_back(j);
    values.push_back(2.0 * dims);
    for (int d = 0; d < dims; ++d) {
      const int coordinate = (j / strides[d]) % k;
      if (coordinate + 1 < k) {
        rows.push_back(j + strides[d]);
        values.push_back(-1.0);
      }
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  return MatrixCCS<double>(n, n, static_cast<int>(rows.size()), starts.data(), rows.data(), values.data());
}

const MatrixCCS<double>& Problem(int which) {
  static const MatrixCCS<double> grid2 = Laplacian(500, 2), grid3 = Laplacian(50, 3);
  return which == 2 ? grid2 : grid3;
}

/// CHOLMOD forced to AMD, used as the library's own wrapper uses it: the
/// matrix is copied for every factorisation and the solve allocates its result.
class CholmodAmd {
 public:
  explicit CholmodAmd(const MatrixCCS<double>& A) {
    cholmod_start(&common_);
    common_.nmethods = 1;
    common_.method[0].ordering = CHOLMOD_AMD;
    common_.postorder = 1;
    cholmod_sparse* copy = CopyOf(A);
    factor_ = cholmod_analyze(copy, &common_);
    cholmod_free_sparse(&copy, &common_);
    if (!factor_) throw std::runtime_error("CHOLMOD analysis failed");
  }
  ~CholmodAmd() {
    cholmod_free_factor(&factor_, &common_);
    cholmod_finish(&common_);
  }
  CholmodAmd(const CholmodAmd&) = delete;
  CholmodAmd& operator=(const CholmodAmd&) = delete;

  void Factorize(const MatrixCCS<double>& A) {
    cholmod_sparse* copy = CopyOf(A);
    cholmod_factorize(copy, factor_, &common_);
    cholmod_free_sparse(&copy, &common_);
    if (common_.status != CHOLMOD_OK) throw std::runtime_error("CHOLMOD factorisation failed");
  }

  void Solve(MatrixFC<double>& B) {
    cholmod_dense* rhs = cholmod_allocate_dense(B.GetRows(), B.GetCols(), B.GetRows(), CHOLMOD_REAL, &common_);
    std::memcpy(rhs->x, B.GetData(), sizeof(double) * B.GetRows() * B.GetCols());
    cholmod_dense* x = cholmod_solve(CHOLMOD_A, factor_, rhs, &common_);
    cholmod_free_dense(&rhs, &common_);
    if (!x) throw std::runtime_error("CHOLMOD solve failed");
    std::memcpy(B.GetData(), x->x, sizeof(double) * B.GetRows() * B.GetCols());
    cholmod_free_dense(&x, &common_);
  }

 private:
  /// A copy that reads only the lower triangle (stype -1).
  cholmod_sparse* CopyOf(const MatrixCCS<double>& A) {
    const int count = A.GetNumberOfElements();
    cholmod_sparse* copy = cholmod_allocate_sparse(A.GetRows(), A.GetCols(), count, 1, 1, -1, CHOLMOD_REAL, &common_);
    if (!copy) throw std::runtime_error("CHOLMOD out of memory");
    std::memcpy(copy->p, A.GetColStarts(), sizeof(int) * (A.GetCols() + 1));
    std::memcpy(copy->i, A.GetRowIndices(), sizeof(int) * count);
    std::memcpy(copy->x, A.GetValues(), sizeof(double) * count);
    return copy;
  }

  cholmod_common common_{};
  cholmod_factor* factor_ = nullptr;
};

void LdlFactorize(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  const MatrixCCS<double>& A = Problem(static_cast<int>(state.range(0)));
  AMath::SparseLDL::FactorObject ldl(A);
  for (auto _ : state) ldl.Factorize(A);
}

void CholmodFactorize(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  const MatrixCCS<double>& A = Problem(static_cast<int>(state.range(0)));
  CholmodAmd cholmod(A);
  for (auto _ : state) cholmod.Factorize(A);
}

void LdlSolve(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  const MatrixCCS<double>& A = Problem(static_cast<int>(state.range(0)));
  AMath::SparseLDL::FactorObject ldl(A);
  ldl.Factorize(A);
  MatrixFC<double> b(A.GetRows(), 1, 1.0);
  for (auto _ : state) {
    b.Fill(1.0);
    ldl.Solve(b, 0);
  }
}

void CholmodSolve(benchmark::State& state) {
  AMath::SetLibraryThreads(1);
  const MatrixCCS<double>& A = Problem(static_cast<int>(state.range(0)));
  CholmodAmd cholmod(A);
  cholmod.Factorize(A);
  MatrixFC<double> b(A.GetRows(), 1, 1.0);
  for (auto _ : state) {
    b.Fill(1.0);
    cholmod.Solve(b);
  }
}

}  // namespace

// Argument: 2 for the 2-D Laplacian, 3 for the 3-D one.
BENCHMARK(CholmodFactorize)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LdlFactorize)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CholmodSolve)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LdlSolve)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

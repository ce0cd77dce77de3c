// Each dense wrapper side by side with the direct library call on the same
// operands: dgemm, dpotrf + dpotrs and dgetrf + dgetrs for 6, 60 and 600.
// Factorisations overwrite their input, so both sides copy it first.
// Beside them the complete-pivoting LU of the kinematic and recruitment
// solvers, whose pivot search reads the whole remaining block at each step.
#include <benchmark/benchmark.h>
#include <lapack.h>

#include <cstring>
#include <random>
#include <vector>

#include "math/LUCompletePivoting.h"
#include "math/MatrixFC.h"
#include "math/NumericalLibrary.h"

// Fortran calling convention: every argument goes by address, even the sizes and scalars.
extern "C" void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
                       const int* ldc);

namespace {

using AMath::LinAlg::MatrixFC;

// The fixed seed gives the wrapper and the direct benchmark identical operands, and the same ones
// on every run.
MatrixFC<double> Random(int rows, int cols, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  MatrixFC<double> m(rows, cols);
  for (int i = 0; i < m.GetNumberOfElements(); ++i) m[i] = uniform(generator);
  return m;
}

// The product of b and its transpose has no negative eigenvalues; adding n to the diagonal lifts
// them all to about n or more, so the Cholesky factorisation does not break down.
MatrixFC<double> Spd(int n) {
  const MatrixFC<double> b = Random(n, n, 7);
  MatrixFC<double> a(n, n, 0.0);
  b.Gemm(b, a, 'N', 'T', 1.0, 0.0);
  for (int i = 0; i < n; ++i) a(i, i) += n;
  return a;
}

// Copies into existing storage without resizing, so the target must already have at least as many
// elements as the source.
void Copy(MatrixFC<double>& to, const MatrixFC<double>& from) {
  std::memcpy(to.GetData(), from.GetData(), sizeof(double) * from.GetNumberOfElements());
}

// One thread on both sides, so a ratio shows the wrapper's cost and not a difference in threading.
void SingleThread() { AMath::SetLibraryThreads(1); }

void WrapperGemm(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A = Random(n, n, 1), B = Random(n, n, 2);
  MatrixFC<double> C(n, n, 0.0);
  for (auto _ : state) {
    // With a beta of 0 the old content of C does not enter the result, so C needs no reset between
    // iterations.
    A.Gemm(B, C, 'N', 'N', 1.0, 0.0);
    benchmark::DoNotOptimize(C.GetData());
  }
}

void DirectGemm(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A = Random(n, n, 1), B = Random(n, n, 2);
  MatrixFC<double> C(n, n, 0.0);
  const double alpha = 1.0, beta = 0.0;
  for (auto _ : state) {
    // The matrices are square and stored without padding, so n serves as all three sizes and all
    // three leading dimensions.
    dgemm_("N", "N", &n, &n, &n, &alpha, A.GetData(), &n, B.GetData(), &n, &beta, C.GetData(), &n);
    benchmark::DoNotOptimize(C.GetData());
  }
}

void WrapperPotrfPotrs(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A0 = Spd(n), B0 = Random(n, 1, 3);
  MatrixFC<double> A(n, n), B(n, 1);
  for (auto _ : state) {
    // The copies are inside the timed loop. At n = 6 they move 42 doubles and weigh noticeably; at
    // n = 600 the cubic work of the factorisation dwarfs them.
    Copy(A, A0);
    Copy(B, B0);
    benchmark::DoNotOptimize(A.Potrf('L'));
    // Must follow Potrf with the same triangle: it reads the factor left in A and overwrites B
    // with the solution.
    benchmark::DoNotOptimize(A.Potrs(B, 'L'));
  }
}

void DirectPotrfPotrs(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A0 = Spd(n), B0 = Random(n, 1, 3);
  MatrixFC<double> A(n, n), B(n, 1);
  const int one = 1;
  int info = 0;
  for (auto _ : state) {
    Copy(A, A0);
    Copy(B, B0);
    LAPACK_dpotrf("L", &n, A.GetData(), &n, &info);
    LAPACK_dpotrs("L", &n, &one, A.GetData(), &n, B.GetData(), &n, &info);
    benchmark::DoNotOptimize(info);
  }
}

void WrapperGetrfGetrs(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A0 = Random(n, n, 4), B0 = Random(n, 1, 5);
  MatrixFC<double> A(n, n), B(n, 1);
  // Carries the row exchanges from the factorisation to the solve, so both calls need the same
  // array. It is allocated outside the loop to stay out of the timing.
  MatrixFC<int> ipiv(n, 1);
  for (auto _ : state) {
    Copy(A, A0);
    Copy(B, B0);
    benchmark::DoNotOptimize(A.Getrf(ipiv));
    benchmark::DoNotOptimize(A.Getrs(B, ipiv));
  }
}

void DirectGetrfGetrs(benchmark::State& state) {
  SingleThread();
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> A0 = Random(n, n, 4), B0 = Random(n, 1, 5);
  MatrixFC<double> A(n, n), B(n, 1);
  MatrixFC<int> ipiv(n, 1);
  const int one = 1;
  int info = 0;
  for (auto _ : state) {
    Copy(A, A0);
    Copy(B, B0);
    LAPACK_dgetrf(&n, &n, A.GetData(), &n, ipiv.GetData(), &info);
    LAPACK_dgetrs("N", &n, &one, A.GetData(), &n, ipiv.GetData(), B.GetData(), &n, &info);
    benchmark::DoNotOptimize(info);
  }
}

}  // namespace

// Searching the whole remaining block reads about n² + (n-1)² + ... + 1 entries: 42,925 for n = 50
// and 2,686,700 for n = 200, some 63 times more for four times the order.
void CompletePivotingLU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const MatrixFC<double> a = Random(n, n, 11);
  MatrixFC<double> work(n, n);
  std::vector<int> p(n), q(n);
  for (auto _ : state) {
    // The decomposition works in place, so each iteration starts from a fresh copy.
    Copy(work, a);
    benchmark::DoNotOptimize(
        AMath::LinAlg::LUDecomposeCompletePivoting(work.GetData(), n, n, p.data(), q.data(), 1.0, 1e-12));
  }
}

BENCHMARK(CompletePivotingLU)->Arg(50)->Arg(200);
// Benchmarks run in the order they are registered, so each direct call comes just before its
// wrapper. Keep the sizes of a pair equal, or their rows can no longer be compared.
BENCHMARK(DirectGemm)->Arg(6)->Arg(60)->Arg(600);
BENCHMARK(WrapperGemm)->Arg(6)->Arg(60)->Arg(600);
BENCHMARK(DirectPotrfPotrs)->Arg(6)->Arg(60)->Arg(600);
BENCHMARK(WrapperPotrfPotrs)->Arg(6)->Arg(60)->Arg(600);
BENCHMARK(DirectGetrfGetrs)->Arg(6)->Arg(60)->Arg(600);
BENCHMARK(WrapperGetrfGetrs)->Arg(6)->Arg(60)->Arg(600);

// OpenBLAS's AVX2 dot kernel takes the entries in blocks of sixteen, four
// vectors of four sums each fused as they go, and adds the rest one by one
// to their total; its scaled addition fuses the entries of whole blocks of
// sixteen and rounds the product of the others before adding it. Both are
// written out here lane by lane: the AVX2 clone makes the fused steps
// single instructions, the base build calls fma, which rounds alike.
#include "math/opt/ShortVectors.h"

#include <f77blas.h>

#include <cmath>

#include "math/opt/KernelClones.h"

namespace AMath::Opt::detail {

namespace {

/// Past this length BLAS takes the vectors (it keeps one thread up to
/// 10,000 entries, so up to here the orders agree in any case).
constexpr int kShortLength = 4096;

OSMIRA_CLONED_KERNEL double DotKernel(const double* __restrict x, const double* __restrict y, int n) {
  const int whole = n & ~15;
  double dot = 0.0;
  if (whole > 0) {
    double sums[16] = {};
    for (int i = 0; i < whole; i += 16)
      for (int k = 0; k < 16; ++k) sums[k] = std::fma(x[i + k], y[i + k], sums[k]);
    // The four vectors' upper halves onto their lower ones, the vectors
    // pairwise, the two lanes last.
    double half[8];
    for (int v = 0; v < 4; ++v)
      for (int l = 0; l < 2; ++l) half[2 * v + l] = sums[4 * v + l] + sums[4 * v + l + 2];
    double pair[2];
    for (int l = 0; l < 2; ++l) pair[l] = (half[l] + half[2 + l]) + (half[4 + l] + half[6 + l]);
    dot = pair[0] + pair[1];
  }
  for (int i = whole; i < n; ++i) dot += y[i] * x[i];
  return dot;
}

OSMIRA_CLONED_KERNEL void AxpyKernel(double alpha, const double* __restrict x, double* __restrict y, int n) {
  const int whole = n & ~15;
  for (int i = 0; i < whole; ++i) y[i] = std::fma(alpha, x[i], y[i]);
  for (int i = whole; i < n; ++i) y[i] += alpha * x[i];
}

}  // namespace

double ShortDot(const double* x, const double* y, int n) {
  if (n <= 0) return 0.0;
  if (n > kShortLength) {
    int one = 1;
    return BLASFUNC(ddot)(&n, const_cast<double*>(x), &one, const_cast<double*>(y), &one);
  }
  return DotKernel(x, y, n);
}

void ShortAxpy(double alpha, const double* x, double* y, int n) {
  // As BLAS: a zero factor leaves y, infinities and NaN in x or not.
  if (n <= 0 || alpha == 0.0) return;
  if (n > kShortLength) {
    int one = 1;
    BLASFUNC(daxpy)(&n, &alpha, const_cast<double*>(x), &one, y, &one);
    return;
  }
  AxpyKernel(alpha, x, y, n);
}

}  // namespace AMath::Opt::detail

#pragma once
/// The dot products and scaled additions of the interior-point iterations,
/// on vectors of a few dozen entries: there a call into BLAS, through its
/// Fortran interface and the dispatch to its processor's kernel, costs
/// several times the arithmetic. These take the terms in the order, with
/// the fused multiply-adds, of OpenBLAS's kernels for AVX2 processors (the
/// ones its Haswell core selects, as this project's machines run it), so
/// every iterate stays what the BLAS calls made it there; past a few
/// thousand entries BLAS, which may split the work over threads, does it.

#include "math/MatrixFC.h"

namespace AMath::Opt::detail {

/// x . y over their first n entries.
double ShortDot(const double* x, const double* y, int n);
/// y := y + alpha x over n entries; alpha 0 leaves y as it is.
void ShortAxpy(double alpha, const double* x, double* y, int n);

/// x . y of two vectors of one length.
inline double ShortDot(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& y) {
  return ShortDot(x.GetData(), y.GetData(), x.GetNumberOfElements());
}

/// y := y + alpha x, x's length.
inline void ShortAxpy(const LinAlg::MatrixFC<double>& x, LinAlg::MatrixFC<double>& y, double alpha) {
  ShortAxpy(alpha, x.GetData(), y.GetData(), x.GetNumberOfElements());
}

}  // namespace AMath::Opt::detail

// The KKT machinery of the dense instance: BLAS and LAPACK only (symmetric
// rank-k updates, a triangular solve and Cholesky factorisations).
#include "math/opt/CvxKernels.h"
#include "math/opt/CvxSolver.h"

namespace AMath::Opt {

using LinAlg::MatrixFC;

// Reduces the KKT system to two Cholesky factors, of K and then of S = A K^-1 A^T. SolveKKT reuses
// them with dinv and Gs, so it must follow a FactorKKT that returned 0. Its right-hand sides are
// overwritten in place.
template <>
int DenseCvx::FactorKKT() {
  if (!dinvCurrent_) detail::Reciprocals(d.GetData(), m, dinv.GetData());
  dinvCurrent_ = false;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) Gs(i, j) = G(i, j) * dinv[i];
  Gs.Syrk(*K, 'T', 1.0, 0.0, 'L');
  AddHessian(*K);
  if (Regularized) A.Syrk(*K, 'T', 1.0, 1.0, 'L');
  if (!detail::CholeskyLower(*K)) {
    // Only a first factorization may retry with A^T A added to K; later failures return -1.
    if (!FirstFactorization) return -1;
    Regularized = true;
    FirstFactorization = false;
    return FactorKKT();
  }
  FirstFactorization = false;
  MatrixFC<double>& at = *At;
  at.SetSize(n, p);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < p; ++i) at(j, i) = A(i, j);
  K->Trsm(at, 'L', 'N', 'L', 'N', 1.0);
  at.Syrk(*S, 'T', 1.0, 0.0, 'L');
  return detail::CholeskyLower(*S) ? 0 : -1;
}

template <>
void DenseCvx::SolveKKT(MatrixFC<double>& bx, MatrixFC<double>& by, MatrixFC<double>& bz) {
  for (int i = 0; i < m; ++i) bz[i] *= dinv[i];
  MulGst(bz, bx, 1.0, 1.0);
  // K then includes A^T A, so A^T by must be added here to keep the solution unchanged.
  if (Regularized) MulAt(by, bx, 1.0, 1.0);
  if (p > 0) {
    w.AssignValues(bx);
    detail::CholeskySolve(*K, w);
    MulA(w, by, -1.0, 1.0);
    detail::CholeskySolve(*S, by);
    MulAt(by, bx, 1.0, 1.0);
  }
  bx.Scale(-1.0);
  detail::CholeskySolve(*K, bx);
  // Needs the final bx, already negated and solved.
  MulGs(bx, bz, 1.0, 1.0);
}

}  // namespace AMath::Opt

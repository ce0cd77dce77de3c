#pragma once
/// The KKT solve of the sparse interior-point solver fused into passes over
/// the columns, for the muscle-recruitment shape: G made of bound rows (one
/// entry in each row), K diagonal and A held by entries. Each step computes
/// what the general sequence of products computes, in the same order, so
/// the results agree with it to the bit.

#include "math/opt/CvxKernels.h"

namespace AMath::Opt::detail {

/// True when every row of G holds exactly one entry: bound rows.
bool HasSingleEntryRows(const LinAlg::MatrixCCS<double>& G);

/// The KKT solve and the residual of its refinement fused into passes over
/// the columns, for a G of bound rows, a diagonal K and an A held by
/// entries (or no A): the muscle-recruitment case. Each step computes what
/// the general sequence of products computes, in the same order, so the
/// results agree to the bit.
struct BoundRowsKKT {
  const LinAlg::MatrixCCS<double>& G;
  /// G with row i times dinv_i. The kernels form these products themselves,
  /// from G's values by rows and dinv, the same products the solver makes
  /// Gs of.
  const LinAlg::MatrixCCS<double>& Gs;
  /// The entries of A, or null when there are no equality rows.
  const SparseMirror* A = nullptr;
  /// Lower Cholesky factor of A K^-1 A^T (when A is given).
  const LinAlg::MatrixFC<double>* S = nullptr;
  const double* d = nullptr;
  const double* dinv = nullptr;
  /// 1 / K_jj.
  const double* kinv = nullptr;
  /// Scratch of n entries.
  double* work = nullptr;
  /// G by rows (built from G when null: allocates).
  BoundRowsLayout* layout = nullptr;

  /// The KKT solve of the sparse solver on (bx, by, bz), in place.
  void Solve(double* bx, double* by, double* bz) const;
  /// rx += A^T fy + Gs^T fz, ry += A fx, rz := bz + G fx - d o fz.
  void AddResidual(const double* bz, const double* fx, const double* fy, const double* fz, double* rx, double* ry,
                   double* rz) const;
};

}  // namespace AMath::Opt::detail

// The KKT machinery of the sparse instance: K = Gs^T Gs + H (+ A^T A) in
// its lower triangle, assembled by a plan made once per pattern, factorised
// by CHOLMOD, the own LDL, or directly when it is diagonal (bound rows and a
// diagonal Hessian, the muscle-recruitment case); S = A K^-1 A^T dense.
#include <cstring>

#include "math/opt/BoundRowsKKT.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/CvxSolver.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace {

/// K := K + A^T A on K's full lower triangle; the values of A^T A are kept
/// in `ata` (slot order) until A or the pattern changes.
void AddGramOfA(const MatrixFC<double>& A, MatrixCCS<double>& K, std::vector<double>& ata) {
  const int n = K.GetCols();
  if (ata.size() != static_cast<size_t>(K.GetNumberOfElements())) {
    MatrixFC<double> full(n, n, 0.0);
    A.Syrk(full, 'T', 1.0, 0.0, 'L');
    ata.resize(K.GetNumberOfElements());
    for (int j = 0; j < n; ++j)
      for (int e = K.GetColStarts()[j]; e < K.GetColStarts()[j + 1]; ++e) ata[e] = full(K.GetRowIndices()[e], j);
  }
  double* kv = K.GetValues();
  for (size_t e = 0; e < ata.size(); ++e) kv[e] += ata[e];
}

}  // namespace

template <>
int SparseCvx::FactorKKT() {
  detail::SparseKKT& kkt = *kkt_;
  const int* rows = G.GetRowIndices();
  const double* gv = G.GetValues();
  double* gsv = Gs.GetValues();
  if (!dinvCurrent_) detail::Reciprocals(d.GetData(), m, dinv.GetData());
  dinvCurrent_ = false;
  for (int e = 0; e < G.GetNumberOfElements(); ++e) gsv[e] = gv[e] * dinv[rows[e]];

  if (FirstFactorization && !kkt.keepPattern) {
    kkt.boundRows = detail::HasSingleEntryRows(G);
    if (kkt.boundRows) kkt.boundLayout.Build(G);
    detail::BuildGramPattern(G, kkt.boundRows, *K);
    ++kkt.stamp;
    kkt.ata.clear();
  }
  kkt.keepPattern = false;
  if (kkt.planStamp != kkt.stamp) {
    kkt.plan.Build(G, kkt.boundRows, *K);
    kkt.planStamp = kkt.stamp;
  }
  kkt.plan.Assemble(Gs, *K);
  AddHessian(*K);
  if (Regularized) {
    if (K->GetNumberOfElements() != n * (n + 1) / 2) {
      detail::ExpandToLowerTriangle(*K);
      ++kkt.stamp;
      kkt.ata.clear();
    }
    AddGramOfA(HeldA(), *K, kkt.ata);
  }
  // A pattern grown by the Hessian or A^T A: the plan follows (the values
  // assembled above stay valid, they only moved).
  if (kkt.planStamp != kkt.stamp) {
    kkt.plan.Build(G, kkt.boundRows, *K);
    kkt.planStamp = kkt.stamp;
  }

  try {
    if (kkt.factor && kkt.factorStamp != kkt.stamp && !kkt.factor->HasPatternOf(*K)) kkt.factor.reset();
    kkt.factorStamp = kkt.stamp;
    if (!kkt.factor) kkt.factor = std::make_unique<detail::KFactor>(*K, FactorizationOption);
    kkt.factor->Factorize(*K);
  } catch (const t_ErrVal&) {
    if (!FirstFactorization) return -1;
    Regularized = true;
    FirstFactorization = false;
    kkt.factor.reset();
    return FactorKKT();
  }
  FirstFactorization = false;

  if (p == 0) return 0;
  if ((kkt.factor->IsDiagonal() || kkt.factor->IsBordered()) && kkt.mirror.sparse) {
    kkt.mirror.WeightedGram(kkt.factor->GetInverseDiagonal().data(), S->GetData());
    if (kkt.factor->IsBordered()) kkt.factor->AddBorderGram(kkt.mirror, S->GetData());
  } else {
    // At := A^T, then the half solve, so At^T At = A K^-1 A^T.
    MatrixFC<double>& at = *At;
    const MatrixFC<double>& a = HeldA();
    at.SetSize(n, p);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < p; ++i) at(j, i) = a(i, j);
    kkt.factor->HalfSolve(at);
    at.Syrk(*S, 'T', 1.0, 0.0, 'L');
  }
  return detail::SmallCholesky(*S) ? 0 : -1;
}

template <>
bool SparseCvx::FusedBoundRows(detail::BoundRowsKKT& kernels) const {
  const detail::SparseKKT& kkt = *kkt_;
  if (!kkt.boundRows || Regularized || !kkt.factor || !kkt.factor->IsDiagonal() || (p > 0 && !kkt.mirror.sparse))
    return false;
  kernels.A = p > 0 ? &kkt.mirror : nullptr;
  kernels.S = S.get();
  kernels.d = d.GetData();
  kernels.dinv = dinv.GetData();
  kernels.kinv = kkt.factor->GetInverseDiagonal().data();
  kernels.work = kkt_->u.GetData();
  kernels.layout = &kkt_->boundLayout;
  return true;
}

template <>
void SparseCvx::SolveKKT(MatrixFC<double>& bx, MatrixFC<double>& by, MatrixFC<double>& bz) {
  detail::KFactor& factor = *kkt_->factor;
  if (detail::BoundRowsKKT fused{G, Gs}; FusedBoundRows(fused))
    return fused.Solve(bx.GetData(), by.GetData(), bz.GetData());
  for (int i = 0; i < m; ++i) bz[i] *= dinv[i];
  MulGst(bz, bx, 1.0, 1.0);
  if (Regularized) MulAt(by, bx, 1.0, 1.0);
  if (factor.IsDiagonal() && (p == 0 || kkt_->mirror.sparse)) {
    // K^-1 is a scaling: its solves fuse with the products by A.
    const double* kinv = factor.GetInverseDiagonal().data();
    if (p > 0) {
      kkt_->mirror.SubtractMulScaled(bx.GetData(), kinv, by.GetData());
      detail::SmallCholeskySolve(*S, by.GetData());
      kkt_->mirror.NegateAddMulTScaled(by.GetData(), kinv, bx.GetData());
    } else {
      for (int j = 0; j < n; ++j) bx[j] = -bx[j] * kinv[j];
    }
  } else {
    MatrixFC<double>& u = kkt_->u;
    if (p > 0) {
      u.AssignValues(bx);
      factor.Solve(u);
      MulA(u, by, -1.0, 1.0);
      detail::SmallCholeskySolve(*S, by.GetData());
      MulAt(by, bx, 1.0, 1.0);
    }
    bx.Scale(-1.0);
    factor.Solve(bx);
  }
  MulGs(bx, bz, 1.0, 1.0);
}

template <>
void SparseCvx::AddResidualProducts(const MatrixFC<double>& bz, const MatrixFC<double>& fx, const MatrixFC<double>& fy,
                                    const MatrixFC<double>& fz, MatrixFC<double>& rx, MatrixFC<double>& ry,
                                    MatrixFC<double>& rz) {
  if (detail::BoundRowsKKT fused{G, Gs}; FusedBoundRows(fused))
    return fused.AddResidual(bz.GetData(), fx.GetData(), fy.GetData(), fz.GetData(), rx.GetData(), ry.GetData(),
                             rz.GetData());
  AddResidualProductsInGeneral(bz, fx, fy, fz, rx, ry, rz);
}

}  // namespace AMath::Opt

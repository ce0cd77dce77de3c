// The two problems of the dense solver: the min/max criterion (an
// arrowhead Hessian block) and the power criterion (a diagonal one).
#include <cmath>

#include "math/opt/MPC.h"
#include "math/opt/NonlinearObjectives.h"

namespace AMath::Opt {

using LinAlg::MatrixFC;

namespace {

/// out += G^T g and out := G v for the bound rows of a problem, which
/// follow `first` rows of its own: +x[ubIdx[j]] and -x[lbIdx[j]].
void AddBoundsTransposed(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, int first, const double* g,
                         double* out) {
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  for (int j = 0; j < nub; ++j) out[ubIdx[j]] += g[first + j];
  for (int j = 0; j < nlb; ++j) out[lbIdx[j]] -= g[first + nub + j];
}

void BoundRows(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, int first, const double* v, double* out) {
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  for (int j = 0; j < nub; ++j) out[first + j] = v[ubIdx[j]];
  for (int j = 0; j < nlb; ++j) out[first + nub + j] = -v[lbIdx[j]];
}

/// The residuals of the bound rows, rz := G x - h + s: x[ubIdx[j]] - ub_j
/// and lb_j - x[lbIdx[j]], each plus its slack (the operations of BoundRows,
/// the right-hand side and the slacks in that order).
void BoundResiduals(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, const MatrixFC<double>& ub,
                    const MatrixFC<double>& lb, int first, const double* x, const double* s, double* rz) {
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  for (int j = 0; j < nub; ++j) rz[first + j] = (x[ubIdx[j]] - ub[j]) + s[first + j];
  for (int j = 0; j < nlb; ++j) rz[first + nub + j] = (-x[lbIdx[j]] + lb[j]) + s[first + nub + j];
}

/// Adds d^2 of every bound row to the diagonal entry of its variable.
void AddBoundCurvature(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, int first, const double* d,
                       double* diag) {
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  for (int j = 0; j < nub; ++j) diag[ubIdx[j]] += d[first + j] * d[first + j];
  for (int j = 0; j < nlb; ++j) diag[lbIdx[j]] += d[first + nub + j] * d[first + nub + j];
}

/// The reduced matrix of columns scaled by 1/root: by entries when the
/// matrix is mostly zero, else through the scaled copy and BLAS.
void ReducedMatrix(const detail::SparseMirror& mirror, const MatrixFC<double>& A, int columns,
                   const MatrixFC<double>& weight, const MatrixFC<double>& roots, MatrixFC<double>& scaled,
                   MatrixFC<double>& R) {
  if (mirror.sparse) return mirror.WeightedGram(weight.GetData(), R.GetData());
  const int rows = A.GetRows();
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < rows; ++i) scaled(i, j) = A(i, j) / roots[j];
  scaled.Syrk(R, 'N', 1.0, 0.0, 'L', rows, columns);
}

// The element-wise passes below divide or take roots of every variable in
// every iteration; they are built for AVX2 as well as for the base x86-64
// (not with FMA, whose single rounding would change the results).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define OSMIRA_MPC_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define OSMIRA_MPC_KERNEL
#endif

/// u_i := u_i / by_i.
OSMIRA_MPC_KERNEL void DivideBy(const double* __restrict by, int count, double* __restrict u) {
  for (int i = 0; i < count; ++i) u[i] /= by[i];
}

/// u_i := (u_i - c_i t) / by_i.
OSMIRA_MPC_KERNEL void SubtractAndDivide(const double* __restrict c, double t, const double* __restrict by, int count,
                                         double* __restrict u) {
  for (int i = 0; i < count; ++i) u[i] = (u[i] - c[i] * t) / by[i];
}

/// roots_i := sqrt(v_i), ratio_i := c_i^2 / v_i (v > 0).
OSMIRA_MPC_KERNEL void RootsAndRatios(const double* __restrict v, const double* __restrict c, int count,
                                      double* __restrict roots, double* __restrict ratio) {
  for (int i = 0; i < count; ++i) roots[i] = std::sqrt(v[i]);
  for (int i = 0; i < count; ++i) ratio[i] = c[i] * c[i] / v[i];
}

/// u_i := -u_i / by_i.
OSMIRA_MPC_KERNEL void NegateDivide(const double* __restrict by, int count, double* __restrict u) {
  for (int i = 0; i < count; ++i) u[i] = -u[i] / by[i];
}

/// roots_i := sqrt(v_i), reciprocals_i := 1 / v_i.
OSMIRA_MPC_KERNEL void RootsAndReciprocals(const double* __restrict v, int count, double* __restrict roots,
                                           double* __restrict reciprocals) {
  for (int i = 0; i < count; ++i) roots[i] = std::sqrt(v[i]);
  for (int i = 0; i < count; ++i) reciprocals[i] = 1.0 / v[i];
}

/// out_i := u_i / by_i.
OSMIRA_MPC_KERNEL void Divide(const double* __restrict u, const double* __restrict by, int count,
                              double* __restrict out) {
  for (int i = 0; i < count; ++i) out[i] = u[i] / by[i];
}

}  // namespace

// ---- min/max criterion ---------------------------------------------------

CMPC_MinMaxQP::CMPC_MinMaxQP(const V& k, const V& q, const V& c, const V& A, const V& b, const V& lbValues,
                             const MatrixFC<int>& lbIndices, const V& ubValues, const MatrixFC<int>& ubIndices)
    : CMPC(2 * A.GetCols() + ubValues.GetNumberOfElements() + lbValues.GetNumberOfElements(), A.GetCols() + 1,
           A.GetRows()),
      nx(A.GetCols()),
      k(k),
      q(q),
      c(c),
      AE(A.GetRows(), A.GetCols() + 1, 0.0),
      b(b),
      ub(ubValues),
      lb(lbValues),
      ubIdx(ubIndices),
      lbIdx(lbIndices) {
  AE.SetBlock(A.GetData(), 0, A.GetRows() - 1, 0, A.GetCols() - 1);
  Setup();
}

CMPC_MinMaxQP::CMPC_MinMaxQP(const V& k, const V& A, const V& b)
    : CMPC(3 * A.GetCols(), A.GetCols() + 1, A.GetRows()),
      nx(A.GetCols()),
      k(k),
      q(A.GetCols(), 1, 0.0),
      c(A.GetCols(), 1, 0.0),
      AE(A.GetRows(), A.GetCols() + 1, 0.0),
      b(b),
      ub(0, 1),
      lb(A.GetCols(), 1, 0.0),
      ubIdx(0, 1),
      lbIdx(A.GetCols(), 1) {
  AE.SetBlock(A.GetData(), 0, A.GetRows() - 1, 0, A.GetCols() - 1);
  for (int i = 0; i < nx; ++i) lbIdx[i] = i;
  Setup();
}

CMPC_MinMaxQP::~CMPC_MinMaxQP() = default;

void CMPC_MinMaxQP::Setup() {
  MatrixFC<double> Aonly(p, nx);
  for (int j = 0; j < nx; ++j)
    for (int i = 0; i < p; ++i) Aonly(i, j) = AE(i, j);
  mirror_.Build(Aonly);
  diagL.ResizeAndFill(nx + 1, 1, 0.0);
  coupling.ResizeAndFill(nx, 1, 0.0);
  deltas_.ResizeAndFill(nx, 1, 0.0);
  if (!mirror_.sparse) M.ResizeAndFill(p, nx + 1, 0.0);
  R.ResizeAndFill(p, p, 0.0);
  work.ResizeAndFill(nx + 1, 1, 0.0);
  scratch_.ResizeAndFill(m, 1, 0.0);
  tColumn_.ResizeAndFill(p, 1, 0.0);
}

double CMPC_MinMaxQP::ObjectiveValue() {
  double value = x[nx];
  for (int i = 0; i < nx; ++i) value += c[i] * x[i] + 0.5 * q[i] * x[i] * x[i];
  return value;
}

void CMPC_MinMaxQP::AddGtTimes(const double* g, double* out) const {
  double t = 0.0;
  for (int i = 0; i < nx; ++i) {
    out[i] += k[i] * (g[i] - g[nx + i]);
    t += g[i] + g[nx + i];
  }
  out[nx] -= t;
  AddBoundsTransposed(ubIdx, lbIdx, 2 * nx, g, out);
}

void CMPC_MinMaxQP::GTimes(const double* v, double* out) const {
  for (int i = 0; i < nx; ++i) {
    out[i] = k[i] * v[i] - v[nx];
    out[nx + i] = -k[i] * v[i] - v[nx];
  }
  BoundRows(ubIdx, lbIdx, 2 * nx, v, out);
}

void CMPC_MinMaxQP::EvaluateResiduals(V& rx, V& ry, V& rz) {
  for (int i = 0; i < nx; ++i) rx[i] = q[i] * x[i] + c[i];
  rx[nx] = 1.0;
  AddGtTimes(z.GetData(), rx.GetData());
  ry.AssignValues(b);
  if (mirror_.sparse) {
    mirror_.MulT(y.GetData(), rx.GetData(), 1.0, 1.0);
    mirror_.Mul(x.GetData(), ry.GetData(), 1.0, -1.0);
  } else {
    AE.Gemv(y, rx, 'T', 1.0, 1.0);
    AE.Gemv(x, ry, 'N', 1.0, -1.0);
  }
  for (int i = 0; i < nx; ++i) {
    rz[i] = (k[i] * x[i] - x[nx]) + s[i];
    rz[nx + i] = (-k[i] * x[i] - x[nx]) + s[nx + i];
  }
  BoundResiduals(ubIdx, lbIdx, ub, lb, 2 * nx, x.GetData(), s.GetData(), rz.GetData());
}

int CMPC_MinMaxQP::FactorKKT() {
  double corner = 0.0;
  for (int i = 0; i < nx; ++i) {
    const double lo = d[i] * d[i], hi = d[nx + i] * d[nx + i];
    deltas_[i] = q[i] + k[i] * k[i] * (lo + hi);
    coupling[i] = k[i] * (hi - lo);
    corner += lo + hi;
  }
  AddBoundCurvature(ubIdx, lbIdx, 2 * nx, d.GetData(), deltas_.GetData());
  bool positive = true;
  for (int i = 0; i < nx; ++i) positive &= deltas_[i] > 0.0;
  if (!positive) return -1;
  // The roots and the Schur terms as whole passes; the sum in order.
  double* ratio = work.GetData();
  RootsAndRatios(deltas_.GetData(), coupling.GetData(), nx, diagL.GetData(), ratio);
  double schur = corner;
  for (int i = 0; i < nx; ++i) schur -= ratio[i];
  DivideBy(diagL.GetData(), nx, coupling.GetData());  // the factor's coupling column l_i = eta_i / L_i
  if (!(schur > 0.0)) return -1;
  diagL[nx] = std::sqrt(schur);
  if (p == 0) return 0;
  // M = [A 0] L^-T: column i of A over L_i, and the t column from them.
  if (mirror_.sparse) {
    Divide(coupling.GetData(), diagL.GetData(), nx, work.GetData());
    for (int i = 0; i < nx; ++i) deltas_[i] = 1.0 / deltas_[i];
    mirror_.WeightedGram(deltas_.GetData(), R.GetData());
    mirror_.Mul(work.GetData(), tColumn_.GetData(), -1.0 / diagL[nx], 0.0);
    for (int j = 0; j < p; ++j)
      for (int i = j; i < p; ++i) R(i, j) += tColumn_[i] * tColumn_[j];
  } else {
    for (int j = 0; j < nx; ++j)
      for (int i = 0; i < p; ++i) M(i, j) = AE(i, j) / diagL[j];
    M.Gemv(coupling, M, 'N', -1.0 / diagL[nx], 0.0, p, nx, p, 1, 1, 0, 0, nx * p);
    M.Syrk(R, 'N', 1.0, 0.0, 'L');
  }
  return detail::SmallCholesky(R) ? 0 : -1;
}

void CMPC_MinMaxQP::ArrowheadSolve(double* u) const {
  double t = u[nx];
  DivideBy(diagL.GetData(), nx, u);
  for (int i = 0; i < nx; ++i) t -= coupling[i] * u[i];
  t /= diagL[nx];
  t /= diagL[nx];
  u[nx] = t;
  SubtractAndDivide(coupling.GetData(), t, diagL.GetData(), nx, u);
}

void CMPC_MinMaxQP::SolveKKT(V& u, V& t, V& v) {
  for (int i = 0; i < m; ++i) v[i] *= d[i];
  for (int i = 0; i < m; ++i) scratch_[i] = d[i] * v[i];
  AddGtTimes(scratch_.GetData(), u.GetData());
  if (p > 0) {
    work.AssignValues(u);
    ArrowheadSolve(work.GetData());
    if (mirror_.sparse)
      mirror_.Mul(work.GetData(), t.GetData(), -1.0, 1.0);
    else
      AE.Gemv(work, t, 'N', -1.0, 1.0);
    detail::SmallCholeskySolve(R, t.GetData());
    if (mirror_.sparse)
      mirror_.MulT(t.GetData(), u.GetData(), 1.0, 1.0);
    else
      AE.Gemv(t, u, 'T', 1.0, 1.0);
  }
  u.Scale(-1.0);
  ArrowheadSolve(u.GetData());
  GTimes(u.GetData(), scratch_.GetData());
  for (int i = 0; i < m; ++i) v[i] += d[i] * scratch_[i];
}

// ---- power criterion -----------------------------------------------------

CMPC_Polynomial::CMPC_Polynomial(double p, const V& o, const V& a, const V& A, const V& b, const V& lbValues,
                                 const MatrixFC<int>& lbIndices, const V& ubValues, const MatrixFC<int>& ubIndices)
    : CMPC(ubValues.GetNumberOfElements() + lbValues.GetNumberOfElements(), A.GetCols(), A.GetRows()),
      power(p),
      o(o),
      a(a),
      A(A),
      b(b),
      ub(ubValues),
      lb(lbValues),
      ubIdx(ubIndices),
      lbIdx(lbIndices),
      hdiag(A.GetCols(), 1, 0.0),
      roots(A.GetCols(), 1, 0.0),
      R(A.GetRows(), A.GetRows(), 0.0),
      work(A.GetCols(), 1, 0.0),
      weights_(A.GetCols(), 1, 0.0),
      scratch_(m, 1, 0.0),
      shifts_(A.GetCols(), 1, 0.0),
      powers_(A.GetCols(), 1, 0.0) {
  mirror_.Build(A);
  if (!mirror_.sparse) scaledA.ResizeAndFill(A.GetRows(), A.GetCols(), 0.0);
}

CMPC_Polynomial::~CMPC_Polynomial() = default;

void CMPC_Polynomial::UpdateShifts() {
  for (int i = 0; i < n; ++i) shifts_[i] = a[i] * x[i] - o[i];
}

double CMPC_Polynomial::ObjectiveValue() {
  UpdateShifts();
  detail::PowAbsArray(shifts_.GetData(), n, power, powers_.GetData());
  double value = 0.0;
  for (int i = 0; i < n; ++i) value += powers_[i];
  return value;
}

void CMPC_Polynomial::EvaluateResiduals(V& rx, V& ry, V& rz) {
  UpdateShifts();
  detail::PowAbsArray(shifts_.GetData(), n, power - 1.0, powers_.GetData());
  for (int i = 0; i < n; ++i) {
    const double g = power * a[i] * powers_[i];
    rx[i] = shifts_[i] >= 0.0 ? g : -g;
  }
  AddBoundsTransposed(ubIdx, lbIdx, 0, z.GetData(), rx.GetData());
  ry.AssignValues(b);
  if (mirror_.sparse) {
    mirror_.MulT(y.GetData(), rx.GetData(), 1.0, 1.0);
    mirror_.Mul(x.GetData(), ry.GetData(), 1.0, -1.0);
  } else {
    A.Gemv(y, rx, 'T', 1.0, 1.0);
    A.Gemv(x, ry, 'N', 1.0, -1.0);
  }
  BoundResiduals(ubIdx, lbIdx, ub, lb, 0, x.GetData(), s.GetData(), rz.GetData());
}

int CMPC_Polynomial::FactorKKT() {
  UpdateShifts();
  detail::PowAbsArray(shifts_.GetData(), n, power - 2.0, powers_.GetData());
  for (int i = 0; i < n; ++i) hdiag[i] = power * (power - 1.0) * a[i] * a[i] * powers_[i];
  AddBoundCurvature(ubIdx, lbIdx, 0, d.GetData(), hdiag.GetData());
  bool nonzero = true;
  for (int i = 0; i < n; ++i) nonzero &= hdiag[i] != 0.0;
  if (!nonzero) return -1;
  RootsAndReciprocals(hdiag.GetData(), n, roots.GetData(), weights_.GetData());
  if (p == 0) return 0;
  ReducedMatrix(mirror_, A, n, weights_, roots, scaledA, R);
  return detail::SmallCholesky(R) ? 0 : -1;
}

void CMPC_Polynomial::SolveKKT(V& u, V& t, V& v) {
  for (int i = 0; i < m; ++i) v[i] *= d[i];
  for (int i = 0; i < m; ++i) scratch_[i] = d[i] * v[i];
  AddBoundsTransposed(ubIdx, lbIdx, 0, scratch_.GetData(), u.GetData());
  if (p > 0) {
    Divide(u.GetData(), hdiag.GetData(), n, work.GetData());
    if (mirror_.sparse)
      mirror_.Mul(work.GetData(), t.GetData(), -1.0, 1.0);
    else
      A.Gemv(work, t, 'N', -1.0, 1.0);
    detail::SmallCholeskySolve(R, t.GetData());
    if (mirror_.sparse)
      mirror_.MulT(t.GetData(), u.GetData(), 1.0, 1.0);
    else
      A.Gemv(t, u, 'T', 1.0, 1.0);
  }
  NegateDivide(hdiag.GetData(), n, u.GetData());
  BoundRows(ubIdx, lbIdx, 0, u.GetData(), scratch_.GetData());
  for (int i = 0; i < m; ++i) v[i] += d[i] * scratch_[i];
}

}  // namespace AMath::Opt

// The two problems of the dense solver: the min/max criterion (an
// arrowhead Hessian block) and the power criterion (a diagonal one).
#include <algorithm>
#include <cmath>
#include <limits>

#include "math/opt/CvxKernels.h"
#include "math/opt/KernelClones.h"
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

/// True when the list is empty or holds the variables 0, 1, ..., n - 1 in
/// order: then its j-th row meets variable j, and the fused passes serve it.
bool InOrder(const MatrixFC<int>& indices, int n) {
  const int count = indices.GetNumberOfElements();
  if (count == 0) return true;
  if (count != n) return false;
  for (int j = 0; j < n; ++j)
    if (indices[j] != j) return false;
  return true;
}

/// The fused passes' view of the bound rows after `first` rows of their
/// own; false when a list does not fuse.
bool FuseBounds(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, const MatrixFC<double>& ub,
                const MatrixFC<double>& lb, int first, int n, detail::MpcBoundRows& rows) {
  if (!InOrder(ubIdx, n) || !InOrder(lbIdx, n)) return false;
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  if (ub.GetNumberOfElements() != nub || lb.GetNumberOfElements() != nlb) return false;
  rows.ubRow = nub > 0 ? first : -1;
  rows.lbRow = nlb > 0 ? first + nub : -1;
  rows.ub = ub.GetData();
  rows.lb = lb.GetData();
  return true;
}

/// Coefficients up to this size leave room for the finiteness bounds.
constexpr double kLargeMagnitude = 1e100;

/// The largest |v_i| (0 for none; NaN makes it larger than any bound).
double LargestMagnitude(const MatrixFC<double>& v) {
  double top = 0.0;
  for (int i = 0; i < v.GetNumberOfElements(); ++i) {
    const double magnitude = std::fabs(v[i]);
    if (!(magnitude <= top)) top = std::isnan(magnitude) ? std::numeric_limits<double>::infinity() : magnitude;
  }
  return top;
}

/// The value -1 read at run time: u * -1 must stay a multiplication (as the
/// scaling of a vector makes it), which the compiler would fold into a
/// negation, and the two differ in the sign of a NaN.
volatile double gMinusOne = -1.0;

/// Adds d^2 of every bound row to the diagonal entry of its variable.
void AddBoundCurvature(const MatrixFC<int>& ubIdx, const MatrixFC<int>& lbIdx, int first, const double* d,
                       double* diag) {
  const int nub = ubIdx.GetNumberOfElements(), nlb = lbIdx.GetNumberOfElements();
  for (int j = 0; j < nub; ++j) diag[ubIdx[j]] += d[first + j] * d[first + j];
  for (int j = 0; j < nlb; ++j) diag[lbIdx[j]] += d[first + nub + j] * d[first + nub + j];
}

/// ry := A x - b, by the entries when A is mostly zero, else by BLAS (A
/// may hold more columns than the mirror, zero ones).
void EqualityResidual(const detail::SparseMirror& mirror, const MatrixFC<double>& A, const MatrixFC<double>& b,
                      const MatrixFC<double>& x, MatrixFC<double>& ry) {
  std::copy_n(b.GetData(), b.GetNumberOfElements(), ry.GetData());
  if (mirror.sparse)
    mirror.Mul(x.GetData(), ry.GetData(), 1.0, -1.0);
  else
    A.Gemv(x, ry, 'N', 1.0, -1.0);
}

/// A^T y for the fused passes: the first n sums by the entries when A is
/// mostly zero, else null (the caller adds A^T y by BLAS).
const double* FusedTransposedProduct(const detail::SparseMirror& mirror, const MatrixFC<double>& y, int n,
                                     MatrixFC<double>& sums) {
  if (!mirror.sparse) return nullptr;
  std::fill(sums.GetData(), sums.GetData() + n, 0.0);
  mirror.AddMulT(y.GetData(), sums.GetData());
  return sums.GetData();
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

/// The lower triangle of the p x p matrix S (column-major) += t t^T.
OSMIRA_CLONED_KERNEL void AddOuterLower(const double* __restrict t, int p, double* __restrict S) {
  for (int j = 0; j < p; ++j) {
    double* __restrict column = S + static_cast<long>(j) * p;
    const double tj = t[j];
    for (int i = j; i < p; ++i) column[i] += t[i] * tj;
  }
}

/// u_i := u_i * by_i.
OSMIRA_CLONED_KERNEL void MultiplyBy(const double* __restrict by, int count, double* __restrict u) {
  for (int i = 0; i < count; ++i) u[i] *= by[i];
}

/// roots_i := sqrt(v_i), ratio_i := c_i^2 / v_i (v > 0).
OSMIRA_CLONED_KERNEL void RootsAndRatios(const double* __restrict v, const double* __restrict c, int count,
                                         double* __restrict roots, double* __restrict ratio) {
  for (int i = 0; i < count; ++i) roots[i] = std::sqrt(v[i]);
  for (int i = 0; i < count; ++i) ratio[i] = c[i] * c[i] / v[i];
}

/// u_i := -u_i / by_i.
OSMIRA_CLONED_KERNEL void NegateDivide(const double* __restrict by, int count, double* __restrict u) {
  for (int i = 0; i < count; ++i) u[i] = -u[i] / by[i];
}

/// roots_i := sqrt(v_i), reciprocals_i := 1 / v_i.
OSMIRA_CLONED_KERNEL void RootsAndReciprocals(const double* __restrict v, int count, double* __restrict roots,
                                              double* __restrict reciprocals) {
  for (int i = 0; i < count; ++i) roots[i] = std::sqrt(v[i]);
  for (int i = 0; i < count; ++i) reciprocals[i] = 1.0 / v[i];
}

/// out_i := u_i / by_i.
OSMIRA_CLONED_KERNEL void Divide(const double* __restrict u, const double* __restrict by, int count,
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
      b(b),
      ub(ubValues),
      lb(lbValues),
      ubIdx(ubIndices),
      lbIdx(lbIndices) {
  Setup(A);
}

CMPC_MinMaxQP::CMPC_MinMaxQP(const V& k, const V& A, const V& b)
    : CMPC(3 * A.GetCols(), A.GetCols() + 1, A.GetRows()),
      nx(A.GetCols()),
      k(k),
      q(A.GetCols(), 1, 0.0),
      c(A.GetCols(), 1, 0.0),
      b(b),
      ub(0, 1),
      lb(A.GetCols(), 1, 0.0),
      ubIdx(0, 1),
      lbIdx(A.GetCols(), 1) {
  for (int i = 0; i < nx; ++i) lbIdx[i] = i;
  Setup(A);
}

CMPC_MinMaxQP::~CMPC_MinMaxQP() = default;

void CMPC_MinMaxQP::Setup(const V& A) {
  mirror_.Build(A);
  if (!mirror_.sparse) {
    AE.ResizeAndFill(p, nx + 1, 0.0);
    AE.SetBlock(A.GetData(), 0, p - 1, 0, nx - 1);
  }
  diagL.ResizeAndFill(nx + 1, 1, 0.0);
  coupling.ResizeAndFill(nx, 1, 0.0);
  rootInverse.ResizeAndFill(nx, 1, 0.0);
  deltas_.ResizeAndFill(nx, 1, 0.0);
  if (!mirror_.sparse) M.ResizeAndFill(p, nx + 1, 0.0);
  R.ResizeAndFill(p, p, 0.0);
  work.ResizeAndFill(nx + 1, 1, 0.0);
  scratch_.ResizeAndFill(m, 1, 0.0);
  tColumn_.ResizeAndFill(p, 1, 0.0);
  sums_.ResizeAndFill(nx, 1, 0.0);
  terms_.ResizeAndFill(nx, 1, 0.0);
  rows_.n = nx;
  rows_.k = k.GetData();
  rows_.q = q.GetData();
  rows_.c = c.GetData();
  fused_ = k.GetNumberOfElements() == nx && q.GetNumberOfElements() == nx && c.GetNumberOfElements() == nx &&
           FuseBounds(ubIdx, lbIdx, ub, lb, 2 * nx, nx, rows_.bounds);
  // With |x_i|, |t| <= the bound: |c_i x_i| and |q_i| x_i^2 stay below
  // 0.5e300 / (n + 1) each, so t plus the n terms stays far below overflow.
  const double linear = LargestMagnitude(c), quadratic = LargestMagnitude(q), share = 0.5e300 / (nx + 1);
  if (linear <= kLargeMagnitude && quadratic <= kLargeMagnitude && c.GetNumberOfElements() >= nx &&
      q.GetNumberOfElements() >= nx)
    finiteBelow_ = std::min(
        {1e100, linear > 0.0 ? share / linear : 1e100, quadratic > 0.0 ? std::sqrt(share / quadratic) : 1e100});
}

double CMPC_MinMaxQP::ObjectiveValue() {
  if (domainTrial_ && detail::MpcAllWithin(x.GetData(), nx + 1, finiteBelow_)) return 0.0;
  return x[nx] + detail::MpcQuadraticSum(c.GetData(), q.GetData(), x.GetData(), nx);
}

void CMPC_MinMaxQP::AddGtTimes(const double* g, double* out) const {
  for (int i = 0; i < nx; ++i) out[i] += k[i] * (g[i] - g[nx + i]);
  out[nx] -= detail::MpcPairSum(g, g + nx, nx);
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
  if (fused_) {
    const double* aty = FusedTransposedProduct(mirror_, y, nx, sums_);
    double objective = 0.0;
    rx[nx] = 1.0 - detail::MpcMinMaxDualResidual(rows_, x.GetData(), z.GetData(), aty, rx.GetData(), &objective);
    if (!mirror_.sparse) AE.Gemv(y, rx, 'T', 1.0, 1.0);
    if (meritTrial_) return;
    residualObjective_ = objective;
    residualObjectiveSet_ = true;
    EqualityResidual(mirror_, AE, b, x, ry);
    return detail::MpcMinMaxPrimalResidual(rows_, x.GetData(), s.GetData(), rz.GetData());
  }
  for (int i = 0; i < nx; ++i) rx[i] = q[i] * x[i] + c[i];
  rx[nx] = 1.0;
  AddGtTimes(z.GetData(), rx.GetData());
  if (mirror_.sparse)
    mirror_.MulT(y.GetData(), rx.GetData(), 1.0, 1.0);
  else
    AE.Gemv(y, rx, 'T', 1.0, 1.0);
  EqualityResidual(mirror_, AE, b, x, ry);
  for (int i = 0; i < nx; ++i) {
    rz[i] = (k[i] * x[i] - x[nx]) + s[i];
    rz[nx + i] = (-k[i] * x[i] - x[nx]) + s[nx + i];
  }
  BoundResiduals(ubIdx, lbIdx, ub, lb, 2 * nx, x.GetData(), s.GetData(), rz.GetData());
}

int CMPC_MinMaxQP::FactorKKT() {
  if (fused_ && mirror_.sparse && p > 0) return FactorFused();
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
  detail::Reciprocals(diagL.GetData(), nx, rootInverse.GetData());
  MultiplyBy(rootInverse.GetData(), nx, coupling.GetData());  // the factor's coupling column l_i = eta_i (1 / L_i)
  if (!(schur > 0.0)) return -1;
  diagL[nx] = std::sqrt(schur);
  if (p == 0) return 0;
  // M = [A 0] L^-T: column i of A over L_i, and the t column from them.
  if (mirror_.sparse) {
    for (int i = 0; i < nx; ++i) work[i] = coupling[i] * rootInverse[i];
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

int CMPC_MinMaxQP::FactorFused() {
  double schur = 0.0;
  if (!detail::MpcMinMaxArrowhead(rows_, d.GetData(), diagL.GetData(), rootInverse.GetData(), coupling.GetData(),
                                  terms_.GetData(), deltas_.GetData(), schur))
    return -1;
  if (!(schur > 0.0)) return -1;
  diagL[nx] = std::sqrt(schur);
  mirror_.WeightedGram(deltas_.GetData(), R.GetData());
  mirror_.Mul(terms_.GetData(), tColumn_.GetData(), -1.0 / diagL[nx], 0.0);
  AddOuterLower(tColumn_.GetData(), p, R.GetData());
  return detail::SmallCholesky(R) ? 0 : -1;
}

void CMPC_MinMaxQP::SolveFused(V& u, V& t, V& v) {
  double* const w = work.GetData();
  const double* const reciprocal = rootInverse.GetData();
  const double* const l = coupling.GetData();
  // Right-hand side through G^T and the first arrowhead solve (of a copy).
  u[nx] -= detail::MpcMinMaxScatter(rows_, d.GetData(), reciprocal, l, v.GetData(), u.GetData(), w, terms_.GetData());
  double head = u[nx] - detail::MpcSum(terms_.GetData(), nx);
  head /= diagL[nx];
  head /= diagL[nx];
  w[nx] = head;
  detail::MpcArrowheadBack(nx, reciprocal, l, head, w);
  // The reduced system.
  if (mirror_.sparse)
    mirror_.Mul(w, t.GetData(), -1.0, 1.0);
  else
    AE.Gemv(work, t, 'N', -1.0, 1.0);
  detail::SmallCholeskySolve(R, t.GetData());
  const double* aty = FusedTransposedProduct(mirror_, t, nx, sums_);
  if (!aty) AE.Gemv(t, u, 'T', 1.0, 1.0);
  // u := -(u + A^T t), the second arrowhead solve, and v += d o (G u).
  const double minusOne = gMinusOne;
  u[nx] *= minusOne;
  head = detail::MpcArrowheadGather(nx, reciprocal, l, aty, minusOne, u[nx], u.GetData());
  head /= diagL[nx];
  head /= diagL[nx];
  u[nx] = head;
  detail::MpcMinMaxBack(rows_, d.GetData(), reciprocal, l, head, u.GetData(), v.GetData());
}

void CMPC_MinMaxQP::ArrowheadSolve(double* u) const {
  MultiplyBy(rootInverse.GetData(), nx, u);
  double t = u[nx] - detail::MpcProductSum(coupling.GetData(), u, nx);
  t /= diagL[nx];
  t /= diagL[nx];
  u[nx] = t;
  detail::MpcArrowheadBack(nx, rootInverse.GetData(), coupling.GetData(), t, u);
}

void CMPC_MinMaxQP::SolveKKT(V& u, V& t, V& v) {
  if (fused_ && p > 0) return SolveFused(u, t, v);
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
  sums_.ResizeAndFill(n, 1, 0.0);
  rows_.n = n;
  rows_.power = power;
  rows_.a = this->a.GetData();
  rows_.o = this->o.GetData();
  fused_ = this->a.GetNumberOfElements() == n && this->o.GetNumberOfElements() == n &&
           FuseBounds(ubIdx, lbIdx, ub, lb, 0, n, rows_.bounds);
  // With |a_i x_i - o_i| <= S: each power is at most max(1, S^ceil(p)),
  // below 1e300 / (n + 1), so their sum stays far below overflow; |x_i| <=
  // the bound keeps |a_i x_i| and |o_i| below S / 4 each.
  const double weight = LargestMagnitude(this->a), offset = LargestMagnitude(this->o);
  if (power >= 0.0 && power <= 64.0 && weight <= kLargeMagnitude && offset <= kLargeMagnitude &&
      this->a.GetNumberOfElements() >= n && this->o.GetNumberOfElements() >= n) {
    const double S = 0.5 * std::pow(1e300 / (n + 1), 1.0 / std::max(1.0, std::ceil(power)));
    if (offset <= 0.25 * S) finiteBelow_ = weight > 0.0 ? std::min(1e100, 0.25 * S / weight) : 1e100;
  }
}

CMPC_Polynomial::~CMPC_Polynomial() = default;

void CMPC_Polynomial::UpdateShifts() {
  for (int i = 0; i < n; ++i) shifts_[i] = a[i] * x[i] - o[i];
}

double CMPC_Polynomial::ObjectiveValue() {
  if (domainTrial_ && detail::MpcAllWithin(x.GetData(), n, finiteBelow_)) return 0.0;
  if (fused_) return detail::MpcPowerObjective(rows_, x.GetData());
  UpdateShifts();
  detail::PowAbsArray(shifts_.GetData(), n, power, powers_.GetData());
  double value = 0.0;
  for (int i = 0; i < n; ++i) value += powers_[i];
  return value;
}

void CMPC_Polynomial::EvaluateResiduals(V& rx, V& ry, V& rz) {
  if (fused_) {
    const double* aty = FusedTransposedProduct(mirror_, y, n, sums_);
    double objective = 0.0;
    const bool withObjective = detail::MpcPowerDualResidual(rows_, x.GetData(), z.GetData(), aty, rx.GetData(),
                                                            meritTrial_ ? nullptr : &objective);
    if (!mirror_.sparse) A.Gemv(y, rx, 'T', 1.0, 1.0);
    if (meritTrial_) return;
    residualObjective_ = objective;
    residualObjectiveSet_ = withObjective;
    EqualityResidual(mirror_, A, b, x, ry);
    return detail::MpcPowerPrimalResidual(rows_, x.GetData(), s.GetData(), rz.GetData());
  }
  UpdateShifts();
  detail::PowAbsArray(shifts_.GetData(), n, power - 1.0, powers_.GetData());
  for (int i = 0; i < n; ++i) {
    const double g = power * a[i] * powers_[i];
    rx[i] = shifts_[i] >= 0.0 ? g : -g;
  }
  AddBoundsTransposed(ubIdx, lbIdx, 0, z.GetData(), rx.GetData());
  if (mirror_.sparse)
    mirror_.MulT(y.GetData(), rx.GetData(), 1.0, 1.0);
  else
    A.Gemv(y, rx, 'T', 1.0, 1.0);
  EqualityResidual(mirror_, A, b, x, ry);
  BoundResiduals(ubIdx, lbIdx, ub, lb, 0, x.GetData(), s.GetData(), rz.GetData());
}

int CMPC_Polynomial::FactorKKT() {
  if (fused_) {
    if (!detail::MpcPowerDiagonal(rows_, x.GetData(), d.GetData(), hdiag.GetData(), roots.GetData(),
                                  weights_.GetData()))
      return -1;
    if (p == 0) return 0;
    ReducedMatrix(mirror_, A, n, weights_, roots, scaledA, R);
    return detail::SmallCholesky(R) ? 0 : -1;
  }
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
  if (fused_ && p > 0) {
    detail::MpcPowerScatter(rows_, d.GetData(), hdiag.GetData(), v.GetData(), u.GetData(), work.GetData());
    if (mirror_.sparse)
      mirror_.Mul(work.GetData(), t.GetData(), -1.0, 1.0);
    else
      A.Gemv(work, t, 'N', -1.0, 1.0);
    detail::SmallCholeskySolve(R, t.GetData());
    const double* aty = FusedTransposedProduct(mirror_, t, n, sums_);
    if (!aty) A.Gemv(t, u, 'T', 1.0, 1.0);
    return detail::MpcPowerBack(rows_, d.GetData(), hdiag.GetData(), aty, u.GetData(), v.GetData());
  }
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

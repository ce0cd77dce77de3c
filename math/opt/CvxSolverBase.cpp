// The interior-point base, and the parts of the KKT machinery that the
// sparse and the dense instance share: construction, reset, refinement and
// the products with the held matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "math/opt/CvxKernels.h"
#include "math/opt/CvxSolver.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

CCvxSolverBase::CCvxSolverBase(int m, int n, int p)
    : m(m), n(n), p(p), x(n, 1, 0.0), y(p, 1, 0.0), z(m, 1, 1.0), s(m, 1, 1.0), Status(SolverErr::CvxNotRun()) {}

CCvxSolverBase::~CCvxSolverBase() = default;

void CCvxSolverBase::Reset(bool reinitialise) {
  if (!reinitialise) return;
  x.ResizeAndFill(n, 1, 0.0);
  y.ResizeAndFill(p, 1, 0.0);
  z.ResizeAndFill(m, 1, 1.0);
  s.ResizeAndFill(m, 1, 1.0);
  Status = SolverErr::CvxNotRun();
}

void CCvxWarmStart::Keep(const V& xk, const V& yk, const V& zk, const V& sk) {
  x.CopyFrom(xk);
  y.CopyFrom(yk);
  z.CopyFrom(zk);
  s.CopyFrom(sk);
  Held = true;
}

void CCvxWarmStart::Load(V& xs, V& ys, V& zs, V& ss) const {
  xs.AssignValues(x);
  ys.AssignValues(y);
  // The smaller one grows however far it must: rows that approach both
  // bounds together (slack and multiplier shrinking alike, as on an
  // activity resting at 0 under the power criterion) also start better so
  // than from a common floor. Only where both vanish does the row tell
  // nothing, and both start at the root.
  constexpr double kVanishing = 1e-8;
  const double root = std::sqrt(LeastProduct);
  for (int i = 0; i < z.GetNumberOfElements(); ++i) {
    double zi = z[i], si = s[i];
    if (zi * si < LeastProduct) {
      const double larger = std::max(zi, si);
      if (larger < kVanishing)
        zi = si = root;
      else if (zi < si)
        zi = LeastProduct / si;
      else
        si = LeastProduct / zi;
    }
    zs[i] = zi;
    ss[i] = si;
  }
}

bool CCvxSolverBase::Converged(double pres, double dres, double gap, double pcost, double dcost, double scale) const {
  if (!(pres < PrimalTol * scale && dres < DualTol * scale)) return false;
  return gap < AbsGapTol * scale || (pcost < 0.0 && -gap / pcost < RelGapTol * scale) ||
         (dcost > 0.0 && gap / dcost < RelGapTol * scale);
}

std::unique_ptr<LogStream> CCvxSolverBase::OpenIterationLog() {
  const OLogStream& stream = GetStream();
  const int32_t level = stream.GetLevel();
  const std::string& channel = stream.GetChannelName();
  if (level >= LOG_DEBUG && !LogSystem::Instance().IsEnabled(channel.c_str(), level)) return nullptr;
  return std::make_unique<LogStream>(LogChannel{channel.c_str(), level});
}

namespace {

constexpr int kRefineCopies = 6;  // the right-hand sides and the residuals

template <typename U>
constexpr bool kSparse = std::is_same_v<U, MatrixCCS<double>>;

/// to := from, element for element (AssignValues as one block copy).
void CopyValues(const MatrixFC<double>& from, MatrixFC<double>& to) {
  std::copy_n(from.GetData(), to.GetNumberOfElements(), to.GetData());
}

/// to += from, element for element (the solver's vectors never share
/// storage); an empty vector costs no call.
void AddValues(const MatrixFC<double>& from, MatrixFC<double>& to) {
  const int count = to.GetNumberOfElements();
  if (count > 0) detail::AddInPlace(from.GetData(), count, to.GetData());
}

/// Whether two sparse matrices store entries at the same places.
bool SamePattern(const MatrixCCS<double>& a, const MatrixCCS<double>& b) {
  const int count = a.GetNumberOfElements();
  if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols() || count != b.GetNumberOfElements()) return false;
  if (count == 0) return true;
  return std::equal(a.GetColStarts(), a.GetColStarts() + a.GetCols() + 1, b.GetColStarts()) &&
         std::equal(a.GetRowIndices(), a.GetRowIndices() + count, b.GetRowIndices());
}

/// Whether a product with M^T may go through a transposed copy of M: the
/// kernel serves the sizes MulSmallDense's own loops do.
template <typename U>
bool UseTransposedCopy(const U& M) {
  return static_cast<int64_t>(M.GetRows()) * M.GetCols() <= detail::kSmallProduct;
}

bool SameShape(const LinAlg::Matrix<double>& a, const LinAlg::Matrix<double>& b) {
  return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

}  // namespace

template <typename U, typename V>
CCvxSolver<U, V>::CCvxSolver(const U& G, const V& h, const V& A, const V& b)
    : CCvxSolverBase(G.GetRows(), G.GetCols(), A.GetRows()), b(b), h(h), G(G), Gs(G), A(A) {
  if constexpr (kSparse<U>) kkt_ = std::make_unique<detail::SparseKKT>();
  refine_ = std::make_unique<V[]>(kRefineCopies);
  Reset(true);
  UpdateAMirror();
}

template <typename U, typename V>
CCvxSolver<U, V>::~CCvxSolver() = default;

template <typename U, typename V>
void CCvxSolver<U, V>::Reset(bool reinitialise) {
  CCvxSolverBase::Reset(true);
  if (!reinitialise) return;
  gtCopy_ = gstCopy_ = nullptr;
  // Storage of the same size is kept: a solver reset per step allocates nothing.
  d.ResizeAndFill(m, 1, 1.0);
  dinv.ResizeAndFill(m, 1, 1.0);
  w.ResizeAndFill(n, 1, 0.0);
  if (!K) K = std::make_unique<U>();
  if constexpr (kSparse<U>) {
    K->Allocate(n, n, 0);
    // G may have changed: its layout by rows is made again with K's pattern.
    kkt_->boundRows = false;
    kkt_->keepPattern = false;
    ++kkt_->stamp;
    kkt_->ata.clear();
    kkt_->u.ResizeAndFill(n, 1, 0.0);
  } else {
    K->ResizeAndFill(n, n, 0.0);
  }
  if (!S) S = std::make_unique<V>();
  S->ResizeAndFill(p, p, 0.0);
  // At is sized by the factorisations that use it: the diagonal sparse case does not.
  if (!At) At = std::make_unique<V>();
  FirstFactorization = true;
  AllocateWork();
}

template <typename U, typename V>
bool CCvxSolver<U, V>::Renew(const U& Gn, const V& hn, const V& An, const V& bn) {
  if (!SameShape(G, Gn) || !SameShape(h, hn) || !SameShape(A, An) || !SameShape(b, bn)) return false;
  // K's pattern follows from G's alone unless A^T A joined it.
  bool keep = false;
  if constexpr (kSparse<U>) {
    keep = !FirstFactorization && !Regularized && SamePattern(G, Gn);
    if (keep) {
      const int count = Gn.GetNumberOfElements();
      std::copy_n(Gn.GetValues(), count, G.GetValues());
      std::copy_n(Gn.GetValues(), count, Gs.GetValues());
    } else {
      G = Gn;
      Gs = Gn;
    }
  } else {
    G.CopyFrom(Gn);
    Gs.CopyFrom(Gn);
  }
  h.CopyFrom(hn);
  // The sparse mirror's scan of An copies it into A (below).
  if constexpr (!kSparse<U>) A.CopyFrom(An);
  b.CopyFrom(bn);
  Regularized = false;
  dinvCurrent_ = false;
  if (keep) {
    // Reset(true) without emptying K: what its first factorisation would
    // build again is there already.
    CCvxSolverBase::Reset(true);
    d.Fill(1.0);
    dinv.Fill(1.0);
    w.Fill(0.0);
    S->Fill(0.0);
    kkt_->u.Fill(0.0);
    kkt_->ata.clear();
    kkt_->keepPattern = true;
    // The products with G read its values by rows from the first residual on.
    if constexpr (kSparse<U>)
      if (kkt_->boundRows) kkt_->boundLayout.Build(G);
    FirstFactorization = true;
    AllocateWork();
  } else {
    // A factor made for another K is not reused: a new solver would not
    // have it either.
    if constexpr (kSparse<U>) kkt_->factor.reset();
    Reset(true);
  }
  if constexpr (kSparse<U>) {
    // A sparse mirror holds the new values, and the products read them
    // there: A itself is written only when a path needs it whole (which
    // the diagonal factorisations of the recruitments never do), so that a
    // step does not store and then evict a dense copy it never reads.
    kkt_->mirror.Build(An);
    aHeld_ = !kkt_->mirror.sparse;
    if (aHeld_) A.AssignValues(An);
  }
  return true;
}

template <typename U, typename V>
void CCvxSolver<U, V>::AllocateWork() {
  const int sizes[kRefineCopies] = {n, p, m, n, p, m};
  for (int i = 0; i < kRefineCopies; ++i) refine_[i].ResizeAndFill(sizes[i], 1, 0.0);
}

template <typename U, typename V>
void CCvxSolver<U, V>::SolveKKTRefined(V& bx, V& by, V& bz) {
  // The solution is refined in bx, by, bz themselves; the right-hand sides
  // are kept for the residuals.
  if (RefinementSteps <= 0) return SolveKKT(bx, by, bz);
  V& ox = refine_[0];
  V& oy = refine_[1];
  V& oz = refine_[2];
  V& rx = refine_[3];
  V& ry = refine_[4];
  V& rz = refine_[5];
  CopyValues(bx, ox);
  CopyValues(by, oy);
  CopyValues(bz, oz);
  SolveKKT(bx, by, bz);
  for (int pass = 0; pass < RefinementSteps; ++pass) {
    // r := b + (H fx + A^T fy + G^T dz, A fx, G fx - D fz), the residual of
    // the current solution f, with dz = fz ./ d (so G^T dz = Gs^T fz).
    CopyValues(ox, rx);
    CopyValues(oy, ry);
    AddHessianProduct(bx, rx);
    AddResidualProducts(oz, bx, by, bz, rx, ry, rz);
    SolveKKT(rx, ry, rz);
    AddValues(rx, bx);
    AddValues(ry, by);
    AddValues(rz, bz);
  }
}

template <typename U, typename V>
void CCvxSolver<U, V>::AddResidualProducts(const V& bz, const V& fx, const V& fy, const V& fz, V& rx, V& ry, V& rz) {
  // The small reduced elimination keeps Gs^T.
  if (SmallProductsApply(gstCopy_)) return AddSmallProducts(*gstCopy_, bz, fx, fz, &d, rx, rz);
  AddResidualProductsInGeneral(bz, fx, fy, fz, rx, ry, rz);
}

template <typename U, typename V>
void CCvxSolver<U, V>::AddResidualProductsInGeneral(const V& bz, const V& fx, const V& fy, const V& fz, V& rx, V& ry,
                                                    V& rz) {
  CopyValues(bz, rz);
  MulAt(fy, rx, 1.0, 1.0);
  MulGst(fz, rx, 1.0, 1.0);
  MulA(fx, ry, 1.0, 1.0);
  MulG(fx, rz, 1.0, 1.0);
  for (int i = 0; i < m; ++i) rz[i] -= d[i] * fz[i];
}

template <typename U, typename V>
bool CCvxSolver<U, V>::SmallProductsApply(const V* copy) const {
  if constexpr (kSparse<U>) return false;
  return copy && A.GetRows() == 0 && m <= detail::kReducedSolveMaxRows && UseTransposedCopy(G);
}

template <typename U, typename V>
void CCvxSolver<U, V>::AddSmallProducts(const V& copy, const V& start, const V& fx, const V& fz, const V* scale, V& rx,
                                        V& rz) const {
  if constexpr (!kSparse<U>) {
    const detail::SmallProductsData data{
        G.GetData(), copy.GetData(), scale ? scale->GetData() : nullptr, start.GetData(), m, n};
    detail::AddSmallProducts(data, fx.GetData(), fz.GetData(), rx.GetData(), rz.GetData());
  }
}

template <typename U, typename V>
bool CCvxSolver<U, V>::FusedBoundRows(detail::BoundRowsKKT&) const {
  return false;
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulG(const V& xv, V& yv, double alpha, double beta) const {
  if constexpr (kSparse<U>) {
    if (kkt_->boundRows) return kkt_->boundLayout.Mul(xv.GetData(), yv.GetData(), alpha, beta);
    detail::MulSparse(G, xv.GetData(), yv.GetData(), false, alpha, beta);
  } else {
    detail::MulSmallDense(G, xv.GetData(), yv.GetData(), false, alpha, beta);
  }
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulGt(const V& xv, V& yv, double alpha, double beta) const {
  if constexpr (kSparse<U>) {
    if (kkt_->boundRows) return kkt_->boundLayout.MulT(xv.GetData(), yv.GetData(), alpha, beta);
    detail::MulSparse(G, xv.GetData(), yv.GetData(), true, alpha, beta);
  } else {
    if (gtCopy_ && UseTransposedCopy(G))
      return detail::MulSmallTransposedCopy(*gtCopy_, xv.GetData(), yv.GetData(), alpha, beta);
    detail::MulSmallDense(G, xv.GetData(), yv.GetData(), true, alpha, beta);
  }
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulGs(const V& xv, V& yv, double alpha, double beta) const {
  if constexpr (kSparse<U>)
    detail::MulSparse(Gs, xv.GetData(), yv.GetData(), false, alpha, beta);
  else
    detail::MulSmallDense(Gs, xv.GetData(), yv.GetData(), false, alpha, beta);
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulGst(const V& xv, V& yv, double alpha, double beta) const {
  if constexpr (kSparse<U>) {
    detail::MulSparse(Gs, xv.GetData(), yv.GetData(), true, alpha, beta);
  } else {
    if (gstCopy_ && UseTransposedCopy(Gs))
      return detail::MulSmallTransposedCopy(*gstCopy_, xv.GetData(), yv.GetData(), alpha, beta);
    detail::MulSmallDense(Gs, xv.GetData(), yv.GetData(), true, alpha, beta);
  }
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulA(const V& xv, V& yv, double alpha, double beta) const {
  // Most programs have no equality rows: nothing to write.
  if (A.GetRows() == 0) return;
  // A mirror that is not sparse leaves the values held in A.
  if constexpr (kSparse<U>)
    if (kkt_->mirror.sparse) return kkt_->mirror.Mul(xv.GetData(), yv.GetData(), alpha, beta);
  detail::MulDense(A, xv.GetData(), yv.GetData(), false, alpha, beta);
}

template <typename U, typename V>
void CCvxSolver<U, V>::MulAt(const V& xv, V& yv, double alpha, double beta) const {
  // No equality rows: beta y plus no terms, y itself when beta is 1 (as
  // the product leaves it: a sum of no terms is not added).
  if (A.GetRows() == 0 && beta == 1.0) return;
  if constexpr (kSparse<U>)
    if (kkt_->mirror.sparse) return kkt_->mirror.MulT(xv.GetData(), yv.GetData(), alpha, beta);
  detail::MulDense(A, xv.GetData(), yv.GetData(), true, alpha, beta);
}

template <typename U, typename V>
void CCvxSolver<U, V>::UpdateAMirror() {
  if constexpr (kSparse<U>) kkt_->mirror.Build(A);
  aHeld_ = true;
}

template <typename U, typename V>
const V& CCvxSolver<U, V>::HeldA() {
  if constexpr (kSparse<U>)
    if (!aHeld_) {
      kkt_->mirror.Expand(A.GetData());
      aHeld_ = true;
    }
  return A;
}

template <typename U, typename V>
void CCvxSolver<U, V>::AddToK(const MatrixCCS<double>& H, double scale, std::vector<int>& slot, long& stamp) {
  if constexpr (kSparse<U>) {
    const int* cs = H.GetColStarts();
    const int* ri = H.GetRowIndices();
    const double* hv = H.GetValues();
    if (stamp != kkt_->stamp) {
      bool missing = false;
      slot.assign(H.GetNumberOfElements(), -1);
      for (int j = 0; j < H.GetCols(); ++j)
        for (int e = cs[j]; e < cs[j + 1]; ++e)
          if (ri[e] >= j && (slot[e] = detail::FindEntry(*K, ri[e], j)) < 0) missing = true;
      if (missing) {
        detail::MergePattern(*K, cs, ri);
        ++kkt_->stamp;
        for (int j = 0; j < H.GetCols(); ++j)
          for (int e = cs[j]; e < cs[j + 1]; ++e)
            if (ri[e] >= j) slot[e] = detail::FindEntry(*K, ri[e], j);
      }
      stamp = kkt_->stamp;
    }
    double* kv = K->GetValues();
    const int count = H.GetNumberOfElements();
    for (int e = 0; e < count; ++e)
      if (slot[e] >= 0) kv[slot[e]] += scale * hv[e];
  }
}

template <typename U, typename V>
void CCvxSolver<U, V>::AddDiagonalToK(const double* diag, std::vector<int>& slot, long& stamp) {
  if constexpr (kSparse<U>) {
    if (stamp != kkt_->stamp) {
      slot.assign(n, -1);
      bool missing = false;
      for (int j = 0; j < n; ++j)
        if ((slot[j] = detail::FindEntry(*K, j, j)) < 0) missing = true;
      if (missing) {
        std::vector<int> starts(n + 1), rows(n);
        for (int j = 0; j < n; ++j) {
          starts[j + 1] = j + 1;
          rows[j] = j;
        }
        detail::MergePattern(*K, starts.data(), rows.data());
        ++kkt_->stamp;
        for (int j = 0; j < n; ++j) slot[j] = detail::FindEntry(*K, j, j);
      }
      stamp = kkt_->stamp;
    }
    double* kv = K->GetValues();
    for (int j = 0; j < n; ++j) kv[slot[j]] += diag[j];
  }
}

template class CCvxSolver<MatrixCCS<double>, MatrixFC<double>>;
template class CCvxSolver<MatrixFC<double>, MatrixFC<double>>;

}  // namespace AMath::Opt

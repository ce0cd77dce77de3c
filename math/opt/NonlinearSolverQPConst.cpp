#include "math/opt/NonlinearSolverQPConst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "math/opt/CvxKernels.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace {

template <typename U>
constexpr bool kSparse = std::is_same_v<U, MatrixCCS<double>>;

/// Both triangles of a symmetric matrix given by its lower one, rows
/// ascending: UMFPACK factorises the matrix as stored.
MatrixCCS<double> FullSymmetric(const MatrixCCS<double>& L) {
  const int n = L.GetCols();
  const int* cs = L.GetColStarts();
  const int* ri = L.GetRowIndices();
  const double* v = L.GetValues();
  std::vector<std::vector<std::pair<int, double>>> columns(n);
  for (int j = 0; j < n; ++j)
    for (int e = cs[j]; e < cs[j + 1]; ++e) {
      if (ri[e] < j) continue;
      columns[j].emplace_back(ri[e], v[e]);
      if (ri[e] != j) columns[ri[e]].emplace_back(j, v[e]);
    }
  std::vector<int> starts(n + 1, 0), rows;
  std::vector<double> values;
  for (int j = 0; j < n; ++j) {
    std::sort(columns[j].begin(), columns[j].end());
    for (const auto& [r, value] : columns[j]) {
      rows.push_back(r);
      values.push_back(value);
    }
    starts[j + 1] = static_cast<int>(rows.size());
  }
  return MatrixCCS<double>(n, n, starts[n], starts.data(), rows.data(), values.data());
}

/// Orders up to which the dense instance factorises and solves with its
/// own loops: at the size of a reduced wrapping problem (a dozen variables,
/// a few rows) each BLAS or LAPACK call costs more than its arithmetic.
constexpr int kSmallDenseOrder = 64;

/// Lower triangle of Gs^T Gs + H (Gs m x n, H n x n read from its lower
/// triangle) into K, one row of Gs at a time through `row` (n entries).
void AssembleSmallK(const MatrixFC<double>& Gs, const MatrixFC<double>& H, MatrixFC<double>& K, double* row) {
  const int m = Gs.GetRows(), n = Gs.GetCols();
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) K(i, j) = H(i, j);
  for (int r = 0; r < m; ++r) {
    for (int j = 0; j < n; ++j) row[j] = Gs(r, j);
    detail::AddLowerRankOne(K.GetData(), n, row);
  }
}

/// Lower triangle of K += A^T A (A p x n).
void AddSmallGram(const MatrixFC<double>& A, MatrixFC<double>& K) {
  const int p = A.GetRows(), n = A.GetCols();
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      double sum = 0.0;
      for (int k = 0; k < p; ++k) sum += A(k, i) * A(k, j);
      K(i, j) += sum;
    }
}

/// to (cols x rows) := from^T (from rows x cols), both by columns. Through
/// plain pointers: element by element through the matrices, each store
/// made the compiler read their data pointers and row counts again.
void TransposeInto(const double* __restrict from, int rows, int cols, double* __restrict to) {
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) to[c + static_cast<int64_t>(r) * cols] = from[r + static_cast<int64_t>(c) * rows];
}

bool SamePattern(const MatrixCCS<double>& a, const MatrixCCS<double>& b) {
  if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols() || a.GetNumberOfElements() != b.GetNumberOfElements())
    return false;
  return std::equal(a.GetColStarts(), a.GetColStarts() + a.GetCols() + 1, b.GetColStarts()) &&
         std::equal(a.GetRowIndices(), a.GetRowIndices() + a.GetNumberOfElements(), b.GetRowIndices());
}

}  // namespace

template <typename U, typename V>
CNonlinearSolver_QP_const<U, V>::CNonlinearSolver_QP_const(const U& H, const V& c, const U& G, const V& h, const V& A,
                                                           const V& b, int kktMode)
    : CNonlinearSolver_QP<U, V>(H, c, G, h, A, b),
      KKTMode(kktMode),
      M(this->m, this->m, 0.0),
      HG(this->n, this->m, 0.0) {
  if (KKTMode != 0) {
    Hinv.ResizeAndFill(this->n, this->n, 0.0);
    for (int i = 0; i < this->n; ++i) Hinv(i, i) = 1.0;
  }
  if constexpr (kSparse<U>) {
    FactorizeSparseH();
  } else if (KKTMode != 0) {
    CheckDenseH();
  }
  factorCurrent_ = true;
  IndexInverse();
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::IndexInverse() {
  inverseBySpans_ = inverseBlocks_ = false;
  if (KKTMode == 0 || Hinv.GetRows() != this->n || Hinv.GetCols() != this->n) return;
  detail::FindColumnSpans(Hinv, inverseSpans_);
  inverseBySpans_ = detail::SpansWorthUsing(Hinv, inverseSpans_);
  detail::GroupColumnSpans(inverseSpans_, inverseGroups_);
  inverseBlocks_ = inverseBySpans_ && detail::GroupsAreTwoWindowBlocks(inverseGroups_, this->n);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::MulInverse(const double* x, double* y) const {
  if (inverseBySpans_ && Hinv.GetCols() == this->n) return detail::MulSpanGroups(Hinv, inverseGroups_, x, y, 1.0, 0.0);
  if constexpr (kSparse<U>)
    detail::MulDense(Hinv, x, y, false, 1.0, 0.0);
  else
    detail::MulSmallDense(Hinv, x, y, false, 1.0, 0.0);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::CheckDenseH() {
  if constexpr (!kSparse<U>) {
    if (KKTMode == 2 && this->n <= kSmallDenseOrder) return InvertSmallDenseH();
    try {
      const MatrixCCS<double> sparseH(this->H);
      factorH = std::make_unique<CHOLMOD::FactorObject>(sparseH);
      factorH->Factorize(sparseH);
    } catch (const t_ErrVal&) {
      throw t_ErrVal(SolverErr::KKTUnableToFactorize());
    }
  }
}

template <typename U, typename V>
CNonlinearSolver_QP_const<U, V>::~CNonlinearSolver_QP_const() = default;

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::FactorizeSparseH() {
  if constexpr (kSparse<U>) {
    const U& H = this->H;
    try {
      factorH = std::make_unique<CHOLMOD::FactorObject>(H);
      factorH->Factorize(H);
      if (KKTMode != 0) factorH->Solve(Hinv, 0);
    } catch (const t_ErrVal&) {
      // Not positive definite for CHOLMOD: an LU of the whole matrix. The
      // failed Cholesky factor stays, so mode 1 fails at its first use.
      const MatrixCCS<double> full = FullSymmetric(H);
      UMFPACK::FactorObject lu(full);
      t_ErrVal status = lu.GetStatus();
      if (status.IsEmpty()) status = lu.Factorize(full);
      if (status.IsEmpty() && KKTMode != 0) {
        MatrixFC<double> identity(this->n, this->n, 0.0);
        for (int i = 0; i < this->n; ++i) identity(i, i) = 1.0;
        status = lu.Solve(full, Hinv, identity);
      }
      // Mode 0 never uses the factor; modes 1 and 2 cannot do without it.
      if (!status.IsEmpty() && KKTMode != 0) throw t_ErrVal(SolverErr::KKTUnableToFactorize());
    }
  }
}

template <typename U, typename V>
int CNonlinearSolver_QP_const<U, V>::FactorSmallDenseKKT() {
  if constexpr (!kSparse<U>) {
    V& K = *this->K;
    const V& A = this->A;
    const int n = this->n, p = this->p;
    // Without inequality rows K (H, with A^T A once regularised) and S
    // change with nothing an iteration changes: the factors the solve's
    // first iteration made are what each later one would make again, to
    // the bit. Within one solve only: between solves a caller may change
    // what they are made of.
    const long solve = this->SolvesBegun();
    if (this->m == 0 && smallKKTSolve_ == solve && !this->FirstFactorization) {
      this->dinvCurrent_ = false;
      return 0;
    }
    smallKKTSolve_ = -1;
    if (!this->dinvCurrent_) detail::Reciprocals(this->d.GetData(), this->m, this->dinv.GetData());
    this->dinvCurrent_ = false;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < this->m; ++i) this->Gs(i, j) = this->G(i, j) * this->dinv[i];
    AssembleSmallK(this->Gs, this->H, K, this->w.GetData());
    if (this->Regularized) AddSmallGram(A, K);
    if (!detail::SmallCholesky(K)) {
      // As the general elimination: one retry with A^T A added.
      if (!this->FirstFactorization) return -1;
      this->Regularized = true;
      this->FirstFactorization = false;
      return FactorSmallDenseKKT();
    }
    this->FirstFactorization = false;
    const long held = this->m == 0 ? solve : -1;
    if (p == 0) {
      smallKKTSolve_ = held;
      return 0;
    }
    // S = A K^-1 A^T, column by column.
    V& at = *this->At;
    at.SetSize(n, p);
    for (int c = 0; c < p; ++c) {
      double* column = at.GetData() + static_cast<int64_t>(c) * n;
      for (int j = 0; j < n; ++j) column[j] = A(c, j);
      detail::SmallCholeskySolve(K, column);
      for (int r = c; r < p; ++r) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += A(r, j) * column[j];
        (*this->S)(r, c) = sum;
      }
    }
    if (!detail::SmallCholesky(*this->S)) return -1;
    smallKKTSolve_ = held;
    return 0;
  }
  return -1;
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SolveSmallDenseKKT(V& bx, V& by, V& bz) {
  if constexpr (!kSparse<U>) {
    const V& K = *this->K;
    const V& A = this->A;
    double* x = bx.GetData();
    double* y = by.GetData();
    for (int i = 0; i < this->m; ++i) bz[i] *= this->dinv[i];
    detail::MulSmallDense(this->Gs, bz.GetData(), x, true, 1.0, 1.0);
    if (this->Regularized) detail::MulSmallDense(A, y, x, true, 1.0, 1.0);
    if (this->p > 0) {
      V& w = this->w;
      w.AssignValues(bx);
      detail::SmallCholeskySolve(K, w.GetData());
      detail::MulSmallDense(A, w.GetData(), y, false, -1.0, 1.0);
      detail::SmallCholeskySolve(*this->S, y);
      detail::MulSmallDense(A, y, x, true, 1.0, 1.0);
    }
    for (int j = 0; j < this->n; ++j) x[j] = -x[j];
    detail::SmallCholeskySolve(K, x);
    detail::MulSmallDense(this->Gs, x, bz.GetData(), false, 1.0, 1.0);
  }
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::InvertSmallDenseH() {
  if constexpr (!kSparse<U>) {
    const int n = this->n;
    factorWork_.ResizeAndFill(n, n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) factorWork_(i, j) = this->H(i, j);
    if (!detail::SmallCholesky(factorWork_)) throw t_ErrVal(SolverErr::KKTUnableToFactorize());
    Hinv.ResizeAndFill(n, n, 0.0);
    // H is often made of blocks on the diagonal (a wrapping sheet's, one
    // per string), and then so are its factor and its inverse: each column
    // of the inverse is solved with its block's part of the factor alone.
    // In the whole solve the column's other rows stay +0, and its block's
    // rows meet, besides the block's own operations in the same order, only
    // subtractions of exact zeros that leave them as they are: the inverse
    // is that solve's to the bit, signed zeros included. Unless a value of
    // the block overflows: 0 times an infinity then spreads NaN over the
    // whole column, so that column is solved whole.
    for (int first = 0; first < n;) {
      int end = first + 1;
      for (int j = first; j < end; ++j)
        for (int i = n - 1; i >= end; --i)
          if (this->H(i, j) != 0.0) {
            end = i + 1;
            break;
          }
      const int size = end - first;
      if (size < n) {
        blockFactor_.SetSize(size, size);
        for (int j = 0; j < size; ++j)
          std::copy_n(factorWork_.GetData() + static_cast<int64_t>(first + j) * n + first, size,
                      blockFactor_.GetData() + static_cast<int64_t>(j) * size);
      }
      detail::SmallCholeskyInverse(size < n ? blockFactor_ : factorWork_,
                                   Hinv.GetData() + static_cast<int64_t>(first) * n + first, n);
      for (int j = first; j < end; ++j) {
        const double* rows = Hinv.GetData() + static_cast<int64_t>(j) * n + first;
        if (std::all_of(rows, rows + size, [](double v) { return std::isfinite(v); })) continue;
        detail::SmallCholeskySolveUnit(factorWork_, j, Hinv.GetData() + static_cast<int64_t>(j) * n);
      }
      first = end;
    }
  }
}

template <typename U, typename V>
bool CNonlinearSolver_QP_const<U, V>::SmallDenseReduced() const {
  return SmallDense() && KKTMode == 2 && this->p == 0 && Hinv.GetRows() == this->n && Hinv.GetCols() == this->n;
}

template <typename U, typename V>
int CNonlinearSolver_QP_const<U, V>::FactorSmallDenseReduced() {
  if constexpr (!kSparse<U>) {
    const int m = this->m, n = this->n;
    V& Gs = this->Gs;
    if (!this->dinvCurrent_) detail::Reciprocals(this->d.GetData(), m, this->dinv.GetData());
    this->dinvCurrent_ = false;
    const double* dinv = this->dinv.GetData();
    // Small, every product with Gs goes through Gs^T: Gs itself is not made.
    const bool small = static_cast<int64_t>(m) * n <= detail::kSmallProduct;
    if (!small)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) Gs(i, j) = this->G(i, j) * dinv[i];
    // Gs^T, for the products with it that every solve takes, from G^T
    // (made once per solve, and the residuals' products with G^T then use
    // it too) a column at a time.
    if (this->FirstFactorization) {
      // Every element is written: no fill first.
      gTransposed_.SetSize(n, m);
      TransposeInto(this->G.GetData(), m, n, gTransposed_.GetData());
      this->gtCopy_ = &gTransposed_;
    }
    if (gsTransposed_.GetRows() != n || gsTransposed_.GetCols() != m) gsTransposed_.ResizeAndFill(n, m, 0.0);
    detail::ScaleColumns(gTransposed_.GetData(), n, m, dinv, gsTransposed_.GetData());
    if (small) this->gstCopy_ = &gsTransposed_;
    if (this->FirstFactorization) {
      // H^-1 G^T and G H^-1 G^T hold while G and H do: once per solve.
      // The products overwrite every element (beta 0): no fill first. Row k
      // of G is column k of G^T.
      HG.SetSize(n, m);
      rowGram_.SetSize(m, m);
      for (int k = 0; k < m; ++k) {
        double* column = HG.GetData() + static_cast<int64_t>(k) * n;
        MulInverse(gTransposed_.GetData() + static_cast<int64_t>(k) * n, column);
        detail::MulSmallDense(this->G, column, rowGram_.GetData() + static_cast<int64_t>(k) * m, false, 1.0, 0.0);
      }
      hgTransposed_.SetSize(m, n);
      TransposeInto(HG.GetData(), n, m, hgTransposed_.GetData());
      hgSums_.ResizeAndFill(m, 1, 0.0);
      this->FirstFactorization = false;
    }
    // M = I + D^-1 (G H^-1 G^T) D^-1, every entry written.
    if (M.GetRows() != m || M.GetCols() != m) M.ResizeAndFill(m, m, 0.0);
    detail::IdentityPlusScaled(rowGram_.GetData(), m, dinv, M.GetData());
    return detail::SmallCholesky(M) ? 0 : -1;
  }
  return -1;
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SolveSmallDenseReduced(V& bx, V& bz) {
  if constexpr (!kSparse<U>) {
    const int m = this->m, n = this->n;
    const double* dinv = this->dinv.GetData();
    double* x = bx.GetData();
    // A few inequality rows: up to H^-1 in one kernel call, the same numbers.
    if (m <= detail::kReducedSolveMaxRows && static_cast<int64_t>(m) * n <= detail::kSmallProduct) {
      detail::ReducedSolveData data{hgTransposed_.GetData(), gsTransposed_.GetData(), M.GetData(), dinv, m, n};
      // H^-1 too when it is made of blocks that kernel takes.
      if (inverseBlocks_ && Hinv.GetCols() == n) {
        data.inverse = Hinv.GetData();
        data.blocks = inverseGroups_.data();
        data.blockCount = static_cast<int>(inverseGroups_.size() / 4);
      }
      detail::SolveReducedSmall(data, x, bz.GetData(), this->w.GetData());
      if (!data.blocks) MulInverse(this->w.GetData(), x);
      return;
    }
    // bz := D^-1 bz - D^-1 G H^-1 bx, solved with M. The sums of HG^T bx
    // side by side through its transposed copy, each from 0 in the order
    // of bx; added to -0, which changes no sum.
    double* sums = hgSums_.GetData();
    std::fill_n(sums, m, -0.0);
    detail::MulSmallTransposedCopy(hgTransposed_, x, sums, 1.0, 1.0);
    for (int k = 0; k < m; ++k) bz[k] = bz[k] * dinv[k] - dinv[k] * sums[k];
    detail::SmallCholeskySolve(M, bz.GetData());
    // bx := -H^-1 (bx + Gs^T bz).
    if (static_cast<int64_t>(m) * n <= detail::kSmallProduct)
      detail::MulSmallTransposedCopy(gsTransposed_, bz.GetData(), x, 1.0, 1.0);
    else
      detail::MulSmallDense(this->Gs, bz.GetData(), x, true, 1.0, 1.0);
    // Negated into w, so that the product lands in bx without a copy.
    double* negated = this->w.GetData();
    detail::Negated(x, n, negated);
    MulInverse(negated, x);
  }
}

template <typename U, typename V>
bool CNonlinearSolver_QP_const<U, V>::SmallDense() const {
  return !kSparse<U> && this->n <= kSmallDenseOrder && this->p <= kSmallDenseOrder;
}

template <typename U, typename V>
int CNonlinearSolver_QP_const<U, V>::FactorKKT() {
  // Only the small reduced elimination keeps Gs^T with Gs.
  this->gstCopy_ = nullptr;
  if constexpr (!kSparse<U>)
    if (SmallDenseReduced()) return FactorSmallDenseReduced();
  if (SmallDense()) return FactorSmallDenseKKT();
  if constexpr (kSparse<U>) {
    if (KKTMode != 0) {
      U& Gs = this->Gs;
      const int* rows = this->G.GetRowIndices();
      const double* gv = this->G.GetValues();
      double* gsv = Gs.GetValues();
      if (!this->dinvCurrent_) detail::Reciprocals(this->d.GetData(), this->m, this->dinv.GetData());
      this->dinvCurrent_ = false;
      for (int e = 0; e < this->G.GetNumberOfElements(); ++e) gsv[e] = gv[e] * this->dinv[rows[e]];
      if (KKTMode == 1) {
        if (!factorH) throw t_ErrVal(Err::SingularMatrix());
        HG.Fill(0.0);
        for (int j = 0; j < Gs.GetCols(); ++j)
          for (int e = Gs.GetColStarts()[j]; e < Gs.GetColStarts()[j + 1]; ++e) HG(j, Gs.GetRowIndices()[e]) = gsv[e];
        factorH->Solve(HG, 0);
      } else {
        Hinv.GemmSparseRight(Gs, HG, 'N', 'T', 1.0, 0.0);
      }
      Gs.Gemm(HG, M, 'N', 'N', 1.0, 0.0);
      for (int i = 0; i < this->m; ++i) M(i, i) += 1.0;
      return detail::SmallCholesky(M) ? 0 : -1;
    }
  }
  return CCvxSolver<U, V>::FactorKKT();
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SolveKKT(V& bx, V& by, V& bz) {
  if constexpr (!kSparse<U>)
    if (SmallDenseReduced()) return SolveSmallDenseReduced(bx, bz);
  if (SmallDense()) return SolveSmallDenseKKT(bx, by, bz);
  if constexpr (kSparse<U>) {
    if (KKTMode != 0) {
      for (int i = 0; i < this->m; ++i) bz[i] *= this->dinv[i];
      HG.Gemv(bx, bz, 'T', -1.0, 1.0);
      detail::SmallCholeskySolve(M, bz.GetData());
      this->MulGst(bz, bx, 1.0, 1.0);
      bx.Scale(-1.0);
      if (KKTMode == 1) {
        factorH->Solve(bx, 0);
      } else {
        MulInverse(bx.GetData(), this->w.GetData());
        bx.AssignValues(this->w);
      }
      return;
    }
  }
  CCvxSolver<U, V>::SolveKKT(bx, by, bz);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::TakeSparseMatrix(const U& newG, const V& newH) {
  bool keep = newG.GetRows() == this->m && newG.GetCols() == this->n;
  if constexpr (kSparse<U>) keep = keep && SamePattern(newG, this->G);
  if (keep) {
    if constexpr (kSparse<U>) {
      // A problem without inequality rows may hold no value arrays at all.
      const size_t bytes = sizeof(double) * newG.GetNumberOfElements();
      if (bytes > 0) {
        std::memcpy(this->G.GetValues(), newG.GetValues(), bytes);
        std::memcpy(this->Gs.GetValues(), newG.GetValues(), bytes);
      }
    } else {
      this->G.AssignValues(newG);
      this->Gs.AssignValues(newG);
    }
  } else {
    this->n = newG.GetCols();
    this->m = newG.GetRows();
    M.ResizeAndFill(this->m, this->m, 0.0);
    HG.ResizeAndFill(this->n, this->m, 0.0);
    this->G = newG;
    this->Gs = newG;
  }
  this->h.CopyFrom(newH);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::TakeDenseMatrix(const V& newA, const V& newB) {
  if (newA.GetRows() == this->p && newA.GetCols() == this->n) {
    this->A.AssignValues(newA);
  } else {
    this->n = newA.GetCols();
    this->p = newA.GetRows();
    this->A = newA;
  }
  this->b.CopyFrom(newB);
  this->UpdateAMirror();
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SetSparseMatrix(const U& newG, const V& newH) {
  TakeSparseMatrix(newG, newH);
  this->Reset(true);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SetDenseMatrix(const V& newA, const V& newB) {
  TakeDenseMatrix(newA, newB);
  this->Reset(true);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SetCostVector(const V& cost) {
  this->c.AssignValues(cost);
  this->Reset(true);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::SetProblem(const U& newG, const V& newH, const V& newA, const V& newB,
                                                 const V& cost) {
  // Each setter's reset sizes the iterate and the work vectors from m, n
  // and p alone, so the last of the three leaves what one at the end does.
  TakeSparseMatrix(newG, newH);
  TakeDenseMatrix(newA, newB);
  this->c.AssignValues(cost);
  this->Reset(true);
}

template <typename U, typename V>
void CNonlinearSolver_QP_const<U, V>::TakeHessian(const U& newH) {
  if constexpr (!kSparse<U>) {
    // The same matrix again (a wrapping problem whose loaded coordinates did
    // not change) keeps the inverse or factor made from it: they would come
    // out the same, to the bit, at the cost of a factorisation per solve.
    const bool sameShape = newH.GetRows() == this->H.GetRows() && newH.GetCols() == this->H.GetCols();
    if (sameShape && factorCurrent_ && this->n == newH.GetCols() &&
        std::equal(newH.GetData(), newH.GetData() + newH.GetNumberOfElements(), this->H.GetData())) {
      this->Regularized = false;
      return;
    }
    if (sameShape) {
      this->H.AssignValues(newH);
    } else {
      this->H = newH;
      this->n = newH.GetCols();
    }
    this->HessianChanged();
    factorCurrent_ = false;
    if (KKTMode != 0) CheckDenseH();
    factorCurrent_ = true;
    IndexInverse();
    this->Regularized = false;
  }
}

template <>
void CNonlinearSolver_QP_const<MatrixFC<double>, MatrixFC<double>>::SetHessian(const MatrixFC<double>& newH) {
  TakeHessian(newH);
  this->Reset(true);
}

template <>
void CNonlinearSolver_QP_const<MatrixFC<double>, MatrixFC<double>>::SetProblem(
    const MatrixFC<double>& hessian, const MatrixFC<double>& newG, const MatrixFC<double>& newH,
    const MatrixFC<double>& newA, const MatrixFC<double>& newB, const MatrixFC<double>& cost) {
  TakeHessian(hessian);
  SetProblem(newG, newH, newA, newB, cost);
}

template class CNonlinearSolver_QP_const<MatrixCCS<double>, MatrixFC<double>>;
template class CNonlinearSolver_QP_const<MatrixFC<double>, MatrixFC<double>>;

}  // namespace AMath::Opt

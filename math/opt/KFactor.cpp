// The factor of the sparse reduced KKT matrix: the diagonal and bordered
// diagonal shapes directly, everything else through a sparse back end.
#include "math/opt/KFactor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/opt/CvxKernels.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace {

[[noreturn]] void ThrowSingular() { throw t_ErrVal(SolverErr::CvxSparseSingularMatrix()); }

}  // namespace

bool IsDiagonalPattern(const MatrixCCS<double>& K) { return BorderOfPattern(K) == 0; }

// Takes the widest border that any column asks for. With n = 6, a column 1 holding rows 1 and 4
// asks for 6 - 4 = 2, and a column 4 holding rows 4 and 5 asks for 1, so the result is 2.
int BorderOfPattern(const MatrixCCS<double>& K) {
  const int n = K.GetCols();
  const int* cs = K.GetColStarts();
  const int* ri = K.GetRowIndices();
  int border = 0;
  for (int j = 0; j < n; ++j)
    for (int e = cs[j]; e < cs[j + 1]; ++e)
      if (ri[e] != j) {
        // Rows ascend, so the first entry off the diagonal is the smallest
        // row, and an entry above the diagonal spoils every border.
        border = std::max(border, ri[e] > j ? n - ri[e] : n);
        break;
      }
  return border;
}

// Chooses the shape from the pattern alone, without reading a value for the direct shapes. The
// copies of the column starts and rows are what HasPatternOf compares later. For a direct shape
// the option no longer picks a back end, only the pivot tolerance in Factorize.
KFactor::KFactor(const MatrixCCS<double>& K, int option)
    : option_(option),
      starts_(K.GetColStarts(), K.GetColStarts() + K.GetCols() + 1),
      rows_(K.GetRowIndices(), K.GetRowIndices() + K.GetNumberOfElements()) {
  const int n = K.GetCols();
  const int border = BorderOfPattern(K);
  if (border == 0) {
    kind_ = Kind::Diagonal;
  } else if (border <= kMaxBorder && border < n) {
    kind_ = Kind::Bordered;
    border_ = border;
    coupling_.resize(static_cast<size_t>(n - border) * border);
    corner_.resize(static_cast<size_t>(border) * border);
  } else {
    kind_ = option == 0 ? Kind::Cholmod : Kind::Ldl;
  }
  if (kind_ == Kind::Cholmod)
    cholmod_ = std::make_unique<CHOLMOD::FactorObject>(K);
  else if (kind_ == Kind::Ldl)
    ldl_ = std::make_unique<SparseLDL::FactorObject>(K);
  else {
    // Both have length n even for a bordered K, whose border slots are set to zero:
    // ForwardBordered and UpdateRoots recover the size of the diagonal part from these lengths.
    inverse_.resize(n);
    root_.resize(n);
  }
}

KFactor::~KFactor() = default;

// K must have the pattern given to the constructor. After a throw the factor must not be used for
// solving until a later call succeeds: inverse_ may still hold plain pivots instead of
// reciprocals.
void KFactor::Factorize(const MatrixCCS<double>& K) {
  if (kind_ == Kind::Cholmod) {
    cholmod_->Factorize(K);
    return;
  }
  if (kind_ == Kind::Ldl) {
    ldl_->Factorize(K);
    if (!ldl_->IsComplete()) ThrowSingular();
    return;
  }
  // The own LDL drops pivots below 1e-14; CHOLMOD needs them positive.
  const double tolerance = option_ == 0 ? 0.0 : 1e-14;
  // The diagonal part comes first, because FactorizeBorder scales the coupling by the roots made
  // here.
  FactorizeDiagonal(K, tolerance);
  if (kind_ == Kind::Bordered) FactorizeBorder(K, tolerance);
}

void KFactor::FactorizeDiagonal(const MatrixCCS<double>& K, double tolerance) {
  const int* cs = K.GetColStarts();
  const int* ri = K.GetRowIndices();
  const double* v = K.GetValues();
  const int diagonal = K.GetCols() - border_;
  // Gather, test, then the reciprocals and roots as plain loops over the
  // whole diagonal, so that they vectorise.
  double* __restrict inverse = inverse_.data();
  bool positive = true;
  for (int j = 0; j < diagonal; ++j) {
    // With ascending rows and nothing above the diagonal, a stored diagonal entry is the first of
    // its column. A missing one counts as 0 and so fails the test below.
    const double pivot = cs[j + 1] > cs[j] && ri[cs[j]] == j ? v[cs[j]] : 0.0;
    // A NaN pivot compares false and is rejected too. Accumulating the result instead of leaving
    // the loop keeps the loop free of branches.
    positive &= pivot > tolerance;
    inverse[j] = pivot;
  }
  if (!positive) ThrowSingular();
  for (int j = 0; j < diagonal; ++j) inverse[j] = 1.0 / inverse[j];
  rootsCurrent_ = false;
  if (kind_ == Kind::Bordered) UpdateRoots();
}

void KFactor::UpdateRoots() {
  const int diagonal = static_cast<int>(inverse_.size()) - border_;
  const double* __restrict inverse = inverse_.data();
  double* __restrict root = root_.data();
  for (int j = 0; j < diagonal; ++j) root[j] = std::sqrt(inverse[j]);
  rootsCurrent_ = true;
}

// With K = [D E^T; E C], builds the factor L = [D^1/2 0; W^T Lc]. For D = 4, E = 2, C = 5 the root
// is 0.5, W = 2 * 0.5 = 1, the corner becomes 5 - 1 = 4 and Lc = 2.
void KFactor::FactorizeBorder(const MatrixCCS<double>& K, double tolerance) {
  const int* cs = K.GetColStarts();
  const int* ri = K.GetRowIndices();
  const double* v = K.GetValues();
  const int n = K.GetCols(), b = border_, diagonal = n - b;
  // Only stored entries are written below, and the corner is then updated in place, so values of
  // the previous factorisation must be cleared first.
  std::fill(coupling_.begin(), coupling_.end(), 0.0);
  std::fill(corner_.begin(), corner_.end(), 0.0);
  // BorderOfPattern guarantees that an off-diagonal row in these columns is at least n - b, so the
  // column index into W is never negative.
  for (int j = 0; j < diagonal; ++j)
    for (int e = cs[j]; e < cs[j + 1]; ++e)
      if (ri[e] != j) coupling_[j + static_cast<int64_t>(ri[e] - diagonal) * diagonal] = v[e] * root_[j];
  for (int c = 0; c < b; ++c) {
    // Zeros here keep the border columns out of a Gram matrix weighted by the inverse diagonal;
    // AddBorderGram supplies their whole share.
    inverse_[diagonal + c] = 0.0;
    root_[diagonal + c] = 0.0;
    for (int e = cs[diagonal + c]; e < cs[diagonal + c + 1]; ++e) corner_[ri[e] - diagonal + c * b] = v[e];
  }
  // C - W^T W, lower triangle, then its Cholesky factor in place.
  for (int c = 0; c < b; ++c)
    for (int r = c; r < b; ++r) {
      const double* wr = coupling_.data() + static_cast<int64_t>(r) * diagonal;
      const double* wc = coupling_.data() + static_cast<int64_t>(c) * diagonal;
      double sum = 0.0;
      for (int j = 0; j < diagonal; ++j) sum += wr[j] * wc[j];
      corner_[r + c * b] -= sum;
    }
  // Column c needs the finished columns before it. Only the lower triangle is read or written.
  for (int c = 0; c < b; ++c) {
    double pivot = corner_[c + c * b];
    for (int k = 0; k < c; ++k) pivot -= corner_[c + k * b] * corner_[c + k * b];
    // Written as a negated comparison so that a NaN pivot throws as well.
    if (!(pivot > tolerance)) ThrowSingular();
    const double root = std::sqrt(pivot);
    corner_[c + c * b] = root;
    for (int r = c + 1; r < b; ++r) {
      double value = corner_[r + c * b];
      for (int k = 0; k < c; ++k) value -= corner_[r + k * b] * corner_[c + k * b];
      corner_[r + c * b] = value / root;
    }
  }
}

// For the factor of D = 4, E = 2, C = 5, v = (4, 6) gives 4 * 0.5 = 2, then 6 - 1 * 2 = 4, then 4
// / 2 = 2. The head must be scaled before the tail subtracts its products with W.
void KFactor::ForwardBordered(double* v) const {
  const int b = border_, diagonal = static_cast<int>(root_.size()) - b;
  for (int j = 0; j < diagonal; ++j) v[j] *= root_[j];
  double* tail = v + diagonal;
  for (int c = 0; c < b; ++c) {
    const double* wc = coupling_.data() + static_cast<int64_t>(c) * diagonal;
    double sum = 0.0;
    for (int j = 0; j < diagonal; ++j) sum += wc[j] * v[j];
    tail[c] -= sum;
  }
  for (int c = 0; c < b; ++c) {
    tail[c] /= corner_[c + c * b];
    for (int r = c + 1; r < b; ++r) tail[r] -= corner_[r + c * b] * tail[c];
  }
}

void KFactor::Solve(MatrixFC<double>& B) {
  if (kind_ == Kind::Cholmod) return cholmod_->Solve(B, 0);
  if (kind_ == Kind::Ldl) return ldl_->Solve(B, 0);
  const int n = B.GetRows(), b = border_, diagonal = n - b;
  for (int col = 0; col < B.GetCols(); ++col) {
    double* v = B.GetData() + static_cast<int64_t>(col) * n;
    if (kind_ == Kind::Diagonal) {
      for (int j = 0; j < n; ++j) v[j] *= inverse_[j];
      continue;
    }
    ForwardBordered(v);
    double* tail = v + diagonal;
    // Back substitution with Lc^T, from the last border row up. Continuing (2, 2) from the forward
    // part: the tail becomes 2 / 2 = 1, the head 2 - 1 * 1 = 1, and the last scaling gives 0.5, so
    // x = (0.5, 1).
    for (int c = b - 1; c >= 0; --c) {
      for (int r = c + 1; r < b; ++r) tail[c] -= corner_[r + c * b] * tail[r];
      tail[c] /= corner_[c + c * b];
    }
    for (int c = 0; c < b; ++c) {
      const double* wc = coupling_.data() + static_cast<int64_t>(c) * diagonal;
      for (int j = 0; j < diagonal; ++j) v[j] -= wc[j] * tail[c];
    }
    for (int j = 0; j < diagonal; ++j) v[j] *= root_[j];
  }
}

void KFactor::HalfSolve(MatrixFC<double>& B) {
  if (kind_ == Kind::Cholmod) {
    // K = P^T L L^T P, so L^-1 P B has the Gram matrix B^T K^-1 B.
    cholmod_->Solve(B, 7);
    // The permutation has to be applied before this solve, since L factors the permuted K.
    cholmod_->Solve(B, 4);
    return;
  }
  if (kind_ == Kind::Ldl) return ldl_->Solve(B, 1);
  // Matters for a diagonal K, whose factorisation leaves the roots stale; a bordered one has
  // already made them.
  if (!rootsCurrent_) UpdateRoots();
  const int n = B.GetRows();
  for (int col = 0; col < B.GetCols(); ++col) {
    double* v = B.GetData() + static_cast<int64_t>(col) * n;
    if (kind_ == Kind::Bordered) {
      // The forward part alone is enough: (4, 6) becomes (2, 2), whose squares add up to 8, the
      // same as (4, 6) times the solution (0.5, 1).
      ForwardBordered(v);
      continue;
    }
    for (int j = 0; j < n; ++j) v[j] *= root_[j];
  }
}

// Adds to S without clearing it, so the weighted Gram matrix must already be there. Needs a
// successful bordered factorisation.
void KFactor::AddBorderGram(const SparseMirror& A, double* S) {
  // The border rows of L^-1 A^T: Y = Lc^-1 (A_B^T - W^T D^-1/2 A_D^T), one
  // row of p entries per border column.
  const int n = A.cols, p = A.rows, b = border_, diagonal = n - b;
  weights_.resize(n);
  borderRows_.resize(static_cast<size_t>(b) * p);
  for (int c = 0; c < b; ++c) {
    const double* wc = coupling_.data() + static_cast<int64_t>(c) * diagonal;
    // These weights combine the columns of A so that one product yields a whole row of A_B^T - W^T
    // D^-1/2 A_D^T.
    for (int j = 0; j < diagonal; ++j) weights_[j] = -wc[j] * root_[j];
    for (int k = 0; k < b; ++k) weights_[diagonal + k] = k == c ? 1.0 : 0.0;
    A.Mul(weights_.data(), borderRows_.data() + static_cast<int64_t>(c) * p, 1.0, 0.0);
  }
  // Forward substitution with Lc on whole rows; row c subtracts rows k < c, which must already be
  // divided by their pivots.
  for (int c = 0; c < b; ++c) {
    double* yc = borderRows_.data() + static_cast<int64_t>(c) * p;
    for (int k = 0; k < c; ++k) {
      const double* yk = borderRows_.data() + static_cast<int64_t>(k) * p;
      for (int i = 0; i < p; ++i) yc[i] -= corner_[c + k * b] * yk[i];
    }
    for (int i = 0; i < p; ++i) yc[i] /= corner_[c + c * b];
  }
  for (int c = 0; c < b; ++c) {
    const double* yc = borderRows_.data() + static_cast<int64_t>(c) * p;
    for (int j = 0; j < p; ++j)
      for (int i = j; i < p; ++i) S[i + static_cast<int64_t>(j) * p] += yc[i] * yc[j];
  }
}

// The sizes are compared first, so that the element comparisons never run past K's arrays. Values
// play no part: a K with new numbers in the same places keeps its analysis.
bool KFactor::HasPatternOf(const MatrixCCS<double>& K) const {
  if (K.GetCols() + 1 != static_cast<int>(starts_.size()) || K.GetNumberOfElements() != static_cast<int>(rows_.size()))
    return false;
  return std::equal(starts_.begin(), starts_.end(), K.GetColStarts()) &&
         std::equal(rows_.begin(), rows_.end(), K.GetRowIndices());
}

}  // namespace AMath::Opt::detail

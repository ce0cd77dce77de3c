// Sparse Cholesky through CHOLMOD, with a common block of the object's own.
#include <cholmod.h>

#include <cstring>

#include "math/SparseFactor.h"

namespace AMath::CHOLMOD {

namespace {

const int kNoEntries[1] = {0};
const double kNoValues[1] = {0.0};

/// A CHOLMOD view of A that reads only its lower triangle (stype -1): the
/// header points at A's own arrays, so nothing is copied or allocated.
/// CHOLMOD only reads the matrices it analyses and factorises.
cholmod_sparse ViewOf(const LinAlg::MatrixCCS<double>& A) {
  const int count = A.GetNumberOfElements();
  cholmod_sparse view{};
  view.nrow = A.GetRows();
  view.ncol = A.GetCols();
  view.nzmax = count;
  view.p = const_cast<int*>(A.GetColStarts());
  // An empty matrix may hold no entry arrays at all.
  view.i = const_cast<int*>(count > 0 ? A.GetRowIndices() : kNoEntries);
  view.x = const_cast<double*>(count > 0 ? A.GetValues() : kNoValues);
  view.stype = -1;
  view.itype = CHOLMOD_INT;
  view.xtype = CHOLMOD_REAL;
  view.dtype = CHOLMOD_DOUBLE;
  view.sorted = 1;
  view.packed = 1;
  return view;
}

}  // namespace

/// The solution and the workspace of cholmod_solve2, kept between solves so
/// that repeated solves of one shape allocate nothing. CHOLMOD reallocates
/// them whenever the system or the number of columns changes, and the
/// interior-point solvers alternate between full solves of single columns
/// and half solves of blocks: one set for each system and kind of block.
struct FactorObject::SolveWork {
  static constexpr int kSystems = 9;  // CHOLMOD_A ... CHOLMOD_Pt
  struct Buffers {
    cholmod_dense* x = nullptr;
    cholmod_dense* y = nullptr;
    cholmod_dense* e = nullptr;
  };
  Buffers sets[2 * kSystems];

  Buffers& For(int system, bool singleColumn) {
    if (system < 0 || system >= kSystems) throw t_ErrVal(Err::SingularMatrix());
    return sets[(singleColumn ? 0 : kSystems) + system];
  }
  void Free(cholmod_common* common) {
    for (Buffers& b : sets) {
      cholmod_free_dense(&b.x, common);
      cholmod_free_dense(&b.y, common);
      cholmod_free_dense(&b.e, common);
    }
  }
};

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A)
    : common_(std::make_unique<cholmod_common>()), work_(std::make_unique<SolveWork>()), n_(A.GetCols()) {
  cholmod_start(common_.get());
  common_->final_ll = 1;
  common_->print = 0;
  cholmod_sparse view = ViewOf(A);
  factor_ = cholmod_analyze(&view, common_.get());
  if (!factor_) {
    cholmod_finish(common_.get());
    throw t_ErrVal(Err::SingularMatrix());
  }
}

FactorObject::~FactorObject() {
  work_->Free(common_.get());
  cholmod_free_factor(&factor_, common_.get());
  cholmod_finish(common_.get());
}

void FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  cholmod_sparse view = ViewOf(A);
  cholmod_factorize(&view, factor_, common_.get());
  if (common_->status != CHOLMOD_OK) throw t_ErrVal(Err::SingularMatrix());
}

void FactorObject::Solve(LinAlg::MatrixFC<double>& B, int system) {
  if (factor_->minor < static_cast<size_t>(n_)) throw t_ErrVal(Err::SingularMatrix());
  cholmod_dense rhs{};
  rhs.nrow = B.GetRows();
  rhs.ncol = B.GetCols();
  rhs.nzmax = B.GetNumberOfElements();
  rhs.d = B.GetRows();
  rhs.x = B.GetData();
  rhs.xtype = CHOLMOD_REAL;
  rhs.dtype = CHOLMOD_DOUBLE;
  SolveWork::Buffers& buffers = work_->For(system, B.GetCols() == 1);
  if (!cholmod_solve2(system, factor_, &rhs, nullptr, &buffers.x, nullptr, &buffers.y, &buffers.e, common_.get()) ||
      common_->status != CHOLMOD_OK)
    throw t_ErrVal(Err::SingularMatrix());
  if (B.GetNumberOfElements() > 0) std::memcpy(B.GetData(), buffers.x->x, sizeof(double) * B.GetNumberOfElements());
}

}  // namespace AMath::CHOLMOD

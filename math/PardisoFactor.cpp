// The PARDISO back end: PARDISO's matrix preparation, parameters, phases,
// texts and summary, with the factorisation done by sequential MUMPS.
#include <new>
#include <sstream>

#include "base/LogStream.h"
#include "math/MumpsSolver.h"
#include "math/SparseFactor.h"

namespace AMath::APARDISO {

namespace {

// The phase numbers only label the summaries that LogSummary writes.
constexpr int kPhaseAnalysis = 11;
constexpr int kPhaseFactorization = 22;
constexpr int kPhaseSolve = 33;
constexpr int kTypeSymmetricIndefinite = -2;
constexpr int kTypeUnsymmetric = 11;

}  // namespace

// Prepares the matrix, creates the solver and runs the analysis. Failures of these steps are
// recorded in status_; the factorise and solve methods return it before they touch solver_, which
// is not set when preparation runs out of memory.
FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A, bool symmetric, double diagonalValue, bool bunchKaufman,
                           int refinementSteps)
    : CStatusFactorObject(A.GetCols()),
      matrixType_(symmetric ? kTypeSymmetricIndefinite : kTypeUnsymmetric),
      symmetric_(symmetric),
      diagonalValue_(diagonalValue) {
  // MUMPS is not given this array. The symmetry and the refinement steps reach it as arguments
  // below, while bunchKaufman only sets an entry that LogSummary prints.
  iparm_[0] = 1;
  iparm_[1] = 2;
  iparm_[7] = refinementSteps;
  iparm_[9] = symmetric ? 8 : 13;
  iparm_[10] = symmetric ? 1 : 0;
  iparm_[12] = 1;
  iparm_[17] = iparm_[18] = -1;
  iparm_[20] = symmetric && bunchKaufman ? 1 : 0;
  iparm_[26] = 1;
  iparm_[34] = 1;
  try {
    if (symmetric)
      PrepareSymmetric(A);
    else
      PrepareUnsymmetric(A);
    solver_ = std::make_unique<detail::MumpsSolver>(symmetric ? detail::MumpsSolver::Kind::kSymmetric
                                                              : detail::MumpsSolver::Kind::kUnsymmetric);
  } catch (const std::bad_alloc&) {
    PrintMessage("Memory allocation error on creating PARDISO solver!\n");
    status_ = Err::InsufficientMemory();
    return;
  }
  // MUMPS wants a row index for each entry, so the row starts are expanded: {0, 2, 3} becomes {0,
  // 0, 1}.
  std::vector<int> rows(columnIndices_.size());
  for (int i = 0; i < n_; ++i)
    for (int p = rowStarts_[i]; p < rowStarts_[i + 1]; ++p) rows[p] = i;
  if (solver_->Analyze(n_, rows, columnIndices_, refinementSteps) < 0) status_ = Err::SymbolicFactorizationError();
  // These are the analysis' estimates of factor entries and of operations, the latter in millions.
  // TakeFactorizationOutput later replaces both with the figures of the factorisation itself.
  iparm_[17] = static_cast<int>(solver_->GetInfoG(20));
  iparm_[18] = static_cast<int>(solver_->GetRInfoG(1) / 1e6);
  LogSummary(kPhaseAnalysis);
}

FactorObject::~FactorObject() = default;

// Relies on ascending row indices within each column: the first entry at or below the diagonal
// tells whether the diagonal is there. If column 0 holds rows 0 and 2 and column 1 holds only row
// 2, row 0 becomes columns 0, 2 and row 1 becomes columns 1, 2, with diagonalValue_ at (1, 1).
void FactorObject::PrepareSymmetric(const LinAlg::MatrixCCS<double>& A) {
  // Column j of the lower triangle is row j of the upper one; every row
  // gets a diagonal entry.
  const int* starts = A.GetColStarts();
  const int* rows = A.GetRowIndices();
  const double* values = A.GetValues();
  rowStarts_.assign(n_ + 1, 0);
  // At most one diagonal entry is added per row, so this bound is enough.
  columnIndices_.reserve(n_ + A.GetNumberOfElements());
  values_.reserve(n_ + A.GetNumberOfElements());
  source_.clear();
  source_.reserve(n_ + A.GetNumberOfElements());
  for (int j = 0; j < n_; ++j) {
    rowStarts_[j] = static_cast<int>(columnIndices_.size());
    bool first = true;
    for (int p = starts[j]; p < starts[j + 1]; ++p) {
      // Entries above the diagonal are ignored; the lower triangle alone defines the matrix.
      if (rows[p] < j) continue;
      if (first && rows[p] > j) {
        columnIndices_.push_back(j);
        values_.push_back(diagonalValue_);
        // -1 marks an entry with no counterpart in A, which PrepareAgain fills with
        // diagonalValue_.
        source_.push_back(-1);
        ++suppliedDiagonal_;
      }
      first = false;
      columnIndices_.push_back(rows[p]);
      values_.push_back(values[p]);
      source_.push_back(p);
    }
    // Nothing at or below the diagonal in this column: the row consists of the supplied diagonal
    // alone.
    if (first) {
      columnIndices_.push_back(j);
      values_.push_back(diagonalValue_);
      source_.push_back(-1);
      ++suppliedDiagonal_;
    }
  }
  rowStarts_[n_] = static_cast<int>(columnIndices_.size());
  sourceCount_ = A.GetNumberOfElements();
}

// A counting sort from columns to rows, which also records in source_ where each value came from.
void FactorObject::PrepareUnsymmetric(const LinAlg::MatrixCCS<double>& A) {
  // The compressed rows of A itself, so that the solve is A x = b and not
  // its transpose.
  const int count = A.GetNumberOfElements();
  const int* starts = A.GetColStarts();
  const int* rows = A.GetRowIndices();
  rowStarts_.assign(n_ + 1, 0);
  // Counting one slot further on makes the running sum yield the row starts: rows with 2, 0 and 1
  // entries give {0, 2, 0, 1} and then {0, 2, 2, 3}.
  for (int p = 0; p < count; ++p) ++rowStarts_[rows[p] + 1];
  for (int i = 0; i < n_; ++i) rowStarts_[i + 1] += rowStarts_[i];
  columnIndices_.resize(count);
  values_.resize(count);
  source_.resize(count);
  // The next free place in each row, copied because rowStarts_ itself must stay intact.
  std::vector<int> next(rowStarts_.begin(), rowStarts_.end() - 1);
  for (int j = 0; j < n_; ++j)
    for (int p = starts[j]; p < starts[j + 1]; ++p) {
      // Columns are visited in ascending order, so the column indices of each row come out
      // ascending too.
      const int at = next[rows[p]]++;
      columnIndices_[at] = j;
      values_[at] = A.GetValues()[p];
      source_[at] = p;
    }
  sourceCount_ = count;
}

// Works on values_ as last prepared. An error stays in status_ for good, and later calls return it
// without calling MUMPS. The output is taken after a failure as well, so that the failure gets its
// summary.
t_ErrVal FactorObject::Factorize() {
  if (!status_.IsEmpty()) return status_;
  if (solver_->Factorize(values_.data()) < 0) status_ = Err::NumericalFactorizationError();
  TakeFactorizationOutput();
  return status_;
}

void FactorObject::TakeFactorizationOutput() {
  iparm_[13] = static_cast<int>(solver_->GetInfoG(25));
  iparm_[17] = static_cast<int>(solver_->GetInfoG(29));
  iparm_[18] = static_cast<int>(solver_->GetRInfoG(3) / 1e6);
  // INFOG(12) counts negative pivots only for a symmetric matrix; for an unsymmetric one it has
  // another meaning, hence the 0.
  const int negative = symmetric_ ? static_cast<int>(solver_->GetInfoG(12)) : 0;
  const int zero = static_cast<int>(solver_->GetInfoG(28));
  // The positive count is what remains: n_ = 5 with 2 negative and 1 zero pivot gives 2.
  iparm_[21] = symmetric_ ? n_ - negative - zero : 0;
  iparm_[22] = negative;
  iparm_[29] = zero;
  LogSummary(kPhaseFactorization);
}

t_ErrVal FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  if (!status_.IsEmpty()) return status_;
  PrepareAgain(A);
  return Factorize();
}

// Refreshes values_ through source_ without rebuilding the structure. Only the number of elements
// is compared, so A must keep the pattern it had when it was analysed.
void FactorObject::PrepareAgain(const LinAlg::MatrixCCS<double>& A) {
  // The analysis read the pattern only, so the solver's entries come from
  // the same places of A as at the last preparation.
  if (A.GetNumberOfElements() == sourceCount_ && source_.size() == values_.size()) {
    const double* values = A.GetValues();
    for (size_t k = 0; k < source_.size(); ++k) values_[k] = source_[k] >= 0 ? values[source_[k]] : diagonalValue_;
    return;
  }
  columnIndices_.clear();
  values_.clear();
  // PrepareSymmetric adds to this count, so it has to start again from zero.
  suppliedDiagonal_ = 0;
  if (symmetric_)
    PrepareSymmetric(A);
  else
    PrepareUnsymmetric(A);
}

t_ErrVal FactorObject::FactorizeAndSolve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                                         const LinAlg::MatrixFC<double>& B) {
  if (!status_.IsEmpty()) return status_;
  // Without right-hand sides there is nothing for the combined job to solve; Solve skips MUMPS in
  // that case but still writes its summary.
  if (B.GetCols() == 0) {
    Factorize(A);
    return Solve(A, X, B);
  }
  PrepareAgain(A);
  // X is only ever enlarged: one that already has room for B keeps its own dimensions.
  if (X.GetNumberOfElements() < B.GetNumberOfElements()) X.SetSize(B.GetRows(), B.GetCols());
  // MUMPS overwrites the right-hand sides with the solution, so it works on a copy in X and B
  // stays unchanged.
  LinAlg::CopyDoubles(X.GetData(), B.GetData(), B.GetNumberOfElements());
  if (solver_->FactorizeAndSolve(values_.data(), X.GetData(), B.GetCols()) >= 0) {
    TakeFactorizationOutput();
    TakeSolveOutput();
    return status_;
  }
  // The solver's status does not say which of the two failed; taken one by
  // one they fail as the separate calls would, with their texts and
  // summaries.
  if (!Factorize().IsEmpty()) return status_;
  // Solve copies B into X again, which matters because the failed combined call may have changed
  // X.
  return Solve(A, X, B);
}

// The matrix argument is unused: the solution comes from the factors of the last factorisation.
t_ErrVal FactorObject::Solve(const LinAlg::MatrixCCS<double>&, LinAlg::MatrixFC<double>& X,
                             const LinAlg::MatrixFC<double>& B) {
  if (!status_.IsEmpty()) return status_;
  if (X.GetNumberOfElements() < B.GetNumberOfElements()) X.SetSize(B.GetRows(), B.GetCols());
  LinAlg::CopyDoubles(X.GetData(), B.GetData(), B.GetNumberOfElements());
  if (B.GetCols() > 0 && solver_->Solve(X.GetData(), B.GetCols()) < 0) status_ = Err::SolutionError();
  TakeSolveOutput();
  return status_;
}

void FactorObject::TakeSolveOutput() {
  // The number of refinement steps MUMPS carried out, as opposed to the number asked for in
  // iparm_[7].
  iparm_[6] = static_cast<int>(solver_->GetInfoG(15));
  LogSummary(kPhaseSolve);
}

// A good status logs to the Trace channel and an error to Debug. The check for an enabled channel
// comes first, so that a disabled one costs no formatting.
void FactorObject::LogSummary(int phase) {
  const LogChannel& channel = status_.IsEmpty() ? GetLogChannel().Trace : GetLogChannel().Debug;
  if (!LogSystem::Instance().IsEnabled(channel.name, channel.level)) return;
  LogStream out(channel);
  out << "PARDISO: Solver phase: " << phase << "\n"
      << "PARDISO: Matrix type: " << matrixType_ << ", " << (symmetric_ ? "Symmetric" : "Non-symmetric") << "\n"
      << "PARDISO: Matrix dimension: " << n_ << "\n"
      << "PARDISO: Matrix modifications: Number of Eps (" << diagonalValue_
      << ") added to the diagonal: " << suppliedDiagonal_ << "\n"
      << "PARDISO: Pivoting scheme (BunchKaufman2x2 or 1x1): " << iparm_[20] << "\n"
      << "PARDISO OUTPUT: Number of iterative refinements: " << iparm_[6] << "\n"
      << "PARDISO OUTPUT: Number of perturbed pivots: " << iparm_[13] << "\n"
      << "PARDISO OUTPUT: Number of nonzeros in the factor LU: " << iparm_[17] << "\n"
      << "PARDISO OUTPUT: Mflops for LU factorization: " << iparm_[18] << "\n"
      << "PARDISO OUTPUT: Number of CG Iterations: " << iparm_[19] << "\n"
      << "PARDISO OUTPUT: Number of positive eigenvalues: " << iparm_[21] << "\n"
      << "PARDISO OUTPUT: Number of negative eigenvalues: " << iparm_[22] << "\n"
      << "PARDISO OUTPUT: Number of zero/negative pivots: " << iparm_[29] << "\n"
      << "PARDISO OUTPUT: Schur complement matrix computation control: " << iparm_[35] << "\n"
      << "PARDISO OUTPUT: Size of the minimum OOC memory: " << iparm_[62] << "\n";
  if (!status_.IsEmpty()) out << "PARDISO ERROR: " << 1 << "\n";
}

}  // namespace AMath::APARDISO

namespace AMath {

t_ErrVal SolveSparsePardiso(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                            const LinAlg::MatrixFC<double>& B, bool symmetric, double diagonalValue, bool bunchKaufman,
                            int refinementSteps) {
  // A failed construction needs no check of its own, since Factorize returns the recorded status
  // at once.
  APARDISO::FactorObject pardiso(A, symmetric, diagonalValue, bunchKaufman, refinementSteps);
  t_ErrVal status = pardiso.Factorize();
  if (!status.IsEmpty()) return status;
  return pardiso.Solve(A, X, B);
}

}  // namespace AMath

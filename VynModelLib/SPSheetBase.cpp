#include "VynModelLib/SPSheetBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/SparseFactor.h"
#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
namespace SolverErr = AMath::SolverErr;

namespace SPSheetErr {
const t_ErrVal& SingularStiffness() {
  static const t_ErrVal value("Wrapping problem has singular stiffness matrix for position analysis.");
  return value;
}
const t_ErrVal& VelocityFactorization() {
  static const t_ErrVal value("Factorization of stiffness matrix for velocity analysis failed. ");
  return value;
}
}  // namespace SPSheetErr

namespace {
/// The value every convergence tolerance of a solver gets.
double SolverTolerance(double tol, double own) { return (tol > 0.0 ? tol : own) / 10.0; }

template <typename SolverT>
void SetTolerances(SolverT& solver, double t) {
  solver.PrimalTol = t;
  solver.DualTol = t;
  solver.RelGapTol = t;
  solver.AbsGapTol = t;
}
}  // namespace

SPSheetBase::SPSheetBase(int solverCode) : SolverCode(solverCode) {}

SPSheetBase::~SPSheetBase() = default;

SPSheetBase::Outcome SPSheetBase::ClassifySolverStatus(const t_ErrVal& status) {
  if (status.IsEmpty()) return Outcome::Success;
  if (status.IsSameAs(SolverErr::CvxNearlyOptimal())) return Outcome::NearlyOptimal;
  const t_ErrVal* singular[] = {&SolverErr::CvxSingularKKT(),
                                &SolverErr::KKTUnableToFactorize(),
                                &SolverErr::KKTNotFactorized(),
                                &SolverErr::CvxUnspecifiedError(),
                                &SolverErr::CvxNotRun(),
                                &SolverErr::NlpSparseCannotBacktrack(),
                                &SolverErr::NlpDenseCannotBacktrack(),
                                &SolverErr::MPCCannotBacktrack()};
  for (const t_ErrVal* known : singular)
    if (status.IsSameAs(*known)) return Outcome::Singular;
  // Iteration limits and anything unforeseen: the iterate is kept, but the
  // caller must not take it for a converged solution.
  return Outcome::NotAccurate;
}

template <typename SolverT>
void SPSheetBase::CopyIterate(const SolverT& solver) {
  Slacks.CopyFrom(solver.s);
  InequalityMultipliers.CopyFrom(solver.z);
  EqualityMultipliers.CopyFrom(solver.y);
}

std::unique_ptr<SPSheetBase::SparseSolver> SPSheetBase::MakeFullSolver() const {
  // Mode 2 keeps P^-1 and reduces each step to the contact rows; a P it
  // cannot invert leaves the general elimination, as before.
  std::unique_ptr<SparseSolver> solver;
  try {
    solver =
        std::make_unique<SparseSolver>(Stiffness, LinearTerm, Inequality, InequalityRhs, EqualityDense, EqualityRhs, 2);
  } catch (const t_ErrVal&) {
    solver =
        std::make_unique<SparseSolver>(Stiffness, LinearTerm, Inequality, InequalityRhs, EqualityDense, EqualityRhs, 0);
  }
  // Solves run every time step: their iteration logs belong on DEBUG.
  solver->SetLogChannel(GetLogChannel());
  return solver;
}

std::unique_ptr<SPSheetBase::DenseSolver> SPSheetBase::MakeModesSolver() const {
  // As the full solver: mode 2 reduces each step to the rows through the
  // inverse of the reduced stiffness, and a matrix it cannot invert leaves
  // the general elimination.
  std::unique_ptr<DenseSolver> solver;
  try {
    solver = std::make_unique<DenseSolver>(reducedP_, reducedQ_, reducedG_, InequalityRhs, reducedA_, EqualityRhs, 2);
  } catch (const t_ErrVal&) {
    solver = std::make_unique<DenseSolver>(reducedP_, reducedQ_, reducedG_, InequalityRhs, reducedA_, EqualityRhs, 0);
  }
  solver->SetLogChannel(GetLogChannel());
  return solver;
}

void SPSheetBase::InvertStiffness(const Sparse& P, Dense& inverse) {
  const int n = P.GetCols();
  inverse.ResizeAndFill(n, n, 0.0);
  for (int i = 0; i < n; ++i) inverse(i, i) = 1.0;
  AMath::CHOLMOD::FactorObject factor(P);
  factor.Factorize(P);
  factor.Solve(inverse, 0);
}

void (*SPSheetBase::SolveWatch)(const SPSheetBase&, const AMath::Opt::CCvxSolverBase&, const t_ErrVal&) = nullptr;

t_ErrVal SPSheetBase::RunSolver(AMath::Opt::CCvxSolverBase& solver) {
  t_ErrVal status = solver.solve();
  if (SolveWatch) SolveWatch(*this, solver, status);
  return status;
}

t_ErrVal SPSheetBase::Solve(double tol) {
  // A velocity step whose stiffness could not be factorised has nothing to solve with.
  if (Stiffness.GetCols() != GetVariableCount() || StiffnessInverse.GetCols() != GetVariableCount())
    return SolverErr::SheetSingularKKT();
  if (Equality.GetRows() == 0 && Inequality.GetRows() == 0) {
    Solution.ResizeAndFill(GetVariableCount(), 1, 0.0);
    StiffnessInverse.Gemv(LinearTerm, Solution, 'N', -1.0, 0.0);
    InequalityMultipliers.Scale(0.0);
    EqualityMultipliers.Scale(0.0);
    return t_ErrVal();
  }
  return SolverCode == SPSolverModes ? SolveModes(tol) : SolveFull(tol);
}

t_ErrVal SPSheetBase::SolveFull(double tol) {
  if (FullSolver) {
    FullSolver->SetProblem(Inequality, InequalityRhs, EqualityDense, EqualityRhs, LinearTerm);
  } else {
    FullSolver = MakeFullSolver();
  }
  SetTolerances(*FullSolver, SolverTolerance(tol, Tolerance));
  // The reduction to the contact rows serves problems without equality rows.
  if (FullSolver->HoldsInverse()) FullSolver->KKTMode = EqualityDense.GetRows() == 0 ? 2 : 0;
  t_ErrVal status;
  try {
    status = RunSolver(*FullSolver);
  } catch (const t_ErrVal&) {
    // A KKT system the back end could not solve is a breakdown like any other.
    status = SolverErr::CvxSingularKKT();
  }
  const Outcome outcome = ClassifySolverStatus(status);
  if (outcome == Outcome::Singular) return SolverErr::SheetSingularKKT();
  Solution.CopyFrom(FullSolver->x);
  CopyIterate(*FullSolver);
  if (outcome == Outcome::NearlyOptimal) return SolverErr::SheetInnerFallback();
  if (outcome == Outcome::NotAccurate) return SolverErr::SheetNotAccurate();
  return t_ErrVal();
}

void SPSheetBase::BuildModes() {
  const int nVar = GetVariableCount();
  usedList_.clear();
  for (int k = 0; k < nVar; ++k)
    if (UsedCoordinates[k] == 1) usedList_.push_back(k);
  const int nUsed = static_cast<int>(usedList_.size());
  FormInverseColumns(usedList_);
  // Most passes of a position step load the coordinates of the pass before:
  // the columns and the reduced stiffness are then those already built.
  if (modesStamp_ != inverseStamp_ || modesVariables_ != nVar || modesColumns_ != usedList_) {
    modes_.SetSize(nVar, nUsed);
    reducedP_.SetSize(nUsed, nUsed);
    for (int c = 0; c < nUsed; ++c) {
      const double* column = StiffnessInverse.GetData() + static_cast<int64_t>(usedList_[c]) * nVar;
      std::copy(column, column + nVar, modes_.GetData() + static_cast<int64_t>(c) * nVar);
      for (int r = 0; r < nUsed; ++r) reducedP_(r, c) = column[usedList_[r]];
    }
    modesColumns_ = usedList_;
    modesStamp_ = inverseStamp_;
    modesVariables_ = nVar;
    ++reducedBuild_;
  }
  // The linear term of a position step is the string ends' alone, the same
  // in every pass: its reduction is kept while the modes are.
  const int64_t nq = LinearTerm.GetNumberOfElements();
  const bool sameCost =
      reducedQBuild_ == reducedBuild_ && reducedQ_.GetRows() == nUsed && reducedQFrom_.GetNumberOfElements() == nq &&
      (nq == 0 ||
       std::memcmp(reducedQFrom_.GetData(), LinearTerm.GetData(), static_cast<size_t>(nq) * sizeof(double)) == 0);
  if (!sameCost) {
    reducedQ_.ResizeAndFill(nUsed, 1, 0.0);
    if (nUsed > 0) modes_.Gemv(LinearTerm, reducedQ_, 'T', 1.0, 0.0);
    reducedQFrom_.CopyFrom(LinearTerm);
    reducedQBuild_ = reducedBuild_;
  }
  ReduceInequality();
  ReduceEquality();
}

void SPSheetBase::ReduceEquality() {
  const int p = EqualityDense.GetRows(), nUsed = modes_.GetCols();
  const int nVar = std::min(EqualityDense.GetCols(), modes_.GetRows());
  reducedA_.ResizeAndFill(p, nUsed, 0.0);
  if (p == 0 || nUsed == 0) return;
  // A few rows by a few dozen coordinates: the BLAS product is no faster
  // here, and some of its small-matrix kernels take a heap buffer at every
  // call, which a step must not. Column by column in ascending coordinates,
  // as the reference product adds its terms.
  const double* rows = EqualityDense.GetData();
  const double* modes = modes_.GetData();
  double* out = reducedA_.GetData();
  for (int c = 0; c < nUsed; ++c) {
    double* column = out + static_cast<int64_t>(c) * p;
    for (int k = 0; k < nVar; ++k) {
      const double s = modes[k + static_cast<int64_t>(c) * modes_.GetRows()];
      const double* onK = rows + static_cast<int64_t>(k) * p;
      for (int r = 0; r < p; ++r) column[r] += onK[r] * s;
    }
  }
}

void SPSheetBase::ReduceInequality() {
  const int m = Inequality.GetRows(), nVar = modes_.GetRows(), nUsed = modes_.GetCols();
  reducedG_.ResizeAndFill(m, nUsed, 0.0);
  if (m == 0 || nUsed == 0) return;
  // Row r of G is column r of its transpose. The product by columns of G
  // adds a row's terms in ascending coordinates; so does this loop when
  // each column of the transpose is sorted. A skipped term is a finite
  // coefficient times an exact zero, which leaves a sum that starts at +0
  // as it was: each entry adds one term where its row of S is nonzero.
  const Sparse& rows = InequalityTransposed;
  const int* starts = rows.GetColStarts();
  const int* coordinates = rows.GetRowIndices();
  const double* values = rows.GetValues();
  bool byRows = rows.GetCols() == m && rows.GetRows() == nVar && starts &&
                rows.GetNumberOfElements() == Inequality.GetNumberOfElements();
  for (int r = 0; byRows && r < m; ++r)
    for (int e = starts[r]; e < starts[r + 1]; ++e)
      if (!std::isfinite(values[e]) || (e > starts[r] && coordinates[e] < coordinates[e - 1])) byRows = false;
  if (!byRows) {
    Inequality.Gemm(modes_, reducedG_, 'N', 'N', 1.0, 0.0);
    return;
  }
  const double* modes = modes_.GetData();
  if (rangesBuild_ != reducedBuild_) {
    // The rows each column of S is nonzero on (NaN counts as nonzero, so
    // that it reaches the products), turned into the columns of each row.
    rowFirst_.assign(static_cast<size_t>(nVar), nUsed);
    rowEnd_.assign(static_cast<size_t>(nVar), 0);
    for (int c = 0; c < nUsed; ++c) {
      const double* column = modes + static_cast<int64_t>(c) * nVar;
      int lo = 0, hi = nVar;
      while (lo < hi && column[lo] == 0.0) ++lo;
      while (hi > lo && column[hi - 1] == 0.0) --hi;
      for (int k = lo; k < hi; ++k) {
        rowFirst_[static_cast<size_t>(k)] = std::min(rowFirst_[static_cast<size_t>(k)], c);
        rowEnd_[static_cast<size_t>(k)] = c + 1;
      }
    }
    rangesBuild_ = reducedBuild_;
  }
  double* out = reducedG_.GetData();
  for (int r = 0; r < m; ++r) {
    for (int e = starts[r]; e < starts[r + 1]; ++e) {
      const int k = coordinates[e];
      const double v = values[e];
      const int end = rowEnd_[static_cast<size_t>(k)];
      for (int c = rowFirst_[static_cast<size_t>(k)]; c < end; ++c)
        out[r + static_cast<int64_t>(c) * m] += v * modes[k + static_cast<int64_t>(c) * nVar];
    }
  }
}

void SPSheetBase::PickModesSolver() {
  const int n = reducedP_.GetCols(), m = reducedG_.GetRows(), p = reducedA_.GetRows();
  const auto fits = [&](const std::unique_ptr<DenseSolver>& solver) {
    return solver && solver->KKTMode == 2 && solver->n == n && solver->m == m && solver->p == p;
  };
  if (!ModesSolver || fits(ModesSolver)) return;
  const uint64_t build = ModesSolver.get() == modesSolverHeld_ ? modesSolverBuild_ : 0;
  // The contact set of a sweep comes back to the same few sizes: a solver
  // kept for each of them is reset with the new data instead of being made
  // anew (or reshaped) and allocating every time the size changes.
  const auto kept = std::find_if(spareModesSolvers_.begin(), spareModesSolvers_.end(), fits);
  if (kept != spareModesSolvers_.end()) {
    const size_t at = static_cast<size_t>(kept - spareModesSolvers_.begin());
    std::swap(*kept, ModesSolver);
    modesSolverHeld_ = ModesSolver.get();
    modesSolverBuild_ = spareModesBuilds_[at];
    spareModesBuilds_[at] = build;
    return;
  }
  if (ModesSolver->KKTMode != 2) return;
  if (spareModesSolvers_.size() >= kSpareModesSolvers) {
    spareModesSolvers_.erase(spareModesSolvers_.begin());
    spareModesBuilds_.erase(spareModesBuilds_.begin());
  }
  spareModesSolvers_.push_back(std::move(ModesSolver));
  spareModesBuilds_.push_back(build);
}

t_ErrVal SPSheetBase::SolveModes(double tol) {
  BuildModes();
  t_ErrVal status;
  try {
    // A solver kept for the sizes of this solve that reduces to the rows is
    // reset with the new data and solves as one made anew. Otherwise, or
    // when the new matrix defeats its inverse, a new one is made.
    PickModesSolver();
    bool reused = false;
    if (ModesSolver && ModesSolver->n == reducedP_.GetCols() && ModesSolver->KKTMode == 2) {
      // A solver given this very build of the reduced stiffness holds its
      // inverse already; without equality rows nothing else of the
      // Hessian's hand-over matters to the solve.
      const bool holdsThisBuild = ModesSolver.get() == modesSolverHeld_ && modesSolverBuild_ == reducedBuild_ &&
                                  reducedA_.GetRows() == 0 && EqualityRhs.GetRows() == 0;
      try {
        if (holdsThisBuild)
          ModesSolver->SetProblem(reducedG_, InequalityRhs, reducedA_, EqualityRhs, reducedQ_);
        else
          ModesSolver->SetProblem(reducedP_, reducedG_, InequalityRhs, reducedA_, EqualityRhs, reducedQ_);
        reused = true;
      } catch (const t_ErrVal&) {
      }
    }
    if (!reused) {
      ModesSolver.reset();
      ModesSolver = MakeModesSolver();
    }
    modesSolverHeld_ = ModesSolver.get();
    modesSolverBuild_ = reducedBuild_;
    SetTolerances(*ModesSolver, SolverTolerance(tol, Tolerance));
    status = RunSolver(*ModesSolver);
    Solution.ResizeAndFill(GetVariableCount(), 1, 0.0);
    if (!usedList_.empty()) modes_.Gemv(ModesSolver->x, Solution, 'N', 1.0, 0.0);
    CopyIterate(*ModesSolver);
  } catch (const t_ErrVal&) {
    status = SolverErr::CvxSingularKKT();
    ModesSolver.reset();
    modesSolverHeld_ = nullptr;
  }
  const Outcome outcome = ClassifySolverStatus(status);
  if (outcome == Outcome::Success || outcome == Outcome::NearlyOptimal) return t_ErrVal();
  const t_ErrVal full = SolveFull(tol);
  if (full.IsSameAs(SolverErr::SheetSingularKKT()) || full.IsSameAs(SolverErr::SheetNotAccurate())) return full;
  return SolverErr::SheetOuterFallback();
}

#pragma once
/// The quadratic program of one wrapping string or sheet part over the 3n
/// coordinates of its points, stored blocked (all x, then all y, then all
/// z): minimise 1/2 x^T P x + q^T x subject to G x <= h and A x = b. It owns
/// its data and the two ways of solving it (the whole problem, or the problem
/// reduced to the loaded coordinates) and maps the solver outcomes to the
/// wrapping statuses. The position and velocity problems fill the data.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/ErrVal.h"
#include "math/MathObject.h"
#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"

namespace AMath::Opt {
class CCvxSolverBase;
template <typename U, typename V>
class CNonlinearSolver_QP_const;
}  // namespace AMath::Opt

/// The two solver codes of a wrapping problem, as the owners' `SolverType`
/// names them.
enum SPSolverCode : int { SPSolverFull = 0, SPSolverModes = 3 };

namespace SPSheetErr {
/// Thrown when the spring stiffness of a position problem cannot be factorised.
const t_ErrVal& SingularStiffness();
/// Returned by a velocity step whose stiffness cannot be factorised.
const t_ErrVal& VelocityFactorization();
}  // namespace SPSheetErr

/// Base of the wrapping problems: the QP, its solution and its solvers.
class SPSheetBase : public AMath::CMathObject {
 public:
  using Sparse = AMath::LinAlg::MatrixCCS<double>;
  using Dense = AMath::LinAlg::MatrixFC<double>;
  using SparseSolver = AMath::Opt::CNonlinearSolver_QP_const<Sparse, Dense>;
  using DenseSolver = AMath::Opt::CNonlinearSolver_QP_const<Dense, Dense>;

  explicit SPSheetBase(int solverCode);
  ~SPSheetBase() override;
  SPSheetBase(const SPSheetBase&) = delete;
  SPSheetBase& operator=(const SPSheetBase&) = delete;

  /// The whole QP with the sparse constant-Hessian solver. Empty on success;
  /// SheetInnerFallback when the solver stopped nearly optimal;
  /// SheetSingularKKT (solution fields unchanged) when it broke down;
  /// SheetNotAccurate (solver's iterate copied) for any other stop.
  /// Creating the solver throws "Unable to factorize KKT system!".
  virtual t_ErrVal SolveFull(double tol);
  /// The QP reduced to the loaded coordinates; when the reduced solve fails,
  /// falls back to SolveFull and returns SheetOuterFallback, or SolveFull's
  /// own status when that is an error (singular KKT, not accurate).
  virtual t_ErrVal SolveModes(double tol);
  /// Without rows the closed form -P^-1 q, else SolveModes or SolveFull by
  /// the solver code. tol > 0 overrides `Tolerance` for this call.
  virtual t_ErrVal Solve(double tol);

  /// How SolveFull treats one outcome of its solver.
  enum class Outcome { Success, NearlyOptimal, Singular, NotAccurate };
  /// The outcome class of a solver status, recognised by identity.
  static Outcome ClassifySolverStatus(const t_ErrVal& status);

  int GetVariableCount() const { return LinearTerm.GetRows(); }
  /// Moves whenever StiffnessInverse is written: a problem that reads
  /// another's inverse later knows whether it still holds what it read.
  uint64_t GetInverseStamp() const { return inverseStamp_; }

  /// When set, sees every solve that returned, with its problem and its
  /// solver: the wrapping benchmarks record the programs of a run through
  /// it. The full solver was given Stiffness, LinearTerm, Inequality and
  /// EqualityDense, the modes solver the Reduced... matrices below; both
  /// InequalityRhs and EqualityRhs.
  static void (*SolveWatch)(const SPSheetBase& problem, const AMath::Opt::CCvxSolverBase& solver,
                            const t_ErrVal& status);
  /// H, c, G and A of the program the modes solver was last given.
  const Dense& ReducedHessian() const { return reducedP_; }
  const Dense& ReducedCost() const { return reducedQ_; }
  const Dense& ReducedInequality() const { return reducedG_; }
  const Dense& ReducedEquality() const { return reducedA_; }

  Sparse Stiffness;
  Dense StiffnessInverse;
  Dense LinearTerm;
  Sparse InequalityTransposed;
  Sparse Inequality;
  Dense InequalityRhs;
  Sparse EqualityTransposed;
  Sparse Equality;
  Dense EqualityRhs;
  Dense EqualityDense;
  Dense Solution;
  Dense Slacks;
  Dense InequalityMultipliers;
  Dense EqualityMultipliers;
  int SolverCode;
  std::vector<int> UsedCoordinates;
  uint64_t UsedCoordinateCount = 0;
  double Tolerance = 1e-10;
  std::unique_ptr<SparseSolver> FullSolver;
  std::unique_ptr<DenseSolver> ModesSolver;

 protected:
  /// Runs one interior-point solve; the one place a solve starts, so a
  /// derived class can watch or replace the outcome.
  virtual t_ErrVal RunSolver(AMath::Opt::CCvxSolverBase& solver);
  /// Sets a coordinate's flag, counting it when it was 0.
  void FlagCoordinate(int64_t k) {
    int& flag = UsedCoordinates.at(static_cast<size_t>(k));
    if (flag == 0) {
      flag = 1;
      ++UsedCoordinateCount;
    }
  }
  /// The full solver made from the current data (kkt mode 2 when it can).
  std::unique_ptr<SparseSolver> MakeFullSolver() const;
  /// The modes solver made from the reduced data (kkt mode 2 when it can).
  std::unique_ptr<DenseSolver> MakeModesSolver() const;
  /// P^-1 through a sparse Cholesky factor and an identity solve; throws the
  /// factorisation's t_ErrVal.
  static void InvertStiffness(const Sparse& P, Dense& inverse);
  /// Every writer of StiffnessInverse calls this: the reduced data built
  /// from the last inverse is then built anew.
  void InverseChanged() { ++inverseStamp_; }
  /// Called before a reduced solve reads the given columns (ascending) of
  /// StiffnessInverse: a problem that forms its inverse only where it is
  /// read forms them here. The position problems hold the whole inverse.
  virtual void FormInverseColumns(const std::vector<int>& columns) { (void)columns; }

 private:
  /// Solver statuses copied into the solution fields.
  template <typename SolverT>
  void CopyIterate(const SolverT& solver);
  /// S (columns of P^-1 at the loaded coordinates) and the reduced data.
  void BuildModes();
  void ReduceEquality();
  /// reducedG_ = G S, by the rows of G and over the nonzero columns of
  /// each row of S they meet; the same sums in the same order as the
  /// product over all of S.
  void ReduceInequality();
  /// Makes ModesSolver one of the reduced problem's sizes when one was kept
  /// (the current one is kept in its place), or leaves it to be made anew.
  void PickModesSolver();
  static constexpr size_t kSpareModesSolvers = 16;

  /// Bumped by InverseChanged; modesStamp_ is its value when modes_ and
  /// reducedP_ were built, for the coordinates modesColumns_ of nVar.
  uint64_t inverseStamp_ = 0;
  uint64_t modesStamp_ = ~uint64_t{0};
  int modesVariables_ = -1;
  std::vector<int> modesColumns_;
  /// Counts the builds of reducedP_; a modes solver remembers the build it
  /// was last given (0: none, or not known), so that one handed the same
  /// matrix again is spared the comparison that would find it unchanged.
  uint64_t reducedBuild_ = 0;
  const DenseSolver* modesSolverHeld_ = nullptr;
  uint64_t modesSolverBuild_ = 0;
  std::vector<uint64_t> spareModesBuilds_;
  /// Columns [rowFirst_[k], rowEnd_[k]) of modes_ hold the nonzeros of its
  /// row k (made for build rangesBuild_ when a reduction needs them): a
  /// sheet's position inverse does not couple the axes, so a coordinate
  /// meets the modes of its own axis only.
  std::vector<int> rowFirst_;
  std::vector<int> rowEnd_;
  uint64_t rangesBuild_ = 0;
  /// The linear term reducedQ_ was made from, for the modes of build
  /// reducedQBuild_: the passes of a position step share both.
  Dense reducedQFrom_;
  uint64_t reducedQBuild_ = 0;
  /// Workspaces of the reduced problem, kept between solves.
  Dense modes_;
  Dense reducedP_;
  Dense reducedQ_;
  Dense reducedG_;
  Dense reducedA_;
  Dense reducedX_;
  Dense inequalityDense_;
  std::vector<int> usedList_;
  /// Modes solvers of other sizes, oldest first.
  std::vector<std::unique_ptr<DenseSolver>> spareModesSolvers_;
};

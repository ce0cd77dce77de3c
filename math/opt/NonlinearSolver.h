#pragma once
/// The primal-dual interior-point solver for a convex, twice differentiable
/// objective under G x + s = h, s >= 0 and A x = b: a Mehrotra-type
/// predictor-corrector iteration with backtracking into the objective's
/// domain and, optionally, on a merit function. The objective is abstract;
/// math/opt/NonlinearObjectives.h completes it (quadratic, constant-KKT
/// quadratic, power).
///
/// Use: construct an objective class, optionally set the tolerances,
/// MaxIterations, RefinementSteps, FactorizationOption and MeritLineSearch,
/// call solve, read Status (or the returned value), then x, y, z, s.
/// "nearly optimal solution found" counts as success for every caller.
/// A t_ErrVal thrown by a factorisation back end while solving a KKT
/// system leaves solve as an exception.

#include "math/opt/CvxSolver.h"

namespace AMath::Opt {

template <typename U, typename V>
class CNonlinearSolver : public CCvxSolver<U, V> {
 public:
  CNonlinearSolver(const U& G, const V& h, const V& A, const V& b);
  ~CNonlinearSolver() override;

  /// The base reset with true whatever the argument, then the saved
  /// vectors are zeroed.
  void Reset(bool reinitialise) override;
  /// CCvxSolver::Renew, with this layer's vectors zeroed as a new solver's.
  bool Renew(const U& G, const V& h, const V& A, const V& b);
  /// solve (0).
  t_ErrVal solve() override;
  /// The iteration with stopping mode 0 (residuals relative to their start
  /// values), 1 (Euclidean norms) or 2 (largest entries).
  virtual t_ErrVal solve(int mode);
  /// Diagnostic: solves, then re-solves with the four tolerances 0.1, 0.01,
  /// 0.001 and 10, 100, 1000 times as large, logging how far each solution
  /// lies from the first; returns the first status and restores its x.
  virtual t_ErrVal SolveWithToleranceLoop(int mode);
  /// f at the current x; +infinity marks a point outside the domain.
  virtual double ObjectiveValue() = 0;
  /// Whether f is finite, for sure, at every x with sum_i |x_i| <= reach,
  /// for the data of the solve under way (`solve` counts the solves, so
  /// that an objective may derive what it needs once per solve). The
  /// predictor's backtracking evaluates f only to find out whether its
  /// trial point lies in the domain; where this tells, it evaluates
  /// nothing. The default knows nothing.
  virtual bool FiniteWithin(double reach, long solve);

  /// rx := grad f + G^T z + A^T y, ry := A x - b, rz := G x + s - h.
  void EvaluateResiduals(V& rx, V& ry, V& rz);
  /// g := grad f at x, whatever g held: 0 plus AddGradient. An objective
  /// that can give the same numbers from its last evaluation overrides it.
  virtual void SetGradient(V& g);

  int MaxLineSearchSteps = 20;
  /// Merit-function backtracking with the alternative centring and
  /// right-hand sides.
  bool MeritLineSearch = false;
  /// When set, solve starts from its held solution (if it fits) instead of
  /// the iterate the object holds, and leaves its own solution there for
  /// the next solve. The stopping test keeps the scales of the object's own
  /// iterate, and a warm solve also closes its gap to a tenth of the gap
  /// tolerances, so that it stops at least as near the solution as a fresh
  /// one. A warm start that fails is repeated once from the standard
  /// start (x = 0, y = 0, z = s = 1); a failure clears the held solution.
  CCvxWarmStart* WarmStart = nullptr;

 protected:
  V xs;
  V ys;
  V zs;
  V ss;

  /// Solves begun by this object so far: the one under way while it runs.
  long SolvesBegun() const { return solves_; }

 private:
  struct Work;
  /// xs, ys, zs, ss and the work vectors sized for (m, n, p) and zeroed.
  void SizeOwnVectors();
  /// x := xs + step dx until f(x) is finite; false after MaxLineSearchSteps
  /// infinite values. x is restored to xs either way; lastObjective_ keeps
  /// f at the last trial.
  bool BacktrackIntoDomain(const V& dx, double& step);
  /// BacktrackIntoDomain for the predictor step, whose f is never used:
  /// nothing is evaluated when FiniteWithin holds at the full step.
  bool BacktrackPredictor(const V& dx, double& step);
  /// Merit backtracking along (dx, dy, dz, ds); false without acceptance.
  /// The iterate and the residuals are restored afterwards.
  bool BacktrackOnMerit(const V& dx, const V& dy, const V& dz, const V& ds, double& step, double phi0, double slope);
  /// The iteration of solve; `warm`: from WarmStart's iterate.
  t_ErrVal Iterate(int mode, bool warm);
  const t_ErrVal& CannotBacktrack() const;
  const t_ErrVal& MaxLineSearch() const;

  std::unique_ptr<Work> work_;
  double wx_ = 0.0;
  double wg_ = 0.0;
  double lastObjective_ = 0.0;
  /// Solves begun by this object (FiniteWithin's second argument).
  long solves_ = 0;
};

extern template class CNonlinearSolver<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;

}  // namespace AMath::Opt

#pragma once
/// The dense Mehrotra predictor-corrector solver for small convex problems
///   minimise f(x)  subject to  A x = b  and  G x + s = h, s >= 0,
/// and its two problems, the recruitment criteria:
/// - CMPC_MinMaxQP: minimise t + c^T x + 1/2 sum q_i x_i^2 with t >= |k_i x_i|
///   (the largest scaled variable), equality rows and single-variable bounds;
/// - CMPC_Polynomial: minimise sum_i |a_i x_i - o_i|^p with equality rows
///   and single-variable bounds.
/// The iteration is generic; a problem supplies its objective, residuals
/// and the factorisation and solution of its reduced Newton system. Each
/// problem exploits its structure (an arrowhead or a diagonal), so only the
/// equality-sized reduced matrix meets a dense Cholesky factorisation.
/// Nothing is thrown: failures are returned as statuses.

#include <memory>

#include "math/opt/CvxKernels.h"
#include "math/opt/CvxSolver.h"
#include "math/opt/MPCKernels.h"

namespace AMath::Opt {

class CMPC : public CCvxSolverBase {
 public:
  using V = LinAlg::MatrixFC<double>;

  /// nI inequality rows, nV variables, nE equality rows.
  CMPC(int nI, int nV, int nE);
  ~CMPC() override;

  t_ErrVal solve() override;
  /// f at the current x; +infinity marks a point outside the domain.
  virtual double ObjectiveValue() = 0;
  /// rx := grad f + A^T y + G^T z, ry := A x - b, rz := G x - h + s.
  virtual void EvaluateResiduals(V& rx, V& ry, V& rz) = 0;
  /// Factorises the reduced Newton system for the current d: 0, or -1.
  virtual int FactorKKT() = 0;
  /// Solves  H dx + A^T dy + G^T dz = -u,  A dx = -t,  G dx - D^-1 dz = -v
  /// (D = diag(d)^2) in place: u := dx, t := dy, v := d o (G dx + v), so
  /// that dz = d o v.
  virtual void SolveKKT(V& u, V& t, V& v) = 0;

  int MaxLineSearchSteps = 20;
  bool MeritLineSearch = false;

 protected:
  V xs;
  V ys;
  V zs;
  V ss;
  /// d = sqrt(z ./ s) of the current iterate.
  V d;
  /// Set while the merit line search evaluates the residuals at a trial
  /// point: its merit reads rx only, so a problem may leave ry and rz as
  /// they are then.
  bool meritTrial_ = false;
  /// Set while the domain backtracking evaluates ObjectiveValue at a trial
  /// point, where only whether f is +infinity matters: a problem that can
  /// tell that f is finite there may return any finite value instead.
  bool domainTrial_ = false;
  /// A problem that computes f at x beside the residuals (at an iterate,
  /// not at a merit trial point) may leave it here, with the operations of
  /// ObjectiveValue, and set the flag: solve then takes it for the cost of
  /// the iterate. solve clears the flag before each evaluation.
  bool residualObjectiveSet_ = false;
  double residualObjective_ = 0.0;

 private:
  struct Work;
  /// With `keep`, an accepted trial point stays: it is the update x + step dx
  /// to the bit, made by the same operations.
  bool BacktrackIntoDomain(const V& dx, double& step, bool keep);
  bool BacktrackOnMerit(const V& dx, const V& dy, const V& dz, const V& ds, double& step, double phi0, double slope,
                        bool keep);
  std::unique_ptr<Work> work_;
  double cx_ = 0.0;
  double cg_ = 0.0;
};

/// The min/max criterion with quadratic and linear terms: n variables x
/// and the bound t (n + 1 unknowns); inequality rows, in order,
/// k_i x_i - t <= 0, -k_i x_i - t <= 0, the upper bounds
/// x[ubIdx[j]] <= ub_j and the lower bounds lb_j <= x[lbIdx[j]].
class CMPC_MinMaxQP : public CMPC {
 public:
  /// All inputs are copied; n = columns of A.
  CMPC_MinMaxQP(const V& k, const V& q, const V& c, const V& A, const V& b, const V& lbValues,
                const LinAlg::MatrixFC<int>& lbIndices, const V& ubValues, const LinAlg::MatrixFC<int>& ubIndices);
  /// q = 0, c = 0, no upper bounds and the lower bound 0 on every variable.
  CMPC_MinMaxQP(const V& k, const V& A, const V& b);
  ~CMPC_MinMaxQP() override;

  double ObjectiveValue() override;
  void EvaluateResiduals(V& rx, V& ry, V& rz) override;
  int FactorKKT() override;
  void SolveKKT(V& u, V& t, V& v) override;

 protected:
  int nx;  ///< number of real variables (without t)
  V k, q, c;
  /// [A 0] (dense A only: a mostly-zero A is held by entries in mirror_).
  V AE;
  V b;
  V ub, lb;
  LinAlg::MatrixFC<int> ubIdx, lbIdx;
  /// Arrowhead factor of H + G^T D G: diagonal (n + 1, the corner last)
  /// and coupling column (n), and the reciprocals of the first n diagonal
  /// entries: the solves multiply by them (a division takes several times
  /// as long, and the solves run twice per iteration).
  V diagL, coupling, rootInverse;
  /// [A 0] times the inverse transposed arrowhead factor (dense A only).
  V M;
  /// Lower Cholesky factor of the reduced matrix M M^T.
  V R;
  V work;
  /// Whether the fused passes serve this problem (each bound list empty or
  /// in variable order), and a bound on |x_i| and |t| under which f is
  /// surely finite (no term and no partial sum can overflow; negative when
  /// c or q is not finite). Clearing them gives the plain route.
  bool fused_ = false;
  double finiteBelow_ = -1.0;

 private:
  /// Sizes the work and builds the entries of A (n columns, without t).
  void Setup(const V& A);
  /// FactorKKT and SolveKKT in fused passes (both bound lists fuse, and
  /// there are equality rows; the factor also needs a sparse A).
  int FactorFused();
  void SolveFused(V& u, V& t, V& v);
  /// u := (L L^T)^-1 u for the arrowhead factor.
  void ArrowheadSolve(double* u) const;
  /// out += G^T g and out := G v (without h).
  void AddGtTimes(const double* g, double* out) const;
  void GTimes(const double* v, double* out) const;
  detail::MpcMinMaxRows rows_;
  detail::SparseMirror mirror_;
  V deltas_;
  V scratch_;
  V tColumn_;
  /// A^T y and the like by columns (n), and per-variable terms (n).
  V sums_;
  V terms_;
};

/// The power criterion sum_i |a_i x_i - o_i|^p; inequality rows: the upper
/// bounds first, then the lower bounds.
class CMPC_Polynomial : public CMPC {
 public:
  /// All inputs are copied.
  CMPC_Polynomial(double p, const V& o, const V& a, const V& A, const V& b, const V& lbValues,
                  const LinAlg::MatrixFC<int>& lbIndices, const V& ubValues, const LinAlg::MatrixFC<int>& ubIndices);
  ~CMPC_Polynomial() override;

  double ObjectiveValue() override;
  void EvaluateResiduals(V& rx, V& ry, V& rz) override;
  int FactorKKT() override;
  void SolveKKT(V& u, V& t, V& v) override;

 protected:
  double power;
  V o, a;
  V A, b;
  V ub, lb;
  LinAlg::MatrixFC<int> ubIdx, lbIdx;
  /// Diagonal of H + G^T D G and its square roots.
  V hdiag, roots;
  /// A with column i divided by roots_i (dense A only).
  V scaledA;
  V R;
  V work;
  /// Whether the fused passes serve this problem (each bound list empty or
  /// in variable order), and a bound on |x_i| under which f is surely
  /// finite (negative when none is known: a negative or large power,
  /// non-finite weights or offsets). Clearing them gives the plain route.
  bool fused_ = false;
  double finiteBelow_ = -1.0;

 private:
  /// shifts_ := a o x - o, the arguments of the powers.
  void UpdateShifts();
  detail::MpcPowerRows rows_;
  detail::SparseMirror mirror_;
  V sums_;
  V weights_;
  V scratch_;
  V shifts_;
  V powers_;
};

}  // namespace AMath::Opt

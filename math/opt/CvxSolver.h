#pragma once
/// The two layers every primal-dual interior-point solver shares, for
///   minimise f(x)  subject to  G x + s = h, s >= 0  and  A x = b
/// (m inequality rows, n variables, p equality rows):
/// - CCvxSolverBase: sizes, the iterate (x, y, z, s), the status of the last
///   solve and the public stopping parameters;
/// - CCvxSolver<U, V>: copies of G, h, A, b and the reduced Newton (KKT)
///   system of one step: K = Gs^T Gs + H (Gs = D^-1 G, d = sqrt(s ./ z)) and
///   the Schur complement S = A K^-1 A^T, factorised once per step and
///   solved as often as the step needs. U is the type of G (sparse or
///   dense); V, the type of A, h and b, is always MatrixFC<double>.
/// The objective reaches the KKT system only through the three hooks
/// AddGradient, AddHessian and AddHessianProduct.

#include <memory>
#include <vector>

#include "base/LogStream.h"
#include "math/ErrVal.h"
#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"

namespace AMath::Opt {

namespace detail {
struct SparseKKT;
struct BoundRowsKKT;
}  // namespace detail

/// What one solve leaves for the next solve of a problem of the same sizes,
/// such as the recruitment of the next time step: its solution. The next
/// solve starts from it with every row whose slack times multiplier is
/// below LeastProduct brought up to it: the smaller of the two grows, and
/// the larger, which tells whether the row is active, stays. The solution
/// itself would not do: the slacks and multipliers of its active rows are
/// nearly zero, and a step that changes the active set would be cut to
/// almost nothing. Raising each of the two to a floor instead would move
/// every active row far from where it was, and a step from the very same
/// problem would take two thirds of a fresh solve's iterations.
struct CCvxWarmStart {
  using V = LinAlg::MatrixFC<double>;
  V x, y, z, s;
  /// Whether x, y, z, s hold the solution of a successful solve.
  bool Held = false;
  double LeastProduct = 1e-2;
  /// Of the last solve: whether it started from the held solution, whether
  /// that start failed and the solve was repeated from the standard start,
  /// and its iterations (both attempts together).
  bool Started = false;
  bool Repeated = false;
  int Iterations = 0;
  /// Iterations of the last solve from the standard start: a warm solve
  /// that needs more gives up and solves from the standard start, so that
  /// a large change between two steps costs at most twice a fresh solve.
  int ColdIterations = 0;

  /// Whether the held solution fits a problem of these sizes.
  bool Fits(int m, int n, int p) const {
    return Held && x.GetNumberOfElements() == n && y.GetNumberOfElements() == p && z.GetNumberOfElements() == m;
  }
  /// Holds a solution (storage of the same sizes is reused).
  void Keep(const V& xk, const V& yk, const V& zk, const V& sk);
  /// The start made of the held solution.
  void Load(V& xs, V& ys, V& zs, V& ss) const;
};

/// Sizes, iterate, status and stopping parameters of an interior-point
/// solver. Users set the parameters between construction and solve and
/// read x, y, z, s and IterationIndex afterwards.
class CCvxSolverBase : public CMathObject {
 public:
  /// m inequality rows, n variables, p equality rows.
  CCvxSolverBase(int m, int n, int p);
  ~CCvxSolverBase() override;

  /// With true: x := 0, y := 0, z := 1, s := 1 and the status "solver has
  /// not been run"; with false nothing.
  virtual void Reset(bool reinitialise);
  /// Runs the interior-point iteration from the iterate the object holds;
  /// returns the status (empty on success), which it also keeps.
  virtual t_ErrVal solve() = 0;

  int m;
  int n;
  int p;
  LinAlg::MatrixFC<double> x;
  LinAlg::MatrixFC<double> y;
  LinAlg::MatrixFC<double> z;
  LinAlg::MatrixFC<double> s;
  t_ErrVal Status;
  double PrimalTol = 1e-7;
  double DualTol = 1e-7;
  double RelGapTol = 1e-6;
  double AbsGapTol = 1e-7;
  int MaxIterations = 200;
  /// Passes of iterative refinement in SolveKKTRefined.
  int RefinementSteps = 1;
  /// 0: the sparse KKT matrix is factorised by CHOLMOD, else by the own
  /// multifrontal LDL factorisation; the dense solvers ignore it.
  int FactorizationOption = 0;
  /// Index (from 0) of the iteration a solve started last.
  int IterationIndex = 0;

 protected:
  /// The stopping test of the primal-dual solvers with every tolerance
  /// multiplied by `scale`: pres and dres below their tolerances and the
  /// gap small in absolute or relative terms (all comparisons strict).
  bool Converged(double pres, double dres, double gap, double pcost, double dcost, double scale) const;
  /// The iteration log of one solve on the object's channel and level, or
  /// none when that channel is off at a level of DEBUG or above (levels
  /// below DEBUG always log). The text reaches the channel when the stream
  /// is destroyed.
  std::unique_ptr<LogStream> OpenIterationLog();
};

/// The problem data and the KKT machinery. Two instances exist: sparse G
/// (K sparse, lower triangle, factorised by CHOLMOD or the own LDL) and
/// dense G (K dense, BLAS and LAPACK only).
template <typename U, typename V>
class CCvxSolver : public CCvxSolverBase {
 public:
  /// Copies every input, so the caller's matrices may go away afterwards.
  CCvxSolver(const U& G, const V& h, const V& A, const V& b);
  ~CCvxSolver() override;

  /// Always resets the iterate (base Reset with true); with true it also
  /// resizes d, w, K, S and At to the current sizes and makes the next
  /// FactorKKT rebuild K's pattern. The factorisation object and
  /// Regularized are kept.
  void Reset(bool reinitialise) override;
  /// Takes the problem G, h, A, b in place of the one it holds, and is then
  /// as if constructed on it (iterate, status and factors alike), keeping
  /// its storage: the next step of a recruitment poses a problem of the
  /// same sizes. Where G has the pattern it had, K's pattern, its assembly
  /// plan and the factor's analysis stay too, and nothing is allocated.
  /// False, and nothing changed, when a size differs.
  bool Renew(const U& G, const V& h, const V& A, const V& b);
  /// Assembles and factorises K and S for the current d: 0 on success, -1
  /// on failure. The first factorisation after construction or Reset
  /// retries once with A^T A added to K when K is singular.
  virtual int FactorKKT();
  /// Solves  H dx + A^T dy + G^T dz = -bx,  A dx = -by,  G dx - D^2 dz = -bz
  /// with the current factors; returns bx := dx, by := dy, bz := D dz.
  /// Throws the back end's t_ErrVal when a solve with K fails.
  virtual void SolveKKT(V& bx, V& by, V& bz);
  /// SolveKKT followed by RefinementSteps passes of iterative refinement.
  virtual void SolveKKTRefined(V& bx, V& by, V& bz);
  /// Adds the objective gradient at x to the n-vector g.
  virtual void AddGradient(V& g) = 0;
  /// Adds the objective Hessian at x to K (sparse: merging patterns through
  /// AddToK; dense: all n^2 entries).
  virtual void AddHessian(U& K) = 0;
  /// Adds H(x) v to the n-vector out.
  virtual void AddHessianProduct(const V& v, V& out) = 0;

 protected:
  /// Scratch of the sparse instance: K's assembly plan, the factor, the
  /// sparse mirror of A and the work vectors; empty in the dense instance.
  std::unique_ptr<detail::SparseKKT> kkt_;

  V b;
  V h;
  /// d_i = sqrt(s_i / z_i), written by the solve before each FactorKKT.
  V d;
  /// 1 / d_i, made by each FactorKKT for the solves that follow it.
  V dinv;
  /// dinv already holds 1 / d_i for the d of the next FactorKKT (a solve
  /// that makes both at once sets it; FactorKKT clears it).
  bool dinvCurrent_ = false;
  /// Work vector of n entries.
  V w;
  U G;
  /// Row i of G divided by d_i (the sparse instance keeps G's pattern).
  U Gs;
  /// Sparse: the lower triangle; dense: overwritten by its Cholesky factor.
  std::unique_ptr<U> K;
  /// The equality matrix. In the sparse instance, while aHeld_ is false its
  /// values are the sparse mirror's alone; read it through HeldA.
  V A;
  bool aHeld_ = true;
  /// A K^-1 A^T, overwritten by its lower Cholesky factor.
  std::unique_ptr<V> S;
  std::unique_ptr<V> At;
  /// A^T A is added to K.
  bool Regularized = false;
  /// The next FactorKKT rebuilds K's pattern and may retry once with
  /// Regularized.
  bool FirstFactorization = true;
  /// Dense instance: G^T and Gs^T (n x m) that a subclass keeps for the G
  /// and the Gs held now, or null. With them MulGt and MulGst run over rows
  /// of the copies, side by side, for the same numbers: G's few short
  /// columns leave little to do per pass. Reset (true) forgets both, as
  /// every change of G ends with it; a subclass that writes Gs otherwise
  /// than with its copy forgets gstCopy_ itself.
  const V* gtCopy_ = nullptr;
  const V* gstCopy_ = nullptr;

  /// Whether AddSmallProducts serves the products with G and its
  /// transposed copy `copy` (null: none kept): dense, no equality rows
  /// (their products add nothing), at most kReducedSolveMaxRows rows in a
  /// small G.
  bool SmallProductsApply(const V* copy) const;
  /// rz := start + G fx, less scale o fz unless scale is null (start may be
  /// rz), and rx := rx + copy fz: MulG and MulGt or MulGst through `copy`
  /// in one kernel call, the same numbers.
  void AddSmallProducts(const V& copy, const V& start, const V& fx, const V& fz, const V* scale, V& rx, V& rz) const;

  // Products with the held matrices: y := alpha * op(M) x + beta * y.
  void MulG(const V& xv, V& yv, double alpha, double beta) const;
  void MulGt(const V& xv, V& yv, double alpha, double beta) const;
  void MulGs(const V& xv, V& yv, double alpha, double beta) const;
  void MulGst(const V& xv, V& yv, double alpha, double beta) const;
  void MulA(const V& xv, V& yv, double alpha, double beta) const;
  void MulAt(const V& xv, V& yv, double alpha, double beta) const;

  /// Sparse instance: adds scale * H (lower triangle) to K, merging H's
  /// pattern into K's on the first call after a pattern change; later calls
  /// add on the known positions without allocating. `slot` is the caller's
  /// cache of positions.
  void AddToK(const LinAlg::MatrixCCS<double>& H, double scale, std::vector<int>& slot, long& stamp);
  /// Sparse instance: adds diag to K's diagonal, merging missing diagonal
  /// entries the same way.
  void AddDiagonalToK(const double* diag, std::vector<int>& slot, long& stamp);
  /// Sparse instance: when A changes, its sparse mirror follows.
  void UpdateAMirror();
  /// A with its values, written from the sparse mirror the first time a
  /// path that reads it whole asks after a renewal left them there.
  const V& HeldA();

 private:
  void AllocateWork();
  /// The products of the refinement residual: rx += A^T fy + G^T (fz ./ d),
  /// ry += A fx, rz := bz + G fx - d o fz; fused for bound rows.
  void AddResidualProducts(const V& bz, const V& fx, const V& fy, const V& fz, V& rx, V& ry, V& rz);
  void AddResidualProductsInGeneral(const V& bz, const V& fx, const V& fy, const V& fz, V& rx, V& ry, V& rz);
  /// Sparse instance: whether the fused kernels of bound rows apply to the
  /// current factors, and if so completes them.
  bool FusedBoundRows(detail::BoundRowsKKT& kernels) const;
  /// The right-hand sides and residuals of SolveKKTRefined.
  std::unique_ptr<V[]> refine_;
};

using SparseCvx = CCvxSolver<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
using DenseCvx = CCvxSolver<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;

template <>
int SparseCvx::FactorKKT();
template <>
void SparseCvx::SolveKKT(LinAlg::MatrixFC<double>& bx, LinAlg::MatrixFC<double>& by, LinAlg::MatrixFC<double>& bz);
template <>
bool SparseCvx::FusedBoundRows(detail::BoundRowsKKT& kernels) const;
template <>
void SparseCvx::AddResidualProducts(const LinAlg::MatrixFC<double>& bz, const LinAlg::MatrixFC<double>& fx,
                                    const LinAlg::MatrixFC<double>& fy, const LinAlg::MatrixFC<double>& fz,
                                    LinAlg::MatrixFC<double>& rx, LinAlg::MatrixFC<double>& ry,
                                    LinAlg::MatrixFC<double>& rz);
template <>
int DenseCvx::FactorKKT();
template <>
void DenseCvx::SolveKKT(LinAlg::MatrixFC<double>& bx, LinAlg::MatrixFC<double>& by, LinAlg::MatrixFC<double>& bz);

extern template class CCvxSolver<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
extern template class CCvxSolver<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;

}  // namespace AMath::Opt

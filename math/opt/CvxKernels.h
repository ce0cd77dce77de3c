#pragma once
/// Helpers of the interior-point solvers, shared inside math/opt only: the
/// sparse mirror of a dense matrix that is mostly zero, step-length rules,
/// the centring and the backtracking loops, the small Cholesky kernels and
/// the iteration-log line (the factor of the sparse reduced KKT matrix is in
/// KFactor.h, the fused KKT solve of bound rows in BoundRowsKKT.h).
/// The recruitment problems have equilibrium matrices with a few entries per
/// column, so products and Gram matrices by entries beat dense BLAS there;
/// the helpers fall back to BLAS when a matrix is dense.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "math/opt/KFactor.h"
#include "math/opt/ShortVectors.h"

namespace AMath::Opt::detail {

/// The non-zero entries of a dense matrix. `sparse` tells whether products
/// by entries pay (at most a quarter of the entries non-zero). Everything
/// but the values follows from the pattern of the entries, which mirrors of
/// matrices with the same pattern share (CvxSolverMirror.cpp).
struct SparseMirror {
  int rows = 0;
  int cols = 0;
  bool sparse = false;
  /// The entries' values by columns, rows ascending (empty when not sparse).
  std::vector<double> values;

  void Build(const LinAlg::MatrixFC<double>& M);
  /// The matrix whole (rows x cols, column-major) from a sparse mirror: its
  /// entries, and +0 elsewhere.
  void Expand(double* M) const;
  /// y := beta * y + alpha * M x (y has rows entries).
  void Mul(const double* x, double* y, double alpha, double beta) const;
  /// y := beta * y + alpha * M^T x (y has cols entries).
  void MulT(const double* x, double* y, double alpha, double beta) const;
  /// y := y - M x, each row's products subtracted in column order.
  void SubtractMul(const double* x, double* y) const;
  /// x := x + M^T y, each column's products added to x_j in row order.
  /// Columns with the rows of three others go four at a time, one y_i for
  /// all four (the muscles that cross the same joints); the rest by groups
  /// of one length: the equilibrium matrices have short columns, and loops
  /// of varying length that short cost more than their arithmetic.
  void AddMulT(const double* y, double* x) const;
  /// y := y - M (x o w): the product with a diagonally scaled vector.
  void SubtractMulScaled(const double* x, const double* w, double* y) const;
  /// x := -(x + M^T y) o w.
  void NegateAddMulTScaled(const double* y, const double* w, double* x) const;
  /// The lower triangle of S (rows x rows, column-major) := sum over the
  /// columns j of weight_j * m_j m_j^T; the upper triangle is not touched.
  void WeightedGram(const double* weight, double* S) const;

 private:
  struct GramPair {
    int first;
    int second;
  };
  struct GramGroup {
    int length;
    int positions;
  };
  struct Pattern;
  /// The last pattern built on this thread.
  static std::shared_ptr<const Pattern>& LastPattern();
  std::shared_ptr<const Pattern> pattern_;
  /// The values by blocks of four rows, side by side (zero where a row has
  /// no entry), for Mul: the equilibrium matrices have long rows and short
  /// columns.
  std::vector<double> blockValues_;
  /// The values of the columns of each length, one group after the other.
  std::vector<double> groupValues_;
  /// The values of the blocks of columns with shared rows, side by side.
  std::vector<double> sharedValues_;
  /// Column sums of MulT (cols entries).
  mutable std::vector<double> sums_;
  /// weight[column] * values[e] for each entry e (scratch of WeightedGram).
  mutable std::vector<double> weighted_;
  /// The non-zero masks Build compares with the last pattern (scratch, so
  /// that a Build of the same pattern allocates nothing).
  std::vector<uint64_t> masks_;
};

/// A G of bound rows (one entry in each row) by rows, for kernels that run
/// over the rows in branch-free passes: each row's value, and the rows cut
/// into runs that meet consecutive columns (bounds on all variables make a
/// few long runs, so those passes vectorise); with scratch for column sums.
struct BoundRowsLayout {
  /// Rows [row, row + length) hold columns [column, column + length).
  struct Run {
    int row;
    int column;
    int length;
  };
  std::vector<Run> runs;
  /// G's value in each row.
  std::vector<double> value;
  /// Scratch of n entries.
  std::vector<double> sums;
  /// Scratch of Build: each row's column.
  std::vector<int> column;
  void Build(const LinAlg::MatrixCCS<double>& G);
  /// y := beta * y + alpha * G x and y := beta * y + alpha * G^T x with the
  /// operations of MulSparse, to the bit.
  void Mul(const double* x, double* y, double alpha, double beta);
  void MulT(const double* x, double* y, double alpha, double beta);
};

/// y := beta * y + alpha * op(M) x for the two kinds of G, as raw arrays.
void MulSparse(const LinAlg::MatrixCCS<double>& M, const double* x, double* y, bool transposed, double alpha,
               double beta);
void MulDense(const LinAlg::MatrixFC<double>& M, const double* x, double* y, bool transposed, double alpha,
              double beta);
/// Entries up to which MulSmallDense multiplies with its own loops and
/// MulSmallTransposedCopy serves.
constexpr int64_t kSmallProduct = 1024;
/// MulDense for the dense instance's G: a plain loop up to kSmallProduct
/// entries, where the BLAS call costs more than its arithmetic.
void MulSmallDense(const LinAlg::MatrixFC<double>& M, const double* x, double* y, bool transposed, double alpha,
                   double beta);
/// MulSmallDense(M, x, y, true, alpha, beta) given Mt = M^T, for M of at
/// most kSmallProduct entries: the same numbers, the sums of several rows of Mt
/// side by side (M's short columns, a few inequality rows of a wrapping
/// problem, leave DotColumns little to do per pass).
void MulSmallTransposedCopy(const LinAlg::MatrixFC<double>& Mt, const double* x, double* y, double alpha, double beta);
/// For each column j of M the rows [spans[2j], spans[2j + 1]) outside
/// which it holds only zeros (an empty range for a zero column). The
/// stiffness of a wrapping string does not couple its three axes, so its
/// inverse and the reduced matrices made from it are block diagonal.
void FindColumnSpans(const LinAlg::MatrixFC<double>& M, std::vector<int>& spans);
/// Whether the spans cover at most half of M: only then is MulSpans worth
/// more than the plain product.
bool SpansWorthUsing(const LinAlg::MatrixFC<double>& M, const std::vector<int>& spans);
/// y := beta * y + alpha * M x through the spans of M's columns only; beta =
/// 0 overwrites. The same operations as MulSmallDense's plain product less
/// those that add zeros, so for finite x the same numbers.
void MulSpans(const LinAlg::MatrixFC<double>& M, const std::vector<int>& spans, const double* x, double* y,
              double alpha, double beta);
/// The runs of neighbouring columns that share a non-empty span, four
/// numbers each: the span's first and end row, the run's first column and
/// the column after it. Made once per matrix for MulSpanGroups.
void GroupColumnSpans(const std::vector<int>& spans, std::vector<int>& groups);
/// MulSpans through the runs GroupColumnSpans made of M's spans: the same
/// numbers, without finding the runs at every product.
void MulSpanGroups(const LinAlg::MatrixFC<double>& M, const std::vector<int>& groups, const double* x, double* y,
                   double alpha, double beta);
/// The lower triangle of the n x n column-major k gains r r^T.
void AddLowerRankOne(double* k, int n, const double* r);

/// Position of entry (r, j) in K (rows ascending per column), or -1.
int FindEntry(const LinAlg::MatrixCCS<double>& K, int r, int j);
/// K := its pattern united with the given lower entries (column starts and
/// rows of a matrix of K's order), values kept and new ones zero; rows
/// stay ascending.
void MergePattern(LinAlg::MatrixCCS<double>& K, const int* starts, const int* rows);
/// K := the full lower triangle, values kept.
void ExpandToLowerTriangle(LinAlg::MatrixCCS<double>& K);
/// The pattern of the lower triangle of G^T G (rows ascending), values zero;
/// `boundRows` tells that every row of G holds one entry (HasSingleEntryRows).
void BuildGramPattern(const LinAlg::MatrixCCS<double>& G, bool boundRows, LinAlg::MatrixCCS<double>& K);

/// The products that make K's values from Gs: K[slot[t]] += Gs[p[t]] * Gs[q[t]].
struct GramPlan {
  std::vector<int> slot;
  std::vector<int> p;
  std::vector<int> q;
  void Build(const LinAlg::MatrixCCS<double>& G, bool boundRows, const LinAlg::MatrixCCS<double>& K);
  /// K's values := 0, then the products of the plan.
  void Assemble(const LinAlg::MatrixCCS<double>& Gs, LinAlg::MatrixCCS<double>& K) const;
};

/// The largest step in (0, start] that keeps v + step * dv >= 0 where dv < 0
/// (no safety factor).
double MaxStep(const double* v, const double* dv, int count, double start);
/// y := beta * y, with beta 0 writing zeros (so a NaN in y is dropped).
void ScaleInto(double* y, int count, double beta);

/// d_i := sqrt(num_i / den_i), and inverse_i := 1 / d_i unless inverse is
/// null; false when some ratio is negative.
bool Scaling(const double* num, const double* den, int count, double* d, double* inverse);
/// inverse_i := 1 / v_i.
void Reciprocals(const double* v, int count, double* inverse);
/// Column i of `to` := column i of `from` times scale_i, for `cols` columns
/// of `rows` entries.
void ScaleColumns(const double* from, int rows, int cols, const double* scale, double* to);
/// M := I + D R D for the m x m matrices R and M (by columns), D = diag(d):
/// entry (i, j) is (i = j ? 1 : 0) + (d_i R_ij) d_j.
void IdentityPlusScaled(const double* R, int m, const double* d, double* M);
/// The sum of the squares of v[0..count), in partial sums (a fixed order,
/// so every processor gets the same sum). The norms decide only when the
/// iteration stops and what a merit line search accepts; no iterate is
/// computed from them.
double SumOfSquares(const double* v, int count);
/// The sum of |v[k]| over [0, count), in partial sums: for bounds that
/// hold with a margin far beyond any order's rounding.
double SumOfMagnitudes(const double* v, int64_t count);
/// The gap after a step alpha, sum (z + alpha dz)(s + alpha ds), in
/// partial sums likewise (the centring parameter's; one chain of additions
/// over all the rows would take longer than the rest of its pass).
double GapAfterStep(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha);
/// The Euclidean norm from SumOfSquares; the scaled BLAS routine only when
/// the sum over- or underflows.
double Norm2(const LinAlg::MatrixF<double>& v);
/// The norms of the three residuals, each as Norm2 computes it.
struct ResidualNorms {
  double x;
  double y;
  double z;
};
ResidualNorms Norm2Of(const LinAlg::MatrixF<double>& rx, const LinAlg::MatrixF<double>& ry,
                      const LinAlg::MatrixF<double>& rz);

/// "%2d:%11.3e%11.3e%9.1e%9.1e%9.1e" and the further 9-wide columns, then a
/// line end: one line of the iteration table.
std::string FormatIterationLine(int k, double pcost, double dcost, const double* narrow, int narrowCount);

/// The element-wise passes of an iteration of the nonlinear solver, each
/// with the operations of the iteration's formulas in their order:
/// out := a - b (the predictor's dz := rz - s, the residual's s - h);
void Difference(const double* a, const double* b, int count, double* out);
/// out := a + b (the gradient H x + c from a kept product);
/// out := -a (the reduced solve's right-hand side for H^-1);
void Negated(const double* a, int count, double* out);
/// to := to + from, element for element (the refinement's corrections);
void AddInPlace(const double* from, int count, double* to);
void Sum(const double* a, const double* b, int count, double* out);
/// ds := -(s + d o dz), then dz := dz o dinv;
void PredictorSteps(const double* s, const double* d, const double* dinv, int m, double* dz, double* ds);
/// cz := sigma mu zinv + rz - s - dz o ds o zinv, or with the merit line
/// search sigma mu zinv + (1 - sigma) rz - s;
void CorrectorRhs(const double* zinv, const double* rz, const double* s, const double* dz, const double* ds, int m,
                  double sigma, double mu, bool merit, double* cz);
/// cs := sigma mu zinv - (cz o d + s) - dz o ds o zinv (the last term not
/// with the merit line search) and czu := cz o dinv.
void CorrectorSteps(const double* zinv, const double* cz, const double* d, const double* dinv, const double* s,
                    const double* dz, const double* ds, int m, double sigma, double mu, bool merit, double* cs,
                    double* czu);

/// Mehrotra's centring after a predictor step alpha: sigma = (gap_a / gap)^3
/// with gap_a = (z + alpha dz)'(s + alpha ds), capped at 0.5 gap_a / gap
/// with the merit line search; mu = gap / m; zinv := 1 / z.
struct Centring {
  double sigma;
  double mu;
};
Centring CalcCentring(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha,
                      double gap, bool merit, double* zinv);

/// Domain backtracking of the interior-point solvers: x := x0 + step dx
/// (x0 the value on entry, kept in `saved`), halving step until the
/// objective there is not +infinity, at most `limit` trials. A NaN value
/// stops the halving as well: only +infinity means outside. x is restored
/// to x0 either way; false when every trial was outside.
template <typename Objective>
bool BacktrackIntoDomain(LinAlg::MatrixFC<double>& x, LinAlg::MatrixFC<double>& saved,
                         const LinAlg::MatrixFC<double>& dx, double& step, int limit, Objective objective) {
  saved.AssignValues(x);
  bool inside = false;
  for (int trial = 0; trial < limit && !inside; ++trial) {
    if (trial > 0) x.AssignValues(saved);
    ShortAxpy(dx, x, step);
    inside = objective() != std::numeric_limits<double>::infinity();
    if (!inside) step *= 0.5;
  }
  x.AssignValues(saved);
  return inside;
}

/// Merit backtracking: the four parts of the iterate (x, y, z, s) move to
/// their values on entry (kept in `saved`) plus step times their
/// directions, halving step until (1 - 0.01 slope step) phi0 exceeds
/// merit() evaluated there, at most `limit` trials. The iterate is restored
/// either way; false without acceptance.
template <typename Merit>
bool BacktrackOnMerit(LinAlg::MatrixFC<double>* const (&iterate)[4], LinAlg::MatrixFC<double>* const (&saved)[4],
                      const LinAlg::MatrixFC<double>* const (&direction)[4], double& step, int limit, double phi0,
                      double slope, Merit merit) {
  for (int k = 0; k < 4; ++k) saved[k]->AssignValues(*iterate[k]);
  bool accepted = false;
  for (int trial = 0; trial < limit && !accepted; ++trial) {
    for (int k = 0; k < 4; ++k) {
      if (trial > 0) iterate[k]->AssignValues(*saved[k]);
      ShortAxpy(*direction[k], *iterate[k], step);
    }
    accepted = (1.0 - 0.01 * slope * step) * phi0 > merit();
    if (!accepted) step *= 0.5;
  }
  for (int k = 0; k < 4; ++k) iterate[k]->AssignValues(*saved[k]);
  return accepted;
}

/// Lower Cholesky factor of the dense matrix in place (LAPACK); false when
/// it is not positive definite. v := M^-1 v with that factor.
bool CholeskyLower(LinAlg::MatrixFC<double>& M);
void CholeskySolve(const LinAlg::MatrixFC<double>& L, LinAlg::MatrixF<double>& v);

/// The same for the small reduced matrices (Schur complements of the
/// equality rows, a few dozen rows): a blocked kernel up to 128 rows
/// (SmallCholesky.cpp), where LAPACK's blocking costs more than it saves;
/// LAPACK above. The small kernel's factor keeps the reciprocals of its
/// diagonal on the diagonal (the solves multiply by them: a division on the
/// path from one unknown to the next takes four times as long), so it is
/// for SmallCholeskySolve only.
bool SmallCholesky(LinAlg::MatrixFC<double>& M);
void SmallCholeskySolve(const LinAlg::MatrixFC<double>& L, double* v);
/// Column j of (L L^T)^-1 into `column` (n entries): SmallCholeskySolve of
/// the unit vector j.
void SmallCholeskySolveUnit(const LinAlg::MatrixFC<double>& L, int j, double* column);
/// (L L^T)^-1 from SmallCholesky's factor L (n x n), its column j at
/// out + j * stride: each column SmallCholeskySolve's of the unit vector,
/// to the bit, several at a time.
void SmallCholeskyInverse(const LinAlg::MatrixFC<double>& L, double* out, int64_t stride);

/// The reduced solve of the small dense mode 2 (NonlinearSolverQPConst.cpp)
/// short of its product with H^-1, for at most kReducedSolveMaxRows
/// inequality rows: hgT = (H^-1 G^T)^T (m x n), gsT = Gs^T (n x m), both by
/// columns, the factor of M from SmallCholesky and D^-1.
constexpr int kReducedSolveMaxRows = 8;
struct ReducedSolveData {
  const double* hgT;
  const double* gsT;
  const double* factor;
  const double* dinv;
  int m;
  int n;
  /// H^-1 (n x n) and its span groups (GroupColumnSpans) when they cut
  /// the rows [0, n) in order into blocks of five to eight rows; else null.
  const double* inverse = nullptr;
  const int* blocks = nullptr;
  int blockCount = 0;
};
/// z := M^-1 (D^-1 z - D^-1 HG^T x) and w := -(x + Gs^T z), with the
/// operations of the separate products, solve and negation in their order
/// (ReducedSolve.cpp); with blocks, then x := H^-1 w as MulSpanGroups
/// makes it, else x is not written.
void SolveReducedSmall(const ReducedSolveData& data, double* x, double* z, double* w);
/// Whether span groups cut the rows [0, n) in order into blocks of five to
/// eight rows, as SolveReducedSmall takes them.
bool GroupsAreTwoWindowBlocks(const std::vector<int>& groups, int n);
/// The products of the residuals of a small dense solver without equality
/// rows: G m x n and its transposed copy (G^T or Gs^T) n x m, by columns.
struct SmallProductsData {
  const double* g;
  const double* transposed;
  /// Null: no diagonal term.
  const double* d;
  const double* start;
  int m;
  int n;
};
/// rz := start + G fx - d o fz (start may be rz) and rx := rx + T fz for
/// the transposed copy T, with the operations of the separate products in
/// their order: G's terms in column order from start, each row of T fz
/// from 0 and then added.
void AddSmallProducts(const SmallProductsData& data, const double* fx, const double* fz, double* rx, double* rz);

/// Scratch of the sparse KKT machinery (CCvxSolver with a sparse G).
struct SparseKKT {
  GramPlan plan;
  /// Generation of K's pattern: raised by every change of it.
  long stamp = 0;
  long planStamp = -1;
  long factorStamp = -1;
  std::unique_ptr<KFactor> factor;
  /// Entries of A, for products and Schur complements by entries.
  SparseMirror mirror;
  /// Every row of G is a bound row (one entry): set with K's pattern.
  bool boundRows = false;
  /// G by rows, when boundRows.
  BoundRowsLayout boundLayout;
  /// G was renewed with the pattern it had: the first factorisation keeps
  /// K's pattern, its plan and the factor's analysis (only G's values by
  /// rows follow), which is what it would build again.
  bool keepPattern = false;
  /// A^T A on the full lower triangle, once K has become that (Regularized).
  std::vector<double> ata;
  LinAlg::MatrixFC<double> u;
};

}  // namespace AMath::Opt::detail

#include "VynModelLib/SPSheetVel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/opt/KernelClones.h"
#include "math/opt/NonlinearSolverQPConst.h"
#include "math/opt/SolverErrVal.h"

SPSheetVel::SPSheetVel(const SPSheetPos& position, double rho)
    : SPSheetPos(position.AxialCount, position.StringCount, position.LongitudinalStiffnessArg,
                 position.LateralStiffnessArg, position.SolverCode),
      PositionProblem(&position),
      AugmentedLagrangianCoefficient(rho) {
  SurfaceCount = position.SurfaceCount;
  LateralElementStiffness = position.LateralElementStiffness;
  LongitudinalElementStiffness = position.LongitudinalElementStiffness;
  LateralTable = position.LateralTable;
  LongitudinalTable = position.LongitudinalTable;
  const int nVar = static_cast<int>(3 * PointCount);
  CurvatureMatrix.ResizeAndFill(nVar, nVar, 0.0);
  changedFlag_.assign(static_cast<size_t>(nVar), 0);
  changedSlot_.assign(static_cast<size_t>(nVar), -1);
  InequalityRhs.ResizeAndFill(0, 1, 0.0);
  // A line that leaves its surfaces has no equality rows at those steps;
  // released there, these blocks were made anew at every return.
  for (Dense* kept : {&EqualityRhs, &EqualityMultipliers, &EqualityDense, &RateMultipliers, &StiffnessInverse})
    kept->KeepBlockWhenEmpty();
}

SPSheetVel::~SPSheetVel() = default;

void SPSheetVel::Prepare(bool full) {
  FullMode = full || !haveStiffness_;
  const int nVar = static_cast<int>(3 * PointCount);
  if (FullMode) {
    std::fill(UsedCoordinates.begin(), UsedCoordinates.end(), 0);
    UsedCoordinateCount = 0;
    ContactMultipliers.clear();
    LinearMultipliers.clear();
    CurvatureMatrix.Fill(0.0);
    std::fill(changedFlag_.begin(), changedFlag_.end(), 0);
    // The stiffness keeps its storage for the next one; the flag alone
    // tells Solve that this step has none yet.
    haveStiffness_ = false;
    for (auto* list : {&ConstraintContactValues, &DistanceValues, &LinearValues, &EqualityRowValues}) list->clear();
    for (auto* list : {&ConstraintContactColumns, &DistanceColumns, &LinearColumns, &EqualityRowColumns}) list->clear();
    for (auto* list : {&ConstraintContactRowStarts, &DistanceRowStarts, &LinearRowStarts, &EqualityRowStarts})
      list->assign(1, 0);
    EqualityRowRhs.clear();
    DistanceRowCount = 0;
    ShapeSparse(Equality, equalityRoom_, 0, nVar, 0);
    ShapeSparse(EqualityTransposed, equalityTransposedRoom_, nVar, 0, 0);
  }
  ContactRateRhs.clear();
  DistanceRhs.clear();
  LinearRhs.clear();
  // The modes solver takes the new reduced stiffness with the data of the
  // step; the full solver holds the factor of its stiffness, so it goes
  // when the stiffness does.
  if (FullMode) FullSolver.reset();
  for (auto* list : {&ContactRateValues, &LinearRateValues, &DistanceRateValues}) list->clear();
  for (auto* list : {&ContactRateColumns, &LinearRateColumns, &DistanceRateColumns}) list->clear();
  for (auto* list : {&ContactRateRowStarts, &LinearRateRowStarts, &DistanceRateRowStarts}) list->assign(1, 0);
  ShapeSparse(RateMatrix, rateRoom_, 0, nVar, 0);
  LinearTerm.ResizeAndFill(nVar, 1, 0.0);
  Solution.ResizeAndFill(nVar, 1, 0.0);
  InequalityMultipliers.ResizeAndFill(0, 1, 0.0);
  Slacks.ResizeAndFill(0, 1, 0.0);
  EqualityRowCount = 0;
  ContactCount = 0;
}

void SPSheetVel::AddContact(uint64_t k, uint64_t point, const double* rates, double rhs) {
  static const double kFlat[9] = {};
  AddContact(k, point, rates, rhs, kFlat);
}

void SPSheetVel::AddContact(uint64_t k, uint64_t point, const double* rates, double rhs, const double* curvature) {
  const int64_t p = PointFromOneBased(point), n = static_cast<int64_t>(PointCount);
  for (int a = 0; a < 3; ++a) {
    ContactRateValues.push_back(rates[a]);
    ContactRateColumns.push_back(p + a * n);
    FlagCoordinate(p + a * n);
  }
  ContactRateRowStarts.push_back(ContactRateRowStarts.back() + 3);
  if (FullMode) {
    if (k < 1 || k > PositionProblem->ContactCount) throw std::out_of_range("contact row outside the position problem");
    const double z = PositionProblem->InequalityMultipliers[static_cast<int>(k - 1)];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) CurvatureMatrix(a * n + p, b * n + p) += z * curvature[a + 3 * b];
    for (int a = 0; a < 3; ++a) changedFlag_[static_cast<size_t>(p + a * n)] = 1;
    ContactMultipliers.push_back(z);
    double coefficients[3];
    int64_t coordinates[3];
    PositionProblem->GetContactRow(k, coefficients, coordinates);
    for (int a = 0; a < 3; ++a) {
      ConstraintContactValues.push_back(coefficients[a]);
      ConstraintContactColumns.push_back(coordinates[a]);
    }
    ConstraintContactRowStarts.push_back(ConstraintContactRowStarts.back() + 3);
  }
  ContactRateRhs.push_back(rhs);
  ++ContactCount;
}

void SPSheetVel::AddDistanceConstraintRate(uint64_t row, const double* gradient, double rhs, const double* curvature) {
  const int nVar = static_cast<int>(3 * PointCount);
  if (static_cast<int>(allCoordinates_.size()) != nVar) {
    allCoordinates_.resize(static_cast<size_t>(nVar));
    for (int j = 0; j < nVar; ++j) allCoordinates_[static_cast<size_t>(j)] = j;
  }
  AddDistanceConstraintRate(row, gradient, rhs, curvature, allCoordinates_.data(), nVar);
}

void SPSheetVel::AddDistanceConstraintRate(uint64_t, const double* gradient, double rhs, const double* curvature,
                                           const int* coordinates, int count) {
  const int64_t nVar = static_cast<int64_t>(3 * PointCount);
  int64_t kept = 0;
  for (int64_t j = 0; j < nVar; ++j) {
    if (!(std::fabs(gradient[j]) > kDropBelow)) continue;
    DistanceRateColumns.push_back(j);
    DistanceRateValues.push_back(0.0);
    if (FullMode) {
      DistanceColumns.push_back(j);
      DistanceValues.push_back(gradient[j]);
    }
    ++kept;
  }
  DistanceRateRowStarts.push_back(DistanceRateRowStarts.back() + kept);
  DistanceRhs.push_back(rhs);
  if (FullMode) {
    DistanceRowStarts.push_back(DistanceRowStarts.back() + kept);
    // Entries of H outside the block are zero, and adding a zero leaves an
    // entry as it is (none is -0: the sums start from +0), so the block's
    // sum is the whole matrix's.
    double* c = CurvatureMatrix.GetData();
    for (int b = 0; b < count; ++b) {
      const int64_t column = static_cast<int64_t>(coordinates[b]) * nVar;
      for (int a = 0; a < count; ++a) c[column + coordinates[a]] += curvature[column + coordinates[a]];
      changedFlag_[static_cast<size_t>(coordinates[b])] = 1;
    }
    ++DistanceRowCount;
  }
  for (int64_t j = 0; j < nVar; ++j)
    if (gradient[j] != 0.0) FlagCoordinate(j);
}

void SPSheetVel::AddLinearConstraintRate(uint64_t i, const double* rates, double rhs, bool equality) {
  if (equality) {
    Out() << "Sorry, linear equality constraints are not handled yet" << std::endl;
    return;
  }
  const int64_t nVar = static_cast<int64_t>(3 * PointCount);
  int64_t kept = 0;
  for (int64_t j = 0; j < nVar; ++j) {
    if (!(std::fabs(rates[j]) > kDropBelow)) continue;
    LinearRateColumns.push_back(j);
    LinearRateValues.push_back(rates[j]);
    ++kept;
  }
  LinearRateRowStarts.push_back(LinearRateRowStarts.back() + kept);
  if (FullMode) {
    // The position row and its multiplier stay those of the last full step.
    const double* values = nullptr;
    const int* coordinates = nullptr;
    int count = 0;
    const t_ErrVal status = PositionProblem->GetInequalityColumn(i, &values, &coordinates, &count);
    if (!status.IsEmpty()) throw status;
    LinearMultipliers.push_back(PositionProblem->InequalityMultipliers[static_cast<int>(i)]);
    for (int e = 0; e < count; ++e) {
      LinearColumns.push_back(coordinates[e]);
      LinearValues.push_back(values[e]);
      FlagCoordinate(coordinates[e]);
    }
    LinearRowStarts.push_back(LinearRowStarts.back() + count);
  }
  LinearRhs.push_back(rhs);
}

namespace {

// D without its exact zeros, rows ascending, into S; S keeps room for every
// entry of D, so the steps after the first allocate nothing.
void SparseFromDense(const AMath::LinAlg::MatrixFC<double>& D, AMath::LinAlg::MatrixCCS<double>& S) {
  const int rows = D.GetRows(), cols = D.GetCols();
  if (S.GetRows() != rows || S.GetCols() != cols || S.GetCapacity() < rows * cols || !S.GetColStarts())
    S.Allocate(rows, cols, std::max(1, rows * cols));
  int* starts = S.GetColStarts();
  int* indices = S.GetRowIndices();
  double* values = S.GetValues();
  int at = 0;
  starts[0] = 0;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i)
      if (D(i, j) != 0.0) {
        indices[at] = i;
        values[at++] = D(i, j);
      }
    starts[j + 1] = at;
  }
}

// to := from in to's arrays while they hold it, so that a step whose
// stiffness is the position problem's allocates nothing after the first.
void CopySparse(const AMath::LinAlg::MatrixCCS<double>& from, AMath::LinAlg::MatrixCCS<double>& to) {
  const int count = from.GetNumberOfElements();
  if (!to.GetColStarts() || to.GetCols() != from.GetCols() || to.GetCapacity() < count)
    to.Allocate(from.GetRows(), from.GetCols(), std::max(count, to.GetCapacity()));
  to.SetSize(from.GetRows(), from.GetCols());
  to.SetData(from.GetColStarts(), from.GetRowIndices(), from.GetValues());
}

// D += S for a sparse S of D's shape.
void AddSparse(const AMath::LinAlg::MatrixCCS<double>& S, AMath::LinAlg::MatrixFC<double>& D) {
  const int* starts = S.GetColStarts();
  const int* rows = S.GetRowIndices();
  const double* values = S.GetValues();
  for (int j = 0; j < S.GetCols(); ++j)
    for (int e = starts[j]; e < starts[j + 1]; ++e) D(rows[e], j) += values[e];
}

// Columns (ascending, at most kInverseLanes) of A^-1 into `inverse` from the
// lower Cholesky factor L of A (n x n, column-major): the forward and the
// backward substitution of each identity column, the columns side by side in
// `work` (n rows of kInverseLanes). Every lane runs the same operations in
// the same order, so a column's value does not depend on the columns solved
// with it; a lane's leading zeros stay +0 until its own unit, so starting at
// the first column's row changes none of its entries.
using Lanes = double __attribute__((vector_size(32), aligned(8)));
constexpr int kLaneVectors = 2;
constexpr int kInverseLanes = 4 * kLaneVectors;

OSMIRA_CLONED_KERNEL void InverseColumns(const double* __restrict L, int n, const int* columns, int count,
                                         double* __restrict work, double* __restrict inverse) {
  std::fill(work, work + static_cast<size_t>(n) * kInverseLanes, 0.0);
  for (int c = 0; c < count; ++c) work[static_cast<size_t>(columns[c]) * kInverseLanes + c] = 1.0;
  Lanes* rows = reinterpret_cast<Lanes*>(work);
  for (int i = columns[0]; i < n; ++i) {
    const double* l = L + static_cast<size_t>(i) * n;
    Lanes* yi = rows + static_cast<size_t>(i) * kLaneVectors;
    const Lanes y0 = yi[0] / l[i], y1 = yi[1] / l[i];
    yi[0] = y0;
    yi[1] = y1;
    for (int r = i + 1; r < n; ++r) {
      Lanes* yr = rows + static_cast<size_t>(r) * kLaneVectors;
      yr[0] -= l[r] * y0;
      yr[1] -= l[r] * y1;
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    const double* l = L + static_cast<size_t>(i) * n;
    Lanes* xi = rows + static_cast<size_t>(i) * kLaneVectors;
    Lanes s0 = xi[0], s1 = xi[1];
    for (int r = i + 1; r < n; ++r) {
      const Lanes* xr = rows + static_cast<size_t>(r) * kLaneVectors;
      s0 -= l[r] * xr[0];
      s1 -= l[r] * xr[1];
    }
    xi[0] = s0 / l[i];
    xi[1] = s1 / l[i];
  }
  for (int c = 0; c < count; ++c) {
    double* column = inverse + static_cast<size_t>(columns[c]) * n;
    for (int r = 0; r < n; ++r) column[r] = work[static_cast<size_t>(r) * kInverseLanes + c];
  }
}

// Column j of (P + E D E^T)^-1 = P^-1 - W Y W^T into x, where W holds the
// columns `changed` of P^-1 (`inverse`, n x n), w_j = W(j, :) and Y is
// s x s: y = Y w_j, then x = P^-1 e_j - W y, every column by the same
// operations whatever else is formed. w_j is zero outside [bLo, bHi) and
// column a of W outside rows [rowLo[a], rowHi[a]): those exact zeros are
// skipped.
OSMIRA_CLONED_KERNEL void UpdatedInverseColumn(const double* __restrict inverse, int n, const int* changed, int s,
                                               const double* __restrict Y, int j, int bLo, int bHi, const int* rowLo,
                                               const int* rowHi, double* __restrict y, double* __restrict x) {
  for (int a = 0; a < s; ++a) y[a] = 0.0;
  for (int b = bLo; b < bHi; ++b) {
    const double w = inverse[static_cast<size_t>(changed[b]) * n + j];
    const double* column = Y + static_cast<size_t>(b) * s;
    for (int a = 0; a < s; ++a) y[a] += column[a] * w;
  }
  const double* p = inverse + static_cast<size_t>(j) * n;
  for (int r = 0; r < n; ++r) x[r] = p[r];
  for (int a = 0; a < s; ++a) {
    const double* w = inverse + static_cast<size_t>(changed[a]) * n;
    const double c = y[a];
    for (int r = rowLo[a]; r < rowHi[a]; ++r) x[r] -= w[r] * c;
  }
}

// The lower Cholesky factor of the s x s matrix a (its lower triangle) in
// place, zero above; false at the first pivot that is not positive, else
// the least pivot (before its root) in *least. The matrix is block
// diagonal with a row's block ending before end[j], and so is its factor:
// the zeros outside the blocks are neither read nor summed. Each entry
// gets its terms in the order of the columns before it, as the inner-
// product form would, while the updates run down contiguous columns.
OSMIRA_CLONED_KERNEL bool SmallCholesky(double* __restrict a, int s, const int* end, double* least) {
  double low = std::numeric_limits<double>::infinity();
  for (int j = 0; j < s; ++j) {
    double* cj = a + static_cast<size_t>(j) * s;
    const double d = cj[j];
    if (!(d > 0.0)) return false;
    low = std::min(low, d);
    const double root = std::sqrt(d);
    cj[j] = root;
    const int e = end[j];
    for (int i = 0; i < j; ++i) cj[i] = 0.0;
    for (int i = j + 1; i < e; ++i) cj[i] /= root;
    for (int i = e; i < s; ++i) cj[i] = 0.0;
    for (int c = j + 1; c < e; ++c) {
      double* cc = a + static_cast<size_t>(c) * s;
      const double f = cj[c];
      for (int i = c; i < e; ++i) cc[i] -= cj[i] * f;
    }
  }
  *least = low;
  return true;
}

// x := L^-1 for a lower triangular s x s L, block diagonal as in
// SmallCholesky (x lower and block diagonal, zero elsewhere); column by
// column, each entry's terms in the order of the rows above it.
OSMIRA_CLONED_KERNEL void SmallLowerInverse(const double* __restrict L, int s, const int* end, double* __restrict x) {
  std::fill(x, x + static_cast<size_t>(s) * s, 0.0);
  for (int j = 0; j < s; ++j) {
    double* xj = x + static_cast<size_t>(j) * s;
    const int e = end[j];
    for (int k = j; k < e; ++k) {
      const double* lk = L + static_cast<size_t>(k) * s;
      const double f = k == j ? 1.0 / lk[k] : xj[k] / lk[k];
      xj[k] = f;
      for (int i = k + 1; i < e; ++i) xj[i] -= lk[i] * f;
    }
  }
}

// q := I - X^T X (symmetric, s x s) for a lower triangular X, with xt =
// X^T: each entry's terms in the order of k, down contiguous columns.
OSMIRA_CLONED_KERNEL void IdentityLessGram(const double* __restrict X, const double* __restrict xt, int s,
                                           double* __restrict q) {
  for (int b = 0; b < s; ++b) {
    double* qb = q + static_cast<size_t>(b) * s;
    for (int a = b; a < s; ++a) qb[a] = 0.0;
    for (int k = b; k < s; ++k) {
      const double f = X[k + static_cast<size_t>(b) * s];
      const double* xk = xt + static_cast<size_t>(k) * s;
      for (int a = b; a <= k; ++a) qb[a] += xk[a] * f;
    }
    for (int a = b; a < s; ++a) {
      qb[a] = (a == b ? 1.0 : 0.0) - qb[a];
      q[b + static_cast<size_t>(a) * s] = qb[a];
    }
  }
}

// out(:, b) := e_b when identity (else 0) plus the sum over k in
// [b, end[b]) of A(:, k) B(k, b), on rows b ... s - 1 when lowerOnly, else
// on all rows: A times a lower block-diagonal B (blocks as in
// SmallCholesky), each entry's terms in the order of k, down contiguous
// columns.
OSMIRA_CLONED_KERNEL void TimesLowerBlocks(const double* __restrict A, const double* __restrict B, int s,
                                           const int* end, bool lowerOnly, bool identity, double* __restrict out) {
  for (int b = 0; b < s; ++b) {
    double* ob = out + static_cast<size_t>(b) * s;
    const int from = lowerOnly ? b : 0;
    for (int a = from; a < s; ++a) ob[a] = 0.0;
    if (identity) ob[b] = 1.0;
    for (int k = b; k < end[b]; ++k) {
      const double f = B[k + static_cast<size_t>(b) * s];
      const double* ak = A + static_cast<size_t>(k) * s;
      for (int a = from; a < s; ++a) ob[a] += ak[a] * f;
    }
  }
}

// out := X^T C for a lower block-diagonal X given as xt = X^T (row k of X
// nonzero on [first[k], k]); each entry's terms in the order of k.
OSMIRA_CLONED_KERNEL void LowerBlocksTransposedTimes(const double* __restrict xt, const double* __restrict C, int s,
                                                     const int* first, double* __restrict out) {
  for (int b = 0; b < s; ++b) {
    double* ob = out + static_cast<size_t>(b) * s;
    for (int a = 0; a < s; ++a) ob[a] = 0.0;
    for (int k = 0; k < s; ++k) {
      const double f = C[k + static_cast<size_t>(b) * s];
      const double* xk = xt + static_cast<size_t>(k) * s;
      for (int a = first[k]; a <= k; ++a) ob[a] += xk[a] * f;
    }
  }
}

// out := P + D on the rows and columns `changed` (ascending; slot maps a
// coordinate to its place there or -1), without exact zeros, rows
// ascending as P's are: the sparse form of the dense sum. With D the
// curvature alone each entry is the dense sum's, whose addends are the
// same two.
void SparsePlusBlock(const AMath::LinAlg::MatrixCCS<double>& P, const std::vector<int>& changed,
                     const std::vector<int>& slot, const double* D, AMath::LinAlg::MatrixCCS<double>& out) {
  const int n = P.GetCols(), s = static_cast<int>(changed.size());
  const int need = std::max(1, P.GetNumberOfElements() + s * s);
  if (out.GetRows() != n || out.GetCols() != n || out.GetCapacity() < need || !out.GetColStarts())
    out.Allocate(n, n, std::max(need, out.GetCapacity()));
  const int* pStarts = P.GetColStarts();
  const int* pRows = P.GetRowIndices();
  const double* pValues = P.GetValues();
  int* starts = out.GetColStarts();
  int* rows = out.GetRowIndices();
  double* values = out.GetValues();
  int at = 0;
  starts[0] = 0;
  for (int j = 0; j < n; ++j) {
    const int b = slot[static_cast<size_t>(j)];
    int e = pStarts[j], a = 0;
    const int end = pStarts[j + 1], blockEnd = b < 0 ? 0 : s;
    while (e < end || a < blockEnd) {
      const int pRow = e < end ? pRows[e] : n, dRow = a < blockEnd ? changed[static_cast<size_t>(a)] : n;
      const int row = std::min(pRow, dRow);
      const double d = dRow == row ? D[a++ + static_cast<size_t>(b) * s] : 0.0;
      const double value = pRow == row ? d + pValues[e++] : d;
      if (value != 0.0) {
        rows[at] = row;
        values[at++] = value;
      }
    }
    starts[j + 1] = at;
  }
}

// Below this least pivot (relative to the largest diagonal entry, at least
// 1) of I + L^T D L, the stiffness is too near a singular one for the
// update's cancellation: the dense factor decides.
constexpr double kLeastUpdatePivot = 1e-8;

}  // namespace

bool SPSheetVel::AssembleByUpdate() {
  const int n = GetVariableCount();
  const Dense& inverse = PositionProblem->StiffnessInverse;
  if (inverse.GetRows() != n || inverse.GetCols() != n) return false;
  const double rho = AugmentedLagrangianCoefficient;
  const int* tStarts = EqualityTransposed.GetColStarts();
  const int* tRows = EqualityTransposed.GetRowIndices();
  const double* tValues = EqualityTransposed.GetValues();
  const int me = EqualityTransposed.GetCols();
  // The penalty adds rho A^T A on the coordinates of the rows.
  if (rho > 0.0)
    for (int e = 0; e < tStarts[me]; ++e) changedFlag_[static_cast<size_t>(tRows[e])] = 1;
  changed_.clear();
  for (int k = 0; k < n; ++k) {
    changedSlot_[static_cast<size_t>(k)] =
        changedFlag_[static_cast<size_t>(k)] ? static_cast<int>(changed_.size()) : -1;
    if (changedFlag_[static_cast<size_t>(k)]) changed_.push_back(k);
  }
  int s = static_cast<int>(changed_.size());
  // Beyond about half the coordinates the update costs what the factor does.
  if (2 * s > n) return false;
  size_t ss = static_cast<size_t>(s) * s;
  updateWork_.resize(5 * ss);
  updateY_.resize(ss);
  double* D = updateWork_.data();
  // D: the change of the stiffness on the changed coordinates.
  std::fill(D, D + ss, 0.0);
  if (rho > 0.0) {
    for (int r = 0; r < me; ++r)
      for (int e = tStarts[r]; e < tStarts[r + 1]; ++e)
        for (int f = tStarts[r]; f < tStarts[r + 1]; ++f)
          D[changedSlot_[static_cast<size_t>(tRows[e])] + changedSlot_[static_cast<size_t>(tRows[f])] * s] +=
              tValues[e] * tValues[f];
  }
  for (int b = 0; b < s; ++b)
    for (int a = 0; a < s; ++a) {
      double& d = D[a + static_cast<size_t>(b) * s];
      const double curvature = CurvatureMatrix(changed_[static_cast<size_t>(a)], changed_[static_cast<size_t>(b)]);
      d = rho > 0.0 ? curvature + rho * d : curvature;
    }
  // A coordinate whose row and column of D are zero changes nothing (a
  // contact's direction that the surface does not bend and no row holds,
  // such as along a cylinder's axis): it leaves the update, which is
  // smaller by as much and otherwise the same. D shrinks in place; no entry
  // moves past one not yet read.
  keptSlots_.clear();
  for (int a = 0; a < s; ++a) {
    bool zero = true;
    for (int b = 0; b < s && zero; ++b)
      zero = D[a + static_cast<size_t>(b) * s] == 0.0 && D[b + static_cast<size_t>(a) * s] == 0.0;
    if (!zero) keptSlots_.push_back(a);
  }
  if (static_cast<int>(keptSlots_.size()) < s) {
    const int kept = static_cast<int>(keptSlots_.size());
    for (int b = 0; b < kept; ++b)
      for (int a = 0; a < kept; ++a)
        D[a + static_cast<size_t>(b) * kept] =
            D[keptSlots_[static_cast<size_t>(a)] + static_cast<size_t>(keptSlots_[static_cast<size_t>(b)]) * s];
    for (int k : changed_) changedSlot_[static_cast<size_t>(k)] = -1;
    for (int a = 0; a < kept; ++a) {
      changed_[static_cast<size_t>(a)] = changed_[static_cast<size_t>(keptSlots_[static_cast<size_t>(a)])];
      changedSlot_[static_cast<size_t>(changed_[static_cast<size_t>(a)])] = a;
    }
    changed_.resize(static_cast<size_t>(kept));
    s = kept;
    ss = static_cast<size_t>(s) * s;
  }
  double* L = D + ss;
  double* T = L + ss;
  double* M = T + ss;
  double* X = M + ss;
  // The position stiffness of a sheet does not couple the axes, nor does
  // its inverse: W is then zero outside the axis of each changed
  // coordinate and W_S block diagonal by axes (changed_ is ascending, so
  // its axes are runs). Checked on the values, so a stiffness that does
  // couple them is one block.
  const int points = static_cast<int>(PointCount);
  bool byAxes = 3 * points == n;
  for (int a = 0; a < s && byAxes; ++a) {
    const int axis = changed_[static_cast<size_t>(a)] / points;
    const double* w = inverse.GetData() + static_cast<size_t>(changed_[static_cast<size_t>(a)]) * n;
    for (int r = 0; r < axis * points; ++r) byAxes = byAxes && w[r] == 0.0;
    for (int r = (axis + 1) * points; r < n; ++r) byAxes = byAxes && w[r] == 0.0;
  }
  byAxes_ = byAxes;
  axisFirst_[0] = 0;
  for (int axis = 1; axis <= 3; ++axis) {
    int at = axisFirst_[axis - 1];
    while (at < s && (!byAxes || changed_[static_cast<size_t>(at)] / points < axis)) ++at;
    axisFirst_[axis] = byAxes ? at : s;
  }
  blockFirst_.resize(static_cast<size_t>(s));
  blockEnd_.resize(static_cast<size_t>(s));
  rowLo_.resize(static_cast<size_t>(s));
  rowHi_.resize(static_cast<size_t>(s));
  wholeEnd_.assign(static_cast<size_t>(s), s);
  for (int axis = 0; axis < 3; ++axis)
    for (int a = axisFirst_[axis]; a < axisFirst_[axis + 1]; ++a) {
      blockFirst_[static_cast<size_t>(a)] = axisFirst_[axis];
      blockEnd_[static_cast<size_t>(a)] = axisFirst_[axis + 1];
      rowLo_[static_cast<size_t>(a)] = byAxes ? axis * points : 0;
      rowHi_[static_cast<size_t>(a)] = byAxes ? (axis + 1) * points : n;
    }
  // W_S = L L^T, the position inverse on the changed coordinates.
  for (int b = 0; b < s; ++b)
    for (int a = 0; a < s; ++a)
      L[a + static_cast<size_t>(b) * s] = inverse(changed_[static_cast<size_t>(a)], changed_[static_cast<size_t>(b)]);
  double least = 0.0;
  if (s > 0 && !SmallCholesky(L, s, blockEnd_.data(), &least)) return false;
  // M = I + L^T D L is positive definite exactly when the new stiffness is
  // (P + E D E^T is positive definite iff W_S^-1 + D is). T = L^T D; a
  // column of D holds the few coordinates of one point (or of one row's
  // points): only their terms are summed, in the order of k.
  std::fill(T, T + ss, 0.0);
  for (int b = 0; b < s; ++b) {
    const double* d = D + static_cast<size_t>(b) * s;
    double* t = T + static_cast<size_t>(b) * s;
    for (int k = 0; k < s; ++k) {
      if (d[k] == 0.0) continue;
      for (int a = blockFirst_[static_cast<size_t>(k)]; a <= k; ++a) t[a] += L[k + static_cast<size_t>(a) * s] * d[k];
    }
  }
  TimesLowerBlocks(T, L, s, blockEnd_.data(), true, true, M);
  double largest = 1.0;
  for (int a = 0; a < s; ++a) largest = std::max(largest, M[a + static_cast<size_t>(a) * s]);
  if (s > 0 && (!SmallCholesky(M, s, wholeEnd_.data(), &least) || least < kLeastUpdatePivot * largest)) return false;
  // Y = (D^-1 + W_S)^-1 = L^-T (I - M^-1) L^-1, without D^-1 (D is often
  // singular). X = R^-1 with M = R R^T, then K = I - X^T X in T.
  SmallLowerInverse(M, s, wholeEnd_.data(), X);
  for (int b = 0; b < s; ++b)
    for (int a = 0; a < s; ++a) M[a + static_cast<size_t>(b) * s] = X[b + static_cast<size_t>(a) * s];
  IdentityLessGram(X, M, s, T);
  // Y = L^-T K L^-1, with L^-1 in X and K L^-1 in M.
  SmallLowerInverse(L, s, blockEnd_.data(), X);
  TimesLowerBlocks(T, X, s, blockEnd_.data(), false, false, M);
  for (int b = 0; b < s; ++b)
    for (int a = 0; a < s; ++a) T[a + static_cast<size_t>(b) * s] = X[b + static_cast<size_t>(a) * s];
  LowerBlocksTransposedTimes(T, M, s, blockFirst_.data(), updateY_.data());
  SparsePlusBlock(PositionProblem->Stiffness, changed_, changedSlot_, D, Stiffness);
  updateStamp_ = PositionProblem->GetInverseStamp();
  byUpdate_ = true;
  return true;
}

bool SPSheetVel::FactorKeptStiffness() {
  const int n = Stiffness.GetCols();
  factor_.ResizeAndFill(n, n, 0.0);
  AddSparse(Stiffness, factor_);
  return factor_.Potrf('L') == 0;
}

void SPSheetVel::FormInverseColumns(const std::vector<int>& columns) {
  pendingColumns_.clear();
  for (int j : columns)
    if (!inverseFormed_.at(static_cast<size_t>(j))) pendingColumns_.push_back(j);
  if (pendingColumns_.empty()) return;
  InverseChanged();
  const int n = GetVariableCount();
  if (byUpdate_ && PositionProblem->GetInverseStamp() != updateStamp_) {
    // The position inverse the update reads is no longer the one it was
    // made for: the kept stiffness is factored instead. It was positive
    // definite; should it fail now, its columns stay NaN and the solve
    // reports the breakdown.
    byUpdate_ = false;
    if (!FactorKeptStiffness()) return;
  }
  if (byUpdate_) {
    const int s = static_cast<int>(changed_.size());
    columnWork_.resize(static_cast<size_t>(std::max(s, 1)));
    const int points = static_cast<int>(PointCount);
    for (int j : pendingColumns_) {
      // W(j, :) is zero outside the changed coordinates of j's axis when
      // the axes are blocks (axisFirst_ then splits changed_ by axis).
      const int axis = byAxes_ ? std::min(j / points, 2) : 0;
      UpdatedInverseColumn(PositionProblem->StiffnessInverse.GetData(), n, changed_.data(), s, updateY_.data(), j,
                           axisFirst_[axis], axisFirst_[axis + 1], rowLo_.data(), rowHi_.data(), columnWork_.data(),
                           StiffnessInverse.GetData() + static_cast<size_t>(j) * n);
    }
  } else {
    columnWork_.resize(static_cast<size_t>(n) * kInverseLanes);
    for (size_t at = 0; at < pendingColumns_.size(); at += kInverseLanes) {
      const int count = static_cast<int>(std::min<size_t>(kInverseLanes, pendingColumns_.size() - at));
      InverseColumns(factor_.GetData(), n, &pendingColumns_[at], count, columnWork_.data(), StiffnessInverse.GetData());
    }
  }
  for (int j : pendingColumns_) inverseFormed_[static_cast<size_t>(j)] = 1;
}

t_ErrVal SPSheetVel::Solve(double tol) {
  // A full step whose stiffness could not be made has nothing to solve with.
  if (!haveStiffness_) return AMath::SolverErr::SheetSingularKKT();
  return SPSheetBase::Solve(tol);
}

t_ErrVal SPSheetVel::AssembleFull(uint64_t me) {
  BuildColumns({{&ConstraintContactRowStarts, &ConstraintContactColumns, &ConstraintContactValues},
                {&DistanceRowStarts, &DistanceColumns, &DistanceValues},
                {&LinearRowStarts, &LinearColumns, &LinearValues}},
               EqualityTransposed, &equalityTransposedRoom_);
  TransposeInto(EqualityTransposed, Equality, equalityRoom_);
  InverseChanged();
  // Dense as well for the solvers; its block is kept while the row count stays.
  EqualityDense.ResizeAndFill(Equality.GetRows(), Equality.GetCols(), 0.0);
  for (int j = 0; j < Equality.GetCols(); ++j)
    for (int e = Equality.GetColStarts()[j]; e < Equality.GetColStarts()[j + 1]; ++e)
      EqualityDense(Equality.GetRowIndices()[e], j) = Equality.GetValues()[e];
  if (me == 0) {
    byUpdate_ = false;
    CopySparse(PositionProblem->Stiffness, Stiffness);
    StiffnessInverse.CopyFrom(PositionProblem->StiffnessInverse);
    inverseFormed_.assign(static_cast<size_t>(StiffnessInverse.GetCols()), 1);
    haveStiffness_ = true;
    return t_ErrVal();
  }
  RateMultipliers.ResizeAndFill(static_cast<int>(me), 1, 0.0);
  size_t r = 0;
  for (double z : ContactMultipliers) RateMultipliers[static_cast<int>(r++)] = z;
  r += DistanceRowCount;
  for (double z : LinearMultipliers) RateMultipliers[static_cast<int>(r++)] = z;
  const int n = GetVariableCount();
  // The velocity stiffness differs from the position stiffness only on the
  // coordinates of the contact points and rows, mostly under half of them:
  // its inverse columns follow from the position inverse by an update of
  // that rank, cheaper than the dense factor below.
  if (AssembleByUpdate()) {
    StiffnessInverse.ResizeAndFill(n, n, std::numeric_limits<double>::quiet_NaN());
    inverseFormed_.assign(static_cast<size_t>(n), 0);
    haveStiffness_ = true;
    return t_ErrVal();
  }
  byUpdate_ = false;
  // The velocity stiffness is dense anyway (the curvature terms are), so it
  // is summed dense and stored without its exact zeros, rows ascending.
  factor_.CopyFrom(CurvatureMatrix);
  AddSparse(PositionProblem->Stiffness, factor_);
  const double rho = AugmentedLagrangianCoefficient;
  if (rho > 0.0) EqualityDense.Gemm(EqualityDense, factor_, 'T', 'N', rho, 1.0);
  SparseFromDense(factor_, Stiffness);
  // The matrix is dense, so its dense Cholesky factor (lower triangle, as
  // the sparse factor reads it) inverts it in kept storage; a sparse factor
  // would analyse and allocate anew at every step.
  if (factor_.Potrf('L') != 0) {
    // Nothing of this step may be solved with: its Solve reports the failure.
    StiffnessInverse.ResizeAndFill(0, 0, 0.0);
    return SPSheetErr::VelocityFactorization();
  }
  // A reduced solve reads the inverse only at the loaded coordinates, a
  // third of them or so: the columns are formed when it asks for them, and
  // a column read without being formed shows as NaN.
  StiffnessInverse.ResizeAndFill(n, n, std::numeric_limits<double>::quiet_NaN());
  inverseFormed_.assign(static_cast<size_t>(n), 0);
  haveStiffness_ = true;
  return t_ErrVal();
}

t_ErrVal SPSheetVel::Assemble() {
  const uint64_t me = LinearRateRowStarts.size() - 1 + DistanceRowCount + ContactCount;
  EqualityRowCount = me;
  BuildColumns({{&ContactRateRowStarts, &ContactRateColumns, &ContactRateValues},
                {&DistanceRateRowStarts, &DistanceRateColumns, &DistanceRateValues},
                {&LinearRateRowStarts, &LinearRateColumns, &LinearRateValues}},
               RateTransposed, &rateTransposedRoom_);
  TransposeInto(RateTransposed, RateMatrix, rateRoom_);
  if (FullMode) {
    const t_ErrVal status = AssembleFull(me);
    if (!status.IsEmpty()) return status;
  } else if (static_cast<uint64_t>(EqualityDense.GetRows()) != me) {
    // The rows of a simplified step must be those of the last full step.
    throw std::out_of_range("simplified velocity step with rows other than the last full step's");
  }
  EqualityRhs.ResizeAndFill(static_cast<int>(me), 1, 0.0);
  size_t r = 0;
  for (const auto* list : {&ContactRateRhs, &DistanceRhs, &LinearRhs})
    for (double value : *list) EqualityRhs[static_cast<int>(r++)] = value;
  if (me > 0) {
    const double rho = AugmentedLagrangianCoefficient;
    if (rho > 0.0) EqualityTransposed.Gemv(EqualityRhs, LinearTerm, 'N', -rho, 1.0);
    RateTransposed.Gemv(RateMultipliers, LinearTerm, 'N', -1.0, 1.0);
  }
  LinearTerm.Scale(-1.0);
  EqualityMultipliers.ResizeAndFill(static_cast<int>(me), 1, 0.0);
  InequalityMultipliers.ResizeAndFill(0, 1, 0.0);
  Slacks.ResizeAndFill(0, 1, 0.0);
  RowStates.clear();
  ActiveRowCount = 0;
  for (int k = 0; k < LinearTerm.GetRows(); ++k)
    if (LinearTerm[k] != 0.0) FlagCoordinate(k);
  return t_ErrVal();
}

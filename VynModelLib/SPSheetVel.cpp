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

}  // namespace

void SPSheetVel::FormInverseColumns(const std::vector<int>& columns) {
  pendingColumns_.clear();
  for (int j : columns)
    if (!inverseFormed_.at(static_cast<size_t>(j))) pendingColumns_.push_back(j);
  if (pendingColumns_.empty()) return;
  InverseChanged();
  const int n = factor_.GetRows();
  columnWork_.resize(static_cast<size_t>(n) * kInverseLanes);
  for (size_t at = 0; at < pendingColumns_.size(); at += kInverseLanes) {
    const int count = static_cast<int>(std::min<size_t>(kInverseLanes, pendingColumns_.size() - at));
    InverseColumns(factor_.GetData(), n, &pendingColumns_[at], count, columnWork_.data(), StiffnessInverse.GetData());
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
  const int n = factor_.GetRows();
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

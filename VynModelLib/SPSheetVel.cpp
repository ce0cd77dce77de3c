#include "VynModelLib/SPSheetVel.h"

#include <algorithm>
#include <cmath>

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

void SPSheetVel::AddDistanceConstraintRate(uint64_t, const double* gradient, double rhs, const double* curvature) {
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
    double* c = CurvatureMatrix.GetData();
    for (int64_t e = 0; e < nVar * nVar; ++e) c[e] += curvature[e];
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

}  // namespace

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
  // Dense as well for the solvers; its block is kept while the row count stays.
  EqualityDense.ResizeAndFill(Equality.GetRows(), Equality.GetCols(), 0.0);
  for (int j = 0; j < Equality.GetCols(); ++j)
    for (int e = Equality.GetColStarts()[j]; e < Equality.GetColStarts()[j + 1]; ++e)
      EqualityDense(Equality.GetRowIndices()[e], j) = Equality.GetValues()[e];
  if (me == 0) {
    CopySparse(PositionProblem->Stiffness, Stiffness);
    StiffnessInverse.CopyFrom(PositionProblem->StiffnessInverse);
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
  stiffnessDense_.CopyFrom(CurvatureMatrix);
  AddSparse(PositionProblem->Stiffness, stiffnessDense_);
  const double rho = AugmentedLagrangianCoefficient;
  if (rho > 0.0) EqualityDense.Gemm(EqualityDense, stiffnessDense_, 'T', 'N', rho, 1.0);
  SparseFromDense(stiffnessDense_, Stiffness);
  // The matrix is dense, so its dense Cholesky factor (lower triangle, as
  // the sparse factor reads it) inverts it in kept storage; a sparse factor
  // would analyse and allocate anew at every step.
  factorDense_.CopyFrom(stiffnessDense_);
  if (factorDense_.Potrf('L') != 0) {
    // Nothing of this step may be solved with: its Solve reports the failure.
    StiffnessInverse.ResizeAndFill(0, 0, 0.0);
    return SPSheetErr::VelocityFactorization();
  }
  const int n = stiffnessDense_.GetRows();
  StiffnessInverse.ResizeAndFill(n, n, 0.0);
  for (int i = 0; i < n; ++i) StiffnessInverse(i, i) = 1.0;
  factorDense_.Potrs(StiffnessInverse, 'L');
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
